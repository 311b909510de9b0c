// A configured ribbon button opens its page, with the account only where it may go, and posts
// its usage code on every click.
#include "tool/kvronlinesettings.h"
#include "tool/kvroptionsconfigtool.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabwidget.h"
#include "window/kvrglobals.h"

#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Works on process-wide state, the online settings and the account globals, so each test sets what
// it needs and the teardown puts both back.
class ConfiguredPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are read afresh before the host is put in, so nothing set by an earlier
        // test takes part.
        KVROnlineSettings::Reload();
        KVROnlineSettings::SetValueForTest("Links/AllowedHosts", "pages.example.cn");
    }
    void TearDown() override
    {
        g_strUserToken.clear();
        g_strUserName.clear();
        g_strPassword.clear();
        KVROnlineSettings::Reload();
    }

    TestSupport::TempAppData m_appData;
};

} // namespace

TEST_F(ConfiguredPage, AccountGoesOnlyToAllowListedHttpsPagesUnderAKey)
{
    // One button configuration with the account state at the time of the click. Mode 1 adds the
    // token, mode 2 the name and password in encrypted form, and other modes leave the address as
    // it is.
    struct Case
    {
        const char* name;
        const char* url;
        int mode;
        const char* key;
        const char* token;
        const char* opened; // empty: nothing opened
    };
    const char* const bare = "https://pages.example.cn/p";
    // The first parameter is joined with "?" or, after an existing query, with "&". The token is
    // escaped, so "a b&c" becomes a%20b%26c and cannot start a parameter of its own. Where the
    // account may not go, the page still opens with its bare address.
    const Case cases[] = {
        {"token", bare, 1, "", "T", "https://pages.example.cn/p?token=T"},
        {"token escaped", bare, 1, "", "a b&c", "https://pages.example.cn/p?token=a%20b%26c"},
        {"token after a query", "https://pages.example.cn/p?x=1", 1, "", "T", "https://pages.example.cn/p?x=1&token=T"},
        {"logged out token", bare, 1, "", "", "https://pages.example.cn/p?token="},
        {"account", bare, 2, "Key", "",
         "https://pages.example.cn/p?username=BB0182FFD28F12DDDD&password=BB0182FFD28F12DDDD"},
        {"account without key", bare, 2, "", "", bare},
        {"token over http", "http://pages.example.cn/p", 1, "", "T", "http://pages.example.cn/p"},
        {"account over http", "http://pages.example.cn/p", 2, "Key", "", "http://pages.example.cn/p"},
        {"token to another host", "https://other.example.cn/p", 1, "", "T", "https://other.example.cn/p"},
        {"account to another host", "https://other.example.cn/p", 2, "Key", "", "https://other.example.cn/p"},
        {"plain", bare, 0, "Key", "T", bare},
        {"unknown mode", bare, 7, "Key", "T", bare},
        {"file", "file:///x", 1, "", "T", ""},
        {"no scheme", "pages.example.cn/p", 1, "", "T", ""},
    };
    // Name and password are the same text, so both parameters carry the same encrypted value.
    g_strUserName = "Plaintext";
    g_strPassword = "Plaintext";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVROnlineSettings::SetValueForTest("Links/WebPageKey", QString::fromLatin1(c.key));
        g_strUserToken = QString::fromLatin1(c.token);
        // Recorders made anew in each round count from zero. The one for file addresses would
        // catch a local file being opened.
        UrlOpenRecorder http("http");
        UrlOpenRecorder https("https");
        UrlOpenRecorder file("file");
        // With a fresh tab in each round, findChild can only meet the button just added.
        KVRRibbonTabWidget tab;
        KVRCustomButtonItem item;
        item.Name = "page";
        item.Group = "g";
        item.URL = QString::fromLatin1(c.url);
        item.StatisticCode = "0400";
        item.LoginInfoType = c.mode;
        tab.AddConfiguredButton(item);
        auto* button = tab.findChild<KVRCustomRibbonButton*>();
        ASSERT_NE(nullptr, button);
        QSignalSpy records(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation);

        button->click();
        QList<QUrl> opened = http.Opened() + https.Opened() + file.Opened();
        if (*c.opened) {
            ASSERT_EQ(1, opened.size());
            // The fully encoded form keeps %20 visible, which the default form would show as a
            // space.
            EXPECT_EQ(QString::fromLatin1(c.opened), opened[0].toString(QUrl::FullyEncoded));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        // The click is recorded once even if no page was opened.
        ASSERT_EQ(1, records.size());
        EXPECT_EQ((QList<QVariant>{"0400", "", ""}), records[0]);
    }
}

TEST_F(ConfiguredPage, OtherSendersOpenNothing)
{
    UrlOpenRecorder https("https");
    KVRRibbonTabWidget tab;
    QSignalSpy records(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation);
    KVRRibbonButton plain("p", QString());
    // The slot is reached from a button that is not a configured one, and below by a direct call
    // that has no sender at all. Both must end without a page or a record.
    QObject::connect(&plain, &KVRRibbonButton::released, &tab, &KVRRibbonTabWidget::OpenConfiguredPage);
    plain.click();
    tab.OpenConfiguredPage();
    EXPECT_TRUE(https.Opened().isEmpty());
    EXPECT_EQ(0, records.size());
}
