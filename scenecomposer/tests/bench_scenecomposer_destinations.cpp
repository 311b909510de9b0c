// Times the raster importer's destinations against outside tools on the same input, in the same
// run: MBTiles inserts against Python's sqlite3 module, level range tile files moved into a
// pyramid against cat, and the upper-level workers (1 and 4) against gdaladdo -r average.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gdal.h>

#include "destinationfixtures.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekrasterbuildpyramidthread.h"
#include "ekrasterimporter.h"
#include "eksqlite3db.h"
#include "ekzrplayoutwriter.h"

using namespace EKC;

namespace {

// Seconds on a clock that is never set back; its zero point is arbitrary, so only the difference
// between two calls means anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall time of a shell command; negative when it failed.
double TimeCommand(const std::string& command)
{
    const double start = Now();
    // The measured time includes starting the shell and the tool itself. A non-zero status, also
    // the one for a shell that could not be started, becomes -1, which callers catch by testing
    // the sign.
    const int rc = std::system(command.c_str());
    const double elapsed = Now() - start;
    if (rc != 0)
    {
        std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
        return -1.0;
    }
    return elapsed;
}

// Collects what the command writes to standard output; error output still goes to the terminal.
// The exit status is dropped and a pipe that cannot be opened gives an empty string, so the caller
// has to judge success by the text.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    // A read takes at most 255 characters, so a longer line arrives in pieces that are joined
    // here.
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

// Bytes that compress like tile data does not: the same for both sides of a comparison.
void FillNoise(unsigned char* p, size_t n, uint64_t seed)
{
    // The xorshift steps below turn a state of 0 into 0 for ever. Adding 1 avoids that for seed 0,
    // which starts from state 1. The same seed gives the same bytes on every run.
    uint64_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        p[i] = (unsigned char)x;
    }
}

// Both figures are rates, so a ratio above 1 means our side is faster. The target is only printed
// beside the ratio; nothing is enforced. The outside rate is the divisor, so callers sort out
// failed runs first.
void Report(const char* what, double ours, double theirs, const char* unit, double target)
{
    std::printf("%s: ours %.1f %s, outside tool %.1f %s, ratio %.2f (target >= %.1f)\n", what, ours, unit, theirs,
                unit, ours / theirs, target);
}

