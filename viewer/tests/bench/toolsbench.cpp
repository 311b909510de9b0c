// Timings of the picture size probe, the GPX reader and the ranged download over loopback.
#include "tool/kvrdownloadtool.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrpicturetool.h"

#include "loopbackhttpserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

using namespace KVR;

namespace {

// Measures three separate tools on data made on the spot: the size probe on a large JPEG, the GPX
// reader on a generated track, and a download split into ranges that are written into one file.
// The probe's time is an average over the rounds, not a best. The download also compares the
// assembled file with the served bytes. All files live in a temporary folder, and main runs the
// parts one after the other.
double PictureSizeMicros(const QString& path, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    QSize size;
    for (int i = 0; i < rounds; ++i)
        GetScaledPictureSize(path, size);
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("  %s -> %d x %d\n", qPrintable(QFileInfo(path).fileName()), size.width(), size.height());
    return micros;
}

// Returns the path, or an empty string if the file cannot be opened.
QString WriteGpx(const QString& path, int points)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n");
    const QDateTime start(QDate(2023, 5, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < points; ++i) {
        // Point 1 becomes lat 39.9000010, lon 116.3000010, ele 51 and time 2023-05-01T00:00:01Z.
        // Seven decimals keep neighbours apart at a step of 0.000001, and one second per point
        // makes each time unique.
        const QByteArray line = "<trkpt lat=\"" + QByteArray::number(39.9 + i * 1e-6, 'f', 7) + "\" lon=\"" +
                                QByteArray::number(116.3 + i * 1e-6, 'f', 7) + "\"><ele>" +
                                QByteArray::number(50 + i % 100) + "</ele><time>" +
                                start.addSecs(i).toString(Qt::ISODate).toLatin1() + "</time></trkpt>\n";
        file.write(line);
    }
    file.write("</trkseg></trk></gpx>\n");
    return path;
}

double DownloadMegabytesPerSecond(int megabytes, int parts, const QString& target)
{
    const qint64 size = qint64(megabytes) * 1024 * 1024;
    QByteArray body(int(size), '\0');
    // Each 4096-byte block starts with its number modulo 256, so block 3 starts with 3 and block
    // 257 with 1; the other bytes stay zero.
    for (qint64 i = 0; i < size; i += 4096)
        body[int(i)] = char(i / 4096);
    TestSupport::LoopbackHttpServer server;
    server.AddRoute("GET", "/big.bin", TestSupport::HttpResponse{200, {}, body});

    QFile file(target);
    // The file gets its full size first, because the parts share this one QFile and each fills its
    // own range.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || !file.resize(size))
        return 0;

    // Keeps the tools alive while the loop runs; a tool owned only by the loop body would be
    // destroyed before its download ended.
    std::vector<std::unique_ptr<KVRDownloadTool>> tools;
    // Parts still running. Both the finished and the error signal lower it, so the event loop also
    // ends when some parts fail.
    int pending = parts;
    int failures = 0;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    const qint64 step = size / parts;
    for (int p = 0; p < parts; ++p) {
        auto tool = std::make_unique<KVRDownloadTool>();
        QObject::connect(tool.get(), &KVRDownloadTool::SignalDownloadFinished, [&] {
            if (--pending == 0)
                loop.quit();
        });
        QObject::connect(tool.get(), &KVRDownloadTool::SignalDownloadError, [&] {
            ++failures;
            if (--pending == 0)
                loop.quit();
        });
        const quint64 from = quint64(p * step);
        // Ends are inclusive, and the last part takes any remainder of the division. With 200 MB
        // in 4 parts, the first is 0 to 52,428,799 and the last 157,286,400 to 209,715,199.
        const quint64 to = p == parts - 1 ? quint64(size - 1) : quint64((p + 1) * step - 1);
        tool->StartRangeDownload(QUrl(server.BaseUrl() + "/big.bin"), &file, from, to);
        tools.push_back(std::move(tool));
    }
    loop.exec();
    // Flushed before the clock is read, so data still in the QFile buffer counts as part of the
    // download.
    file.flush();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    file.seek(0);
    const bool same = file.readAll() == body;
    std::printf("  %d parts, %d failed, content %s\n", parts, failures, same ? "identical" : "DIFFERENT");
    return megabytes / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Must be set before the QGuiApplication below, which picks its platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    const QString jpg = dir.path() + "/photo.jpg";
    // The same bytes under another suffix: the .jpg name is timed as the header path and the .jpeg
    // name as the full decode.
    const QString jpeg = dir.path() + "/photo.jpeg";
    if (!photo.save(jpg, "JPEG", 85) || !QFile::copy(jpg, jpeg))
        return 1;
    std::printf("GetScaledPictureSize, 6000 x 4000 baseline JPEG (%lld bytes)\n", QFileInfo(jpg).size());
    const double header = PictureSizeMicros(jpg, 2000);
    // Five rounds are enough here, as decoding 24 million pixels takes far longer than reading a
    // header.
    const double decode = PictureSizeMicros(jpeg, 5);
    std::printf("  header path %.1f us, forced decode %.0f us\n", header, decode);

    const int points = 100000;
    const QString gpx = WriteGpx(dir.path() + "/track.gpx", points);
    QMap<QString, QString> track;
    QElapsedTimer timer;
    timer.start();
    KVRFileTool::ReadGpxTrackPoints(gpx, track);
    const double gpxMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("ReadGpxTrackPoints, %d points (%lld bytes): %d keys, %.1f ms\n", points, QFileInfo(gpx).size(),
                track.size(), gpxMs);

    std::printf("KVRDownloadTool, 200 MB from 127.0.0.1\n");
    const double rate = DownloadMegabytesPerSecond(200, 4, dir.path() + "/big.bin");
    std::printf("  %.1f MB/s\n", rate);
    return 0;
}
