// Terrain export and the ASCII grid reader against GDAL on the same heights. The export of a
// level of 64 × 64 terrain tiles (2112 × 2112 samples) is timed against gdal_translate
// -co COMPRESS=NONE of the same heights held in a tiled DEFLATE GeoTIFF (inflate and write, as
// the export decodes bags and writes); the reader of a 4000 × 4000 ASCII grid against GDALOpen
// and one RasterIO of the band as Float32. Prints each ratio (above 1: ours is faster). Not
// part of the test run.
#include <gdal.h>
#include <gdal_priv.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ekascallgridpump.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekterraindataset.h"
#include "ekzrptotif.h"
#include "zrpwriter.h"

using namespace EKC;

namespace {

// Builds three inputs in a temporary folder: a one-level terrain pyramid, a DEFLATE GeoTIFF of the
// same heights and a text grid. main then times two independent contests on them, the pyramid
// export against a gdal_translate process and the grid reader against GDAL within this process.
// The Height function feeds all three inputs, with the pyramid's south-up rows mirrored for the
// north-up GeoTIFF. A failed contest is reported and counted without stopping the other, and the
// count decides the exit code; a missed target does not.
const int kLevel = 12;
const int kTiles = 64;
const int kFirstRow = 2300;
const int kFirstCol = 3200;
const int kGrid = 4000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const std::string& command)
{
    // Answers the raw status of the shell, where 0 means that the command ran and succeeded.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Rolling hills in metres.
double Height(double x, double y)
{
    // Over the coordinates used here the result lies between 500 and 1300, so it fits Int16 in the
    // pyramid and the GeoTIFF.
    return 800.0 + 300.0 * std::sin(x * 0.013) * std::cos(y * 0.011) + 0.05 * x;
}

double TileHeight(int, int tileRow, int tileCol, int sampleRow, int sampleCol)
{
    // Tiles are laid side by side without sharing an edge: column 3200 covers x 0 to 32 and column
    // 3201 starts at 33. The 64 tiles thus give 64 * 33 = 2112 distinct positions a side.
    return Height((tileCol - kFirstCol) * 33 + sampleCol, (tileRow - kFirstRow) * 33 + sampleRow);
}

void PrintRatio(const char* what, double ours, double theirs, const char* unit, double target)
{
    // The ratio is GDAL's time over ours: 2 s against 3 s prints 1.50.
    std::printf("%-40s ours %8.3f %-3s GDAL %8.3f %-3s ratio %.2f (target >= %.1f)\n", what, ours, unit, theirs, unit,
                theirs / ours, target);
}

bool MakePyramid(const std::string& path)
{
    const double s = 360.0 / std::ldexp(1.0, kLevel);
    // The bounds are pulled in by a tenth of a tile, so that rounding cannot bring in a
    // neighbouring row or column: 3200.1 and 3263.9 still fall in columns 3200 and 3263.
    const EKRect2d bounds((kFirstCol + 0.1) * s - 180.0, (kFirstRow + kTiles - 0.1) * s - 180.0,
                          (kFirstCol + kTiles - 0.1) * s - 180.0, (kFirstRow + 0.1) * s - 180.0);
    PyramidTest::ZrpWriter writer(EKTFT_ZBZ, 4, 4, bounds, kLevel, kLevel);
    writer.Header().SetGeoReferenceType(EKGRT_LATLON);
    return writer.Write(path, [](int level, int bagRow, int bagCol) {
        return PyramidTest::TerrainBag(level, bagRow, bagCol, 4, 4, 10.0f, TileHeight);
    });
}

// The same heights, north up, as a tiled DEFLATE GeoTIFF.
bool MakeDeflateTiff(const std::string& path)
{
    const int n = kTiles * 33;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
    std::unique_ptr<GDALDataset> dataset(driver->Create(path.c_str(), n, n, 1, GDT_Int16, options));
    // The list belongs to this function and is released before the null check, so a failed Create
    // does not leak it.
    CSLDestroy(options);
    if (!dataset)
        return false;
    std::vector<short> samples(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // GeoTIFF rows run from the north while Height counts from the south, so y = 0 takes
            // row 2111.
            const int fromSouth = n - 1 - y;
            samples[size_t(y) * n + x] = short(Height(x, fromSouth));
        }
    // The dataset is destroyed on return, which flushes and closes the file before gdal_translate
    // reads it.
    return dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, n, n, samples.data(), n, n, GDT_Int16, 0, 0) ==
           CE_None;
}