void BenchMBTiles(const std::string& dir)
{
    // 20000 blobs of 20480 bytes take 409,600,000 bytes of memory, all filled before the clock
    // starts.
    const int kTiles = 20000;
    const size_t kSize = 20 * 1024;
    std::vector<unsigned char> blobs(size_t(kTiles) * kSize);
    FillNoise(blobs.data(), blobs.size(), 1);

    EKRasterImporter importer;
    importer.SetStorageType(EKERI_MBTILES);
    importer.SetSavePath((dir + "/ours.mbtiles").c_str());
    importer.SetTileSampleSize(256);
    importer.SetGeoReferenceType(EKGRT_LATLON);
    const double start = Now();
    // Creating the tables counts as part of our time, as it does in the script. The first step
    // that fails clears ok, and the loop and the commit are then skipped.
    bool ok = importer.WriteMBTBaseInfo(0, 8, EKRect2d(-180, 90, 180, -90)) && importer.BeginMBTTiles();
    for (int i = 0; ok && i < kTiles; ++i)
        ok = importer.WriteTileToMBT(i % 256, i / 256, 8, blobs.data() + size_t(i) * kSize, unsigned(kSize));
    // The commit belongs to the timed part, because the script's time also runs until its rows are
    // committed and on disk.
    ok = ok && importer.CommitOutput();
    const double ours = Now() - start;
    if (!ok)
    {
        std::printf("mbtiles: our run failed\n");
        return;
    }

    // The same schema and rows in one transaction, blobs made before the clock starts; both
    // sides end with the file synced.
    const std::string script = dir + "/mbtiles.py";
    // The rows have the same keys as ours: tile 19999 is column 31, row 78 of level 8. Python's
    // sqlite3 opens a transaction by itself before the first INSERT, so executemany runs in a
    // single one until commit. With synchronous off SQLite does not wait for the disk, hence the
    // fsync at the end. The elapsed time is the only output, so it can be parsed as a number.
    const std::string py =
        "import os, sqlite3, sys, time\n"
        "n, size, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]\n"
        "blobs = [os.urandom(size) for _ in range(n)]\n"
        "rows = [(8, i % 256, i // 256, blobs[i]) for i in range(n)]\n"
        "t = time.perf_counter()\n"
        "db = sqlite3.connect(path)\n"
        "db.execute('PRAGMA synchronous = OFF')\n"
        "db.execute('CREATE TABLE metadata (name TEXT,value TEXT)')\n"
        "db.execute('CREATE INDEX metadata_idx ON metadata (name)')\n"
        "db.execute('CREATE TABLE tiles (zoom_level INTEGER DEFAULT 0 NOT NULL,tile_column INTEGER DEFAULT 0 NOT "
        "NULL,tile_row INTEGER DEFAULT 0 NOT NULL,tile_data BLOB DEFAULT 0)')\n"
        "db.execute('CREATE INDEX tiles_idx ON tiles (zoom_level,tile_column,tile_row)')\n"
        "db.executemany('INSERT INTO tiles VALUES(?,?,?,?)', rows)\n"
        "db.commit()\n"
        "db.close()\n"
        "fd = os.open(path, os.O_RDONLY)\n"
        "os.fsync(fd)\n"
        "os.close(fd)\n"
        "print(time.perf_counter() - t)\n";
    if (!EKFile::WriteReplacing(script.c_str(), py.data(), py.size()))
        return;
    const std::string out = Run("/usr/bin/python3 " + script + " " + std::to_string(kTiles) + " " +
                                std::to_string(kSize) + " " + dir + "/python.mbtiles");
    // Text that is empty or not a number gives 0, so a script that stopped early is caught by the
    // test below.
    const double theirs = std::atof(out.c_str());
    if (theirs <= 0)
    {
        std::printf("mbtiles: python run failed\n");
        return;
    }
    // Rates are passed instead of seconds. For example, 2 s against 3 s gives 10000 and 6666.7
    // tiles/s, a ratio of 1.50.
    Report("mbtiles insert of 20000 blobs of 20 KB", kTiles / ours, kTiles / theirs, "tiles/s", 1.0);
    EKFile::Delete((dir + "/ours.mbtiles").c_str());
    EKFile::Delete((dir + "/python.mbtiles").c_str());
}

