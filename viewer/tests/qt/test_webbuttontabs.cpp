// The Business and Help tabs: pages from the remote web address list, their dialogs and records.
#include "servicesini.h"
#include "urlopenrecorder.h"

#include "dialog/kvraboutdialog.h"
#include "dialog/kvrconnecttoserverdialog.h"
#include "dialog/kvrwechatdialog.h"
#include "widget/kvrbusinesstabwidget.h"
#include "widget/kvrhelptabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QApplication>
#include <QSplitter>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace KVR;
using TestSupport::HttpResponse;

namespace {

// Runs both tabs against a local server that supplies the address list, with recorders catching
// whatever would be opened. Each reported operation is kept as a list of three strings: operation,
// status and target.
class WebButtonTabs : public testing::Test
{
protected:
    void SetUp() override
    {
        // The server address has to be in place before the first click, since the tabs fetch their
        // list on a click and not when they are built.
        WriteServicesIni(server.BaseUrl());
        // The casts give both list elements one pointer type; without them the type of the braced
        // list could not be deduced.
        for (KVRRibbonTabWidget* tab : {static_cast<KVRRibbonTabWidget*>(&business), static_cast<KVRRibbonTabWidget*>(&help)})
            QObject::connect(tab, &KVRRibbonTabWidget::SignalRecordUserOperation,
                             [this](const QString& operation, const QString& status, const QString& target) {
                                 records.append(QStringList{operation, status, target});
                             });
    }

    // Takes the bare entries, separated by commas, and wraps them in the resource array. A later
    // call for the same path changes what the next request gets.
    void ServeList(const QByteArray& resource, int status = 200)
    {
        server.AddRoute("GET", "/Config/weburl64.json", HttpResponse{status, {}, R"({"resource":[)" + resource + "]}"});
    }

