// Timings of the photo model on 4000 x 3000 tagged JPEGs, each against outside tools on the
// same files in the same run: the folder scan (position and time) of 500 photos against one
// exiv2 run printing the same tags, and a KMZ of 200 photos with thumbnails and packed photos
// against ImageMagick thumbnails (one convert per photo) zipped with zip.
#include "benchapplication.h"
#include "enginefixture.h"

#include "model/kvrpicmodel.h"
#include "tool/kvrexiv2tool.h"

#include "ekglobe3dscene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>
#include <thread>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace KVR;

namespace {

const int kScanPhotos = 500;
// Must not exceed kScanPhotos, because the track list is filled inside the loop that creates the
// scan photos.
const int kTrackPhotos = 200;
// Applies to the two scans only; each KMZ build is timed once.
const int kRounds = 3;

// A camera-sized photo, tagged with a time and a position; smooth, so 200 copies stay small on disk.
bool WriteTaggedPhoto(const QString& path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red follows x and green follows y, so x = 2000 gives red 127. Blue rises by one every 16
        // pixels along the diagonal and wraps to 0 where x + y reaches 4096.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, ((x + y) / 16) & 0xff);
    }
    if (!image.save(path, "JPG", 90))
        return false;
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    file->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:01 08:30:00");
    // The time has to be on disk before ModifyImageGPSInfo is called, since that call gets only
    // the path and the position strings, not this open image.
    file->writeMetadata();
    KVRPicInfo tags;
    tags.strPath = path;
    tags.strLongitude = "116.391";
    tags.strLatitude = "39.907";
    tags.strAltitude = "43.5";
    return KVRExiv2Tool::ModifyImageGPSInfo(tags);
}

// Waits without a time limit. On failure the program's error text is printed and output is left
// untouched; a null output means the caller does not want the text.
bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Best of the rounds of one scan with the model; placed counts the photos kept.
double ModelScan(const QString& folder, int& placed)
{
    // This 0 is only a placeholder that no measured time could beat, so round 0 is stored
    // unconditionally.
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        KVRPicModel model(nullptr);
        QObject::connect(&model, &KVRPicModel::SignalPicInfoList,
                         [&placed](int, const QList<KVRPicInfo>& pics) {
                             // Starts again for each list received; otherwise three rounds of 500
                             // photos would add up to 1500 and fail the check in main.
                             placed = 0;
                             for (const KVRPicInfo& pic : pics)
                                 placed += !pic.strTime.isEmpty();
                         });
        QElapsedTimer timer;
        timer.start();
        model.GetPicInfo(folder, FileInfoGpsAndTime);
        if (round == 0 || Seconds(timer) < best)
            best = Seconds(timer);
    }
    return best;
}

double ExivScan(const QStringList& paths, int& lines)
{
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QByteArray output;
        // -Pv prints bare values, one line per tag, and each -g adds a key pattern. A photo has
        // several GPS tags besides its time, so main treats the line count as a lower bound only.
        if (!Run("exiv2", QStringList{"-q", "-Pv", "-g", "Exif.GPSInfo", "-g", "Exif.Photo.DateTimeOriginal"} + paths,
                 &output))
            return -1;
        if (round == 0 || Seconds(timer) < best)
            best = Seconds(timer);
        // Counted after the time has been taken, so it does not weigh on the exiv2 figure.
        lines = output.count('\n');
    }
    return best;
}

// The model's whole build: markers on a worker, then the KMZ; -1 when it fails.
double ModelTrack(KVREngine& engine, const QList<KVRPicInfo>& pics, const QString& kmz)
{
    KVRPicModel model(&engine);
    GenerateTrackParameter parameter;
    parameter.bThumbnail = true;
    parameter.bPackPhotos = true;
    parameter.bTrackLine = true;
    PicTrackInfo result;
    bool done = false;
    // Connected without a receiver object, so the lambda runs directly on the thread that emits
    // the signal.
    QObject::connect(&model, &KVRPicModel::SignalGenerateMarkerResult, [&](const PicTrackInfo& info) {
        result = info;
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] { model.GenerateMarker(kmz, pics, parameter); });
    // Joining first makes whatever the worker stored in result and done visible here before they
    // are read. GenerateTrackFile then runs on the calling thread, and the time covers both
    // stages.
    worker.join();
    if (!done || !model.GenerateTrackFile(result, kmz, parameter))
        return -1;
    return Seconds(timer);
}