void BenchTempToPyramid(const std::string& dir)
{
    // Ten files of 25 rows × 100 columns of level 10, 20 KB a tile: 512 MB.
    const int kLevel = 10;
    const int kFirstRow = 300;
    const int kFirstCol = 500;
    const int kRowsPerFile = 25;
    const int kCols = 100;
    const int kFiles = 10;
    const size_t kSize = 20 * 1024;
    EKArray<EKSLevelRangeTileFile> files;
    std::string catList;
    ScTest::Blob blob(kSize);
    for (int f = 0; f < kFiles; ++f)
    {
        const std::string path = dir + "/level_" + std::to_string(f) + ".tmp";
        // The files join without gap or overlap: file 0 holds rows 300 to 324, file 9 rows 525 to
        // 549.
        const int r0 = kFirstRow + f * kRowsPerFile;
        files.Add(ScTest::LevelRange(kLevel, r0, r0 + kRowsPerFile - 1, kFirstCol, kFirstCol + kCols - 1, path.c_str()));
        // One buffer is refilled for each tile and returned as a copy. Columns stay below 1000, so
        // row * 1000 + column gives each tile a seed of its own.
        if (!ScTest::WriteLevelRangeFile(files[f], [&](int r, int c) {
                FillNoise(blob.data(), blob.size(), uint64_t(r) * 1000 + uint64_t(c));
                return blob;
            }))
            return;
        catList += " " + path;
    }
    // The sizes are taken from the disk, so both rates also count whatever the files hold besides
    // the blobs.
    uint64_t total = 0;
    for (int f = 0; f < kFiles; ++f)
    {
        EKFile::EKFileStatus status;
        EKFile::GetStatus(files[f].strPath, status);
        total += status.m_size;
    }
    // The blobs alone are 512,000,000 bytes, which is about 488 in this unit of 1048576 bytes.
    const double megabytes = double(total) / 1048576.0;

    const double cat = TimeCommand("cat" + catList + " > " + dir + "/cat.out");
    EKFile::Delete((dir + "/cat.out").c_str());

    // A tile of level 10 is 0.3515625° wide, with rows and columns counted from -180. The bounds
    // are drawn in by a thousandth of a tile on each side, so that no edge lies exactly on a tile
    // border, where rounding could add a neighbouring row or column. Before that inset they run
    // from -4.21875 to 30.9375 in x and from -74.53125 to 13.359375 in y.
    const double d = 360.0 / 1024.0;
    const double e = d / 1000.0;
    EKRasterImporter importer;
    importer.SetStorageType(EKERI_ZRP);
    importer.SetGeoReferenceType(EKGRT_LATLON);
    importer.SetTileFileType(EKTFT_JPEG);
    importer.SetTileBagInfo(1, 1);
    importer.GetHeader().SetBeginLevel(kLevel);
    importer.GetHeader().SetEndLevel(kLevel);
    importer.GetHeader().SetBounds(EKRect2d(-180 + kFirstCol * d + e, -180 + (kFirstRow + kFiles * kRowsPerFile) * d - e,
                                            -180 + (kFirstCol + kCols) * d - e, -180 + kFirstRow * d + e));
    importer.CalcIndexLevelInfo();
    if (!importer.GetPyramidWriter().Open((dir + "/out.zrp").c_str(), importer.GetHeader()) ||
        !importer.GetPyramidWriter().WriteIndex(importer.CaclTotalTiles()))
        return;
    // Allocated and zeroed before the clock starts, so neither is charged to the copy.
    std::vector<unsigned char> buffer(10 * 1048576);
    const double start = Now();
    // Flush is timed too, so that output still held in the writer counts as written. The commit is
    // timed apart, because cat does not sync its output either.
    const bool ok = importer.WriteTempParentLevelTile(files, buffer.data(), buffer.size()) &&
                    importer.GetPyramidWriter().Flush();
    const double ours = Now() - start;
    const double commitStart = Now();
    const bool committed = importer.CommitOutput();
    const double commit = Now() - commitStart;
    // A true result is not enough: the importer's count of failed tiles must be 0 as well, or the
    // rate would include tiles that never arrived.
    if (!ok || !committed || importer.GetFailedTileCount() != 0 || cat <= 0)
    {
        std::printf("level range files to pyramid: a run failed\n");
        return;
    }
    Report("level range files to pyramid (storage 0), 512 MB", megabytes / ours, megabytes / cat, "MB/s", 0.8);
    std::printf("  (committing the pyramid, synced to disk, took %.2f s more)\n", commit);
    EKFile::Delete((dir + "/out.zrp").c_str());
}

