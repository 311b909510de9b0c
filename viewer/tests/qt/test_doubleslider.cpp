/*
 * Drives a two-handle slider with synthetic mouse, key and leave events and watches its values and
 * change signals. A press picks the active handle, and later arrow keys or moves act on that
 * handle, so the tests first set values, then paint, then press. Painting has to come before the
 * press because it places the rectangles that the press is tested against. The last two tests
 * build their own slider to cover a missing range and a width of zero.
 */
#include "mousemove.h"
#include "widget/kvrdoubleslider.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRDoubleSlider;

namespace {

// A 200 px slider over 0..20: value v has its handle at x = 10 v (clamped to 4..192).
class DoubleSlider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_slider.resize(200, 50);
        m_slider.setRange(0, 20);
    }

    void SetValues(int lower, int upper)
    {
        m_slider.setMinValue(lower);
        m_slider.setMaxValue(upper);
        m_slider.grab(); // paints, which places the handle rectangles
    }

    // Leaves the handle chosen by the press active after the release, ready for a key or a move.
    // The height 38 lies on the handles.
    void PressAt(int x)
    {
        QTest::mousePress(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 38));
        QTest::mouseRelease(&m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 38));
    }

    KVRDoubleSlider m_slider;
};

} // namespace

TEST_F(DoubleSlider, RightArrowMovesTheActiveUpperHandleOneStep)
{
    SetValues(5, 15);
    // The upper handle, value 15, sits at x = 150, so 154 hits it.
    PressAt(154);
    QSignalSpy minSpy(&m_slider, &KVRDoubleSlider::minValueChanged);
    QSignalSpy maxSpy(&m_slider, &KVRDoubleSlider::maxValueChanged);
    QTest::keyClick(&m_slider, Qt::Key_Right);
    ASSERT_EQ(maxSpy.count(), 1);
    EXPECT_EQ(maxSpy.at(0).at(0).toInt(), 16);
    EXPECT_EQ(minSpy.count(), 0);
    EXPECT_EQ(m_slider.maxValue(), 16);
}

TEST_F(DoubleSlider, LeftArrowAtTheMinimumEmitsNothing)
{
    SetValues(0, 15);
    // Value 0 would be at x = 0 but its handle is clamped to 4, and 8 still hits it.
    PressAt(8);
    QSignalSpy minSpy(&m_slider, &KVRDoubleSlider::minValueChanged);
    QSignalSpy maxSpy(&m_slider, &KVRDoubleSlider::maxValueChanged);
    QTest::keyClick(&m_slider, Qt::Key_Left);
    EXPECT_EQ(minSpy.count(), 0);
    EXPECT_EQ(maxSpy.count(), 0);
    // The step right shows that the lower handle was active all along, so the silence before came
    // from the minimum and not from a missed press.
    QTest::keyClick(&m_slider, Qt::Key_Right);
    EXPECT_EQ(minSpy.count(), 1);
    EXPECT_EQ(m_slider.minValue(), 1);
}

TEST_F(DoubleSlider, HandlesOnTopOfEachOtherAtAnEnd)
{
    struct Case
    {
        int both;
        int pressX;
        Qt::Key key;
        int expectedLower;
        int expectedUpper;
    };
    // Both at the minimum the upper handle moves, both at the maximum the lower one, and in
    // between the lower rectangle is hit first.
    const Case cases[] = {
        {0, 100, Qt::Key_Right, 0, 1},
        {0, 8, Qt::Key_Right, 0, 1},
        {20, 196, Qt::Key_Left, 19, 20},
        {20, 30, Qt::Key_Left, 19, 20},
        {7, 74, Qt::Key_Left, 6, 7},
    };
    for (const Case& c : cases) {
        SetValues(c.both, c.both);
        // The presses at 100 and 30 are far from both handles, at x = 4 and x = 192, and must
        // still choose the one that has room to move.
        PressAt(c.pressX);
        QTest::keyClick(&m_slider, c.key);
        EXPECT_EQ(m_slider.minValue(), c.expectedLower) << "both at " << c.both << ", press at " << c.pressX;
        EXPECT_EQ(m_slider.maxValue(), c.expectedUpper) << "both at " << c.both << ", press at " << c.pressX;
    }
}

