/*
 * Drives the user card and its avatar label against a loopback HTTP server and checks the
 * pictures, signals and opened addresses that result. Before each test the service settings are
 * pointed at that server, one link host is allowed and a global user token is set; afterwards
 * these are put back. The card's signals are collected as text in one list, so their order can be
 * compared as well. Prompts are answered by a callback and opened links are caught by a recorder,
 * so no person or browser is needed. Deletion is checked through guarded pointers, after pending
 * deferred deletes have been run by hand.
 */
#include "dialog/kvrprompt.h"
#include "dialog/kvruserattributedialog.h"
#include "dialog/kvruserheadlabel.h"
#include "tool/kvronlinesettings.h"
#include "window/kvrglobals.h"

#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"
#include "zrcfixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// A PNG whose header claims a huge picture; the data behind it is cut short.
QByteArray OversizedPngHeader()
{
    QByteArray bytes = ToolkitTestSupport::SolidPng(Qt::red, 4, 4);
    const quint32 side = 60000;
    // In a PNG the width starts at byte 16 and the height at byte 20, after the 8 signature bytes
    // and the length and type of the first chunk. Both are big-endian: 60000 is 0x0000EA60 and is
    // written as 00 00 EA 60.
    for (int n = 0; n < 2; ++n)
        for (int b = 0; b < 4; ++b)
            bytes[16 + 4 * n + b] = char((side >> (24 - 8 * b)) & 0xff);
    return bytes;
}

// Brings the label's picture into one pixel format, so that two images compare by their pixels. A
// label without a picture gives a null image, which equals another null image.
QImage Shown(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage DefaultPicture()
{
    return QImage(KVRUserHeadLabel::DefaultPicture()).convertToFormat(QImage::Format_ARGB32);
}

// Delivers the pending deleteLater calls at once. A test body does not return to an event loop by
// itself, so without this a card marked for deletion would still exist when it is checked.
void DeleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class UserCentreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteServicesIni(m_server.BaseUrl());
        // Set after the services file is written; the profile test repeats both steps in this
        // order when it moves to a server of its own.
        KVROnlineSettings::SetValueForTest("Links/AllowedHosts", "user.example");
        g_strUserToken = "T0k";
    }

    // The answerer, the token and the settings outlive a test. The logout test's answerer also
    // refers to that test's local variables, so it must not stay installed after the test.
    void TearDown() override
    {
        KVRPrompt::SetAnswerer({});
        g_strUserToken.clear();
        KVROnlineSettings::Reload();
    }

    // A card whose signals are written into m_events in order.
    KVRUserAttributeDialog* MakeCard(const QString& headImage = QString())
    {
        KVRCloudUserInfo user;
        user.userName = "alice";
        user.headImage = headImage;
        // The card has no parent, so the caller has to delete it. The handlers below write through
        // this, so the card must not outlive the fixture.
        auto* card = new KVRUserAttributeDialog(user, nullptr);
        QObject::connect(card, &KVRUserAttributeDialog::SignalChangeLogInState, [this](bool state) {
            // The bool is inserted as a number, so logging out reads "state 0".
            m_events << QString("state %1").arg(state);
        });
        QObject::connect(card, &KVRUserAttributeDialog::SignalRecordUserOperation,
                         [this](QString op, QString status, QString target) {
                             // Empty arguments leave blanks at the end, which trimmed removes: an
                             // operation with no status or target reads "record 0012".
                             m_events << QString("record %1 %2 %3").arg(op, status, target).trimmed();
                         });
        return card;
    }

    // Finds a button by its exact caption, at any depth below the card, and gives null if there is
    // none. The tests click the result directly, so the captions they pass must match those of the
    // card.
    static QPushButton* Button(QWidget* card, const QString& text)
    {
        for (QPushButton* button : card->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    void ServeUrlList(const QByteArray& list, const HttpRouteOptions& options = HttpRouteOptions())
    {
        m_server.AddRoute("GET", "/Config/weburl64.json", HttpResponse{200, {}, list}, options);
    }

    // Counts the fetches of the link list alone, leaving out requests for other paths.
    int UrlListFetches() const
    {
        int count = 0;
        for (const TestSupport::HttpRequest& request : m_server.Requests())
            count += request.path == "/Config/weburl64.json";
        return count;
    }

    // Declared first, so it is in place before the server starts and goes away after it.
    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
    // Filled by each card from MakeCard. Tests that loop over cases clear it themselves.
    QStringList m_events;
};

} // namespace

