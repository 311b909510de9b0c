// Timings of the AMap batch client against a loopback server that answers at once: geocoding
// 2,000 rows (100 posts) and paging a rectangle of 799 hits (2 posts), against a shell loop of
// curl posting the same bodies. The pause between posts is 0 on both sides, so the figures
// compare the cost of each request; the ratio is ours over curl's.
#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvronlinesettings.h"

#include "curlposts.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

const int kRows = 2000;
const int kHits = 799;

// One answered element for every "url" of the posted ops.
HttpResponse BatchAnswer(const HttpRequest& request)
{
    static const QByteArray element =
        R"({"status":200,"body":{"status":"1","info":"OK","infocode":"10000","geocodes":[{"location":"116.482086,39.990496"}],)"
        R"("pois":[{"name":"中关村","address":"海淀区中关村大街","location":"116.31,39.98","tel":"010-1234"}]}})";
    const int ops = request.body.count("\"url\"");
    QByteArray body = "[";
    for (int i = 0; i < ops; ++i) {
        if (i > 0)
            body += ',';
        body += element;
    }
    body += ']';
    return HttpResponse{200, {}, body};
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    std::setlocale(LC_NUMERIC, "C");
    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
    server.AddHandler("POST", "/v3/batch", BatchAnswer);
    KVROnlineSettings::SetValueForTest("AMap/BaseUrl", server.BaseUrl() + "/");
    KVRAMapServicePluginTool::SetBatchPauseMsForTest(0);

    KVRBatchSearchRequest request;
    request.strKey = "d41d8cd98f00b204e9800998ecf8427e";
    for (int i = 0; i < kRows; ++i) {
        KVRBatchSearchRow row;
        row.strCity = QStringLiteral("北京");
        row.strAddress = QStringLiteral("朝阳区阜通东大街%1号").arg(i);
        request.listRow.append(row);
    }
    KVRSearchPostInfo postInfo;
    postInfo.strKey = request.strKey;
    postInfo.strKeyWord = QStringLiteral("学校");
    postInfo.strMapBound = QStringLiteral("116.1,40.1|116.5,39.8");
    postInfo.nCount = kHits;

    QElapsedTimer timer;
    timer.start();
    KVRAMapServicePluginTool tool;
    QList<KVRGeocodeResult> rows;
    tool.BatchGeocode(request, rows);
    QList<KVRSearchResult> pages;
    tool.SearchPOIInPolygon(postInfo, pages);
    const double oursMs = Milliseconds(timer);
    const QList<HttpRequest> sent = server.Requests();
    if (rows.size() != kRows || pages.size() != (kHits + 19) / 20 || sent.size() != 102) {
        std::printf("unexpected run: %d rows, %d pages, %d posts\n", int(rows.size()), int(pages.size()), int(sent.size()));
        return 1;
    }

    const QString url = server.BaseUrl() + QStringLiteral("/v3/batch?key=") + request.strKey;
    const double curlMs =
        ViewerBench::TimeCurlPosts(server, sent, url, {QStringLiteral("Content-Type: application/json")});
    if (curlMs < 0)
        return 1;

    std::printf("AMap batches, %d geocoding rows and %d POI hits (%d posts)\n", kRows, kHits, int(sent.size()));
    std::printf("  KVRAMapServicePluginTool      %8.1f ms\n", oursMs);
    std::printf("  bash loop of curl posts       %8.1f ms\n", curlMs);
    std::printf("  ratio                         %8.2f\n", oursMs / curlMs);
    return 0;
}