// The same archive content made by outside tools: the photos copied, a convert per thumbnail,
// then zip over the folder.
double ToolTrack(const QList<KVRPicInfo>& pics, const QString& folder, const QString& zipPath)
{
    // Cleared before the timer starts. An old archive has to go too, because zip updates an
    // existing file instead of starting a new one.
    QDir(folder).removeRecursively();
    QFile::remove(zipPath);
    QElapsedTimer timer;
    timer.start();
    if (!QDir().mkpath(folder + "/icons") || !QDir().mkpath(folder + "/files"))
        return -1;
    for (const KVRPicInfo& pic : pics) {
        if (!QFile::copy(pic.strPath, folder + "/files/" + pic.strName))
            return -1;
        // The box keeps the aspect ratio, so a 4000 x 3000 photo becomes 64 x 48. Its name changes
        // only in the extension: photo0001.jpg gives photo0001.png.
        if (!Run("/usr/bin/convert", {pic.strPath, "-thumbnail", "64x64",
                                      folder + "/icons/" + QFileInfo(pic.strName).completeBaseName() + ".png"}))
            return -1;
    }
    QProcess zip;
    // Zipping "." from inside the folder stores relative names such as files/photo0000.jpg. The
    // archive path passed by main lies beside this folder, so zip does not pick up its own output.
    zip.setWorkingDirectory(folder);
    zip.start("zip", {"-q", "-r", zipPath, "."});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        return -1;
    return Seconds(timer);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    RegisterPicModelMetaTypes();
    EngineTest::SceneEngine sceneEngine;

    QTemporaryDir dir;
    const QString photos = dir.filePath("photos");
    // Has the same name that the loop below builds for i = 0, which is why that round creates no
    // link.
    const QString first = photos + "/photo0000.jpg";
    if (!dir.isValid() || !QDir().mkpath(photos) || !WriteTaggedPhoto(first)) {
        std::printf("making the tagged photo failed\n");
        return 1;
    }
    QStringList paths{first};
    QList<KVRPicInfo> pics;
    for (int i = 0; i < kScanPhotos; ++i) {
        const QString name = QString("photo%1.jpg").arg(i, 4, 10, QChar('0'));
        const QString path = photos + "/" + name;
        if (i > 0) {
            // Hard links: 500 distinct files to list and open, without 500 copies on the disk.
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0) {
                std::printf("linking the photos failed\n");
                return 1;
            }
            paths.append(path);
        }
        // Covers photo0000 to photo0199. The strings repeat the tags from WriteTaggedPhoto, so the
        // track build starts from ready data and does not depend on the scan's result.
        if (i < kTrackPhotos)
            pics.append({name, "2024:05:01 08:30:00", path, "116.391", "39.907", "43.5"});
    }

    int placed = 0;
    int lines = 0;
    // Every path is a link to the same file data, so both scans read the same bytes, and the
    // system can serve repeated reads from its cache.
    const double exivSeconds = ExivScan(paths, lines);
    const double scanSeconds = ModelScan(photos, placed);
    // The times are compared only if both sides did the whole job: the model must have kept
    // exactly 500 photos with a time, and exiv2 must have printed at least one line per photo.
    if (exivSeconds < 0 || placed != kScanPhotos || lines < kScanPhotos) {
        std::printf("the scan kept %d of %d photos; exiv2 printed %d lines\n", placed, kScanPhotos, lines);
        return 1;
    }
    std::printf("scan (position and time) of %d JPEGs of %lld bytes, best of %d\n", kScanPhotos,
                (long long)QFile(first).size(), kRounds);
    std::printf("  KVRPicModel::GetPicInfo  %8.3f s\n", scanSeconds);
    std::printf("  exiv2 -q -Pv -g ...      %8.3f s\n", exivSeconds);
    // The target is only printed; missing it does not change the exit code.
    std::printf("  ratio                    %8.2f (target <= 1.0)\n", scanSeconds / exivSeconds);

    // Creates the folder for the KMZ before the timed build; ToolTrack makes its own folders
    // within its time.
    QDir().mkpath(dir.filePath("track"));
    const double trackSeconds = ModelTrack(sceneEngine.engine, pics, dir.filePath("track/track.kmz"));
    const double toolSeconds = ToolTrack(pics, dir.filePath("tools"), dir.filePath("tools.zip"));
    // A failed side returns -1, so the message shows which of the two it was, and no ratio is
    // formed from a negative time.
    if (trackSeconds < 0 || toolSeconds < 0) {
        std::printf("a photo track failed (model %.3f s, tools %.3f s)\n", trackSeconds, toolSeconds);
        return 1;
    }
    std::printf("KMZ of %d photos with thumbnails and packed photos (%lld and %lld bytes)\n", kTrackPhotos,
                (long long)QFile(dir.filePath("track/track.kmz")).size(), (long long)QFile(dir.filePath("tools.zip")).size());
    std::printf("  GenerateMarker + GenerateTrackFile  %8.3f s\n", trackSeconds);
    std::printf("  convert per photo + zip -q -r       %8.3f s\n", toolSeconds);
    std::printf("  ratio                               %8.2f (target <= 0.5)\n", trackSeconds / toolSeconds);
    return 0;
}
