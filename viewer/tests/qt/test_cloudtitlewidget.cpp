/*
 * Checks the cloud title bar by itself: the storage display, the avatar download and the page
 * buttons. The tests feed it through SetUserInfo and its slots, then read the child widgets, the
 * emitted signals and the requests logged by the fake server. The avatar request is asynchronous,
 * so its test has to run the event loop before it looks at the log.
 */
#include "widget/kvrcloudtitlewidget.h"
#include "widget/kvrtoolbutton.h"

#include "cloudfixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

class CloudTitleWidget : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        title.SetCloudServiceTool(&tool);
        bar = title.findChild<QProgressBar*>();
        text = title.findChild<QLabel*>("AvatarLabel");
        // A failed check in SetUp keeps the test body from running with null pointers.
        ASSERT_TRUE(bar && text);
    }
    KVRCloudUserInfo User(const QString& total, const QString& used, const QString& head = QString()) const
    {
        KVRCloudUserInfo user;
        user.userName = "13800000000";
        user.totalSpace = total;
        user.usedSpace = used;
        user.headImage = head;
        return user;
    }
    // Requests that reached the server below the base address, other than the login.
    QStringList Pictures()
    {
        QStringList targets;
        for (const TestSupport::HttpRequest& request : cloud.Server().Requests())
            if (!request.target.contains("LoginNew"))
                targets << QString::fromUtf8(request.target);
        return targets;
    }
    // Whether the avatar fetch finished: the picture request, answered or not, has arrived.
    void WaitForRequests(int count)
    {
        // Polls for at most 500 x 10 ms, about 5 s, and qWait lets the request proceed meanwhile.
        // A timeout is not reported here; the caller's comparison fails instead.
        for (int i = 0; i < 500 && Pictures().size() < count; ++i)
            QTest::qWait(10);
    }
    QList<bool> Marked() const
    {
        QList<bool> marked;
        // The highlight is recognised by its colour in the style sheet, so a new colour in the
        // widget has to be entered here too.
        for (KVRToolButton* button : title.findChildren<KVRToolButton*>())
            marked << button->styleSheet().contains("rgba(255, 255, 255, 100)");
        return marked;
    }

    KVRCloudTitleWidget title;
    QProgressBar* bar = nullptr;
    QLabel* text = nullptr;
};

} // namespace

TEST_F(CloudTitleWidget, StorageBarAndText)
{
    title.SetUserInfo(User("0", "0"));
    EXPECT_EQ(bar->minimum(), 0);
    // The maximum is 1 for an empty account because a QProgressBar whose minimum and maximum are
    // both 0 shows a busy animation.
    EXPECT_EQ(bar->maximum(), 1);

    title.SetUserInfo(User("1073741824", "1536"));
    EXPECT_EQ(bar->maximum(), 1073741824);
    EXPECT_EQ(bar->value(), 1536);
    // 1536 / 1024 = 1.50 KB, and 1073741824 is 1024 cubed, 1.00 GB.
    EXPECT_EQ(text->text(), "1.50 KB/1.00 GB");

    // Beyond the bar's int range the share stays right.
    title.SetUserInfo(User("10737418240", "5368709120"));
    EXPECT_EQ(text->text(), "5.00 GB/10.00 GB");
    // 10737418240 exceeds the int limit of 2147483647, so only the ratio of value to maximum is
    // checked, here 5 GB of 10 GB.
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.5, 1e-6);
}

TEST_F(CloudTitleWidget, RefreshedStorageAndAFailedRefresh)
{
    title.SetUserInfo(User("1073741824", "1536"));
    // The fake account has 1 GiB and uses nothing.
    title.SlotRefresCloudStorage();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(text->text(), "0.00 B/1.00 GB");

    // Puts back a non-zero use, so a failed refresh that overwrote it would show.
    title.SetUserInfo(User("1073741824", "1536"));
    cloud.SetScript("userattribute/getStorageinfo.action", FakeCloudScript::Status(500));
    title.SlotRefresCloudStorage();
    EXPECT_EQ(bar->value(), 1536);
    EXPECT_EQ(text->text(), "1.50 KB/1.00 GB");
}

TEST_F(CloudTitleWidget, OnlyJpegAvatarsAreFetched)
{
    // The path's ending decides, in any letter case: the second name has .jpg only inside the name
    // and in the query, while the third ends in .JPG before its query. The refused names come
    // first, so a wrong request has time to turn up during the wait.
    title.SetUserInfo(User("1", "0", "a/b/face.png"));
    title.SetUserInfo(User("1", "0", "a/b/face.jpg.png?v=.jpg"));
    title.SetUserInfo(User("1", "0", "a/b/face.JPG?v=3"));
    WaitForRequests(1);
    EXPECT_EQ(Pictures(), QStringList({"/a/b/face.JPG?v=3"}));
}

TEST_F(CloudTitleWidget, PageButtons)
{
    QSignalSpy pages(&title, &KVRCloudTitleWidget::SignalTurnPage);
    QSignalSpy closes(&title, &KVRCloudTitleWidget::SignalCloseDialog);
    const QList<KVRToolButton*> buttons = title.findChildren<KVRToolButton*>();
    ASSERT_EQ(buttons.size(), 4);
    // A button's index in this list is also its page number.
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("传输列表"));

    title.SlotTurnPage("2");
    EXPECT_EQ(Marked(), QList<bool>({false, false, true, false}));
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages[0][0].toInt(), 2);

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(Marked(), QList<bool>({true, false, false, false}));
    EXPECT_EQ(pages.last()[0].toInt(), 0);

    title.findChild<QPushButton*>("DoneButton")->click();
    // Page 4 has no button among indexes 0 to 3, so the marks are cleared while the number is
    // still sent. The same goes for 7 below.
    EXPECT_EQ(Marked(), QList<bool>({false, false, false, false}));
    EXPECT_EQ(pages.last()[0].toInt(), 4);

    title.SlotTurnPage("7");
    EXPECT_EQ(Marked(), QList<bool>({false, false, false, false}));
    EXPECT_EQ(pages.last()[0].toInt(), 7);

    title.findChild<QPushButton*>("CloseButton")->click();
    EXPECT_EQ(closes.count(), 1);
}
