/*
 * Checks a frameless modal dialog base: its look, dragging, closing, title, content layouts and
 * rounded mask. The fixture shows a small subclass whose BeforeClose returns a flag owned by the
 * test, so each test decides whether a close goes through. An allowed close only schedules the
 * deletion, and DeleteLaterNow has to run before the QPointer can be seen to turn null. Until then
 * the dialog object still exists.
 */
#include "dialog/kvrbasedialog.h"
#include "mousemove.h"

#include <QBitmap>
#include <QImage>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using KVR::KVRBaseDialog;

namespace {

// A dialog whose close permission the test controls.
class PermissionDialog : public KVRBaseDialog
{
public:
    // Keeps a pointer and not the value, so a test can change the answer after construction; the
    // flag must outlive the dialog.
    explicit PermissionDialog(const bool* allowClose)
        : KVRBaseDialog(nullptr)
        , m_allowClose(allowClose)
    {
    }

    bool BeforeClose() override
    {
        ++m_asked;
        return *m_allowClose;
    }

    int m_asked = 0;

private:
    const bool* m_allowClose;
};

QFrame* SeparatorOf(QDialog* dialog)
{
    // QLabel derives from QFrame, so findChildren returns the title label too. Comparing the exact
    // meta-object keeps only a plain QFrame, the separator.
    for (QFrame* frame : dialog->findChildren<QFrame*>())
        if (frame->metaObject() == &QFrame::staticMetaObject)
            return frame;
    return nullptr;
}

void DeleteLaterNow()
{
    // No event loop runs in these tests, so deletions posted by deleteLater stay queued until they
    // are flushed here by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BaseDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = new PermissionDialog(&m_allowClose);
        m_dialog->resize(300, 200);
        m_dialog->show();
    }

    void TearDown() override
    {
        // After a test that closed the dialog the QPointer is null, and deleting null does
        // nothing.
        delete m_dialog.data();
    }

    bool m_allowClose = false;
    QPointer<PermissionDialog> m_dialog;
};

} // namespace

TEST_F(BaseDialog, FramelessModalAndDeletedOnClose)
{
    // 0x803 is Qt::FramelessWindowHint (0x800) together with Qt::Dialog (0x3). Comparing the whole
    // value also rules out extra window hints.
    EXPECT_EQ(m_dialog->windowFlags(), Qt::WindowFlags(0x803));
    EXPECT_TRUE(m_dialog->isModal());
    EXPECT_TRUE(m_dialog->testAttribute(Qt::WA_DeleteOnClose));

    EXPECT_EQ(m_dialog->styleSheet(),
        QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    EXPECT_EQ(m_dialog->palette().color(QPalette::Inactive, QPalette::Window), QColor(236, 236, 236));
    EXPECT_EQ(m_dialog->findChild<QLabel*>()->styleSheet(),
        QStringLiteral("border-image:url(:/Images/kvr_icon/info/bgInfo.png);font-size:13px; height:28px;"
                       "/*background-color:red;*/ font-weight:normal; font-family:'Microsoft YaHei';/*color:#333;*/"));
    EXPECT_EQ(m_dialog->findChild<QPushButton*>()->styleSheet(),
        QStringLiteral("QPushButton{border-image:url(:/Images/kvr_icon/info/bgInfo.png);background:transparent;"
                       "border: 0px;}"));
    EXPECT_EQ(SeparatorOf(m_dialog)->styleSheet(), QStringLiteral("QFrame{color:rgb(192, 192, 192)}"));
}

TEST(ViewerResources, KitPicturesAreInTheBinary)
{
    // QImage is null both when the resource is not linked in and when its image format cannot be
    // read, so either one fails with the path printed.
    for (const char* path : {":/Images/kvr_icon/info/bgInfo.png", ":/Images/kvr_icon/style/close.png",
             ":/Images/kvr_icon/style/gx.png", ":/Images/kvr_icon/style/wgx.png", ":/Images/kvr_icon/style/xz.png",
             ":/Images/kvr_icon/style/wxz.png", ":/Images/kvr_icon/style/down_arrow.png"})
        EXPECT_FALSE(QImage(QString::fromLatin1(path)).isNull()) << path;
}

TEST_F(BaseDialog, DragsOnlyWithTheLeftButton)
{
    const QPoint start = m_dialog->pos();

    QTest::mousePress(m_dialog, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    SendMouseMove(m_dialog, QPoint(40, 30), Qt::RightButton);
    EXPECT_EQ(m_dialog->pos(), start);
    QTest::mouseRelease(m_dialog, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));

    QTest::mousePress(m_dialog, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    SendMouseMove(m_dialog, QPoint(40, 30), Qt::LeftButton);
    // The window moves by the cursor's offset from the press point: (40, 30) - (10, 10) = (30,
    // 20).
    EXPECT_EQ(m_dialog->pos(), start + QPoint(30, 20));

    QTest::mouseRelease(m_dialog, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    const QPoint released = m_dialog->pos();
    // This move still claims the left button is down, so the dialog must remember the release
    // itself and not rely on the event's buttons.
    SendMouseMove(m_dialog, QPoint(70, 50), Qt::LeftButton);
    EXPECT_EQ(m_dialog->pos(), released);
}

TEST_F(BaseDialog, EscapeAndCloseButtonAskBeforeClosing)
{
    QPushButton* closeButton = m_dialog->findChild<QPushButton*>();
    ASSERT_NE(closeButton, nullptr);
    EXPECT_EQ(closeButton->size(), QSize(28, 28));
    EXPECT_EQ(closeButton->toolTip(), QStringLiteral("关闭"));

    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    // Flushed even though the close was refused, so that a deletion queued by mistake would show
    // up in the next check.
    DeleteLaterNow();
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(m_dialog->isVisible());
    // Escape and the button each ask once; neither skips the question nor asks twice.
    EXPECT_EQ(m_dialog->m_asked, 2);
}

TEST_F(BaseDialog, EscapeClosesAndDeletesWhenAllowed)
{
    m_allowClose = true;
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    DeleteLaterNow();
    EXPECT_TRUE(m_dialog.isNull());
}

TEST_F(BaseDialog, CloseButtonClosesAndDeletesWhenAllowed)
{
    m_allowClose = true;
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(), Qt::LeftButton);
    DeleteLaterNow();
    EXPECT_TRUE(m_dialog.isNull());
}

TEST_F(BaseDialog, TitleLabelFollowsWindowTitleAndSetTitle)
{
    QLabel* title = m_dialog->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 28);

    m_dialog->setWindowTitle(QStringLiteral("甲"));
    EXPECT_EQ(title->text(), QStringLiteral("甲"));

    m_dialog->SetTitle(QStringLiteral("乙"));
    EXPECT_EQ(title->text(), QStringLiteral("乙"));
    // SetTitle writes to the label only, whereas setWindowTitle changes both the window title and
    // the label.
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("甲"));
}