    // The text must match exactly, case included, and the first match in child order is returned.
    static KVRRibbonButton* Button(QWidget* tab, const QString& text)
    {
        for (KVRRibbonButton* button : tab->findChildren<KVRRibbonButton*>())
            if (button->text() == text)
                return button;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Emits the signal directly instead of sending mouse events, so the button need not be shown
    // or have a size.
    static void Click(KVRRibbonButton* button) { emit button->released(); }

    // Grouped by scheme, http first and file last, not by the time of opening.
    QList<QUrl> Opened() const { return http.Opened() + https.Opened() + file.Opened(); }

    // Members are built in this order, so the temporary data directory, the server and the
    // recorders exist before the tabs and outlive them.
    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
    UrlOpenRecorder http{"http"};
    UrlOpenRecorder https{"https"};
    UrlOpenRecorder file{"file"};
    QWidget owner;
    KVRBusinessTabWidget business{&owner};
    KVRHelpTabWidget help{&owner};
    QList<QStringList> records;
};

} // namespace

TEST_F(WebButtonTabs, ButtonsOpenTheFirstEntryOfTheirKeyAndRecordByText)
{
    // The entries cover a duplicate key, where the first one wins, a file address and an empty
    // address, which both open nothing, and keys that differ only in case.
    ServeList(R"({"Name":"sdk","URL":"https://example.com/sdk-first"},)"
              R"({"Name":"sdk","URL":"https://example.com/sdk-second"},)"
              R"({"Name":"OEM","URL":"http://example.com/oem"},)"
              R"({"Name":"SDK","URL":"https://example.com/upper"},)"
              R"({"Name":"helpdoc","URL":"file:///x"},)"
              R"({"Name":"WelcomeInfo","URL":""},)"
              R"({"Name":"index","URL":"https://example.com/"})");
    const struct
    {
        QWidget* tab;
        const char* text;
        const char* opened; // empty: nothing opens
        const char* code;
    } cases[] = {
        {&business, "SDK", "https://example.com/sdk-first", "0151"},
        {&business, "OEM定制服务", "http://example.com/oem", "0155"},
        {&business, "移动端", "", "0152"},
        {&help, "帮助文档", "", "0157"},
        {&help, "更新日志", "", "0165"},
        {&help, "官网", "https://example.com/", "0160"},
        {&help, "意见建议", "", "0163"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorders keep adding up over the cases, so the counts before the click mark where
        // this case's addresses begin.
        const int before[] = {http.Opened().size(), https.Opened().size(), file.Opened().size()};
        records.clear();
        Click(Button(c.tab, QString::fromUtf8(c.text)));
        const QList<QUrl> now = http.Opened().mid(before[0]) + https.Opened().mid(before[1]) + file.Opened().mid(before[2]);
        // An empty expected address becomes an empty list; the code is still recorded once, so
        // recording does not depend on a page opening.
        EXPECT_EQ(*c.opened ? QList<QUrl>{QUrl(c.opened)} : QList<QUrl>{}, now);
        EXPECT_EQ((QList<QStringList>{{c.code, "", ""}}), records);
    }
    // One fetch per tab.
    EXPECT_EQ(2, server.RequestCount());
}

TEST_F(WebButtonTabs, EachTabFetchesItsOwnListAgainAfterAFailure)
{
    // The body is still a well-formed empty list, but a reply with status 503 must not be kept as
    // the tab's list.
    ServeList("", 503);
    Click(Button(&business, "SDK"));
    EXPECT_EQ(1, server.RequestCount());
    EXPECT_EQ((QList<QStringList>{{"0151", "", ""}}), records);

    // The first of these two clicks fetches and the second uses the kept list, so the count goes
    // from 1 to 2.
    ServeList(R"({"Name":"sdk","URL":"https://example.com/sdk"},{"Name":"blog","URL":"https://example.com/blog"})");
    Click(Button(&business, "SDK"));
    Click(Button(&business, "SDK"));
    EXPECT_EQ(2, server.RequestCount());

    // The business tab's list does not serve the help tab.
    Click(Button(&help, "博客"));
    EXPECT_EQ(3, server.RequestCount());
    // All three addresses are https, so the grouping by scheme leaves them in click order.
    EXPECT_EQ((QList<QUrl>{QUrl("https://example.com/sdk"), QUrl("https://example.com/sdk"),
                           QUrl("https://example.com/blog")}),
              Opened());
}

TEST_F(WebButtonTabs, AboutAndWeChatOpenTheirDialogsWithoutFetching)
{
    // Neither click blocks: both return while their dialogs are still open, which is why
    // visibility can be checked afterwards.
    Click(Button(&help, "关于"));
    Click(Button(&help, "公众号"));
    QList<QWidget*> aboutDialogs;
    // The dynamic_cast goes by the C++ type and does not rely on Qt's meta-object data.
    for (QWidget* child : help.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<KVRAboutDialog*>(child))
            aboutDialogs.append(child);
    ASSERT_EQ(1, aboutDialogs.size());
    EXPECT_TRUE(aboutDialogs[0]->isVisible());
    ASSERT_EQ(1, help.findChildren<KVRWeChatDialog*>().size());
    EXPECT_TRUE(help.findChildren<KVRWeChatDialog*>()[0]->isVisible());
    EXPECT_EQ((QList<QStringList>{{"0164", "", ""}, {"0162", "", ""}}), records);
    EXPECT_EQ(0, server.RequestCount());
}

TEST_F(WebButtonTabs, ConnectToServerRecordsOnlyAfterItsDialogClosed)
{
    QList<QStringList> recordsWhileOpen;
    bool sawDialog = false;
    // Runs inside the modal dialog's event loop and copies the records while the dialog is still
    // open. It closes whatever modal widget is active, so the click returns even if the dialog is
    // not the expected one.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<KVRConnectToServerDialog*>(QApplication::activeModalWidget());
        sawDialog = dialog && dialog->parentWidget() == &business;
        recordsWhileOpen = records;
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    Click(Button(&business, "连接服务器"));
    // Needed beside the next check, as the copied list would also be empty if the probe had not
    // run.
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(recordsWhileOpen.isEmpty());
    EXPECT_EQ((QList<QStringList>{{"0150", "", ""}}), records);
    EXPECT_EQ(0, server.RequestCount());
}

TEST_F(WebButtonTabs, GroupsShowInTheirOrder)
{
    // The cast is unchecked and relies on the splitter holding nothing but group widgets.
    const auto titles = [](KVRRibbonTabWidget& tab) {
        QStringList list;
        for (int i = 0; i < tab.GetSplitter()->count(); ++i)
            list << static_cast<KVRRibbonTabGroupWidget*>(tab.GetSplitter()->widget(i))->GetTitle();
        return list;
    };
    EXPECT_EQ((QStringList{"帮助教程", "官方信息", "意见建议", "关于"}), titles(help));
    EXPECT_EQ((QStringList{"网络数据", "其它平台", "功能定制"}), titles(business));
    // A button that opens a page carries its list key as object name; this one opens a dialog and
    // has none.
    EXPECT_EQ(QStringLiteral("sdk"), Button(&business, "SDK")->objectName());
    EXPECT_TRUE(Button(&business, "连接服务器")->objectName().isEmpty());
}
