// Pyramid tiles per second against GDAL on the source they were made from: a 4096 × 4096
// image and DEM of 0.0005° pixels from 110°E, 32°N, turned into a 6-level image pyramid (".zmq"
// tiles) and a 6-level terrain pyramid through the GDAL plug-in's own tile fetches. Prints the
// pyramid's rate on one thread and on eight sharing one reader, with a cold and a warm bag
// cache, and its ratio to GDAL's. Not part of the test run.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekpyramidplugin.h"
#include "ekterraindata.h"
#include "ekutility.h"
#include "gdalrasterbench.h"
#include "zrpwriter.h"

using namespace EKC;
using namespace GdalRasterBench;
using namespace PyramidTest;

namespace {

// Builds a GeoTIFF image and DEM in a temporary folder, converts both into pyramids, then times
// tile fetches from the sources and from the pyramids. The writers pull each tile through
// callbacks: images are fetched and re-encoded, while terrain bags sample heights through a cache
// of fetched grids. One timing routine runs any fetch function over a tile list on a chosen number
// of threads, so GDAL and pyramid figures come from the same loop. The pyramids must be written
// before their readers open, and GDAL is timed first because each report divides by its rate.
const int kImageBegin = 7, kImageEnd = 12;
// Both ends are inclusive, so 8 to 13 makes six levels, as 7 to 12 does for images. Only the end
// level of each pyramid is timed.
const int kTerrainBegin = 8, kTerrainEnd = 13;

struct TileKey
{
    int level, row, col;
};

// Lists the tiles from the row and column of the bottom-left corner to those of the top-right
// corner, both included. The loops count upwards, so the bottom edge must give the smaller row;
// otherwise the list comes out empty.
std::vector<TileKey> TilesOfLevel(const EKRect2d& b, int level)
{
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    EKMath::CaclRowCol(r0, c0, b.left, b.bottom, level);
    EKMath::CaclRowCol(r1, c1, b.right, b.top, level);
    std::vector<TileKey> tiles;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            tiles.push_back({level, r, c});
    return tiles;
}

// Runs fetch over the tiles on each of nThreads threads (each walking the whole list from its
// own start); tiles per second over all threads.
double TilesPerSecond(const std::vector<TileKey>& tiles, int nThreads, const std::function<bool(const TileKey&)>& fetch,
                      int* pDelivered = nullptr)
{
    // Shared by all workers, hence atomic; each successful fetch adds 1 and a failed one adds 0.
    std::atomic<int> delivered{0};
    // The clock starts before the threads are created and stops after the last join, so thread
    // start-up counts towards the time.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < nThreads; ++t)
    {
        // t is captured by value because the loop changes it while earlier workers may still be
        // starting.
        workers.emplace_back([&, t] {
            // Spreads the starting points evenly: with 100 tiles and 8 threads, thread 3 starts at
            // 100 * 3 / 8 = 37 and wraps round after tile 99. Threads thus begin on different
            // tiles yet each covers the whole list.
            const size_t first = tiles.size() * t / nThreads;
            for (size_t i = 0; i < tiles.size(); ++i)
                delivered += fetch(tiles[(first + i) % tiles.size()]);
        });
    }
    for (std::thread& w : workers)
        w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Averaged per thread, so the number compares directly with the length of the list.
    if (pDelivered)
        *pDelivered = delivered / nThreads;
    // Counts every attempted fetch, delivered or not; the delivered count is what shows whether
    // the rate means anything.
    return double(tiles.size()) * nThreads / seconds;
}

// Takes the base class so that the GDAL plug-in and the pyramid reader are timed through the same
// call. The caller owns the tile, so freeing it is part of the measured time.
bool FetchImage(EKRasterSource& raster, const TileKey& t)
{
    EKImageData* pImage = nullptr;
    const bool bDelivered = raster.FetchImageData(pImage, t.level, t.row, t.col) == EKGR_DELIVERED;
    delete pImage;
    return bDelivered;
}

bool FetchTerrain(EKRasterSource& raster, const TileKey& t)
{
    EKTerrainData* pGrid = nullptr;
    const bool bDelivered = raster.FetchTerrainData(pGrid, t.level, t.row, t.col) == EKGR_DELIVERED;
    delete pGrid;
    return bDelivered;
}

// Fetches one source tile and encodes it as a pyramid blob. If either the fetch or the encoding
// fails, the result is an empty blob.
Bytes ImageTileBlob(EKGdalRasterPlugin& source, int level, int row, int col)
{
    EKImageData* pImage = nullptr;
    if (source.FetchImageData(pImage, level, row, col) != EKGR_DELIVERED)
        return Bytes();
    std::unique_ptr<EKImageData> image(pImage);
    unsigned char* pOut = nullptr;
    unsigned int nLength = 0;
    if (!EKImgUtility::SaveImageToMemory(image.get(), pOut, nLength, "zmq"))
        return Bytes();
    // The encoder's buffer belongs to this function and is released with delete[] once its bytes
    // have been copied into the result.
    std::unique_ptr<unsigned char[]> out(pOut);
    return Bytes(pOut, pOut + nLength);
}

// Heights of the source's terrain tiles, each tile fetched once.
class SourceHeights
{
public:
    explicit SourceHeights(EKGdalRasterPlugin& source) : m_source(source) {}
    double operator()(int level, int row, int col, int sampleRow, int sampleCol)
    {
        const auto key = std::make_tuple(level, row, col);
        auto found = m_tiles.find(key);
        if (found == m_tiles.end())
        {
            EKTerrainData* pGrid = nullptr;
            m_source.FetchTerrainData(pGrid, level, row, col);
            // A null grid is stored too, so a tile that could not be fetched is not asked for
            // again and reads as height 0.
            found = m_tiles.emplace(key, std::unique_ptr<EKTerrainData>(pGrid)).first;
        }
        return found->second ? found->second->GetValue(sampleRow, sampleCol) : 0.0;
    }

private:
    EKGdalRasterPlugin& m_source;
    std::map<std::tuple<int, int, int>, std::unique_ptr<EKTerrainData>> m_tiles;
};

// Paints blocks of 8 × 8 pixels whose colour changes with block and band. At c = 16, r = 8, band 0
// the value is 16 + (2 * 3 + 1 * 5) % 220 = 27; the modulo keeps values within 16 to 235, so the
// byte cast loses nothing.
bool MakeImage(const std::string& path, const double transform[6])
{
    return MakeGeoTiff<unsigned char>(path, transform, 4326, 3, GDT_Byte, [](int r, std::vector<unsigned char>& row) {
        for (int c = 0; c < kSize; ++c)
            for (int b = 0; b < 3; ++b)
                row[size_t(c) * 3 + b] = (unsigned char)(16 + ((c / 8) * (b + 3) + (r / 8) * (b + 5)) % 220);
    });
}

// The two waves add up to at most 1000 + 500 in size, so heights stay within ±1500; the scale
// chosen in main relies on that limit.
bool MakeDem(const std::string& path, const double transform[6])
{
    return MakeGeoTiff<float>(path, transform, 4326, 1, GDT_Float32, [](int r, std::vector<float>& row) {
        for (int c = 0; c < kSize; ++c)
            row[c] = float(1000.0 * std::sin(c * 0.01) + 500.0 * std::cos(r * 0.013));
    });
}

void Report(const char* pszWhat, double pyramid, double gdal)
{
    std::printf("%-44s %10.0f tiles/s   GDAL %8.0f tiles/s   pyramid / GDAL %.2f\n", pszWhat, pyramid, gdal,
                pyramid / gdal);
}

} // namespace

