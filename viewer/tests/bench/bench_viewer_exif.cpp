// Timings of reading photo positions: ReadImageGPSInfo over 1,000 tagged JPEGs, on one thread
// and on eight, against a plain exiv2 loop (open, readMetadata, three key look-ups) over the
// same files in the same run; prints ms per photo and the ratios.
#include "model/kvrpicinfo.h"
#include "tool/kvrexiv2tool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace KVR;

namespace {

const int kPhotos = 1000;
const int kThreads = 8;
const int kRounds = 3;

// Positioned photos read back; the count keeps the work from being dropped.
int ToolRead(const std::vector<QString>& paths, size_t begin, size_t end)
{
    int placed = 0;
    for (size_t i = begin; i < end; ++i) {
        // A fresh record for each photo keeps one photo's position from being counted for the
        // next.
        KVRPicInfo info;
        info.strPath = paths[i];
        KVRExiv2Tool::ReadImageGPSInfo(info);
        placed += !info.strLatitude.isEmpty() && !info.strLongitude.isEmpty();
    }
    return placed;
}

// The baseline counts a photo when all three keys exist and latitude and longitude have text. The
// end() checks come first in the && chain because an iterator at the end must not be dereferenced.
int PlainRead(const std::vector<std::string>& paths, size_t begin, size_t end)
{
    // Static keys are built once, even when several threads arrive together, and are only read
    // afterwards, so parsing the key names does not weigh on each photo.
    static const Exiv2::ExifKey latitude("Exif.GPSInfo.GPSLatitude");
    static const Exiv2::ExifKey longitude("Exif.GPSInfo.GPSLongitude");
    static const Exiv2::ExifKey altitude("Exif.GPSInfo.GPSAltitude");
    int placed = 0;
    for (size_t i = begin; i < end; ++i) {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(paths[i]);
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        const auto lat = data.findKey(latitude);
        const auto lon = data.findKey(longitude);
        const auto alt = data.findKey(altitude);
        placed += lat != data.end() && lon != data.end() && alt != data.end() && !lat->toString().empty() &&
                  !lon->toString().empty();
    }
    return placed;
}

// Best of the rounds, in ms per photo, of reading all photos split over threads.
double Time(int threads, const std::function<int(size_t, size_t)>& read, int& placed)
{
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> total{0};
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // Neighbouring ranges share a boundary, so no photo is skipped or read twice, even
            // when the division leaves a remainder. With 8 threads, worker 3 gets photos 375 up to
            // but not including 500.
            const size_t begin = size_t(kPhotos) * t / threads;
            const size_t end = size_t(kPhotos) * (t + 1) / threads;
            // begin and end are copied because they go out of scope with each pass of the loop,
            // while the workers may still be running. read and total are captured by reference and
            // outlive the join; total is atomic because the workers add to it concurrently.
            workers.emplace_back([&, begin, end] { total += read(begin, end); });
        }
        // Joining before the clock and the total are read makes both cover the finished work of
        // all workers.
        for (std::thread& worker : workers)
            worker.join();
        // Wall time is divided by the full number of photos, not by a thread's share: 500 ms for
        // the 1,000 photos is 0.5 ms per photo with any thread count.
        const double ms = double(timer.nsecsElapsed()) / 1e6 / kPhotos;
        if (round == 0 || ms < best)
            best = ms;
        // Holds the count of the latest round, so the caller's check sees the last round and not a
        // sum.
        placed = total;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    // On Unix the application object adopts the locale of the environment, so this has to follow
    // it to keep a point as the decimal separator in C number conversions.
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir dir;
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString first = dir.filePath("photo0000.jpg");
    // The position is written once, into the first photo; the others are byte copies of it, so
    // both readers should place all of them.
    KVRPicInfo tags;
    tags.strPath = first;
    tags.strLongitude = "116.391";
    tags.strLatitude = "39.907";
    tags.strAltitude = "43.5";
    if (!dir.isValid() || !picture.save(first, "JPG") || !KVRExiv2Tool::ModifyImageGPSInfo(tags)) {
        std::printf("making the tagged photo failed\n");
        return 1;
    }
    std::vector<QString> paths{first};
    std::vector<std::string> localPaths{first.toStdString()};
    for (int i = 1; i < kPhotos; ++i) {
        // Pads the number to four digits, so i = 7 gives photo0007.jpg.
        const QString path = dir.filePath(QString("photo%1.jpg").arg(i, 4, 10, QChar('0')));
        if (!QFile::copy(first, path)) {
            std::printf("copying the photos failed\n");
            return 1;
        }
        paths.push_back(path);
        localPaths.push_back(path.toStdString());
    }
    const auto tool = [&](size_t begin, size_t end) { return ToolRead(paths, begin, end); };
    const auto plain = [&](size_t begin, size_t end) { return PlainRead(localPaths, begin, end); };

    std::printf("ReadImageGPSInfo, %d tagged JPEGs of %lld bytes (best of %d rounds)\n", kPhotos,
                (long long)QFile(first).size(), kRounds);
    for (int threads : {1, kThreads}) {
        int toolPlaced = 0;
        int plainPlaced = 0;
        const double toolMs = Time(threads, tool, toolPlaced);
        const double plainMs = Time(threads, plain, plainPlaced);
        // A reader that missed photos would have done less work, so its time is not compared and
        // the run stops with an error.
        if (toolPlaced != kPhotos || plainPlaced != kPhotos) {
            std::printf("not every photo read back placed (%d, %d)\n", toolPlaced, plainPlaced);
            return 1;
        }
        std::printf("  %d thread(s)\n", threads);
        std::printf("    ReadImageGPSInfo        %8.4f ms per photo\n", toolMs);
        std::printf("    exiv2 open + 3 look-ups %8.4f ms per photo\n", plainMs);
        std::printf("    ratio                   %8.2f\n", toolMs / plainMs);
    }
    return 0;
}
