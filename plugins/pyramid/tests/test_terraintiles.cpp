// Terrain tiles: taken out of 4 × 4 bags that are decoded once, cached under the key asked for,
// and dropped all together when the cache grows past its bound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

std::unique_ptr<EKTerrainData> Fetch(EKPyramidPlugin& reader, int level, int row, int col)
{
    EKTerrainData* pGrid = nullptr;
    const GetchResult result = reader.FetchTerrainData(pGrid, level, row, col);
    EXPECT_EQ(result == EKGR_DELIVERED, pGrid != nullptr);
    return std::unique_ptr<EKTerrainData>(pGrid);
}

// Cuts the file in place (same inode, so any later read of it sees the cut).
void CutTo(const std::string& path, uint64_t length)
{
    ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
}

} // namespace

TEST(PyramidTerrainTiles, TilesComeFromTheirBagsAndTheCache)
{
    // Level 5: tiles of 11.25°, rows 8 to 24 over the globe, bags rows 2 to 6.
    const int level = 5;
    struct Case
    {
        const char* name;
        int row, col;
    };
    const Case cases[] = {
        {"bag (2, 1) at (0, 1)", 8, 5},
        {"bag (2, 1) at (3, 3)", 11, 7},
        {"bag (2, 2) at (1, 0)", 9, 8},
        {"bag (5, 7) at (2, 3)", 22, 31},
    };
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "terrain.zrp");
    const ZrpWriter writer = TerrainPyramid(level, level);
    ASSERT_TRUE(writer.Write(path, TerrainBlob));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKTerrainData> grid = Fetch(reader, level, c.row, c.col);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetWidth(), 33);
        EXPECT_EQ(grid->GetHeight(), 33);
        EXPECT_LE(MaxHeightError(*grid, level, c.row, c.col), 1.0 / kScale);
    }

    // With the blobs cut off, the bags fetched above still answer; one never fetched does not.
    CutTo(path, writer.IndexEnd());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " after the cut");
        std::unique_ptr<EKTerrainData> grid = Fetch(reader, level, c.row, c.col);
        ASSERT_NE(grid, nullptr);
        EXPECT_LE(MaxHeightError(*grid, level, c.row, c.col), 1.0 / kScale);
    }
    EXPECT_EQ(Fetch(reader, level, 16, 16), nullptr);
}

TEST(PyramidTerrainTiles, ReopeningForgetsTheBagsOfTheFormerFile)
{
    QTemporaryDir dir;
    const std::string first = PathIn(dir, "first.zrp"), second = PathIn(dir, "second.zrp");
    const ZrpWriter writer = TerrainPyramid(5, 5);
    ASSERT_TRUE(writer.Write(first, TerrainBlob));
    ASSERT_TRUE(writer.Write(second, [](int level, int bagRow, int bagCol) {
        return TerrainBag(level, bagRow, bagCol, 4, 4, kScale,
                          [](int, int, int, int, int) { return 7.0; });
    }));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(first.c_str()));
    ASSERT_NE(Fetch(reader, 5, 8, 5), nullptr);
    ASSERT_TRUE(reader.OpenForRead(second.c_str()));
    std::unique_ptr<EKTerrainData> grid = Fetch(reader, 5, 8, 5);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetValue(10, 10), 7.0);
}

TEST(PyramidTerrainTiles, CacheStartsOverPastItsBound)
{
    // Level 8 over the globe: 65 × 33 = 2,145 bags, more than the 2,048 the cache keeps; the
    // last bag row and column hold only the tiles on the north and east edges.
    const int level = 8;
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "terrain.zrp");
    const ZrpWriter writer = TerrainPyramid(level, level);
    ASSERT_TRUE(writer.Write(path, TerrainBlob));
    const EKLeveIndexlInfo info = writer.Records()[level];
    const int bags = (info.rowMax - info.rowMin + 1) * (info.colMax - info.colMin + 1);
    ASSERT_GT(bags, 2100);

    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));
    int delivered = 0;
    for (int bagRow = info.rowMin; bagRow <= info.rowMax; ++bagRow)
        for (int bagCol = info.colMin; bagCol <= info.colMax; ++bagCol)
            delivered += Fetch(reader, level, bagRow * 4, bagCol * 4) != nullptr;
    EXPECT_EQ(delivered, bags);

    // The first bag was dropped when the cache started over; it is read again.
    const int firstRow = info.rowMin * 4 + 3, firstCol = info.colMin * 4;
    std::unique_ptr<EKTerrainData> grid = Fetch(reader, level, firstRow, firstCol);
    ASSERT_NE(grid, nullptr);
    EXPECT_LE(MaxHeightError(*grid, level, firstRow, firstCol), 1.0 / kScale);

    // Once the blobs are gone, the bags fetched last still answer; one from before the start-over does not.
    CutTo(path, writer.IndexEnd());
    const int lastRow = info.rowMax * 4, lastCol = info.colMax * 4;
    grid = Fetch(reader, level, lastRow, lastCol);
    ASSERT_NE(grid, nullptr);
    EXPECT_LE(MaxHeightError(*grid, level, lastRow, lastCol), 1.0 / kScale);
    EXPECT_EQ(Fetch(reader, level, (info.rowMin + 1) * 4, info.colMin * 4), nullptr);
}
