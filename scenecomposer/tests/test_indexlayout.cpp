// The importer's index layout: level records, entry positions and tile counts on both grids.
#include <gtest/gtest.h>

#include "ekmath.h"
#include "ekrasterimporter.h"
#include "ekutility.h"
#include "fakerastersource.h"

using namespace EKC;

namespace {

// Prepares an importer for the index checks. Grid, bounds and level range are set before
// CalcIndexLevelInfo, which works the level records out from them, so a later change to one of
// them needs another call.
void Configure(EKRasterImporter& importer, EKEGeoReferenceType grid, const EKRect2d& bounds, int begin, int end)
{
    importer.SetGeoReferenceType(grid);
    // SetConvertRange takes left, bottom, right, top, while an EKRect2d is built as left, top,
    // right, bottom, so the edges are passed by name.
    importer.GetHeader().SetConvertRange(bounds.left, bounds.bottom, bounds.right, bounds.top, begin, end);
    // The first level's entries are expected at 188, which is 8 bytes after this position.
    importer.GetHeader().SetIndexSizePos(180);
    importer.CalcIndexLevelInfo();
}

const EKRect2d kBounds(100, 30, 110, 20);

} // namespace

TEST(ScCoreIndexLayout, LevelsOnTheLonLatGrid)
{
    EKRasterImporter importer;
    Configure(importer, EKGRT_LATLON, kBounds, 3, 5);
    const EKArray<EKLeveIndexlInfo>& info = importer.GetLevelIndexInfo();
    // The records are indexed by level number from 0, so an end level of 5 gives six of them
    // although the range begins at 3.
    ASSERT_EQ(info.GetSize(), 6);
    struct Level
    {
        int level;
        uint64_t tiles;
        uint64_t offset;
    };
    // An entry takes 12 bytes and the levels follow one another: 188 + 1 * 12 = 200, then 200 + 2
    // * 12 = 224. The total below is 1 + 2 + 4 = 7.
    for (const Level& l : {Level{3, 1, 188}, Level{4, 2, 200}, Level{5, 4, 224}})
    {
        SCOPED_TRACE(l.level);
        const EKLeveIndexlInfo& r = info[l.level];
        EXPECT_EQ(uint64_t(r.rowMax - r.rowMin + 1) * uint64_t(r.colMax - r.colMin + 1), l.tiles);
        EXPECT_EQ(r.offset, l.offset);
    }
    EXPECT_EQ(importer.CaclTotalTiles(), 7u);

    // Rows and columns both count from -180 in steps of 11.25° on level 5: (20 + 180) / 11.25 =
    // 17.8 gives row 17, and (100 + 180) / 11.25 = 24.9 gives column 24.
    EXPECT_EQ(info[5].rowMin, 17);
    EXPECT_EQ(info[5].colMin, 24);
    EXPECT_EQ(importer.GetIndexPos(5, 17, 24), 224u);
    // Entries run along a row first, so the next column is 12 bytes on. The next row lies two
    // columns, or 24 bytes, after the first: 224 + 24 = 248.
    EXPECT_EQ(importer.GetIndexPos(5, 17, 25), 236u);
    EXPECT_EQ(importer.GetIndexPos(5, 18, 24), 248u);
}

TEST(ScCoreIndexLayout, MatchesCommonsLayout)
{
    EKRasterImporter importer;
    Configure(importer, EKGRT_LATLON, kBounds, 3, 5);
    EKArray<EKLeveIndexlInfo> common;
    EKUtility::CalcKVLatLonGridIndexLevelInfo(common, kBounds, 3, 5, 180, 1, 1);
    const EKArray<EKLeveIndexlInfo>& mine = importer.GetLevelIndexInfo();
    ASSERT_EQ(mine.GetSize(), common.GetSize());
    // Starts at level 0 rather than 3, so the records below the requested range have to agree as
    // well.
    for (int level = 0; level < common.GetSize(); ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(mine[level].colMin, common[level].colMin);
        EXPECT_EQ(mine[level].rowMin, common[level].rowMin);
        EXPECT_EQ(mine[level].colMax, common[level].colMax);
        EXPECT_EQ(mine[level].rowMax, common[level].rowMax);
        EXPECT_EQ(mine[level].offset, common[level].offset);
    }
    EXPECT_EQ(importer.CaclTotalTiles(), EKUtility::CalcKVLatLonGridTotalTiles(kBounds, 3, 5, 1, 1));
}

TEST(ScCoreIndexLayout, WebMercatorRowsCountFromTheSouth)
{
    // 2000 km by 1000 km north-east of the origin, in metres.
    const EKRect2d metres(1000000, 3000000, 3000000, 2000000);
    EKRasterImporter importer;
    Configure(importer, EKGRT_WEBMERCATOR, metres, 4, 6);
    const EKArray<EKLeveIndexlInfo>& info = importer.GetLevelIndexInfo();
    uint64_t expectOffset = 188;
    for (int level = 4; level <= 6; ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(info[level].rowMin, EKMath::GetWebMecatorRow(metres.bottom, level));
        EXPECT_EQ(info[level].rowMax, EKMath::GetWebMecatorRow(metres.top, level));
        EXPECT_EQ(info[level].colMin, EKMath::GetWebMecatorCol(metres.left, level));
        // North of the equator the south edge's row lies in the upper half of the rows.
        EXPECT_GE(info[level].rowMin, 1 << (level - 1));
        EXPECT_EQ(info[level].offset, expectOffset);
        expectOffset += 12 * uint64_t(info[level].rowMax - info[level].rowMin + 1) *
                        uint64_t(info[level].colMax - info[level].colMin + 1);
    }
    int row = -1, col = -1;
    // The south-west corner has to fall in the tile that begins the level's range.
    importer.GetDestRC(row, col, metres.left, metres.bottom, 6);
    EXPECT_EQ(row, info[6].rowMin);
    EXPECT_EQ(col, info[6].colMin);
}

TEST(ScCoreIndexLayout, PixelBoundsOfTilesOnTheLonLatGrid)
{
    // 0.1° pixels over 100…110 E, 20…30 N; rows from the south.
    ScTest::FakeRasterSource source(101, 101, 3, kBounds);
    EKRasterImporter importer;
    importer.SetImportType(0);
    importer.SetRasterSource(&source);
    Configure(importer, EKGRT_LATLON, kBounds, 3, 5);
    // Tile (5, 17, 24) spans 90…101.25 E, 11.25…22.5 N.
    EKRect2i pixels(-7, -7, -7, -7);
    // The samples are 0.1° apart, counted from the source's south-west corner: (90 - 100) / 0.1 =
    // -100 and (22.5 - 20) / 0.1 = 25. The halves 12.5 and -87.5 come out as 13 and -88. The
    // result is not clipped to the source, hence the negative values.
    importer.ComputePixelBounds(pixels, &source, 5, 17, 17, 24, 24);
    EXPECT_EQ(pixels.left, -100);
    EXPECT_EQ(pixels.right, 13);
    EXPECT_EQ(pixels.bottom, -88);
    EXPECT_EQ(pixels.top, 25);

    EKRect2i untouched(-7, -7, -7, -7);
    // Without a source the rectangle has to keep its contents.
    importer.ComputePixelBounds(untouched, nullptr, 5, 17, 17, 24, 24);
    EXPECT_EQ(untouched, EKRect2i(-7, -7, -7, -7));
}