TEST_F(UserCentreTest, AvatarAnswersReplaceThePicture)
{
    const QByteArray blue = ToolkitTestSupport::SolidPng(Qt::blue, 8, 6);
    m_server.AddRoute("GET", "/svc/usercenter/good.png", HttpResponse{200, {}, blue});
    m_server.AddRoute("GET", "/svc/usercenter/missing.png", HttpResponse{404, {}, "gone"});
    m_server.AddRoute("GET", "/svc/usercenter/text.png", HttpResponse{200, {}, "not a picture"});
    m_server.AddRoute("GET", "/svc/usercenter/huge.png", HttpResponse{200, {}, OversizedPngHeader()});
    struct Case
    {
        const char* file;
        QImage expected; // null: no picture at all
    };
    // A failed request falls back to the default picture. An answer that arrives but cannot be
    // turned into a picture, be it plain text or the 60000 by 60000 header, leaves the label with
    // none.
    const Case cases[] = {
        {"good.png", QImage::fromData(blue).convertToFormat(QImage::Format_ARGB32)},
        {"missing.png", DefaultPicture()},
        {"text.png", QImage()},
        {"huge.png", QImage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KVRUserHeadLabel label;
        const QPixmap marker(QSize(3, 3));
        label.setPixmap(marker);
        label.LoadHeadImage(m_server.BaseUrl() + "/svc/usercenter/" + c.file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return label.pixmap(Qt::ReturnByValue).cacheKey() != marker.cacheKey(); }, 5000));
        EXPECT_EQ(Shown(&label), c.expected);
    }
}

TEST_F(UserCentreTest, AvatarRequestedOnlyForAHeadImage)
{
    m_server.AddRoute("GET", "/svc/usercenter/", HttpResponse{500, {}, "down"});
    struct Case
    {
        const char* headImage;
        QByteArray requested; // empty: no request
    };
    const Case cases[] = {{"", ""}, {"u/42.png", "/svc/usercenter/u/42.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headImage);
        m_server.ClearRequests();
        QPointer<KVRUserAttributeDialog> card = MakeCard(c.headImage);
        auto* avatar = card->findChild<KVRUserHeadLabel*>();
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(Shown(avatar), DefaultPicture());
        if (c.requested.isEmpty()) {
            // No event marks a request that is not made, so the test gives one 100 ms to appear.
            QTest::qWait(100);
            EXPECT_EQ(m_server.RequestCount(), 0);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.RequestCount() == 1; }, 5000));
            EXPECT_EQ(m_server.Requests().at(0).target, c.requested);
            // The failed answer leaves the default picture.
            QTest::qWait(100);
            EXPECT_EQ(Shown(avatar), DefaultPicture());
        }
        delete card;
    }
}

