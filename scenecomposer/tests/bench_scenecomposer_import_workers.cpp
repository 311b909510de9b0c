// Times the persistent strip workers over synthetic 8000 × 8000 strips: terrain bags with 1, 4 and
// 8 workers (speed-up against one), and image tiles with 8 workers against gdal2tiles.py with 8
// processes on the same pixels written as a GeoTIFF before the clock starts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gdal.h>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrasterimportthread.h"
#include "fakerastersource.h"

using namespace EKC;

namespace {

const int kSide = 8000;
// The source is cut into 8 strips of 1000 rows, which the workers receive one after the other.
const int kStripRows = 1000;
// Level 10 terrain (bags of 1.40625°) and level 8 images (tiles of 1.40625°): 31.25 tiles of
// 256 pixels across the source.
const double kExtent = 43.9453125;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A smooth surface between about 200 and 960. The last term adds a slight slope, so the waves do
// not repeat exactly.
double Height(int row, int col)
{
    return 500.0 + 300.0 * std::sin(row / 150.0) * std::cos(col / 210.0) + 0.01 * (row + col);
}

// Runs the strips through nWorkers workers splitting the item columns; answers the seconds.
double RunWorkers(bool bImage, int nWorkers, ScTest::FakeRasterSource& source,
                  std::vector<std::unique_ptr<EKPixelDataMultiBand>>& strips, const std::string& dir, int& nItems)
{
    EKRasterImporter importer;
    importer.SetImportType(bImage ? 0 : 1);
    importer.SetGeoReferenceType(EKGRT_LATLON);
    importer.SetTileSampleSize(bImage ? 256 : 33);
    importer.InitSendProcess(1e9, "");
    const int level = bImage ? 8 : 10;
    const double t = 360.0 / std::ldexp(1.0, level);
    // Tiles are counted from -180, and the source starts at 0, so the first is 128 on level 8 and
    // 512 on level 10. Rows use the same numbers as columns, because the source is a square with
    // its corner at 0, 0.
    const int first = int(std::floor(180.0 / t));
    // The small amount taken off matters on level 10: 223.9453125 / 0.3515625 is exactly 637, a
    // tile that begins where the source ends. With it the last tile is 636. On level 8 the last is
    // 159 either way.
    const int last = int(std::floor((180.0 + kExtent - 1e-9) / t));
    // A bag is 4 × 4 tiles, so tiles 512 to 636 lie in bags 128 to 159. Both modes thus have 32
    // columns and 32 rows of items, 1024 in all.
    const int firstBag = first / 4;
    const int lastBag = last / 4;
    const int itemFirst = bImage ? first : firstBag;
    const int itemLast = bImage ? last : lastBag;
    const int itemCount = itemLast - itemFirst + 1;
    nItems = itemCount * itemCount;

    std::vector<std::unique_ptr<EKRasterImportThread>> workers;
    for (int w = 0; w < nWorkers; ++w)
    {
        // Neighbouring shares meet without gap or overlap. With 8 workers each gets 4 columns:
        // 128-131, 132-135 and so on up to 156-159.
        const int c0 = itemFirst + itemCount * w / nWorkers;
        const int c1 = itemFirst + itemCount * (w + 1) / nWorkers - 1;
        auto worker = std::make_unique<EKRasterImportThread>();
        worker->SetImportImage(bImage);
        if (bImage)
            worker->SetProcessRange(level, first, last, c0, c1);
        else
        {
            // Each terrain worker is given the full tile and bag ranges; only c0 and c1 limit it
            // to its own bag columns.
            worker->SetProcessRange(level, first, last, first, last);
            worker->SetTerrainImportParam(firstBag, lastBag, firstBag, lastBag, firstBag, lastBag, c0, c1, 4, 4);
        }
        worker->SetRasterSource(&source);
        worker->SetRasterImporter(&importer);
        worker->SetTempDir((dir + "/").c_str());
        // Each worker has a file of its own, so the workers do not share an output.
        worker->SetSavePath((dir + "/worker_" + std::to_string(w) + ".tmp").c_str());
        workers.push_back(std::move(worker));
    }

    const double start = Now();
    for (size_t s = 0; s < strips.size(); ++s)
    {
        const int r0 = int(s) * kStripRows;
        // The count is set before any worker is started or woken, because the wait below ends when
        // it reaches 0.
        importer.SetPendingThreads(nWorkers);
        for (auto& worker : workers)
        {
            // The strip and its rows may be changed only while the worker is idle. The wait at the
            // end of the previous turn ensures that, and both must be in place before the worker
            // is set going.
            worker->SetPixelDataMultiBand(strips[s].get());
            worker->SetSrcPixelRange(r0, r0 + kStripRows - 1, 0, kSide - 1);
            // The thread is started once, for the first strip, and only woken for the later ones,
            // so it lives through the whole run.
            if (s == 0)
                worker->start(0);
            else
                worker->Active();
        }
        // No worker gets the next strip until all have finished this one, so the slowest share
        // sets the pace.
        while (importer.GetPendingThreads() > 0)
            EKThread::sleep(1000000);
    }
    for (auto& worker : workers)
    {
        // Each worker is told to end and then waited for. This is inside the clock, so work left
        // for the end of a thread counts too.
        worker->Exit();
        worker->join();
        worker->ClearThread();
    }
    const double elapsed = Now() - start;
    for (int w = 0; w < nWorkers; ++w)
    {
        // One failed worker makes the whole run invalid, since its columns would be missing from
        // the item count. The flags are read only after all threads have ended.
        if (workers[size_t(w)]->HasFailed())
            return -1.0;
        EKFile::Delete((dir + "/worker_" + std::to_string(w) + ".tmp").c_str());
    }
    return elapsed;
}

void BenchTerrain(const std::string& dir, const std::vector<int>& counts)
{
    ScTest::FakeRasterSource source(kSide, kSide, 1, EKRect2d(0, kExtent, kExtent, 0));
    std::vector<std::unique_ptr<EKPixelDataMultiBand>> strips;
    for (int r0 = 0; r0 < kSide; r0 += kStripRows)
    {
        auto strip = std::make_unique<EKPixelDataMultiBand>(kSide, kStripRows, 1, EKRDF_FLOAT32);
        // The pointer runs on from row to row, so the strip has to be stored without padding.
        // Eight strips of 32,000,000 bytes are held at once, made before the clock starts.
        float* p = reinterpret_cast<float*>(strip->GetData());
        for (int r = r0; r < r0 + kStripRows; ++r)
            for (int c = 0; c < kSide; ++c)
                *p++ = float(Height(r, c));
        strips.push_back(std::move(strip));
    }
    double one = 0.0;
    for (int workers : counts)
    {
        int bags = 0;
        const double seconds = RunWorkers(false, workers, source, strips, dir, bags);
        if (seconds <= 0)
        {
            std::printf("terrain, %d workers: failed\n", workers);
            return;
        }
        // The first run of the list is the base of every speed-up, so it prints 1.00 itself.
        if (one == 0.0)
            one = seconds;
        std::printf("terrain bags over 8000 x 8000 float strips, %d workers: %.1f bags/s, speed-up %.2f%s\n", workers,
                    bags / seconds, one / seconds, workers == 8 ? " (target >= 5.0)" : "");
    }
}

void BenchImage(const std::string& dir)
{
    ScTest::FakeRasterSource source(kSide, kSide, 3, EKRect2d(0, kExtent, kExtent, 0));
    std::vector<std::unique_ptr<EKPixelDataMultiBand>> strips;
    // The same pixels as a GeoTIFF for gdal2tiles (rows from the north there).
    const std::string tif = dir + "/image.tif";
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), tif.c_str(), kSide, kSide, 3, GDT_Byte, nullptr);
    if (!ds)
        return;
    // The first and last pixel centres lie on the edges of the extent, so 8000 pixels span 7999
    // steps. GDAL wants the outer corner of the first pixel, so the origin moves half a pixel out:
    // west, and north because transform[5] is negative.
    double transform[6] = {0, kExtent / (kSide - 1), 0, kExtent, 0, -kExtent / (kSide - 1)};
    transform[0] -= transform[1] / 2;
    transform[3] -= transform[5] / 2;
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:4326");
    std::vector<unsigned char> line(size_t(kSide) * 3);
    for (int r0 = 0; r0 < kSide; r0 += kStripRows)
    {
        auto strip = std::make_unique<EKPixelDataMultiBand>(kSide, kStripRows, 3, EKRDF_UINT8);
        for (int r = r0; r < r0 + kStripRows; ++r)
        {
            // A strip stores the three bands of a pixel side by side, while the line for GDAL
            // holds one band after the other, so each pixel is written in both layouts.
            unsigned char* p = strip->GetData() + size_t(r - r0) * kSide * 3;
            for (int c = 0; c < kSide; ++c, p += 3)
            {
                p[0] = (unsigned char)(128 + 100 * std::sin(c / 97.0));
                p[1] = (unsigned char)(128 + 100 * std::cos(r / 83.0));
                // The largest sum is 15998, and divided by 64 that is 249, so it fits a byte. The
                // two waves stay between 28 and 228.
                p[2] = (unsigned char)((r + c) / 64);
                for (int b = 0; b < 3; ++b)
                    line[size_t(b) * kSide + c] = p[b];
            }
            // Row 0 of the strips is the southernmost, so it goes to row 7999 of the image.
            GDALDatasetRasterIO(ds, GF_Write, 0, kSide - 1 - r, kSide, 1, line.data(), kSide, 1, GDT_Byte, 3, nullptr,
                                1, 0, kSide);
        }
        strips.push_back(std::move(strip));
    }
    // Closing completes the file, which gdal2tiles opens as a separate process.
    GDALClose(ds);

    int tiles = 0;
    const double ours = RunWorkers(true, 8, source, strips, dir, tiles);
    const double start = Now();
    const int rc = std::system(("/usr/bin/python3 /usr/bin/gdal2tiles.py -q --processes=8 -p geodetic -w none -z 7 " +
                                tif + " " + dir + "/gdal2tiles > /dev/null")
                                   .c_str());
    const double theirs = Now() - start;
    // The run counts only if both sides worked. Our time is then never 0, so the division for
    // tiles per second is defined.
    if (ours <= 0 || rc != 0)
    {
        std::printf("image: a run failed\n");
        return;
    }
    std::printf("image tiles over 8000 x 8000 RGB strips, 8 workers: %.1f tiles/s (%d tiles in %.2f s); gdal2tiles.py "
                "--processes=8 %.2f s; our time / its time %.2f (target <= 0.5)\n",
                tiles / ours, tiles, ours, theirs, ours / theirs);
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
    // A writable array, because mkdtemp fills in the name in place; dir points into it for the
    // rest of the program.
    char pattern[] = "/tmp/bench_import_workers_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        return 1;
    const std::string only = argc > 1 ? argv[1] : "";
    // "terrain N" times N workers alone (profiling); the speed-up is then against that run.
    if (only.empty() || only == "terrain")
        BenchTerrain(dir, argc > 2 ? std::vector<int>{std::atoi(argv[2])} : std::vector<int>{1, 4, 8});
    if (only.empty() || only == "image")
        BenchImage(dir);
    EKFile::RmDir(dir);
    return 0;
}
