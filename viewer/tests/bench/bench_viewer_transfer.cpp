// Cloud transfers against the tools a user would reach for, on the same bytes in the same run:
// a 200 MB download through KVRSingleDownloadTool against curl -s -o, the safe unpacking of a
// 200 MB archive against unzip -q -o, and a 200 MB upload through KVRUploadTool against
// curl -F. The loopback server runs in a child process, so the upload's peak memory is the
// client's alone.
#include "tool/kvrfiletool.h"
#include "tool/kvrsingledownloadtool.h"
#include "tool/kvruploadtool.h"
#include "tool/kvrzipparts.h"

#include "loopbackhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <quazip.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks a child that serves the payload and sends its port back through one pipe, while the parent
// runs three timed stages over loopback: download, unpack and upload. Each stage does two rounds
// of our code followed by the outside tool, keeps the smaller time of each side, and hands both to
// Report. A failed step prints a line but does not stop the run. The first two stages delete their
// files before the next one starts. Closing the second pipe at the end is what lets the child
// exit.
const int kMegabytes = 200;
// 209,715,200 bytes, which still fits the int that Payload casts to for QByteArray; 2048 MB would
// not.
const qint64 kBytes = qint64(kMegabytes) * 1024 * 1024;

QByteArray Payload(qint64 size)
{
    // Half noise, half text: neither free to pack nor incompressible.
    QByteArray bytes(int(size), Qt::Uninitialized);
    // The fixed seed makes each call with the same size return the same bytes, in the child as
    // well as in the parent.
    QRandomGenerator generator(42);
    for (qint64 i = 0; i < size; i += 4) {
        // Blocks of 4096 bytes alternate: offsets 0 to 4095 are text, 4096 to 8191 noise, and so
        // on. In a text block the value at i = 30 is 0x20202024, as 30 % 26 is 4.
        const quint32 value = (i / 4096) % 2 ? generator.generate() : quint32(0x20202020u + (i % 26));
        // The size limit keeps the last copy inside the buffer: for size 10, the step at i = 8
        // copies 2 bytes.
        memcpy(bytes.data() + i, &value, size_t(qMin<qint64>(4, size - i)));
    }
    return bytes;
}

