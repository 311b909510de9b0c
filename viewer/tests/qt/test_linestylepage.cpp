/*
 * Drives the line style page with a polyline feature and checks that its boxes, its setter and its
 * colour field reach the feature's style. The fixture hands the feature to the page before each
 * test; after that, a changed box writes the style, refreshes the scene and emits the page's
 * signal. The tests read the result from the feature, not only from the page. A test that swaps
 * the feature has to hand over the new one before it sets values.
 */
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrlinestyleinfo.h"

#include "scriptedprompts.h"
#include "stylepagefixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRLineStyleInfo;
using KVR::KVRPromptRequest;
using StylePageTest::AlphaOf;

namespace {

class LineStylePage : public StylePageTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        page.SlotGetFeature(feature.get());
    }

    EKC::EKSimpleLineStyle3D* Style() const
    {
        // Fetched from the feature on each call, because the page may have given it another style.
        // EXPECT is used since ASSERT cannot stand in a function that returns a value.
        EKC::EKStyle* style = StylePageTest::StyleOf(*feature);
        EXPECT_TRUE(style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE);
        return static_cast<EKC::EKSimpleLineStyle3D*>(style);
    }
    // Found by type alone; QDoubleSpinBox does not derive from QSpinBox, so the two lookups cannot
    // mix up the boxes.
    QSpinBox* OpacityBox() { return page.findChild<QSpinBox*>(); }
    QDoubleSpinBox* WideBox() { return page.findChild<QDoubleSpinBox*>(); }

    std::unique_ptr<EKC::EKFeature> feature =
        StylePageTest::FeatureWith(new EKC::EKGeoPolyline3D, new EKC::EKSimpleLineStyle3D);
    KVRLineStyleInfo page{engine, nullptr};
    // Declared after page because it attaches to it; members are built in the order of their
    // declaration.
    QSignalSpy spy{&page, &KVRLineStyleInfo::SignalLineStyleVauleChanged};
};

TEST_F(LineStylePage, OpacityBecomesTruncatedAlpha)
{
    const struct
    {
        int opacity;
        int alpha;
    } cases[] = {{100, 255}, {70, 178}, {1, 2}, {0, 0}};
    // The alpha is opacity * 255 / 100 with the fraction dropped: 70 gives 178.5 and so 178, and 1
    // gives 2.55 and so 2. Each value must differ from the one before it, as a box set to its
    // present value signals nothing and there would be no refresh to count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        const int refreshes = Refreshes();
        OpacityBox()->setValue(c.opacity);
        EXPECT_EQ(AlphaOf(Style()->GetLineColor()), c.alpha);
        EXPECT_EQ(Refreshes(), refreshes + 1);
    }
}

TEST_F(LineStylePage, WidthAndTypeReachTheStyle)
{
    WideBox()->setValue(0.8);
    EXPECT_EQ(Style()->GetLineWidth(), 0.8f);

    // The width box limits its value to 99.99, so 120 reaches both the getter and the style as
    // 99.99. The style keeps a float, hence the float literals.
    page.SetLineStyleValue(QColor(1, 2, 3), 50, 120.0, 3);
    EXPECT_DOUBLE_EQ(page.GetLineWide(), 99.99);
    EXPECT_EQ(Style()->GetLineWidth(), 99.99f);
    EXPECT_EQ(Style()->GetLineType(), 3);

    // An empty type box (-1) writes colour and width but keeps the type.
    page.SetLineStyleValue(QColor(4, 5, 6), 50, 2.5, -1);
    EXPECT_EQ(page.GetLineStyle(), -1);
    EXPECT_EQ(Style()->GetLineType(), 3);
    EXPECT_EQ(Style()->GetLineWidth(), 2.5f);
    // Red is the lowest byte, then green, then blue; the mask drops the alpha in the top byte.
    EXPECT_EQ(Style()->GetLineColor().GetAsRGBA() & 0xFFFFFFu, 4u | 5u << 8 | 6u << 16);
    EXPECT_EQ(page.GetLineColor(), QColor(4, 5, 6));
}

