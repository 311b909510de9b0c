// A 200 MB file from a loopback server with the multi-part download and its default part
// count, against aria2c with 8 connections and a single curl download of the same address, all
// in this run. The ratio is our wall time over aria2c's (target: at most 1.2).
#include "control/kvrdownloadcontrol.h"
#include "tool/kvronlinesettings.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace KVR;

namespace {

// Counted in units of 1024 * 1024, so the body is 209,715,200 bytes and the MB/s figures use the
// same unit.
constexpr int kMegabytes = 200;

// The size is compared first, so a truncated or overlong file fails without being read into
// memory.
bool SameBytes(const QString& path, const QByteArray& expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != expected.size())
        return false;
    return file.readAll() == expected;
}

// Seconds taken by the command, or -1 when it failed or is not installed.
double RunTool(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    // The wait is capped at 600,000 ms, ten minutes. A timeout and a non-zero exit code both give
    // -1, which Report prints as a failure.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void Report(const char* name, double seconds, double ours)
{
    if (seconds < 0) {
        std::printf("%-12s failed or not installed\n", name);
        return;
    }
    std::printf("%-12s %6.2f s %8.1f MB/s   ours/%s %.2f\n", name, seconds, kMegabytes / seconds, name, ours / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    QByteArray body(kMegabytes * 1024 * 1024, '\0');
    // Stamps the first byte of each 4096-byte block with the low byte of the block number: offset
    // 8192 gets 2. Blocks written a few places off therefore fail SameBytes, which an all-zero
    // body would not show.
    for (int i = 0; i < body.size(); i += 4096)
        body[i] = char(i / 4096);
    TestSupport::LoopbackHttpServer server;
    server.AddRoute("GET", "/big.bin", TestSupport::HttpResponse{200, {}, body});
    const QString url = server.BaseUrl() + "/big.bin";

    KVRDownloadControl control;
    bool ok = false;
    QEventLoop loop;
    // Only this signal sets ok; the error signal just ends the loop, so a failed download leaves
    // ok false.
    QObject::connect(&control, &KVRDownloadControl::SignalDownloadFinished, [&] { ok = true; loop.quit(); });
    QObject::connect(&control, &KVRDownloadControl::SignalDownloadError, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    control.StartDownload(url, dir.filePath("ours.bin"));
    // A quit() issued before exec() has no effect, so the loop is entered only while parts are
    // still outstanding.
    if (control.OutstandingPartCount() > 0)
        loop.exec();
    // Read before SameBytes, so reading the file back is not counted in our time.
    const double ours = timer.nsecsElapsed() / 1e9;
    if (!ok || !SameBytes(dir.filePath("ours.bin"), body)) {
        std::printf("multi-part download failed\n");
        return 1;
    }
    QFile::remove(dir.filePath("ours.bin"));
    std::printf("%d MB in %d parts\n", kMegabytes, control.GetPartCount());
    std::printf("%-12s %6.2f s %8.1f MB/s\n", "ours", ours, kMegabytes / ours);

    // -x8 allows eight connections to one server and -s8 splits the file eight ways; both are
    // needed, since there is just one address.
    const double aria = RunTool("aria2c", {"-q", "-x8", "-s8", "--allow-overwrite=true", "--file-allocation=none",
                                           "-d", dir.path(), "-o", "aria.bin", url});
    QFile::remove(dir.filePath("aria.bin"));
    // A tool that is missing or fails is reported, but the exit code stays 0; only our own
    // download can fail the run.
    Report("aria2c", aria, ours);
    const double curl = RunTool("curl", {"-s", "-o", dir.filePath("curl.bin"), url});
    QFile::remove(dir.filePath("curl.bin"));
    Report("curl", curl, ours);
    return 0;
}
