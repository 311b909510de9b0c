/*
 * Drives the web views with real pages. One test shows balloons on local HTML and reads the size
 * message their page sends through JsContext; the other runs the start dialog and the
 * advertisement panel against loopback addresses. Page results arrive asynchronously, so the tests
 * spin an event loop until a signal or callback comes, with kWaitMs as the limit. Spies are
 * attached before the load that triggers them, and each test creates its temporary app-data folder
 * first because the settings and pages live there.
 */
#include "dialog/kvrstartdialog.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrbubblewebview.h"
#include "widget/kvrmessagewebview.h"
#include "window/jscontext.h"

#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;

namespace {

// In milliseconds, and a limit rather than a delay: a wait returns as soon as its signal arrives.
const int kWaitMs = 10000;

// The value a script gives in the page, waiting at most kWaitMs.
QVariant RunScript(QWebEngineView& view, const QString& script)
{
    QVariant result;
    QEventLoop loop;
    // If the page never answers, this ends the loop and the result stays an invalid QVariant,
    // which reads as 0 or an empty string and so fails the callers' checks.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    view.page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Shows a balloon for the description and returns the size message its page sent.
QString ShowBalloon(KVRBubbleWebView& balloon, const QString& html, const QString& basePath)
{
    // Attached before SetHtml so that a message sent early in the load is not missed.
    QSignalSpy messages(balloon.Context(), &JsContext::recvdMsg);
    balloon.SetHtml(html, basePath);
    balloon.show();
    // A silent page gives an empty string, which splits into one part and fails the callers' check
    // for four.
    if (!messages.wait(kWaitMs))
        return QString();
    return messages.first().first().toString();
}

} // namespace

TEST(WebViews, BalloonPagesReportTheirSize)
{
    TestSupport::TempAppData appData;
    const QString data = appData.Path() + "/data";
    ASSERT_TRUE(QDir().mkpath(data));
    // The unusual size makes the picture recognisable: 23 is the least height the message may
    // report, and 37 must come back as naturalWidth.
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(data + "/pic.png"));
    ASSERT_TRUE(TestSupport::WriteFile(data + "/secret.txt", "secret-bytes"));
    QWidget mainWindow;

    {
        SCOPED_TRACE("picture");
        KVRBubbleWebView balloon(EKC::EKPoint2i(10, 10), &mainWindow);
        // The size before any page has reported; it differs from the placed size checked below, so
        // that check proves a resize.
        ASSERT_EQ(balloon.size(), QSize(320, 160));
        // The base path names a file that is never created here: only its folder matters, since
        // pic.png is looked up beside it.
        const QString msg = ShowBalloon(balloon, "<p>pic</p><img src=\"pic.png\">", data + "/layer.kml");
        const QStringList parts = msg.split(',');
        ASSERT_EQ(parts.size(), 4) << msg.toStdString();
        EXPECT_GE(parts[1].toInt(), 23);
        EXPECT_EQ(parts.mid(2), QStringList({"-1", "-1"}));
        // Without a 3D view in the window the balloon takes the smallest placed size.
        EXPECT_EQ(balloon.size(), QSize(345, 185));
        // An image that failed to load has a naturalWidth of 0, so 37 shows that the relative path
        // was resolved.
        EXPECT_EQ(RunScript(balloon, "document.images[0].naturalWidth").toInt(), 37);
        // A description's script may not read other local files.
        const QString secret = QUrl::fromLocalFile(data + "/secret.txt").toString(QUrl::FullyEncoded);
        // The request is synchronous, so the script can return its outcome directly. A refused
        // read throws and gives "failed:" with the error name; a timeout gives an empty string,
        // which does not pass either.
        const QString read = RunScript(balloon, "(function(){var x=new XMLHttpRequest();"
                                                "try{x.open('GET','" + secret + "',false);x.send();"
                                                "return 'read:'+x.status+':'+x.responseText;}"
                                                "catch(e){return 'failed:'+e.name;}})()")
                                 .toString();
        EXPECT_TRUE(read.startsWith("failed:")) << read.toStdString();
    }
    {
        SCOPED_TRACE("text only");
        KVRBubbleWebView balloon(EKC::EKPoint2i(10, 10), &mainWindow);
        // Without a picture and with non-ASCII cells the message must still have its four fields.
        const QString msg = ShowBalloon(balloon, "<table><tr><td>名称</td><td>值</td></tr></table>", data + "/layer.kml");
        EXPECT_EQ(msg.split(',').size(), 4) << msg.toStdString();
    }
}

