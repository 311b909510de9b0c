// The frameless message box and its graphics-card tip.
#include "dialog/kvrmessageboxdialog.h"
#include "dialog/kvruserheadlabel.h"
#include "dialog/kvrvideocardtipsdialog.h"
#include "model/kvruseroptionsetmodel.h"

#include "dialogprobe.h"
#include "tempappdata.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The box with counting button handlers.
class CountingMessageBox : public KVRMessageBoxDialog
{
public:
    // With no parent the box is a top-level window, and the stack object in each test ends its
    // life.
    CountingMessageBox()
        : KVRMessageBoxDialog(nullptr)
    {
    }

    // The overrides only count and never call the base handlers, so a test can press both buttons
    // in turn on the same box.
    void OnOk() override { ++m_ok; }
    void OnCancel() override { ++m_cancel; }
    bool BeforeClose() override { return true; }

    // Opens the base class's icon label to the tests, which check its pixmap and its visibility
    // separately.
    QLabel* Icon() const { return m_pIconLabel; }

    int m_ok = 0;
    int m_cancel = 0;
};

} // namespace

TEST(MessageBoxDialog, IconKindsSelectTheirPictures)
{
    // Kinds 1 to 4 have a picture; 0, 5 and -1 lie just outside that range or below zero and must
    // leave the label empty and hidden. One box serves the whole table, so 5 straight after 4 also
    // proves that the earlier picture is taken away.
    const struct
    {
        int kind;
        bool picture;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {-1, false}};
    CountingMessageBox box;
    // isVisible() is false for a child of a window that is not shown, so the box has to be shown
    // before the checks mean anything.
    box.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        KVRMessageBoxInfo info;
        info.title = "T";
        info.text = "message";
        info.iconKind = c.kind;
        box.SetMessageInfo(info);
        EXPECT_EQ(!box.Icon()->pixmap(Qt::ReturnByValue).isNull(), c.picture);
        EXPECT_EQ(box.Icon()->isVisible(), c.picture);
    }
    // Each kind has a picture of its own.
    QSet<QString> paths;
    // A set drops duplicates, so the size reaches 4 only if no two kinds share a path.
    for (int kind = 1; kind <= 4; ++kind)
        paths.insert(KVRMessageBoxDialog::IconPath(kind));
    EXPECT_EQ(paths.size(), 4);
}

TEST(MessageBoxDialog, FlagsShowCheckBoxAndCancelAndButtonsReachTheSubclass)
{
    const struct
    {
        bool check;
        bool cancel;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("check %1 cancel %2").arg(c.check).arg(c.cancel).toStdString());
        CountingMessageBox box;
        box.show();
        KVRMessageBoxInfo info;
        info.title = QString::fromUtf8("注意");
        info.text = "hello";
        info.iconKind = 1;
        info.showCheckBox = c.check;
        info.showCancelButton = c.cancel;
        box.SetMessageInfo(info);

        QCheckBox* check = box.findChild<QCheckBox*>();
        ASSERT_NE(check, nullptr);
        // The box starts ticked even in the cases where it stays hidden.
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(check->isVisible(), c.check);
        QPushButton* ok = FindButton(&box, QString::fromUtf8("确定"));
        QPushButton* cancel = FindButton(&box, QString::fromUtf8("取消"));
        ASSERT_TRUE(ok && cancel);
        EXPECT_TRUE(ok->isVisible());
        EXPECT_EQ(cancel->isVisible(), c.cancel);

        // click() is refused by a disabled button but not by a hidden one, so OnCancel() is
        // counted even where the cancel button is not visible.
        ok->click();
        cancel->click();
        EXPECT_EQ(box.m_ok, 1);
        EXPECT_EQ(box.m_cancel, 1);
    }
}

namespace {

class VideoCardTips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QHash<QString, QString> defaults{{"ShowVideoCardTips", "1"}};
        ASSERT_TRUE(KVRUserOptionSetModel().CreateTable(defaults));
    }

    QString Stored()
    {
        // The preset marker lets a lookup that leaves its argument untouched be told apart from a
        // stored value.
        QString value = "<none>";
        KVRUserOptionSetModel().SelectUserOptionsValue("ShowVideoCardTips", value);
        return value;
    }

    TestSupport::TempAppData m_appData;
};

} // namespace

TEST_F(VideoCardTips, ClosingWithNoMoreTipsCheckedTurnsTheTipOff)
{
    enum class Close { Ok, Escape, TitleBar };
    // A ticked box stores "0" whichever way the dialog closes; an unticked one leaves the "1" set
    // before the case.
    const struct
    {
        Close how;
        bool checked;
        const char* stored;
    } cases[] = {{Close::Ok, true, "0"}, {Close::Ok, false, "1"}, {Close::Escape, true, "0"},
        {Close::Escape, false, "1"}, {Close::TitleBar, true, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("how %1 checked %2").arg(int(c.how)).arg(c.checked).toStdString());
        // Ticked cases leave "0" behind, so the option is put back for the next one.
        KVRUserOptionSetModel().UpdateUserOptionsSet("ShowVideoCardTips", "1");
        // The test never deletes the dialog: it must delete itself on closing, and the QPointer
        // turns null when that has happened.
        QPointer<KVRVideoCardTipsDialog> tip = new KVRVideoCardTipsDialog(nullptr);
        KVRMessageBoxInfo info;
        info.title = QString::fromUtf8("注意");
        info.text = "card";
        info.iconKind = 1;
        info.showCheckBox = true;
        tip->SetMessageInfo(info);
        tip->show();
        tip->findChild<QCheckBox*>()->setChecked(c.checked);
        switch (c.how) {
        case Close::Ok:
            FindButton(tip, QString::fromUtf8("确定"))->click();
            break;
        case Close::Escape:
            QTest::keyClick(tip, Qt::Key_Escape);
            break;
        case Close::TitleBar:
            tip->close();
            break;
        }
        // A deferred delete waits for the event loop, which is not running here, so it is carried
        // out by hand before the pointer is checked.
        RunDeferredDeletes();
        EXPECT_TRUE(tip.isNull());
        EXPECT_EQ(Stored(), QString(c.stored));
    }
}