// A 16384 × 16384 RGB GeoTIFF over the Web Mercator world: 64 × 64 tiles of zoom 6.
bool MakeWorldRaster(const std::string& path)
{
    const int n = 16384;
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", "PREDICTOR=2", nullptr};
    GDALDatasetH ds = GDALCreate(driver, path.c_str(), n, n, 3, GDT_Byte, const_cast<char**>(options));
    if (!ds)
        return false;
    // Half the width of the Web Mercator world in metres. A pixel is 2 * half / 16384, about 2446
    // m, which is the resolution of zoom 6 with tiles of 256 pixels.
    const double half = 20037508.342789244;
    double transform[6] = {-half, 2 * half / n, 0, half, 0, -2 * half / n};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:3857");
    // One row with the bands one after the other: n bytes of red, then green, then blue. The last
    // arguments of the write below describe this layout: 1 byte between pixels and n bytes between
    // bands.
    std::vector<unsigned char> line(size_t(n) * 3);
    bool ok = true;
    for (int y = 0; ok && y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            // x / 64 runs from 0 to 255 over the width, so it just fits a byte. The third band
            // stays between 68 and 188.
            line[size_t(x)] = (unsigned char)(x / 64);
            line[size_t(n) + x] = (unsigned char)(y / 64);
            line[size_t(2 * n) + x] = (unsigned char)(128 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0));
        }
        ok = GDALDatasetRasterIO(ds, GF_Write, 0, y, n, 1, line.data(), n, 1, GDT_Byte, 3, nullptr, 1, 0, n) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

// Builds levels 5 … 0 above the finest file with up to nWorkers workers a pass; seconds taken.
double BuildUpperLevels(const std::string& dir, const EKSLevelRangeTileFile& finest, int nWorkers)
{
    EKRasterImporter importer;
    // 1365 is the number of tiles on levels 5 to 0: 1024 + 256 + 64 + 16 + 4 + 1.
    importer.InitSendProcess(1365, "");
    EKArray<EKSLevelRangeTileFile> parents;
    parents.Add(finest);
    std::vector<std::string> made;
    const double start = Now();
    for (int level = finest.nLevel - 1; level >= 0; --level)
    {
        const int side = 1 << level;
        // A worker needs at least one row. With four workers level 1 therefore gets two and level
        // 0 gets one.
        const int blocks = std::min(nWorkers, side);
        std::vector<std::unique_ptr<EKRasterBuildPyramidThread>> workers;
        // Set before the first start, because the loop below waits for this count to reach 0;
        // setting it later could overwrite what a quick worker has already counted down.
        importer.SetPendingThreads(blocks);
        for (int b = 0; b < blocks; ++b)
        {
            auto worker = std::make_unique<EKRasterBuildPyramidThread>();
            // Each block begins one row after the previous one ends. Level 5 with four workers
            // splits into rows 0-7, 8-15, 16-23 and 24-31.
            const int r0 = side * b / blocks;
            const int r1 = side * (b + 1) / blocks - 1;
            worker->SetProcessRange(level, r0, r1, 0, side - 1);
            worker->SetTileInfo(256, EKPF_BYTE_BGR, ".jpg");
            // Workers share this array by pointer, so it must stay unchanged until all of them are
            // joined.
            worker->SetParentLevelFiles(&parents);
            worker->SetRasterImporter(&importer);
            const std::string path = dir + "/up_" + std::to_string(level) + "_" + std::to_string(b) + ".tmp";
            worker->SetSavePath(path.c_str());
            made.push_back(path);
            worker->start(0);
            workers.push_back(std::move(worker));
        }
        while (importer.GetPendingThreads() > 0)
            EKThread::sleep(1000000);
        EKArray<EKSLevelRangeTileFile> next;
        for (auto& worker : workers)
        {
            // The result and the file description are read only after the thread has ended.
            worker->join();
            if (!worker->GetResult())
                return -1.0;
            EKSLevelRangeTileFile file;
            worker->GetLevelRangeTileFile(file);
            next.Add(file);
        }
        // The files just made are the input of the next coarser level. They are in row order,
        // because the workers were visited in that order.
        parents = next;
    }
    const double elapsed = Now() - start;
    // Deleting is not timed. The finest file is not in this list, so a second run can start from
    // it again.
    for (const std::string& path : made)
        EKFile::Delete(path.c_str());
    return elapsed;
}

