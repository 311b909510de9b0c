// The profile chart page beside the program: it draws the elevations it is given and asks for
// nothing beyond its own file.
#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Upper limit for the page load and for each script, in milliseconds.
const int kWaitMs = 10000;

// Notes the address of each request and lets it go ahead unchanged, so the page behaves as usual
// while the test learns what it asked for.
class RequestLog : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { urls << info.requestUrl(); }
    QList<QUrl> urls;
};

// Makes the asynchronous runJavaScript call look synchronous: a local event loop runs until the
// callback has stored the value, or until the timer ends the wait.
QVariant RunScript(QWebEnginePage& page, const QString& script)
{
    QVariant result;
    QEventLoop loop;
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

} // namespace

TEST(ProfileChartPage, DrawsThePolylineOfTheElevationsWithoutRequests)
{
    QWebEngineProfile profile;
    RequestLog log;
    profile.setUrlRequestInterceptor(&log);
    // The page must use this profile, since the interceptor sees only requests made through it.
    QWebEnginePage page(&profile);
    QWebEngineView view;
    view.setPage(&page);
    view.resize(800, 400);
    view.show();
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    const QUrl url = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Resource/html/linex.html");
    page.load(url);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    ASSERT_TRUE(loaded.first().first().toBool());

    RunScript(page, "EconfigAPI('剖面示意图','长度（米）','高程（米）','2','[12,15,-3]')");
    // The points attribute holds blank-separated pairs, so splitting it at white space gives one
    // part per elevation: three for 12, 15 and -3.
    EXPECT_EQ(RunScript(page, "document.querySelector('polyline').getAttribute('points').trim().split(/\\s+/).length")
                  .toInt(),
              3);
    const QString texts = RunScript(page, "document.getElementById('chart').textContent").toString();
    EXPECT_TRUE(texts.contains(QString("剖面示意图")));
    EXPECT_TRUE(texts.contains(QString("长度（米）")));
    EXPECT_TRUE(texts.contains(QString("高程（米）")));

    RunScript(page, "EconfigAPI('t','x','y','2','[]')");
    EXPECT_EQ(RunScript(page, "document.querySelectorAll('polyline').length").toInt(), 0);
    // Checked after both drawings, so requests caused by the scripts would show up as well. The
    // list must hold the page's own address once.
    EXPECT_EQ(log.urls, QList<QUrl>{url});
    // The view is declared after the page and is destroyed first, so the two are separated
    // beforehand.
    view.setPage(nullptr);
}
