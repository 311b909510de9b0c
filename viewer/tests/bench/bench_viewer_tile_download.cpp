// Tiles per second of the managed download's tile threads: 4,096 tiles of an overlay and a base
// layer from the loopback server on 8 threads (fetch, composite, encode), against curl fetching
// the same 8,192 tiles into files with xargs -P8, one process per tile, in the same run.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "thread/kvrdownloadtilethread.h"
#include "zrcfixtures.h"

using namespace KVR;

namespace {

// Goes into the URLs as z and into the queued tiles, so both runs ask for the same level.
const int kLevel = 6;
const int kSide = 64; // 64 × 64 = 4,096 tiles
// The xargs option -P8 and the printed texts repeat this number as literals; change them together.
const int kThreads = 8;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The quality of 85 sets the picture quality for JPEG, but for PNG, which is lossless, only the
// compression effort.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// Must give the same addresses as the netPath template in main, or curl would fetch something else
// than the threads. Layer over, x 5, y 2 ends in /over/vt/lyrs=s&hl=zh-CN&x=5&y=2&z=6.
QString TileUrl(const QString& base, const char* layer, int x, int y)
{
    return QString("%1/%2/vt/lyrs=s&hl=zh-CN&x=%3&y=%4&z=%5").arg(base, layer).arg(x).arg(y).arg(kLevel);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer::Limits limits;
    // The two runs together make at least 16,384 requests (8,192 each), so the limit has to stay
    // above that.
    limits.maxRequests = 40000;
    TestSupport::LoopbackHttpServer server(limits);

    // An annotation tile with a transparent half over a photo-like base tile.
    QImage over(256, 256, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop sets only even columns; this fill is what
    // makes the odd ones transparent.
    over.fill(Qt::transparent);
    // Alpha varies from pixel to pixel, so blending meets partly transparent pixels too: x 10, y
    // 20 gives 200.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; x += 2)
            over.setPixelColor(x, y, QColor(255, 255, 255, (x * y) % 256));
    QImage base(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            base.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    TestSupport::HttpResponse overTile, baseTile;
    overTile.body = Encode(over, "PNG");
    baseTile.body = Encode(base, "JPEG");
    server.AddRoute("GET", "/over/vt/", overTile);
    server.AddRoute("GET", "/base/vt/", baseTile);

    DownloadParameter task;
    // Each layer gets its own description file, with %d placeholders for x, y and z in that order.
    // The name is compared through QByteArray because comparing two char pointers would compare
    // addresses.
    for (const char* layer : {"over", "base"}) {
        ToolkitTestSupport::ZrcFields fields;
        fields.name = layer;
        fields.netPath = server.BaseUrl() + "/" + layer + "/vt/lyrs=s&hl=zh-CN&x=%d&y=%d&z=%d";
        const QString path = appData.Path() + "/" + layer + ".zrc";
        if (!ToolkitTestSupport::WriteZrc(path, fields))
            return 1;
        (QByteArray(layer) == "over" ? task.OverZrcPath : task.BaseZrcPath) = path;
    }
    task.DownloadCompressionOption = 60;

    std::vector<std::unique_ptr<KVRDownloadTileThread>> threads;
    // Atomic because the handlers below run on all the tile threads at once.
    std::atomic<int> delivered{0}, failed{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<KVRDownloadTileThread>());
        threads.back()->SetDownloadParameter(task);
        // A direct connection runs the handler in the thread that emits. The thread objects belong
        // to the main thread, which blocks in wait() and runs no event loop, so a queued call
        // would never arrive and the counts would stay 0.
        QObject::connect(threads.back().get(), &KVRDownloadTileThread::SignalDownloadResult, threads.back().get(),
                         [&](TileDownloadResult result) { (result.bSuccess ? delivered : failed)++; },
                         Qt::DirectConnection);
    }
    // Deals the tiles out in turn, 512 per thread, before the clock starts. Tile 130 is column 2,
    // row 2 and goes to thread 2.
    for (int k = 0; k < kSide * kSide; ++k) {
        KVRTileDownloadResult tile;
        tile.nLevel = kLevel;
        tile.nCol = k % kSide;
        tile.nRow = k / kSide;
        threads[k % kThreads]->AppendTile(tile);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto& thread : threads)
        thread->start();
    // All threads have to end before the time is taken and the counters are judged.
    for (auto& thread : threads)
        thread->wait();
    const double ours = Seconds(start);
    // The total is checked as well, so tiles that were neither delivered nor reported as failed
    // also stop the run.
    if (failed > 0 || delivered != kSide * kSide) {
        std::fprintf(stderr, "tile threads: %d delivered, %d failed\n", delivered.load(), failed.load());
        return 1;
    }

    // curl: a process per tile, eight at a time, each tile into its own file.
    QStringList lines;
    // Two lines per file, the output path and then the URL, in the order in which curl takes them
    // after -o.
    for (int k = 0; k < kSide * kSide; ++k)
        for (const char* layer : {"over", "base"})
            lines << QString("%1/curl/%2/%3/%4.tile").arg(appData.Path(), layer).arg(k % kSide).arg(k / kSide)
                  << TileUrl(server.BaseUrl(), layer, k % kSide, k / kSide);
    QProcess xargs;
    const auto curlStart = std::chrono::steady_clock::now();
    // Splitting at newlines only makes xargs take each line literally; -n 2 hands one path and one
    // URL to each curl.
    xargs.start("xargs", {"-d", "\n", "-P8", "-n", "2", "curl", "-s", "--create-dirs", "-o"});
    xargs.write((lines.join('\n') + '\n').toUtf8());
    // Signals the end of input; without it xargs would keep waiting for more lines until the
    // timeout.
    xargs.closeWriteChannel();
    if (!xargs.waitForFinished(300000) || xargs.exitStatus() != QProcess::NormalExit || xargs.exitCode() != 0) {
        std::fprintf(stderr, "xargs curl failed\n");
        return 1;
    }
    const double curl = Seconds(curlStart);

    // Counts overlay and base together as one tile, for curl too, so the two rates can be compared
    // although curl fetches twice as many files.
    const int tiles = kSide * kSide;
    std::printf("tile threads (8, overlay + base, fetched, composited, encoded): %.0f tiles/s (%.2f s)\n",
                tiles / ours, ours);
    std::printf("xargs -P8 curl -s -o (the same %d files): %.0f tiles/s (%.2f s)\n", 2 * tiles, tiles / curl, curl);
    std::printf("ratio (tile threads wall time / curl's): %.2f (target <= 1.0)\n", ours / curl);
    return 0;
}