TEST_F(BaseDialog, ContentLayoutsStackBelowTheSeparator)
{
    auto* first = new QVBoxLayout();
    auto* second = new QVBoxLayout();
    m_dialog->AddContentLayout(first);
    m_dialog->AddContentLayout(second);

    QLayout* main = m_dialog->layout();
    // The main layout already holds two items, with the separator at index 1, so added layouts
    // begin at index 2 and keep the order of the calls.
    ASSERT_EQ(main->count(), 4);
    EXPECT_EQ(main->itemAt(1)->widget(), SeparatorOf(m_dialog));
    EXPECT_EQ(main->itemAt(2)->layout(), first);
    EXPECT_EQ(main->itemAt(3)->layout(), second);
}

TEST_F(BaseDialog, TitleLineVisibilityTouchesOnlyTheLine)
{
    QFrame* line = SeparatorOf(m_dialog);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);

    m_dialog->SetTitleLineVisible(false);
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(m_dialog->findChild<QLabel*>()->isVisible());
    EXPECT_TRUE(m_dialog->findChild<QPushButton*>()->isVisible());

    m_dialog->SetTitleLineVisible(true);
    EXPECT_TRUE(line->isVisible());
}

TEST_F(BaseDialog, MaskCutsTheFourCorners)
{
    m_dialog->resize(200, 100);
    const QRegion mask = m_dialog->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // The last pixel of a 200 by 100 window is (199, 99), so these are true corner pixels and not
    // points outside it.
    EXPECT_FALSE(mask.contains(QPoint(199, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 99)));
    EXPECT_FALSE(mask.contains(QPoint(199, 99)));
    EXPECT_TRUE(mask.contains(QPoint(4, 4)));
    EXPECT_TRUE(mask.contains(QPoint(100, 50)));
    // The middle of the top edge stays in, so only the corners are cut and not a whole border.
    EXPECT_TRUE(mask.contains(QPoint(100, 0)));
}

TEST(BaseDialogFixedSize, GetsItsMaskOnTheFirstResize)
{
    bool allowClose = true;
    QPointer<PermissionDialog> dialog = new PermissionDialog(&allowClose);
    dialog->setFixedSize(120, 80);
    // A fixed size set while hidden sends no resize event yet, so there is no mask; show delivers
    // the event that makes it.
    EXPECT_TRUE(dialog->mask().isEmpty());
    dialog->show();
    const QRegion mask = dialog->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(119, 79)));
    // An empty region contains no point and would pass both corner checks, so this inner point is
    // what proves that a mask was set.
    EXPECT_TRUE(mask.contains(QPoint(60, 40)));
    delete dialog.data();
}
