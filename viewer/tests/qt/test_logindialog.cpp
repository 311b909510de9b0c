// The user configuration database opens once per process, so ctest runs each case alone.
#include "dialog/kvrlogindialog.h"
#include "dialog/kvrprompt.h"
#include "tool/kvrlogintool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrrc4cipher.h"
#include "tool/kvruserconfigdbtool.h"
#include "window/kvrglobals.h"

#include "kvrmemorysecretstore.h"
#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;

namespace {

// The routes are registered with this constant and LoginRequests() compares against it, so the
// address served and the address counted stay the same.
const char* const kLoginPath = "/svc/authcenter/api/login/v1.0.0/login";
const char* const kWebUrlPath = "/Config/weburl64.json";

// The status code stays at the default of HttpResponse, so tests of HTTP failures build their
// response by hand with 500 or 404. The body is passed on unparsed, which lets a case send HTML
// under a JSON content type.
HttpResponse Json(const QByteArray& body)
{
    HttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body = body;
    return response;
}

// A login dialog on the offscreen platform, its web clients pointed at a loopback server and
// its prompts answered by a script.
class LogInDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteServicesIni(m_server.BaseUrl());
        KVROnlineSettings::SetValueForTest("TimeOuts/Login", 1000);
        // The script reads m_answer when a prompt appears, not when it is installed, so a test can
        // change the answer between two dialogs. Each prompt text is logged in m_asked, which also
        // lets a test prove that nothing was asked.
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_asked << request.text;
            return QVariant(m_answer);
        });
    }
    // The answerer captures this fixture and must be gone before the fixture is destroyed. The
    // settings and the login globals live outside the fixture too: a successful login fills the
    // globals, and the values set for a test would otherwise stay behind.
    void TearDown() override
    {
        KVRPrompt::SetAnswerer({});
        KVROnlineSettings::Reload();
        g_bLoggedIn = false;
        g_strUserName.clear();
        g_strPassword.clear();
        g_strUserToken.clear();
    }

    // A shown dialog with the fields filled in.
    std::unique_ptr<KVRLogInDialog> MakeDialog(const QString& account, const QString& password)
    {
        auto pDialog = std::make_unique<KVRLogInDialog>(nullptr);
        // The dialog gets the address of a fixture member. That holds because the dialogs are
        // locals of the test bodies and die before the fixture does.
        pDialog->SetLoginTool(&m_tool);
        // setText() replaces whatever the constructor filled in from a remembered login, so the
        // arguments decide what is sent, even when they are empty.
        Field(*pDialog, "手机号")->setText(account);
        Field(*pDialog, "密码")->setText(password);
        // A child widget reports isVisible() only while its window is shown, so the checks on the
        // error label need this call.
        pDialog->show();
        return pDialog;
    }
    // Finds an input by its placeholder, compared exactly. The callers use the result without a
    // null check, so a changed placeholder text in the dialog has to be changed in the tests as
    // well.
    static QLineEdit* Field(KVRLogInDialog& dialog, const QString& placeholder)
    {
        for (QLineEdit* pEdit : dialog.findChildren<QLineEdit*>())
            if (pEdit->placeholderText() == placeholder)
                return pEdit;
        return nullptr;
    }
    // The error line is recognised by its red text colour, not by its wording, so it is also found
    // while it is hidden or has no text. The first red label wins; another red label in the dialog
    // could be picked in its place.
    static QLabel* ErrorLabel(KVRLogInDialog& dialog)
    {
        for (QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->palette().color(QPalette::Active, QPalette::WindowText) == Qt::red)
                return pLabel;
        return nullptr;
    }
    static QCheckBox* Box(KVRLogInDialog& dialog, const QString& text)
    {
        for (QCheckBox* pBox : dialog.findChildren<QCheckBox*>())
            if (pBox->text() == text)
                return pBox;
        return nullptr;
    }
    // The links are labels, which have no click(), so the tests send mouse events to the widget
    // returned here.
    static QLabel* Link(KVRLogInDialog& dialog, const QString& text)
    {
        for (QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->text() == text)
                return pLabel;
        return nullptr;
    }
    // Sends a mouse click, which a disabled button ignores. The tests check the outcome on the
    // next line without waiting: this relies on the login slot running its own event loop until
    // the attempt has ended.
    static void ClickLogin(KVRLogInDialog& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    }
    // Counts by path, so a request the dialog makes for another address does not count as a login
    // attempt.
    int LoginRequests() const
    {
        int count = 0;
        for (const TestSupport::HttpRequest& request : m_server.Requests())
            count += request.path == kLoginPath ? 1 : 0;
        return count;
    }
    // Reads the account names straight from the table and decrypts each with the row key. Sorting
    // by rowid gives the order of insertion as long as no row was removed. A query that fails
    // gives an empty list, which differs from the one-row list expected after a failed login.
    static QStringList RowNames()
    {
        QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
        QStringList names;
        if (query.exec("select name from encrypteduserinfo order by rowid"))
            while (query.next())
                names << DecryptRC4FromHex(query.value(0).toString(), KVROnlineSettings::LoginRowKey());
        return names;
    }

    TestSupport::TempAppData m_appData;
    KVRScopedMemorySecretStore m_store;
    TestSupport::LoopbackHttpServer m_server;
    KVRLoginTool m_tool;
    QStringList m_asked;
    // The default answer confirms a prompt. Tests that care about the choice set their own before
    // they close the dialog.
    QString m_answer = "确定";
};

} // namespace