TEST_F(UserCentreTest, LogoutQuestionDecidesTheLoginState)
{
    struct Case
    {
        const char* answer;
        QStringList events;
        bool closed;
    };
    // 退出 confirms the logout: the state change comes first, then the record with 01. 取消 keeps the
    // card open and leaves just a record with 03.
    const Case cases[] = {
        {"退出", {"state 0", "record 0013 01"}, true},
        {"取消", {"record 0013 03"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_events.clear();
        QList<KVRPromptRequest> asked;
        // Takes the place of the real prompt: it notes what was asked and returns the caption of
        // the chosen button. The click below therefore returns with all its signals already sent.
        KVRPrompt::SetAnswerer([&](const KVRPromptRequest& request) {
            asked << request;
            return QVariant(QString::fromUtf8(c.answer));
        });
        QPointer<KVRUserAttributeDialog> card = MakeCard();
        card->show();
        Button(card, "注销登录")->click();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, "提示");
        EXPECT_EQ(asked[0].text, "当前处于在线状态，确定退出？");
        EXPECT_EQ(asked[0].buttons, QStringList({"退出", "取消"}));
        EXPECT_EQ(asked[0].initial.toInt(), -1) << "no default button";
        EXPECT_EQ(m_events, c.events);
        // A confirmed logout closes the card, which is then deleted later and not at once, so the
        // deletion has to run before the pointer is checked.
        DeleteLaterNow();
        EXPECT_EQ(card.isNull(), c.closed);
        // Frees the card after a cancelled logout. After a confirmed one the guarded pointer is
        // already null and this does nothing.
        delete card;
    }
}

TEST_F(UserCentreTest, ProfileButtonOpensTheUserPageWithTheToken)
{
    struct Case
    {
        const char* name;
        QByteArray list;
        QStringList opened;
    };
    // The token is added just for the allowed host; another host is opened without it. When the
    // list has no userinfo entry or cannot be read, no page opens, yet the click is still
    // recorded.
    const Case cases[] = {
        {"allowed host", R"({"resource":[{"Name":"index","URL":"https://user.example/i"},)"
                         R"({"Name":"userinfo","URL":"https://user.example/me"}]})",
         {"https://user.example/me?token=T0k"}},
        {"other host keeps the token", R"({"resource":[{"Name":"userinfo","URL":"https://other.example/me"}]})",
         {"https://other.example/me"}},
        {"no entry", R"({"resource":[{"Name":"index","URL":"https://user.example/i"}]})", {}},
        {"no list", "<html>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case starts the request count at zero.
        LoopbackHttpServer server;
        WriteServicesIni(server.BaseUrl());
        KVROnlineSettings::SetValueForTest("Links/AllowedHosts", "user.example");
        server.AddRoute("GET", "/Config/weburl64.json", HttpResponse{200, {}, c.list});
        UrlOpenRecorder https("https");
        m_events.clear();
        std::unique_ptr<KVRUserAttributeDialog> card(MakeCard());
        Button(card.get(), "编辑个人信息")->click();
        Button(card.get(), "编辑个人信息")->click();
        QStringList opened;
        for (const QUrl& url : https.Opened())
            opened << url.toString(QUrl::FullyEncoded);
        // Two clicks must open the same address twice, or nothing twice where the case expects
        // none.
        EXPECT_EQ(opened, c.opened + c.opened);
        EXPECT_EQ(m_events, QStringList({"record 0012", "record 0012"}));
        // MakeCard was given no head image, so no avatar request is mixed into this count.
        EXPECT_EQ(server.RequestCount(), 2) << "the list is fetched on every click";
    }
}

TEST_F(UserCentreTest, ClosingDuringTheListFetchDefersTheDeletion)
{
    // Well above the 300 ms delay below, so the fetch ends with an answer and not with a timeout.
    KVROnlineSettings::SetValueForTest("TimeOuts/Request", 2000);
    HttpRouteOptions slow;
    slow.delayMs = 300;
    ServeUrlList(R"({"resource":[{"Name":"userinfo","URL":"https://user.example/me"}]})", slow);
    UrlOpenRecorder https("https");
    QPointer<KVRUserAttributeDialog> card = MakeCard();
    card->show();
    // Must be armed before the click, which does not return until the list is there. At 100 ms the
    // timer fires inside that wait, 200 ms before the answer, and closes the card while its own
    // handler is still running.
    QTimer::singleShot(100, card, [&card] { card->close(); });
    Button(card, "编辑个人信息")->click();
    ASSERT_FALSE(card.isNull()) << "deleted under its own call";
    EXPECT_TRUE(card->isHidden());
    EXPECT_EQ(UrlListFetches(), 1);
    EXPECT_EQ(m_events, QStringList{"record 0012"});
    // Once the handler has returned, the deletion that was put off may go ahead.
    DeleteLaterNow();
    EXPECT_TRUE(card.isNull());
}
