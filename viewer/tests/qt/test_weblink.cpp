/*
 * Checks which addresses are handed to the desktop and when a login token is added to them. A
 * recorder per scheme catches the openings. The fixture sets svc.example as the allowed host and
 * reloads the settings afterwards, so the override does not reach other tests.
 */
#include "tool/kvronlinesettings.h"
#include "tool/kvrweblink.h"

#include "qtmessagerecorder.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Everything the desktop would open, whatever the scheme.
struct OpenedUrls
{
    UrlOpenRecorder http{"http"};
    UrlOpenRecorder https{"https"};
    UrlOpenRecorder file{"file"};
    UrlOpenRecorder mailto{"mailto"};
    UrlOpenRecorder javascript{"javascript"};

    QStringList All() const
    {
        QStringList all;
        // Collected scheme by scheme, not by time. The fully encoded form keeps escapes such as
        // %26 visible for the comparison.
        for (const UrlOpenRecorder* recorder : {&http, &https, &file, &mailto, &javascript})
            for (const QUrl& url : recorder->Opened())
                all << url.toString(QUrl::FullyEncoded);
        return all;
    }
};

class WebLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { KVROnlineSettings::SetValueForTest("Links/AllowedHosts", "svc.example"); }
    void TearDown() override { KVROnlineSettings::Reload(); }

    TestSupport::TempAppData m_appData;
};

} // namespace

TEST_F(WebLinkTest, WelcomePageOpensWebAddressesOnly)
{
    struct Case
    {
        const char* msg;
        QStringList opened;
    };
    // Spaces around an address are dropped before opening. An http address without a host is
    // refused like the other schemes.
    const Case cases[] = {
        {"https://a.example/p", {"https://a.example/p"}},
        {"http://a.example/p?q=1", {"http://a.example/p?q=1"}},
        {" https://svc.example/p ", {"https://svc.example/p"}},
        {"file:///bin/sh", {}},
        {"mailto:x", {}},
        {"javascript:alert(1)", {}},
        {"/bin/sh", {}},
        {"http://", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        // Fresh recorders for each case, so the lists start empty.
        OpenedUrls opened;
        TestSupport::QtMessageRecorder messages;
        // The return value says whether something was opened; a refusal also logs exactly one
        // message.
        EXPECT_EQ(KVRWebLink::Open(c.msg), !c.opened.isEmpty());
        EXPECT_EQ(opened.All(), c.opened);
        if (c.opened.isEmpty())
            EXPECT_EQ(messages.Count(), 1);
    }
}

TEST_F(WebLinkTest, TokenGoesToAllowedHttpsHostsOnly)
{
    struct Case
    {
        const char* msg;
        const char* token;
        QStringList opened;
    };
    // The token needs both https and an exact host match, where case does not matter but a longer
    // name that merely starts with the allowed host fails. Other web addresses still open, just
    // without it. The token is escaped, so "a&b=c d" becomes a%26b%3Dc%20d and stays one
    // parameter.
    const Case cases[] = {
        {"https://svc.example/p", "T", {"https://svc.example/p?token=T"}},
        {"https://SVC.example/p", "T", {"https://svc.example/p?token=T"}},
        {"https://svc.example/p?a=1", "T", {"https://svc.example/p?a=1&token=T"}},
        {"https://svc.example/p", "a&b=c d", {"https://svc.example/p?token=a%26b%3Dc%20d"}},
        {"https://svc.example/p", "", {"https://svc.example/p?token="}},
        {"http://svc.example/p", "T", {"http://svc.example/p"}},
        {"https://other.example/p", "T", {"https://other.example/p"}},
        {"https://svc.example.other.example/p", "T", {"https://svc.example.other.example/p"}},
        {"file:///bin/sh", "tok-secret", {}},
        {"mailto:x", "tok-secret", {}},
        {"javascript:alert(1)", "tok-secret", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        OpenedUrls opened;
        // Searched below only when the token is not empty, since any text contains the empty
        // string.
        TestSupport::QtMessageRecorder messages;
        KVRWebLink::OpenWithLoginToken(c.msg, c.token);
        EXPECT_EQ(opened.All(), c.opened);
        // The token never reaches the log.
        if (*c.token)
            EXPECT_FALSE(messages.Text().contains(c.token)) << messages.Text().toStdString();
    }
}