// Calls ShowLoginError() directly, so neither a route nor a login tool is needed. Each code gets a
// fresh dialog, so no text is left over from the code before: 4 must show "密码错误", while 0, 1 and 2
// must leave the line hidden.
TEST_F(LogInDialogTest, ShowsTheErrorLineOfTheOpenersResult)
{
    struct Case
    {
        int result;
        bool shown;
        QString text;
    };
    const Case cases[] = {
        {4, true, "密码错误"},
        {0, false, ""},
        {3, true, "用户名不存在"},
        {5, true, "服务器错误, 请尝试重新登录"},
        {6, true, "登录超时, 请尝试重新登录"},
        {1, false, ""},
        {2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        KVRLogInDialog dialog(nullptr);
        dialog.show();
        dialog.ShowLoginError(c.result);
        QLabel* pError = ErrorLabel(dialog);
        ASSERT_NE(nullptr, pError);
        EXPECT_EQ(c.shown, pError->isVisible());
        EXPECT_EQ(c.text, pError->text());
    }
}

// The route would answer with a successful login, so a request sent by mistake would show up in
// the count instead of failing unnoticed. The click must not be recorded as a user operation
// either.
TEST_F(LogInDialogTest, AnEmptyFieldSendsNothing)
{
    m_server.AddRoute("POST", kLoginPath, Json(R"({"code":0,"data":{"token":"T"}})"));
    for (const auto& fields : {qMakePair(QString("13800000000"), QString()), qMakePair(QString(), QString("pw"))}) {
        auto pDialog = MakeDialog(fields.first, fields.second);
        QSignalSpy records(pDialog.get(), &KVRLogInDialog::SignalRecordUserOperation);
        ClickLogin(*pDialog);
        EXPECT_EQ("您输入的用户名或密码为空", ErrorLabel(*pDialog)->text());
        EXPECT_TRUE(ErrorLabel(*pDialog)->isVisible());
        EXPECT_EQ(0, records.count());
    }
    // Checked after both rounds and over all paths, so it covers the missing password as well as
    // the missing account.
    EXPECT_EQ(0, m_server.RequestCount());
}

// Five bad answers lead to three texts. Code 401 blames the credentials; an unknown code, a
// missing code and a body that is not JSON count as server errors; HTTP status 500 gives the
// timeout text although the answer came at once. In each case the operation is recorded once, but
// no login status is signalled and nothing is remembered.
TEST_F(LogInDialogTest, FailedAttemptsKeepTheDialogOpenAndWriteNothing)
{
    struct Case
    {
        const char* what;
        HttpResponse response;
        QString text;
    };
    const Case cases[] = {
        {"refused", Json(R"({"code":401})"), "用户名或者密码错误"},
        {"server error", Json(R"({"code":99999})"), "服务器错误, 请尝试重新登录"},
        {"answer without a code", Json("{}"), "服务器错误, 请尝试重新登录"},
        {"not json", Json("<html></html>"), "服务器错误, 请尝试重新登录"},
        {"network error", HttpResponse{500, TestSupport::HttpHeaders(), "{}"}, "登录超时, 请尝试重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is the same in every round, so the answer registered last has to take the place
        // of the one before.
        m_server.AddRoute("POST", kLoginPath, c.response);
        auto pDialog = MakeDialog("13800000000", "pw");
        QSignalSpy records(pDialog.get(), &KVRLogInDialog::SignalRecordUserOperation);
        QSignalSpy status(pDialog.get(), &KVRLogInDialog::SignalSetLoginStatus);
        ClickLogin(*pDialog);
        EXPECT_EQ(c.text, ErrorLabel(*pDialog)->text());
        EXPECT_TRUE(pDialog->isVisible());
        // Must be fatal, because first() on an empty list is undefined.
        ASSERT_EQ(1, records.count());
        EXPECT_EQ((QVariantList{"0015", "", ""}), records.first());
        EXPECT_EQ(0, status.count());
        EXPECT_FALSE(g_bLoggedIn);
        EXPECT_TRUE(g_strUserToken.isEmpty());
        // One row exists even though no login has succeeded. A success adds its own row after this
        // one, as the next test shows.
        EXPECT_EQ(QStringList{""}, RowNames());
        EXPECT_FALSE(m_store.Contains("OrvantaViewer/login", "13800000000"));
    }
}

TEST_F(LogInDialogTest, SuccessSetsTheStateRemembersTheLoginAndCloses)
{
    m_server.AddRoute("POST", kLoginPath, Json(R"({"code":0,"data":{"token":"T","expire":7200}})"));
    auto pDialog = MakeDialog("13800000000", "pw");
    // Switched off so that the second dialog below can show that the choice was saved. The box for
    // remembering the password is left as the dialog sets it, and the stored secret proves that it
    // was on.
    Box(*pDialog, "自动登录")->setChecked(false);
    QSignalSpy records(pDialog.get(), &KVRLogInDialog::SignalRecordUserOperation);
    QSignalSpy status(pDialog.get(), &KVRLogInDialog::SignalSetLoginStatus);
    QSignalSpy logined(pDialog.get(), &KVRLogInDialog::SignalLogIned);
    ClickLogin(*pDialog);

    ASSERT_EQ(1, status.count());
    EXPECT_EQ(QVariantList{QVariant(true)}, status.first());
    ASSERT_EQ(1, logined.count());
    EXPECT_EQ((QVariantList{QVariant(1), QVariant(QString("13800000000"))}), logined.first());
    EXPECT_EQ(1, records.count());
    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_EQ("13800000000", g_strUserName);
    EXPECT_EQ("pw", g_strPassword);
    EXPECT_EQ("T", g_strUserToken);
    EXPECT_EQ((QStringList{"", "13800000000"}), RowNames());
    QString secret;
    EXPECT_TRUE(m_store.Read("OrvantaViewer/login", "13800000000", secret));
    EXPECT_EQ("pw", secret);
    // The dialog closed by itself and, as the empty m_asked shows, without the question that
    // guards a close before any result.
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_TRUE(m_asked.isEmpty());

    // The next dialog shows the remembered login.
    KVRLogInDialog next(nullptr);
    // This dialog got no login tool and was not shown, so the values must have been filled in by
    // its constructor from the table and the secret store.
    EXPECT_EQ("13800000000", Field(next, "手机号")->text());
    EXPECT_EQ("pw", Field(next, "密码")->text());
    EXPECT_TRUE(Box(next, "记住密码")->isChecked());
    EXPECT_FALSE(Box(next, "自动登录")->isChecked());
}

TEST_F(LogInDialogTest, OneAttemptAtATime)
{
    HttpRouteOptions slow;
    // Has to be longer than the 100 ms of the timer below, so that the second attempt falls into
    // the time the first one is still waiting.
    slow.delayMs = 300;
    m_server.AddRoute("POST", kLoginPath, Json(R"({"code":401})"), slow);
    auto pDialog = MakeDialog("13800000000", "pw");
    QPushButton* pButton = pDialog->findChild<QPushButton*>("loginButton");
    QSignalSpy records(pDialog.get(), &KVRLogInDialog::SignalRecordUserOperation);
    bool bDisabledMeanwhile = false;
    // Fires inside the event loop of the first attempt. The slot is invoked directly because a
    // click on the disabled button would be dropped by Qt, and the test would then pass without
    // the slot's own guard against a second attempt.
    QTimer::singleShot(100, pDialog.get(), [&]() {
        bDisabledMeanwhile = !pButton->isEnabled();
        QMetaObject::invokeMethod(pDialog.get(), "SlotLogIn");
    });
    // Caller and dialog share a thread, so this is a direct call that returns when the attempt is
    // over. By then the timer has run and the button must be enabled again.
    QMetaObject::invokeMethod(pDialog.get(), "SlotLogIn");
    EXPECT_TRUE(bDisabledMeanwhile);
    EXPECT_TRUE(pButton->isEnabled());
    EXPECT_EQ(1, LoginRequests());
    EXPECT_EQ(1, records.count());
}

TEST_F(LogInDialogTest, TheRememberBoxIsOffWithoutAStore)
{
    // Has to come before the dialog is built, since the state of the box is checked right after
    // construction. Automatic login stays available without the store.
    m_store.SetAvailable(false);
    KVRLogInDialog dialog(nullptr);
    QCheckBox* pBox = Box(dialog, "记住密码");
    EXPECT_FALSE(pBox->isChecked());
    EXPECT_FALSE(pBox->isEnabled());
    EXPECT_EQ("系统密钥环不可用，无法记住密码", pBox->toolTip());
    EXPECT_TRUE(Box(dialog, "自动登录")->isEnabled());
}

TEST_F(LogInDialogTest, ClosingWithoutAResultAsksFirst)
{
    struct Case
    {
        const char* answer;
        bool closed;
    };
    for (const Case& c : {Case{"取消", false}, Case{"确定", true}}) {
        SCOPED_TRACE(c.answer);
        m_asked.clear();
        m_answer = c.answer;
        auto pDialog = MakeDialog("", "");
        // The question is asked and answered inside close(), so m_asked and the visibility can be
        // checked right away. With "取消" the dialog stays, with "确定" it goes.
        pDialog->close();
        EXPECT_EQ(QStringList{"您尚未登录，确定关闭？"}, m_asked);
        EXPECT_EQ(!c.closed, pDialog->isVisible());
    }

    // After an attempt that produced a result the dialog closes without asking.
    m_asked.clear();
    // If a prompt did appear, this answer would keep the dialog open, so a wrong question would
    // fail both checks below. A refused login is enough to count as a result.
    m_answer = "取消";
    m_server.AddRoute("POST", kLoginPath, Json(R"({"code":401})"));
    auto pDialog = MakeDialog("13800000000", "pw");
    ClickLogin(*pDialog);
    pDialog->close();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_FALSE(pDialog->isVisible());
}

TEST_F(LogInDialogTest, LinksFetchTheAddressListOnceItArrived)
{
    // One recorder for each scheme, so an address opened over plain http would be noticed and not
    // just be missing from the https list.
    UrlOpenRecorder http("http");
    UrlOpenRecorder https("https");
    m_server.AddRoute("GET", kWebUrlPath, Json(R"({"resource":[{"Name":"register","URL":"https://example.org/reg","Code":"1"},
        {"Name":"psdReminder","URL":"https://example.org/psd","Code":"2"}]})"));
    auto pDialog = MakeDialog("", "");
    QSignalSpy records(pDialog.get(), &KVRLogInDialog::SignalRecordUserOperation);
    QTest::mouseClick(Link(*pDialog, "找回密码"), Qt::LeftButton);
    QTest::mouseClick(Link(*pDialog, "找回密码"), Qt::LeftButton);
    QTest::mouseClick(Link(*pDialog, "立即注册"), Qt::LeftButton);
    // Three clicks on two different links cost one request: the list fetched by the first click
    // serves the later ones. Each click still opens its page and leaves its own record, 0016 for
    // the password link and 0017 for registration.
    EXPECT_EQ(1, m_server.RequestCount());
    EXPECT_EQ((QList<QUrl>{QUrl("https://example.org/psd"), QUrl("https://example.org/psd"),
                           QUrl("https://example.org/reg")}),
              https.Opened());
    EXPECT_TRUE(http.Opened().isEmpty());
    QStringList operations;
    for (const QVariantList& record : records)
        operations << record.at(0).toString() + '|' + record.at(1).toString() + '|' + record.at(2).toString();
    EXPECT_EQ((QStringList{"0016||", "0016||", "0017||"}), operations);
}

TEST_F(LogInDialogTest, AFailedAddressListIsFetchedAgainAndOpensNothing)
{
    UrlOpenRecorder http("http");
    UrlOpenRecorder https("https");
    UrlOpenRecorder file("file");
    m_server.AddRoute("GET", kWebUrlPath, HttpResponse{404, TestSupport::HttpHeaders(), "no"});
    auto pDialog = MakeDialog("", "");
    QTest::mouseClick(Link(*pDialog, "找回密码"), Qt::LeftButton);
    QTest::mouseClick(Link(*pDialog, "找回密码"), Qt::LeftButton);
    // A failed fetch must not be kept as if it were an empty list, so each click asks the server
    // again.
    EXPECT_EQ(2, m_server.RequestCount());

    // A list that names something other than a web page opens nothing either.
    m_server.AddRoute("GET", kWebUrlPath, Json(R"({"resource":[{"Name":"psdReminder","URL":"file:///etc/passwd"}]})"));
    QTest::mouseClick(Link(*pDialog, "找回密码"), Qt::LeftButton);
    EXPECT_EQ(3, m_server.RequestCount());
    EXPECT_TRUE(http.Opened().isEmpty());
    EXPECT_TRUE(https.Opened().isEmpty());
    // The file recorder is what makes this case count: the list was valid and held the wanted
    // name, so the scheme alone must stop the address from being opened.
    EXPECT_TRUE(file.Opened().isEmpty());
}

TEST_F(LogInDialogTest, WithoutAnAccountServiceAddressNothingIsSentAndTheUserIsToldWhy)
{
    // Set before the dialog is created and after SetUp() wrote the loopback address, which it
    // replaces for this test. TearDown() reloads the settings and so drops it.
    KVROnlineSettings::SetValueForTest("Servers/ServiceApi", QString());
    auto pDialog = MakeDialog("13800000000", "pw");
    QSignalSpy status(pDialog.get(), &KVRLogInDialog::SignalSetLoginStatus);
    ClickLogin(*pDialog);
    EXPECT_EQ(QStringLiteral("未设置账号服务地址，无法登录"), ErrorLabel(*pDialog)->text());
    EXPECT_EQ(0, LoginRequests());
    EXPECT_EQ(0, status.count());
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_FALSE(g_bLoggedIn);
}