// The server process: serves the payload and takes uploads until the parent closes the pipe.
[[noreturn]] void Serve(int portPipe, int quitPipe, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::LoopbackHttpServer server;
    // The payload is built before the port is written to the pipe, so the parent cannot start a
    // timer while this is still going on.
    server.AddRoute("GET", "/big.zip", {200, {}, Payload(kBytes)});
    server.AddHandler("POST", "/upload", [&server](const TestSupport::HttpRequest&) {
        server.ClearRequests(); // the bodies are not kept
        // The parent's UploadTool reports any code other than "1" as a refusal, hence resultCode
        // 1.
        return TestSupport::HttpResponse{200, {}, R"({"resultCode":1,"resultMsg":"ok"})"};
    });
    const quint16 port = server.Port();
    // Raw bytes in host order will do, since both ends are the same program on the same machine.
    if (write(portPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    char byte;
    // Blocks until end of file, which comes when the last write end of the pipe is closed. The
    // parent never writes a byte, and its death closes the pipe too, so the child does not outlive
    // it.
    while (read(quitPipe, &byte, 1) > 0) {
    }
    // Leaves without running destructors or exit handlers and without flushing stdio buffers
    // copied from the parent by fork.
    _exit(0);
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The time includes starting the process. A failure or a run over ten minutes is printed, and the
// elapsed time is returned all the same.
double RunTool(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        std::printf("  %s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return Seconds(timer);
}

// Turns the signal-driven tool into a blocking call: a local event loop runs until the finished or
// the error signal quits it. The timer starts after the setup, so only the transfer is measured.
double DownloadTool(QNetworkAccessManager& manager, const QString& url, const QString& path)
{
    KVR::KVRSingleDownloadTool tool;
    tool.SetNetworkAccessManager(&manager);
    QEventLoop loop;
    QObject::connect(&tool, &KVR::KVRSingleDownloadTool::SignalDownloadFinished, &loop, &QEventLoop::quit);
    QObject::connect(&tool, &KVR::KVRSingleDownloadTool::SignalDownloadError, &loop, [&loop] {
        std::printf("  download failed\n");
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    tool.StartDownload(url, path);
    loop.exec();
    return Seconds(timer);
}

double UploadTool(QNetworkAccessManager& manager, const QString& url, const QString& path)
{
    KVR::KVRUploadTool tool;
    tool.SetNetworkManager(&manager);
    QEventLoop loop;
    QObject::connect(&tool, &KVR::KVRUploadTool::SignalUploadFinished, &loop, [&loop](const QString& code) {
        if (code != "1")
            std::printf("  upload refused: '%s'\n", qPrintable(code));
        loop.quit();
    });
    QObject::connect(&tool, &KVR::KVRUploadTool::SignalUploadError, &loop, [&loop] {
        std::printf("  upload failed\n");
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    tool.UploadFile(QUrl(url), path);
    loop.exec();
    return Seconds(timer);
}

// Resident set now and its peak since the last reset, in MB.
qint64 StatusMb(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:  204800 kB" loses its key, is trimmed and cut at the first space, and
    // gives 204800 / 1024 = 200. The key has to include the colon.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

void ResetPeak()
{
    // On Linux, writing 5 here sets VmHWM back to the current resident size, so the peak read
    // after an upload belongs to that round.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The rates divide the nominal 200 MB by the time, for unpacking too, where that is the unpacked
// size. A ratio below 1 means ours was faster; the target is only printed, not enforced.
void Report(const char* step, double ours, double theirs, const char* tool, double target)
{
    std::printf("%-10s ours %6.2f s (%7.1f MB/s)  %s %6.2f s (%7.1f MB/s)  ratio %.2f (target <= %.1f)\n", step, ours,
                kMegabytes / ours, tool, theirs, kMegabytes / theirs, ours / theirs, target);
}

} // namespace

int main(int argc, char** argv)
{
    int portPipe[2];
    int quitPipe[2];
    if (pipe(portPipe) != 0 || pipe(quitPipe) != 0)
        return 1;
    // The fork comes before any Qt application object exists, so each process builds its own and
    // shares no Qt state with the other.
    const pid_t child = fork();
    if (child == 0) {
        close(portPipe[0]);
        // If the child kept this write end, its read in Serve would never see end of file and the
        // waitpid below would hang.
        close(quitPipe[1]);
        Serve(portPipe[1], quitPipe[0], argc, argv);
    }
    // With the parent's copy closed, a child that dies before sending its port makes the read
    // below return 0 instead of blocking.
    close(portPipe[1]);
    close(quitPipe[0]);
    quint16 port = 0;
    if (read(portPipe[0], &port, sizeof port) != sizeof port)
        return 1;

    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Has to follow the application object, which on Unix sets the locale from the environment;
    // printf then keeps the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QTemporaryDir dir;
    QNetworkAccessManager manager;

    // Download, twice each, the better time counts.
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 2; ++round) {
        ours = qMin(ours, DownloadTool(manager, base + "/big.zip", dir.path() + "/ours.zip"));
        theirs = qMin(theirs, RunTool("curl", {"-s", "-o", dir.path() + "/curl.zip", base + "/big.zip"}));
    }
    if (QFileInfo(dir.path() + "/ours.zip").size() != kBytes || QFileInfo(dir.path() + "/curl.zip").size() != kBytes)
        std::printf("  download sizes differ from the served %lld bytes\n", kBytes);
    Report("download", ours, theirs, "curl", 1.1);
    QFile::remove(dir.path() + "/ours.zip");
    QFile::remove(dir.path() + "/curl.zip");

    // Unpacking an archive of about 200 MB: 20 entries.
    const QString archive = dir.path() + "/layers.zip";
    {
        QuaZip zip(archive);
        zip.open(QuaZip::mdCreate);
        // Each entry is 209,715,200 / 20 = 10,485,760 bytes, and all 20 hold the same content.
        const QByteArray part = Payload(kBytes / 20);
        for (int i = 0; i < 20; ++i)
            KVR::KVRZipParts::Write(zip, QStringLiteral("layer%1.dat").arg(i), part);
        zip.close();
    }
    ours = theirs = 1e9;
    for (int round = 0; round < 2; ++round) {
        // Old output goes before the timer starts, so both rounds unpack into a missing folder and
        // the deletion is not timed.
        QDir(dir.path() + "/ours").removeRecursively();
        QDir(dir.path() + "/unzip").removeRecursively();
        QElapsedTimer timer;
        timer.start();
        QStringList refused;
        if (KVR::KVRFileTool::ExtractZipSafely(archive, dir.path() + "/ours", &refused).size() != 20)
            std::printf("  unpacking failed\n");
        ours = qMin(ours, Seconds(timer));
        theirs = qMin(theirs, RunTool("unzip", {"-q", "-o", archive, "-d", dir.path() + "/unzip"}));
    }
    std::printf("archive    %.1f MB\n", double(QFileInfo(archive).size()) / 1048576.0);
    Report("unpack", ours, theirs, "unzip", 1.2);
    QDir(dir.path() + "/ours").removeRecursively();
    QDir(dir.path() + "/unzip").removeRecursively();
    QFile::remove(archive);

    // Upload of a 200 MB archive.
    const QString upload = dir.path() + "/upload.zip";
    {
        QFile file(upload);
        file.open(QIODevice::WriteOnly);
        file.write(Payload(kBytes));
    }
    ours = theirs = 1e9;
    qint64 peak = 0;
    // Taken before the first upload as the base against which the peak is read.
    const qint64 before = StatusMb("VmRSS:");
    for (int round = 0; round < 2; ++round) {
        ResetPeak();
        ours = qMin(ours, UploadTool(manager, base + "/upload", upload));
        peak = qMax(peak, StatusMb("VmHWM:"));
        theirs = qMin(theirs, RunTool("curl", {"-s", "-o", "/dev/null", "-F", "file=@" + upload, base + "/upload"}));
    }
    Report("upload", ours, theirs, "curl -F", 1.5);
    std::printf("upload     peak resident %lld MB (%lld MB before it) for a %d MB archive\n", peak, before, kMegabytes);

    // Must come before waitpid, because the child exits only once this end is closed.
    close(quitPipe[1]);
    waitpid(child, nullptr, 0);
    return 0;
}