TEST_F(DoubleSlider, DragStopsAtTheOtherHandle)
{
    SetValues(5, 15);
    PressAt(54);
    QSignalSpy minSpy(&m_slider, &KVRDoubleSlider::minValueChanged);
    // The button was already released in PressAt. The left button carried by the move itself makes
    // it a drag, and x = 100 gives value 10.
    SendMouseMove(&m_slider, QPoint(100, 38), Qt::LeftButton);
    EXPECT_EQ(m_slider.minValue(), 10);
    // x = 190 would be value 19, but the lower handle stops at the upper one's 15.
    SendMouseMove(&m_slider, QPoint(190, 38), Qt::LeftButton);
    EXPECT_EQ(m_slider.minValue(), 15);
    // A move without a button is no drag, so the signal count stays at the two moves above.
    SendMouseMove(&m_slider, QPoint(195, 38), Qt::NoButton);
    EXPECT_EQ(m_slider.minValue(), 15);
    EXPECT_EQ(minSpy.count(), 2);
    EXPECT_EQ(m_slider.maxValue(), 15);
}

TEST_F(DoubleSlider, LeavingDropsTheActiveHandle)
{
    SetValues(5, 15);
    PressAt(154);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_slider, &leave);
    QSignalSpy maxSpy(&m_slider, &KVRDoubleSlider::maxValueChanged);
    QTest::keyClick(&m_slider, Qt::Key_Right);
    EXPECT_EQ(maxSpy.count(), 0);
}

TEST_F(DoubleSlider, SetRangePullsBothValuesIn)
{
    SetValues(1, 12);
    QList<QPair<QString, int>> emitted;
    QObject::connect(&m_slider, &KVRDoubleSlider::minValueChanged,
        [&emitted](int v) { emitted.append({QStringLiteral("min"), v}); });
    QObject::connect(&m_slider, &KVRDoubleSlider::maxValueChanged,
        [&emitted](int v) { emitted.append({QStringLiteral("max"), v}); });
    // Lower 1 rises to 3 and upper 12 falls to 10. One shared list records both signals, so their
    // order is checked too.
    m_slider.setRange(3, 10);
    const QList<QPair<QString, int>> expected = {{QStringLiteral("min"), 3}, {QStringLiteral("max"), 10}};
    EXPECT_EQ(emitted, expected);

    emitted.clear();
    // Setting the values already held must emit nothing.
    m_slider.setMinValue(3);
    m_slider.setMaxValue(10);
    EXPECT_TRUE(emitted.isEmpty());
}

TEST(DoubleSliderEmptyRange, PaintsAndTakesInputWithoutARange)
{
    KVRDoubleSlider slider;
    EXPECT_EQ(slider.height(), 50);
    EXPECT_EQ(slider.focusPolicy(), Qt::StrongFocus);
    slider.setLabel(QStringLiteral("级别"));
    slider.show();
    slider.grab();
    QSignalSpy minSpy(&slider, &KVRDoubleSlider::minValueChanged);
    QSignalSpy maxSpy(&slider, &KVRDoubleSlider::maxValueChanged);
    // No range was set, so the whole sequence of press, drag, release and key has no value to move
    // to and must stay silent.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(6, 38));
    SendMouseMove(&slider, QPoint(60, 38), Qt::LeftButton);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 38));
    QTest::keyClick(&slider, Qt::Key_Right);
    slider.grab();
    EXPECT_EQ(minSpy.count(), 0);
    EXPECT_EQ(maxSpy.count(), 0);
}

TEST(DoubleSliderZeroWidth, MoveChangesNothing)
{
    QWidget host;
    auto* slider = new KVRDoubleSlider(&host);
    host.resize(300, 60);
    slider->resize(200, 50);
    host.show();
    slider->setRange(0, 20);
    slider->setMinValue(5);
    slider->setMaxValue(15);
    slider->grab();
    // Takes the upper handle while the slider still has its width, so a handle is active when the
    // width drops to 0.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(154, 38));

    slider->resize(0, 50);
    ASSERT_EQ(slider->width(), 0);
    QSignalSpy maxSpy(slider, &KVRDoubleSlider::maxValueChanged);
    // There is no width left to turn x = 10 into a value, so the move must keep 15.
    SendMouseMove(slider, QPoint(10, 38), Qt::LeftButton);
    slider->grab();
    EXPECT_EQ(maxSpy.count(), 0);
    EXPECT_EQ(slider->maxValue(), 15);
}