TEST(WebViews, DialogsFollowTheirServers)
{
    TestSupport::TempAppData appData;
    {
        SCOPED_TRACE("advertisement panel without an address");
        KVROnlineSettings::Reload();
        KVRMessageWebView panel;
        // Hidden beforehand, so the check below shows that neither call brings the panel up.
        panel.hide();
        panel.LoadAdvertPage();
        panel.CheckAdvertUpdate();
        EXPECT_TRUE(panel.View()->url().isEmpty());
        EXPECT_TRUE(panel.isHidden());
        // Nothing is pending that would show the empty panel once the page "loaded".
        for (const QTimer* timer : panel.findChildren<QTimer*>())
            EXPECT_FALSE(timer->isSingleShot() && timer->isActive());
    }
    {
        SCOPED_TRACE("welcome page without a server");
        // Listening lets the system pick a free port; once the probe is closed nothing answers
        // there, so the page load fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();

        // On the heap because closing the dialog is expected to delete it, which the end of this
        // block checks.
        auto* dialog = new KVRStartDialog;
        QSignalSpy finished(dialog->View(), &QWebEngineView::loadFinished);
        dialog->SetUrl(QUrl(QString("http://127.0.0.1:%1/").arg(port)));
        dialog->show();
        ASSERT_TRUE(finished.wait(kWaitMs));
        EXPECT_FALSE(finished.first().first().toBool());
        // After a failed load the message label stands in for both the page and the progress bar,
        // while the dialog itself stays open.
        EXPECT_TRUE(dialog->MessageLabel()->isVisible());
        EXPECT_EQ(dialog->MessageLabel()->text(), QStringLiteral("当前网络环境较差，无法显示此网页"));
        EXPECT_FALSE(dialog->View()->isVisible());
        EXPECT_FALSE(dialog->ProgressBar()->isVisible());
        EXPECT_TRUE(dialog->isVisible());

        // Escape does not close it, and it follows a drag by the mouse.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        const QPoint start = dialog->pos();
        // The local point stays at (5, 5) in all three events, as it does when a window follows
        // the cursor; only the global point moves, by (30, 20), and the dialog must move by the
        // same amount.
        const QPoint grab = dialog->mapToGlobal(QPoint(5, 5));
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), grab, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), grab + QPoint(30, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), grab + QPoint(30, 20), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers at once, so the position can be read without running an event loop.
        QCoreApplication::sendEvent(dialog, &press);
        QCoreApplication::sendEvent(dialog, &move);
        QCoreApplication::sendEvent(dialog, &release);
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 20));

        const QPointer<KVRStartDialog> closed = dialog;
        dialog->close();
        // Deferred deletions otherwise wait for an event loop to handle them; delivering them here
        // lets the QPointer show whether close() deleted the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
    }
    {
        SCOPED_TRACE("advertisement panel");
        TestSupport::LoopbackHttpServer server;
        const QString base = server.BaseUrl();
        // Two entries are served so that the panel has to pick "leftadv" by name and not simply
        // take the first.
        server.AddRoute("GET", "/Config/weburl64.json",
                        HttpResponse{200, {{"Content-Type", "application/json"}},
                                     (R"({"resource":[{"Name":"index","URL":"x"},{"Name":"leftadv","URL":")" + base
                                      + R"(/adv.html"}]})")
                                         .toUtf8()});
        server.AddRoute("GET", "/svc/cms/api/advPosition/getUpateTime/3",
                        HttpResponse{200, {{"Content-Type", "application/json"}}, R"({"code":0,"data":1765951200000})"});
        server.AddRoute("GET", "/adv.html", HttpResponse{200, {{"Content-Type", "text/html"}}, "<p>adv</p>"});
        // Must come before the panel is built, because its address and update time are checked
        // right after construction.
        WriteServicesIni(base);

        auto* panel = new KVRMessageWebView;
        EXPECT_EQ(panel->AdvertUrl(), base + "/adv.html");
        // The served number is milliseconds since the epoch; the expected text is converted to
        // local time so the check holds in any time zone.
        EXPECT_EQ(panel->LastUpdateTime(),
                  QDateTime::fromMSecsSinceEpoch(1765951200000, Qt::UTC).toLocalTime().toString("yyyy-MM-dd hh:mm:ss"));
        QSignalSpy finished(panel->View(), &QWebEngineView::loadFinished);
        panel->LoadAdvertPage();
        ASSERT_TRUE(finished.wait(kWaitMs));
        EXPECT_TRUE(finished.first().first().toBool());
        // The recorded target includes the query, so the pattern can demand a time value of
        // exactly 17 digits with nothing after it.
        const QByteArray target = server.Requests().last().target;
        EXPECT_TRUE(QRegularExpression("^/adv\\.html\\?time=\\d{17}$").match(QString::fromLatin1(target)).hasMatch())
            << target.toStdString();
        // Closed while the server, a local of this block, still exists.
        panel->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KVROnlineSettings::Reload();
    }
}