int main()
{
    EKGdalEnv::Init();
    // mkdtemp writes the folder's name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/bench-pyramid-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    // GDAL's order: west edge, pixel width, rotation, north edge, rotation, negative pixel height.
    // At 4096 pixels a side this covers 4096 * 0.0005 = 2.048°, so 110 to 112.048°E and 29.952 to
    // 32°N.
    const double degrees[6] = {110.0, 0.0005, 0.0, 32.0, 0.0, -0.0005};
    const std::string imageTif = dir + "/image.tif", demTif = dir + "/dem.tif";
    const std::string imageZrp = dir + "/image.zrp", terrainZrp = dir + "/terrain.zrp";
    if (!MakeImage(imageTif, degrees) || !MakeDem(demTif, degrees))
        return 1;

    EKGdalRasterPlugin image, dem;
    if (!OpenRaster(image, "image", imageTif) || !OpenRaster(dem, "DEM", demTif))
        return 1;
    // The image's bounds serve the DEM as well, since both were made with the same transform.
    const EKRect2d bounds = image.GetLatLonBounds();
    const auto made = std::chrono::steady_clock::now();
    const ZrpWriter imageWriter(EKTFT_ZMQ, 1, 1, bounds, kImageBegin, kImageEnd);
    const ZrpWriter terrainWriter(EKTFT_ZBZ, 4, 4, bounds, kTerrainBegin, kTerrainEnd);
    SourceHeights heights(dem);
    const float scale = float(EKUtility::CalcTerrainBagScale(1500.0));
    if (!imageWriter.Write(imageZrp, [&](int l, int r, int c) { return ImageTileBlob(image, l, r, c); }) ||
        !terrainWriter.Write(terrainZrp, [&](int l, int r, int c) {
            // std::ref passes the one heights object: its map of unique_ptr cannot be copied, and
            // its fetched grids must last from bag to bag.
            return TerrainBag(l, r, c, 4, 4, scale, std::ref(heights));
        }))
        return 1;
    std::printf("pyramids made in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());

    const std::vector<TileKey> imageTiles = TilesOfLevel(bounds, kImageEnd);
    const std::vector<TileKey> terrainTiles = TilesOfLevel(bounds, kTerrainEnd);
    int delivered = 0;

    // GDAL: one instance per thread is its rule, so it is timed on one thread.
    const double gdalImage = TilesPerSecond(imageTiles, 1, [&](const TileKey& t) { return FetchImage(image, t); });
    const double gdalTerrain = TilesPerSecond(terrainTiles, 1, [&](const TileKey& t) { return FetchTerrain(dem, t); });

    EKPyramidPlugin images;
    if (!images.OpenForRead(imageZrp.c_str()))
        return 1;
    const double one = TilesPerSecond(imageTiles, 1, [&](const TileKey& t) { return FetchImage(images, t); }, &delivered);
    std::printf("image level %d: %zu tiles, %d delivered\n", kImageEnd, imageTiles.size(), delivered);
    Report("image tiles, 1 thread", one, gdalImage);
    Report("image tiles, 8 threads, one reader",
           TilesPerSecond(imageTiles, 8, [&](const TileKey& t) { return FetchImage(images, t); }), gdalImage);

    // Each thread count gets a new reader, so its first pass starts with nothing cached by the
    // previous round; the second pass repeats the same tiles on that same reader.
    for (int threads : {1, 8})
    {
        EKPyramidPlugin terrain;
        if (!terrain.OpenForRead(terrainZrp.c_str()))
            return 1;
        auto fetch = [&](const TileKey& t) { return FetchTerrain(terrain, t); };
        const double cold = TilesPerSecond(terrainTiles, threads, fetch, &delivered);
        const double warm = TilesPerSecond(terrainTiles, threads, fetch);
        if (threads == 1)
            std::printf("terrain level %d: %zu tiles, %d delivered\n", kTerrainEnd, terrainTiles.size(), delivered);
        char what[64];
        std::snprintf(what, sizeof(what), "terrain tiles, %d thread%s, cold bag cache", threads, threads > 1 ? "s" : "");
        Report(what, cold, gdalTerrain);
        std::snprintf(what, sizeof(what), "terrain tiles, %d thread%s, warm bag cache", threads, threads > 1 ? "s" : "");
        Report(what, warm, gdalTerrain);
    }

    // The files go first because rmdir removes only an empty folder.
    for (const std::string& path : {imageTif, demTif, imageZrp, terrainZrp})
        std::remove(path.c_str());
    rmdir(dir.c_str());
    return 0;
}
