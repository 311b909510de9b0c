// Timings of the managed download's task file, each against an outside tool in the same run:
// (a) committing 100,000 results of 20 KB tiles through the task model against a plain
//     prepared-statement insert loop of the same blobs in one transaction (sqlite3 C API);
// (b) the GeoTIFF export of a level of 1,024 JPEG tiles against "gdal_translate -of GTiff" of
//     the same tiles held in an MBTiles file, with the same size and compression.
#include "benchapplication.h"
#include "model/kvrdownloadtilemodel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <gdal.h>
#include <sqlite3.h>

using namespace KVR;

namespace {

// Should stay a multiple of kColumns: the task's row count is kResults / kColumns, and a remainder
// would place the last tiles in a row outside the range.
const int kResults = 100000;
const int kTileBytes = 20 * 1024;
// Level 9 has 1 << 9 = 512 rows and columns, so the 250 × 400 block fits inside it.
const int kLevel = 9;
const int kColumns = 250;  // × 400 rows = 100,000 tiles
const double kWorld = 20037508.342789244;

// Fills the blob from a 32-bit linear congruential generator whose unsigned arithmetic wraps by
// design, so a seed gives the same bytes in each run. Only the top byte of the state is used,
// because the low bits of such a generator repeat after short periods. Seed 0 starts at state 1,
// steps to 1015568748 and yields 60 as its first byte.
QByteArray Blob(int seed)
{
    QByteArray bytes(kTileBytes, '\0');
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < kTileBytes; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// Turns counts into inclusive last indices: 400 rows and 250 columns become 399 and 249. The
// minima keep the type's defaults.
KVRDownloadRangeBounds Range(int rows, int columns)
{
    KVRDownloadRangeBounds range;
    range.nMaxRow = rows - 1;
    range.nMaxCol = columns - 1;
    return range;
}

// The task holds the raw pointer to the caller's four points, so world has to outlive the task's
// use and PointCount has to match its length. The name "bench" matters too: the paths under
// /bench/ read and removed further down depend on it.
DownloadParameter Task(const QString& folder, int level, const KVRDownloadRangeBounds& range, int option,
                       EKC::EKPoint2d* world)
{
    DownloadParameter task;
    task.TaskName = "bench";
    task.SavePath = folder + "/";
    task.LevelList = {level};
    task.RangeBoundsList = {range};
    task.DownloadCompressionOption = option;
    task.PointCount = 4;
    task.Points = world;
    return task;
}

// The floor: the same blobs in one transaction through one prepared statement.
double PlainInsertSeconds(const QString& path, const QList<QByteArray>& blobs)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The table and its index are made before the clock starts, but the index already exists
    // during the loop, so each insert also pays for keeping it up to date.
    sqlite3_exec(db, "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data BLOB);"
                     "create index tiles_idx on tiles (zoom_level, tile_column, tile_row)",
                 nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "insert into tiles values (?, ?, ?, ?)", -1, &statement, nullptr);
    for (int i = 0; i < kResults; ++i) {
        const QByteArray& blob = blobs[i % blobs.size()];
        sqlite3_bind_int(statement, 1, kLevel);
        sqlite3_bind_int(statement, 2, i % kColumns);
        // Rows are stored counted from the bottom, as MBTiles does: i = 0 goes to row 511, and i =
        // 99,999 to column 249, row 511 - 399 = 112.
        sqlite3_bind_int(statement, 3, (1 << kLevel) - 1 - i / kColumns);
        // SQLITE_STATIC makes SQLite read the caller's buffer without copying it, which works
        // because blobs stays unchanged until the statement is finalized.
        sqlite3_bind_blob(statement, 4, blob.constData(), blob.size(), SQLITE_STATIC);
        sqlite3_step(statement);
        // A stepped statement must be reset before its parameters can be bound again for the next
        // tile.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // The commit lies inside the timed span, so the cost of finishing the transaction counts and
    // not just the inserts.
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

// Creating the task is left out of the time, as creating the table is in the plain loop. The clock
// is read before the local model is destroyed, so its destruction is not counted either.
double ModelCommitSeconds(const QString& folder, const QList<QByteArray>& blobs, EKC::EKPoint2d* world)
{
    KVRDownloadTileModel model;
    model.SaveDownloadTask(Task(folder, kLevel, Range(kResults / kColumns, kColumns), 60, world));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kResults; ++i) {
        KVRTileDownloadResult result;
        result.nLevel = kLevel;
        // The range begins at the first tile, so a tile's place in the image equals its column and
        // row.
        result.nCol = result.nImageX = i % kColumns;
        result.nRow = result.nImageY = i / kColumns;
        result.bSuccess = true;
        result.tileData = blobs[i % blobs.size()];
        result.progress.nLevel = kLevel;
        // Deals the results out over eight progress columns, each with its own running index: i =
        // 17 gives column 1, index 2.
        result.progress.nCol = i % 8;
        result.progress.nProgressIndex = i / 8;
        // The flag is true for the last result alone, i = 99,999.
        model.SaveTileData(result, i == kResults - 1);
    }
    return timer.nsecsElapsed() / 1e9;
}

// Draws a gradient crossed by 40 lines, so the encoder gets both smooth areas and sharp edges. The
// modulo keeps hues in the 0 to 359 that fromHsv accepts: seed 15 gives 555 % 360 = 195 for the
// first colour.
QByteArray JpegTile(int seed)
{
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 120, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        painter.drawLine((seed * 13 + i * 29) % 256, 0, (i * 53) % 256, 255);
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Stores 32 × 32 tiles through the model, then exports the task twice: first to the MBTiles file
// that serves as the outside tool's input, then to the GeoTIFF that is timed. Making the tiles and
// the first export stay outside both timings.
void ExportTimes(const QString& folder, EKC::EKPoint2d* world)
{
    const int side = 32;
    const int level = 6;
    KVRDownloadTileModel model;
    model.SaveDownloadTask(Task(folder, level, Range(side, side), 90, world));
    for (int i = 0; i < side * side; ++i) {
        KVRTileDownloadResult result;
        result.nLevel = level;
        result.nCol = result.nImageX = i % side;
        result.nRow = result.nImageY = i / side;
        result.bSuccess = true;
        result.tileData = JpegTile(i % 16);
        model.SaveTileData(result, i == side * side - 1);
    }

    ExportParameter parameter;
    parameter.DownloadOutputFormat = 0;
    parameter.LevelList = {level};
    parameter.RangeBoundsList = {Range(side, side)};
    parameter.SavePath = folder + "/";
    parameter.TaskName = "bench";
    parameter.DownloadCompressionOption = 90;
    // The second export works from the same stored task, so the first one must not delete it.
    parameter.DeleteCache = false;
    model.Export(parameter);  // the MBTiles file that gdal_translate reads

    parameter.DownloadOutputFormat = 1;
    QElapsedTimer timer;
    timer.start();
    model.Export(parameter);
    const double ours = timer.nsecsElapsed() / 1e9;

    const QString mbtiles = folder + "/bench/bench.mbtiles";
    const QString outside = folder + "/gdal.tif";
    timer.restart();
    // execute blocks until the program ends, so the time includes process start-up. USE_BOUNDS=NO
    // stops GDAL from clipping to the bounds metadata, and BAND_COUNT=3 leaves out the alpha band.
    // A negative code means the program could not be started or crashed.
    const int code = QProcess::execute("gdal_translate", {"-q", "-of", "GTiff", "-oo", "USE_BOUNDS=NO", "-oo",
                                                          "BAND_COUNT=3", "-co", "COMPRESS=JPEG", "-co",
                                                          "JPEG_QUALITY=90", mbtiles, outside});
    const double tool = timer.nsecsElapsed() / 1e9;

    // Drivers must be registered before GDALOpen. Doing it here keeps that cost out of both
    // timings; the sizes printed next show whether the two outputs are comparable, with zeros for
    // a file that does not open.
    GDALAllRegister();
    const QString ourTif = folder + "/bench/" + QString::number(level) + "/bench.tif";
    for (const QString& path : {ourTif, outside}) {
        GDALDatasetH dataset = GDALOpen(path.toUtf8().constData(), GA_ReadOnly);
        std::printf("    %-10s %d x %d, %d bands\n", path == outside ? "gdal" : "ours",
                    dataset ? GDALGetRasterXSize(dataset) : 0, dataset ? GDALGetRasterYSize(dataset) : 0,
                    dataset ? GDALGetRasterCount(dataset) : 0);
        if (dataset)
            GDALClose(dataset);
    }
    std::printf("(b) GeoTIFF export of 1,024 JPEG tiles\n");
    std::printf("    task model export      %8.3f s\n", ours);
    std::printf("    gdal_translate         %8.3f s (exit %d)\n", tool, code);
    std::printf("    ratio                  %8.2f (target <= 1.0)\n", ours / tool);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    QTemporaryDir dir;
    EKC::EKPoint2d world[4] = {{-kWorld, kWorld}, {kWorld, kWorld}, {kWorld, -kWorld}, {-kWorld, -kWorld}};
    // Both loops cycle through these 64 blobs with i % 64, so about 1.3 MB in memory stands in for
    // the roughly 2 GB written.
    QList<QByteArray> blobs;
    for (int i = 0; i < 64; ++i)
        blobs << Blob(i);

    const QString plainPath = dir.path() + "/plain.mbtiles";
    const double plain = PlainInsertSeconds(plainPath, blobs);
    QFile::remove(plainPath);
    const double model = ModelCommitSeconds(dir.path(), blobs, world);
    // ExportTimes creates a task with the same name in the same folder, so the file of the first
    // task is removed beforehand.
    QFile::remove(dir.path() + "/bench/bench.zdt");
    std::printf("(a) committing %d results of 20 KB tiles\n", kResults);
    std::printf("    task model             %8.3f s\n", model);
    std::printf("    sqlite3 insert loop    %8.3f s\n", plain);
    std::printf("    ratio                  %8.2f (target <= 1.3)\n", model / plain);

    ExportTimes(dir.path(), world);
    return 0;
}
