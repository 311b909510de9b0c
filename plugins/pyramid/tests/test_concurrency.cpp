// One reader shared by many threads delivers what a single thread gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

// Fetches a random mix of image and terrain tiles on one thread, then on eight threads sharing two
// readers, and compares the results byte for byte. The candidate tiles come from the writers' own
// level records, and every fetched tile is flattened into a byte string so that both kinds compare
// alike. The single-threaded pass has to finish first, as its results are the reference. Each
// worker writes only its own row of results, and the comparison waits until all workers have
// joined.
struct Tile
{
    bool terrain;
    int level, row, col;
};

// Every tile of the file's levels that lies inside its bounds.
std::vector<Tile> TilesOf(const ZrpWriter& writer, bool terrain)
{
    const EKZRPHeader& header = writer.Header();
    const int bagRows = header.GetTileBagRows(), bagCols = header.GetTileBagCols();
    const EKArray<EKLeveIndexlInfo> records = writer.Records();
    std::vector<Tile> tiles;
    for (int level = header.GetBeginLevel(); level <= header.GetEndLevel(); ++level)
    {
        // Records are indexed by the level itself, not by its distance from the begin level.
        const EKLeveIndexlInfo& info = records[level];
        // Record ranges count bags, so they are scaled to tiles: with 4 bag rows, bags 2 to 3
        // become tile rows 8 to 15. Bags at the edge can hold tiles outside the bounds, which the
        // intersection test drops.
        for (int row = info.rowMin * bagRows; row < (info.rowMax + 1) * bagRows; ++row)
            for (int col = info.colMin * bagCols; col < (info.colMax + 1) * bagCols; ++col)
                if (header.GetBounds().IsIntersect(EKMath::CalcTileBounds(level, row, col), 1e-16))
                    tiles.push_back({terrain, level, row, col});
    }
    return tiles;
}

// The delivered tile as bytes (size and format first); empty when nothing was delivered.
Bytes FetchBytes(EKPyramidPlugin& images, EKPyramidPlugin& terrain, const Tile& tile)
{
    Bytes bytes;
    auto put = [&bytes](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    if (tile.terrain)
    {
        EKTerrainData* pGrid = nullptr;
        if (terrain.FetchTerrainData(pGrid, tile.level, tile.row, tile.col) != EKGR_DELIVERED)
            return bytes;
        std::unique_ptr<EKTerrainData> grid(pGrid);
        // Putting the size and format in front makes two tiles with equal data but different
        // shapes compare as different.
        const int head[3] = {grid->GetWidth(), grid->GetHeight(), grid->GetDataFormat()};
        put(head, sizeof(head));
        put(grid->GetData(), size_t(grid->GetWidth()) * grid->GetHeight() * grid->GetSampleBytes());
    }
    else
    {
        EKImageData* pImage = nullptr;
        if (images.FetchImageData(pImage, tile.level, tile.row, tile.col) != EKGR_DELIVERED)
            return bytes;
        std::unique_ptr<EKImageData> image(pImage);
        const int head[3] = {image->GetWidth(), image->GetHeight(), int(image->GetPixelFormat())};
        put(head, sizeof(head));
        put(image->GetData(), image->GetSize());
    }
    return bytes;
}

} // namespace

TEST(PyramidConcurrency, EightThreadsGetWhatOneThreadGets)
{
    QTemporaryDir dir;
    const std::string imagePath = PathIn(dir, "image.zrp"), terrainPath = PathIn(dir, "terrain.zrp");
    const ZrpWriter imageWriter = ImagePyramid(), terrainWriter = TerrainPyramid(4, 5);
    ASSERT_TRUE(imageWriter.Write(imagePath, ImageBlob));
    ASSERT_TRUE(terrainWriter.Write(terrainPath, TerrainBlob));

    std::vector<Tile> pool = TilesOf(imageWriter, false);
    const std::vector<Tile> terrainTiles = TilesOf(terrainWriter, true);
    pool.insert(pool.end(), terrainTiles.begin(), terrainTiles.end());
    // The fixed seed gives the same tile list on every run, so a failure can be repeated.
    std::mt19937 random(20261217);
    std::vector<Tile> tiles;
    // Draws with replacement, so a tile may occur more than once and be fetched again within a
    // single pass.
    for (int i = 0; i < 2000; ++i)
        tiles.push_back(pool[random() % pool.size()]);

    std::vector<Bytes> serial(tiles.size());
    {
        // These readers live only in this block; the threaded pass opens its own and cannot
        // benefit from anything the serial pass left in them.
        EKPyramidPlugin images, terrain;
        ASSERT_TRUE(images.OpenForRead(imagePath.c_str()));
        ASSERT_TRUE(terrain.OpenForRead(terrainPath.c_str()));
        for (size_t i = 0; i < tiles.size(); ++i)
            serial[i] = FetchBytes(images, terrain, tiles[i]);
    }
    // Empty results compare equal to each other, so without this check a reader delivering nothing
    // would pass. At least 1901 of the 2000 fetches must return data.
    ASSERT_GT(std::count_if(serial.begin(), serial.end(), [](const Bytes& b) { return !b.empty(); }), 1900);

    EKPyramidPlugin images, terrain;
    ASSERT_TRUE(images.OpenForRead(imagePath.c_str()));
    ASSERT_TRUE(terrain.OpenForRead(terrainPath.c_str()));
    const int threads = 8;
    // Sized in full before any thread starts, so no vector grows while shared and each worker can
    // fill its row without a lock.
    std::vector<std::vector<Bytes>> results(threads, std::vector<Bytes>(tiles.size()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&, t] {
            std::vector<size_t> order(tiles.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // A different seed per thread makes the workers meet the tiles in different orders.
            // Results are stored under the tile's index, not its turn, so they still line up with
            // the serial ones.
            std::shuffle(order.begin(), order.end(), std::mt19937(t + 1));
            for (size_t i : order)
                results[t][i] = FetchBytes(images, terrain, tiles[i]);
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    for (int t = 0; t < threads; ++t)
    {
        SCOPED_TRACE(testing::Message() << "thread " << t);
        // Counting the differences gives one failure per thread instead of up to 2000.
        int differing = 0;
        for (size_t i = 0; i < tiles.size(); ++i)
            differing += results[t][i] != serial[i];
        EXPECT_EQ(differing, 0);
    }
}
