// Packing a 200 MB shapefile set into the temporary archive of a cloud upload, against
// zip -q -j of the same files in the same run. Prints the speed of both and their ratio.
#include "tool/kvrfiletool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// 64-bit, so that sizes computed from it do not overflow beyond 2 GB.
const qint64 kMegabyte = 1024 * 1024;

// Half noise, half text: neither free to pack nor incompressible.
bool WritePayload(const QString& path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed gives the same noise on every run, which keeps the packing work comparable
    // between runs.
    QRandomGenerator generator(seed);
    // Leaving the block uninitialised is fine because the inner loop fills it completely: 1 MB is
    // a multiple of the 4 bytes copied per step.
    QByteArray block(int(kMegabyte), Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        for (int i = 0; i < block.size(); i += 4) {
            // Stripes of 4096 bytes alternate: offsets 0 to 4095 hold text, 4096 to 8191 noise. A
            // text word is three spaces and one varying character, for example 0x20202024 at
            // offset 4.
            const quint32 value = (i / 4096) % 2 ? generator.generate() : quint32(0x20202020u + (i % 26));
            memcpy(block.data() + i, &value, 4);
        }
        // Trims the last block when the size is not a whole number of megabytes.
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
    }
    return true;
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Comes after the application object, whose constructor sets the locale from the environment
    // on Unix.
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir data;
    const struct
    {
        const char* name;
        qint64 megabytes;
    } parts[] = {{"roads.shp", 120}, {"roads.dbf", 70}, {"roads.shx", 10}};
    QStringList files;
    qint64 total = 0;
    for (const auto& part : parts) {
        const QString path = data.path() + "/" + part.name;
        // The size doubles as the seed, so the three files get different noise that still repeats
        // from run to run.
        if (!WritePayload(path, part.megabytes * kMegabyte, quint32(part.megabytes))) {
            std::printf("bench_viewer_cloudpack: cannot write %s\n", part.name);
            return 1;
        }
        files << path;
        total += part.megabytes * kMegabyte;
    }
    QFile prj(data.path() + "/roads.prj");
    if (!prj.open(QIODevice::WriteOnly) || prj.write("GEOGCS[\"WGS 84\"]") < 0)
        return 1;
    prj.close();
    // The projection file is packed too but left out of total. Its few bytes would not show in the
    // speed, which is based on 120 + 70 + 10 = 200 MB.
    files << prj.fileName();

    const int kRuns = 3;
    double ours = 1e30;
    double theirs = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        {
            // Each packer gets an empty directory of its own. An archive left from the round
            // before would make zip update it instead of creating one. The directory is removed
            // after the time has been read.
            QTemporaryDir target;
            QElapsedTimer timer;
            timer.start();
            QString zip;
            // Only the .shp path is passed here, while zip below is given all four files. The
            // archive path comes back in zip, and an empty one counts as failure.
            KVR::KVRFileTool::CompressDataFile(data.path() + "/roads.shp", zip, target.path());
            const double seconds = Seconds(timer);
            if (zip.isEmpty()) {
                std::printf("bench_viewer_cloudpack: packing failed\n");
                return 1;
            }
            ours = std::min(ours, seconds);
        }
        {
            QTemporaryDir target;
            QElapsedTimer timer;
            timer.start();
            QProcess zip;
            zip.start("zip", QStringList{"-q", "-j", target.path() + "/roads.shp.zip"} + files);
            // Waits up to ten minutes, as the default of 30 seconds could cut off a slow machine.
            // A program that cannot be started also ends up here.
            if (!zip.waitForFinished(600000) || zip.exitCode() != 0) {
                std::printf("bench_viewer_cloudpack: zip failed: %s\n", zip.readAllStandardError().constData());
                return 1;
            }
            theirs = std::min(theirs, Seconds(timer));
        }
    }
    const double megabytes = double(total) / double(kMegabyte);
    std::printf("bench_viewer_cloudpack: %.0f MB shapefile set, best of %d\n", megabytes, kRuns);
    std::printf("  CompressDataFile  %7.3f s  %7.1f MB/s\n", ours, megabytes / ours);
    std::printf("  zip -q -j         %7.3f s  %7.1f MB/s\n", theirs, megabytes / theirs);
    std::printf("  ratio %.2f (target <= 1.2)\n", ours / theirs);
    return 0;
}
