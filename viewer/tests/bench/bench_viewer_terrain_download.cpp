// The quick terrain download's two long jobs, each against an outside tool in this run:
// (a) 1,024 level-10 tiles from a loopback terrain server with the dialog's pool of workers,
//     against xargs -P<pool> curl fetching the same requests (the server's log, repeats kept);
// (b) a mosaic of 4,096 tiles into one GeoTIFF, against gdalbuildvrt + gdal_translate -of GTiff.
// Target for both ratios (our wall time over theirs): at most 1.0.
#include "terraintiles.h"

#include "tempappdata.h"
#include "thread/calcgeotilerange.h"
#include "thread/downloadimagethread.h"
#include "thread/tilefetchcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace KVR;

namespace {

const int kLevel = 10;
const int kRow = 608; // a 32 × 32 and a 64 × 64 block of tiles north-east of here
const int kCol = 832;

// Seconds the shell command took, or -1 when it failed.
double RunShell(const QString& command, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start("bash", QStringList{"-c", command, "bash"} + arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("failed: %s\n%s", qPrintable(command), process.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// The dialog's pool over the square of side tiles; seconds, or -1 when a tile failed.
double Download(const QString& task, int side, int& tiles)
{
    const int pool = 2 * QThread::idealThreadCount();
    std::vector<std::unique_ptr<DownLoadImageThread>> workers;
    for (int i = 0; i < pool; ++i) {
        auto worker = std::make_unique<DownLoadImageThread>();
        worker->m_nLevel = kLevel;
        worker->m_strSavePath = task;
        worker->m_fetchContext.m_strSavePath = task.toUtf8().constData();
        workers.push_back(std::move(worker));
    }
    size_t next = 0;
    for (int r = kRow; r < kRow + side; ++r)
        for (int c = kCol; c < kCol + side; ++c) {
            workers[next]->m_lstTileKeys << GeoTileKey(r, c);
            next = (next + 1) % workers.size();
        }
    QElapsedTimer timer;
    timer.start();
    for (auto& worker : workers)
        worker->start();
    int failed = 0;
    tiles = 0;
    for (auto& worker : workers) {
        worker->wait();
        failed += worker->m_nFailedCount;
        tiles += worker->m_nDoneCount;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return failed == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    const QString root = appData.Path();
    for (const char* tool : {"curl", "xargs", "gdalbuildvrt", "gdal_translate"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("%s is not installed\n", tool);
            return 1;
        }

    // (a) The download.
    TestSupport::LoopbackHttpServer::Limits limits;
    limits.maxRequests = 1000000;
    TestSupport::LoopbackHttpServer server(limits);
    TerrainTiles::ServeTerrain(server, TerrainTiles::EveryTilePacket(TestSupport::FlatPacketMesh(TerrainTiles::HeightInRadii(100.5))));
    TerrainTiles::SetTerrainBases(server.BaseUrl(), QString(), QString());
    const int pool = 2 * QThread::idealThreadCount();
    int tiles = 0;
    const double ours = Download(root + "/download", 32, tiles);
    if (ours < 0) {
        std::printf("the download failed\n");
        return 1;
    }
    QFile list(root + "/requests.txt");
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    const QList<TestSupport::HttpRequest> requests = server.Requests();
    for (const TestSupport::HttpRequest& request : requests)
        list.write(server.BaseUrl().toUtf8() + request.target + "\n");
    list.close();
    server.ClearRequests();
    const double curl = RunShell("xargs -P \"$1\" -n 1 curl -s -f -o /dev/null < \"$2\"", {QString::number(pool), list.fileName()});
    if (curl < 0 || server.RequestCount() != requests.size()) {
        std::printf("the curl run failed\n");
        return 1;
    }
    std::printf("download: %d tiles, %d requests, %d workers\n", tiles, int(requests.size()), pool);
    std::printf("  ours %.3f s (%.0f tiles/s), xargs curl %.3f s, ours/curl %.2f\n", ours, tiles / ours, curl, ours / curl);

    // (b) The mosaic.
    const QString task = root + "/mosaic";
    const int side = 64;
    QStringList files;
    const double u = GeoTileSize(kLevel);
    for (int c = kCol; c < kCol + side; ++c) {
        const QString folder = QStringLiteral("%1/%2/%3").arg(task).arg(kLevel).arg(c);
        QDir().mkpath(folder);
        for (int r = kRow; r < kRow + side; ++r) {
            const QString path = folder + "/" + QString::number(GeoTileStoredRow(kLevel, r)) + ".tif";
            // gdalbuildvrt places tiles by their georeferencing, as the download writes it.
            const double transform[6] = {c * u - 180, u / 16, 0, (r + 1) * u - 180, 0, -u / 16};
            if (!TerrainTiles::WriteTile(path, kLevel, (r * 7 + c) % 1000, transform)) {
                std::printf("cannot write %s\n", qPrintable(path));
                return 1;
            }
            files << path;
        }
    }
    TileFetchContext context;
    context.m_strSavePath = task.toUtf8().constData();
    const auto range = TerrainTiles::TileBox(kLevel, kRow, kCol, side, side);
    std::atomic<float> progress{0.0f};
    QElapsedTimer timer;
    timer.start();
    if (!context.ExportTerrainMosaic("Export", range.get(), kLevel, &progress, 0, true, false, true)) {
        std::printf("the mosaic failed\n");
        return 1;
    }
    const double mosaic = timer.nsecsElapsed() / 1e9;
    QFile fileList(root + "/tiles.txt");
    if (!fileList.open(QIODevice::WriteOnly))
        return 1;
    fileList.write(files.join("\n").toUtf8() + "\n");
    fileList.close();
    const double gdal = RunShell("gdalbuildvrt -q -input_file_list \"$1\" \"$2.vrt\" && gdal_translate -q -of GTiff \"$2.vrt\" \"$2.tif\"",
                                 {fileList.fileName(), root + "/gdal"});
    if (gdal < 0)
        return 1;
    std::printf("mosaic: %d tiles\n", side * side);
    std::printf("  ours %.3f s (%.0f tiles/s), gdalbuildvrt + gdal_translate %.3f s, ours/gdal %.2f\n", mosaic,
                side * side / mosaic, gdal, mosaic / gdal);
    return 0;
}