TEST_F(LineStylePage, SetterEmitsOncePerChangedBox)
{
    page.SetLineStyleValue(QColor(1, 2, 3), 40, 1.5, 2);
    spy.clear();
    // Only the boxes emit, so a new colour alone gives no signal. The spy is not emptied again:
    // one changed box makes 1, and three more make 4.
    page.SetLineStyleValue(QColor(9, 9, 9), 40, 1.5, 2);
    EXPECT_EQ(spy.size(), 0);
    page.SetLineStyleValue(QColor(9, 9, 9), 60, 1.5, 2);
    EXPECT_EQ(spy.size(), 1);
    page.SetLineStyleValue(QColor(9, 9, 9), 70, 3.0, 4);
    EXPECT_EQ(spy.size(), 4);
    const QList<QVariant> last = spy.last();
    EXPECT_EQ(last.at(0).value<QColor>(), QColor(9, 9, 9));
    EXPECT_EQ(last.at(1).toInt(), 70);
    EXPECT_DOUBLE_EQ(last.at(2).toDouble(), 3.0);
    EXPECT_EQ(last.at(3).toInt(), 4);
}

TEST_F(LineStylePage, GivesAStyleToLinesWithoutOneOrOfAnotherKind)
{
    const struct
    {
        const char* name;
        EKC::EKStyle* style;
    } cases[] = {{"none", nullptr}, {"polygon style", new EKC::EKSimplePolygonStyle3D},
        {"marker style", new EKC::EKMarkerStyle3D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The assignment destroys the previous feature, so the page is given the new one before
        // any value is set.
        feature = StylePageTest::FeatureWith(new EKC::EKGeoPolyline3D, c.style);
        page.SlotGetFeature(feature.get());
        // Picks an opacity that differs from the present one, so at least one box changes and the
        // style is written. With the same values as in the pass before, no box might signal.
        page.SetLineStyleValue(QColor(200, 100, 50), OpacityBox()->value() == 30 ? 31 : 30, 4.0, 1);
        EKC::EKSimpleLineStyle3D* style = Style();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetLineColor().GetAsRGBA() & 0xFFFFFFu, 200u | 100u << 8 | 50u << 16);
        EXPECT_EQ(style->GetLineWidth(), 4.0f);
        EXPECT_EQ(style->GetLineType(), 1);
    }
}

TEST_F(LineStylePage, CancelledColourKeepsTheColourAndRewrites)
{
    page.SetLineStyleValue(QColor(10, 20, 30), 100, 1.0, 0);
    // One answer for each of the two clicks: the invalid one cancels, the second picks a colour.
    // The cancelled click still emits, which is why two signals are expected.
    QList<QVariant> answers{QVariant(), QColor(40, 50, 60)};
    ScriptedPrompts prompts([&](const KVRPromptRequest&) { return answers.takeFirst(); });
    spy.clear();
    auto* field = page.findChild<KVR::KVRClickedLineEdit*>();
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(page.GetLineColor(), QColor(10, 20, 30));
    EXPECT_EQ(field->styleSheet(), QString("background-color:rgb(10,20,30)"));
    EXPECT_EQ(Style()->GetLineColor().GetAsRGBA() & 0xFFFFFFu, 10u | 20u << 8 | 30u << 16);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(page.GetLineColor(), QColor(40, 50, 60));
    EXPECT_EQ(spy.size(), 2);
    ASSERT_EQ(prompts.Requests().size(), 2);
    EXPECT_EQ(prompts.Requests()[0].kind, KVRPromptRequest::Color);
    // The dialog starts at white, not at the page's present colour.
    EXPECT_EQ(prompts.Requests()[0].initial.value<QColor>(), QColor(Qt::white));
}

TEST_F(LineStylePage, WithoutAFeatureOnlyRefreshes)
{
    // A copy, because the pointer from Style() would show any change on both sides of the
    // comparison.
    const EKC::EKSimpleLineStyle3D before(*Style());
    page.SlotGetFeature(nullptr);
    const int refreshes = Refreshes();
    OpacityBox()->setValue(55);
    // The spy has counted since the page was built, so a single signal also shows that neither
    // call of SlotGetFeature emitted one.
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    EXPECT_EQ(Style()->GetLineColor().GetAsRGBA(), before.GetLineColor().GetAsRGBA());
}

TEST_F(LineStylePage, HeightModeRowIsHiddenUntilAsked)
{
    QComboBox* heightMode = page.GetHeightModeBox();
    EXPECT_TRUE(heightMode->isHidden());
    EXPECT_EQ(heightMode->count(), 3);
    page.SetHeightModeVisible(true);
    EXPECT_FALSE(heightMode->isHidden());
    page.SetHeightModeIndex(2);
    EXPECT_EQ(heightMode->currentText(), QString("海拔高度"));
}

} // namespace
