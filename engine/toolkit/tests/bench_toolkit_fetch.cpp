// Tiles per second of the online tile fetcher against the loopback server: Web Mercator tiles
// requested directly, type-8 tiles resampled into Web Mercator, memory- and disk-cache hits,
// with 1 and 4 threads, and an online layer's FetchImageData; the direct rates are compared with
// the curl program fetching the same tiles in the same run: one process to /dev/null, and four
// processes under xargs writing each tile to a file as the cache does.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "ekimagedata.h"
#include "ekrasterdataset.h"
#include "ekrawdata.h"
#include "ekrawdatatypecachemanager.h"
#include "ektilefetcher.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "zrcfixtures.h"

using namespace EKC;

namespace {

const int kLevel = 8;
const int kTiles = 256;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Tiles per second of fetch(i) over kTiles tiles split among the threads; negative on a failure.
template <class Fetch>
double Rate(int threads, Fetch fetch)
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < kTiles; i = next++)
                if (!fetch(i))
                    failed = true;
        });
    for (std::thread& worker : workers)
        worker.join();
    const double elapsed = Seconds(start);
    return failed ? -1.0 : kTiles / elapsed;
}

bool FetchWM(const EKString& zrc, int i)
{
    EKRawData* pOut = nullptr;
    const bool ok = EKTileFetcher::FetchWMTile2(pOut, zrc, 100 + i % 16, 80 + i / 16, kLevel, 256, 10);
    delete pOut;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
    ToolkitTestSupport::AddColouredTileRoutes(server);

    const ToolkitTestSupport::ZrcFields xyz = ToolkitTestSupport::XyzFields(server.BaseUrl());
    const ToolkitTestSupport::ZrcFields system = ToolkitTestSupport::SystemFields(server.BaseUrl());
    const QString xyzPath = appData.Path() + "/xyz.zrc", systemPath = appData.Path() + "/system.zrc";
    if (!ToolkitTestSupport::WriteZrc(xyzPath, xyz) || !ToolkitTestSupport::WriteZrc(systemPath, system))
        return 1;
    const EKString xyzZrc(xyzPath.toUtf8().constData()), systemZrc(systemPath.toUtf8().constData());

    std::printf("%-32s %12s %12s\n", "tiles per second", "1 thread", "4 threads");
    double directOne = 0.0, directFour = 0.0;
    struct Row
    {
        const char* name;
        const EKString* zrc;
        bool memCache;
        bool clearFirst;
    } rows[] = {
        {"Web Mercator, fetched", &xyzZrc, true, true},
        {"Web Mercator, memory cache", &xyzZrc, true, false},
        {"Web Mercator, disk cache", &xyzZrc, false, false},
        {"type 8 resampled, fetched", &systemZrc, true, true},
        {"type 8 resampled, disk cache", &systemZrc, false, false},
    };
    for (const Row& row : rows)
    {
        double rates[2];
        const int threads[2] = {1, 4};
        for (int k = 0; k < 2; ++k)
        {
            if (row.clearFirst)
                m_gRawDataTypeCacheManager.ClearAllCache();
            else
                Rate(1, [&](int i) { return FetchWM(*row.zrc, i); }); // fills the caches
            EKTileFetcher::m_sbMemCacheUsed = row.memCache;
            rates[k] = Rate(threads[k], [&](int i) { return FetchWM(*row.zrc, i); });
            EKTileFetcher::m_sbMemCacheUsed = true;
        }
        if (&row == &rows[0])
            directOne = rates[0], directFour = rates[1];
        std::printf("%-32s %12.0f %12.0f\n", row.name, rates[0], rates[1]);
    }

    // An online layer's source: geographic tiles resampled from the Web Mercator tiles.
    for (int threads : {1, 4})
    {
        m_gRawDataTypeCacheManager.ClearAllCache();
        const double rate = Rate(threads, [&](int i) {
            std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(xyzZrc, EKRasterDataset::EKRK_IMAGE));
            EKImageData* pImage = nullptr;
            const bool ok = source && source->FetchImageData(pImage, kLevel, 150 + i / 16, 200 + i % 16) == EKGR_DELIVERED;
            delete pImage;
            return ok;
        });
        std::printf("%-32s %12s %12.0f\n", threads == 1 ? "layer FetchImageData, 1 thread" : "layer FetchImageData, 4 threads", "", rate);
    }

    // curl fetching the same tiles in one process (one connection reused where the server allows).
    QStringList args = {"-s", "-o", "/dev/null"};
    for (int i = 0; i < kTiles; ++i)
        args << QString("%1/vt?x=%2&y=%3&z=%4").arg(server.BaseUrl()).arg(100 + i % 16).arg(80 + i / 16).arg(kLevel)
             << "-o" << "/dev/null";
    args.removeLast();
    args.removeLast();
    const auto start = std::chrono::steady_clock::now();
    if (QProcess::execute("curl", args) != 0)
    {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }
    const double curlRate = kTiles / Seconds(start);
    std::printf("curl: %.0f tiles/s; FetchWMTile2 fetched, 1 thread / curl: %.2f\n", curlRate, directOne / curlRate);

    // xargs -P4 curl: four processes, each writing its share of the tiles to files.
    QStringList lines;
    for (int i = 0; i < kTiles; ++i)
        lines << "-o" << QString("%1/curl/%2/%3.png").arg(appData.Path()).arg(i / 16).arg(i % 16)
              << QString("%1/vt?x=%2&y=%3&z=%4").arg(server.BaseUrl()).arg(100 + i % 16).arg(80 + i / 16).arg(kLevel);
    QProcess xargs;
    const auto xargsStart = std::chrono::steady_clock::now();
    xargs.start("xargs", {"-d", "\n", "-P4", "-n", QString::number(3 * kTiles / 4), "curl", "-s", "--create-dirs"});
    xargs.write((lines.join('\n') + '\n').toUtf8());
    xargs.closeWriteChannel();
    if (!xargs.waitForFinished(60000) || xargs.exitStatus() != QProcess::NormalExit || xargs.exitCode() != 0)
    {
        std::fprintf(stderr, "xargs curl failed\n");
        return 1;
    }
    const double xargsRate = kTiles / Seconds(xargsStart);
    std::printf("xargs -P4 curl to files: %.0f tiles/s; FetchWMTile2 fetched, 4 threads / xargs -P4 curl: %.2f\n",
                xargsRate, directFour / xargsRate);
    return directOne > 0 && directFour > 0 ? 0 : 1;
}