void BenchUpperLevels(const std::string& dir)
{
    const std::string tif = dir + "/world.tif";
    const std::string base = dir + "/base.mbtiles";
    if (!MakeWorldRaster(tif) ||
        TimeCommand("gdal_translate -q -of MBTiles -co TILE_FORMAT=JPEG " + tif + " " + base) < 0)
        return;
    EKFile::Delete(tif.c_str());

    // The finest level: gdal's zoom 6 tiles (rows from the south, as ours) in one level range file.
    EKSQLite3DB db;
    if (!db.open(base.c_str(), 1, ""))
        return;
    std::vector<ScTest::Blob> tiles(64 * 64);
    EKSQLite3Query query =
        db.execQuery("select tile_column, tile_row, tile_data from tiles where zoom_level = 6");
    int count = 0;
    // Counts every row of the result, including one that the range test below would leave out.
    for (; query.isValid() && !query.eof(); query.nextRow(), ++count)
    {
        int length = 0;
        const unsigned char* data = query.getBlobField(2, length);
        const int col = query.getIntField(0);
        const int row = query.getIntField(1);
        // SQLite keeps the blob only until the query moves on, so it is copied here. The range
        // test protects the index row * 64 + column.
        if (data && row >= 0 && row < 64 && col >= 0 && col < 64)
            tiles[size_t(row * 64 + col)].assign(data, data + length);
    }
    // The statement has to be finalized before the database is closed, or SQLite does not let the
    // connection go.
    query.finalize();
    db.close();
    if (count != 64 * 64)
    {
        std::printf("upper levels: gdal made %d tiles of zoom 6, not 4096\n", count);
        return;
    }
    const EKSLevelRangeTileFile finest = ScTest::LevelRange(6, 0, 63, 0, 63, (dir + "/finest.tmp").c_str());
    if (!ScTest::WriteLevelRangeFile(finest, [&](int r, int c) { return tiles[size_t(r * 64 + c)]; }))
        return;
    // Frees the blobs before the timed runs; the finest file now holds them.
    tiles.clear();

    const std::string copy = dir + "/gdal.mbtiles";
    // gdaladdo writes into the file it is given, so it works on a copy. Only the sign of the
    // copying time is used, so the result is gdaladdo's time alone. The factors 2 to 64 give six
    // levels, zooms 5 to 0, the same as BuildUpperLevels makes.
    const double gdal = TimeCommand("cp " + base + " " + copy) < 0
                            ? -1.0
                            : TimeCommand("gdaladdo -q -r average " + copy + " 2 4 8 16 32 64");
    const double one = BuildUpperLevels(dir, finest, 1);
    const double four = BuildUpperLevels(dir, finest, 4);
    if (gdal <= 0 || one <= 0 || four <= 0)
    {
        std::printf("upper levels: a run failed\n");
        return;
    }
    const double tilesBuilt = 1365.0;
    Report("upper levels above 64 x 64 JPEG tiles, 1 worker", tilesBuilt / one, tilesBuilt / gdal, "tiles/s", 1.0);
    Report("upper levels above 64 x 64 JPEG tiles, 4 workers", tilesBuilt / four, tilesBuilt / gdal, "tiles/s", 3.0);
    EKFile::Delete(base.c_str());
    EKFile::Delete(copy.c_str());
    EKFile::Delete(finest.strPath);
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
    // mkdtemp replaces the X characters in place, so this must be a writable array, and dir points
    // into it.
    char pattern[] = "/tmp/bench_destinations_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        return 1;
    // An argument selects a single bench by name, and another word selects none. The outcome of a
    // bench shows in its printed lines, not in the exit status.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "mbtiles")
        BenchMBTiles(dir);
    if (only.empty() || only == "pyramid")
        BenchTempToPyramid(dir);
    if (only.empty() || only == "upper")
        BenchUpperLevels(dir);
    EKFile::RmDir(dir);
    return 0;
}