bool MakeAsciiGrid(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fprintf(file, "ncols %d\nnrows %d\nxllcorner 100\nyllcorner 30\ncellsize 0.00025\nNODATA_value -9999\n", kGrid,
                 kGrid);
    for (int y = 0; y < kGrid; ++y) {
        // The space goes before every value but the first, so a row neither starts nor ends with
        // one.
        for (int x = 0; x < kGrid; ++x)
            std::fprintf(file, x ? " %.2f" : "%.2f", Height(x, y));
        std::fputc('\n', file);
    }
    // Buffered text may reach the disk only at this point, so a full disk can show up first in the
    // result of fclose.
    return std::fclose(file) == 0;
}

} // namespace

int main()
{
    // The decimal point in the text grid depends on this locale; a comma would make the numbers
    // unreadable to a grid reader.
    std::setlocale(LC_NUMERIC, "C");
    GDALAllRegister();
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    char dirTemplate[] = "/tmp/orv-terrainexport-XXXXXX";
    const char* pszDir = mkdtemp(dirTemplate);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    std::printf("making a %d-tile terrain pyramid, its DEFLATE GeoTIFF and a %d x %d ASCII grid in %s\n",
                kTiles * kTiles, kGrid, kGrid, dir.c_str());
    if (!MakePyramid(dir + "/terrain.zrp") || !MakeDeflateTiff(dir + "/deflate.tif") ||
        !MakeAsciiGrid(dir + "/grid.asc")) {
        std::printf("cannot make the test data\n");
        return 1;
    }

    int failures = 0;
    // Our time includes constructing and setting up the exporter, as GDAL's includes starting a
    // process and opening its input.
    auto start = std::chrono::steady_clock::now();
    EKZRPToTif exporter;
    exporter.SetSrcPath((dir + "/terrain.zrp").c_str());
    exporter.SetSavePath((dir + "/ours.tif").c_str());
    const bool exported = exporter.Build();
    const double ours = Seconds(start);
    start = std::chrono::steady_clock::now();
    const bool translated =
        Run("gdal_translate -q -co COMPRESS=NONE '" + dir + "/deflate.tif' '" + dir + "/theirs.tif'") == 0;
    const double theirs = Seconds(start);
    if (!exported || !translated) {
        std::printf("export %s, gdal_translate %s\n", exported ? "succeeded" : "FAILED",
                    translated ? "succeeded" : "FAILED");
        ++failures;
    } else {
        // Counts the samples alone: 2112 * 2112 * 2 bytes are 8.92 MB, used for both speeds
        // although the files also hold tags.
        const double megabytes = double(kTiles * 33) * (kTiles * 33) * 2 / 1e6;
        PrintRatio("export of 64 x 64 terrain tiles", ours, theirs, "s", 1.0);
        std::printf("%-40s ours %8.1f MB/s GDAL %8.1f MB/s\n", "  GeoTIFF written", megabytes / ours,
                    megabytes / theirs);
    }

    start = std::chrono::steady_clock::now();
    std::unique_ptr<EKTerrainDataset> grid(EKAscallGridPump::Read((dir + "/grid.asc").c_str()));
    const double read = Seconds(start);
    start = std::chrono::steady_clock::now();
    // The inner block destroys the dataset and the buffer before the clock is read, so GDAL's time
    // covers opening, the 64 MB buffer, reading and closing.
    bool gdalRead = false;
    {
        std::unique_ptr<GDALDataset> dataset(GDALDataset::Open((dir + "/grid.asc").c_str(), GDAL_OF_RASTER));
        std::vector<float> samples(size_t(kGrid) * kGrid);
        // The null check comes first, so a file that GDAL cannot open counts as a failed read.
        gdalRead = dataset && dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, kGrid, kGrid, samples.data(), kGrid,
                                                                  kGrid, GDT_Float32, 0, 0) == CE_None;
    }
    const double gdal = Seconds(start);
    if (!grid || !gdalRead) {
        std::printf("ASCII grid read %s, GDAL %s\n", grid ? "succeeded" : "FAILED", gdalRead ? "succeeded" : "FAILED");
        ++failures;
    } else {
        PrintRatio("read of a 4000 x 4000 ASCII grid", read, gdal, "s", 1.5);
    }
    Run("rm -rf '" + dir + "'");
    return failures ? 1 : 0;
}
