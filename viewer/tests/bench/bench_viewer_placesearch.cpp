// Times 200 new place searches of 10 results each through the search tab on the scene harness
// (requests, rows and markers) against a loopback AMap server that answers at once, and a shell
// loop of curl posting the same 200 forms in the same run; the ratio is ours over curl's.
#include "benchapplication.h"
#include "enginefixture.h"

#include "ekglobe3dscene.h"

#include "tool/kvronlinesettings.h"
#include "widget/kvrsearchwidget.h"

#include "curlposts.h"
#include "loopbackhttpserver.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>

#include <cstdio>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

const int kSearches = 200;

QByteArray TenPois()
{
    QByteArray pois;
    for (int i = 0; i < 10; ++i)
        pois += (i ? "," : "") + QByteArray(R"({"name":"咖啡)") + QByteArray::number(i) +
                R"(","typecode":"050500","address":"路","location":"116.)" + QByteArray::number(300 + i) +
                R"(,39.9","tel":"010-1"})";
    return R"({"status":"1","info":"OK","infocode":"10000","count":"100","pois":[)" + pois + "]}";
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    EngineTest::SceneEngine sceneEngine;
    TestSupport::LoopbackHttpServer server;
    server.AddRoute("POST", "/v3/place/polygon", HttpResponse{200, {}, TenPois()});
    KVROnlineSettings::SetValueForTest("AMap/BaseUrl", server.BaseUrl() + "/");
    KVROnlineSettings::SetValueForTest("AMap/Key", "d41d8cd98f00b204e9800998ecf8427e");

    KVRSearchWidget widget;
    widget.resize(300, 600);
    widget.SetEngine(&sceneEngine.engine);
    widget.findChild<QLineEdit*>()->setText(QStringLiteral("咖啡"));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kSearches; ++i)
        widget.SlotDoSearch();
    const double oursMs = Milliseconds(timer);
    const QList<HttpRequest> sent = server.Requests();
    if (sent.size() != kSearches || widget.findChild<QListWidget*>()->count() != 10) {
        std::printf("unexpected run: %d posts, %d rows\n", int(sent.size()), widget.findChild<QListWidget*>()->count());
        return 1;
    }

    const double curlMs = ViewerBench::TimeCurlPosts(server, sent, server.BaseUrl() + QStringLiteral("/v3/place/polygon"));
    if (curlMs < 0)
        return 1;

    std::printf("Place search, %d new searches of 10 results (rows and markers)\n", kSearches);
    std::printf("  KVRSearchWidget               %8.1f ms\n", oursMs);
    std::printf("  bash loop of curl posts       %8.1f ms\n", curlMs);
    std::printf("  ratio                         %8.2f\n", oursMs / curlMs);
    return 0;
}
