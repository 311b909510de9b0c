// How the image drivers cut their work, and which driver a source gets.
#include <gtest/gtest.h>

#include "ekimportblocks.h"

using namespace EKC;

namespace {

// Ranges include both ends, hence the + 1: 0 to 4 is a block of 5.
std::vector<int> Sizes(const EKImportRanges& ranges)
{
    std::vector<int> sizes;
    for (const auto& range : ranges)
        sizes.push_back(range.second - range.first + 1);
    return sizes;
}

} // namespace

// Both rules cut a range into blocks of the given size and differ in the remainder they allow to
// stand alone: a quarter of a block or half a strip. A smaller one is added to the last block.
TEST(ScImageImportBlocks, QuarterAndHalfRules)
{
    struct Case
    {
        const char* name;
        bool quarter;
        int first;
        int last;
        int size;
        std::vector<int> sizes;
    };
    // 0 to 20 is 21 items: four blocks of 5 leave 1, less than 1.25, so the last block becomes 6.
    // With size 3, 10 items leave 1, more than 0.75, so it stays. Of 1000 rows, 100 remain, below
    // 150, and give a strip of 400, while 150 of 750 is exactly half and stays.
    const Case cases[] = {
        {"a remainder below a quarter joins", true, 0, 20, 5, {5, 5, 5, 6}},
        {"a remainder of a quarter stays", true, 0, 9, 3, {3, 3, 3, 1}},
        {"offset range", true, 100, 120, 5, {5, 5, 5, 6}},
        {"one block larger than the range", true, 7, 8, 5, {2}},
        {"strips with a short tail", false, 0, 999, 300, {300, 300, 400}},
        {"a remainder of half a strip stays", false, 0, 749, 300, {300, 300, 150}},
        {"strip taller than the raster", false, 0, 99, 300, {100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKImportRanges ranges = c.quarter ? SplitQuarterRule(c.first, c.last, c.size)
                                                : SplitHalfRule(c.first, c.last, c.size);
        EXPECT_EQ(Sizes(ranges), c.sizes);
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges.front().first, c.first);
        EXPECT_EQ(ranges.back().second, c.last);
        // Sizes alone would miss a gap or an overlap, so each block must start right after the one
        // before.
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_EQ(ranges[i].first, ranges[i - 1].second + 1);
    }
}

TEST(ScImageImportBlocks, StripAndChunkSizing)
{
    // 196608 bytes, or 192 KiB. The cache of 0.1 MiB holds only about half such a tile, yet the
    // plan still gives one tile, so work can go on.
    const uint64_t kTile = 256 * 256 * 3;
    struct Case
    {
        const char* name;
        float cacheMiB;
        int rowTiles;
        int stripRows;
        int chunkTiles;
    };
    const Case cases[] = {
        // 100 MiB / (192 KiB × 40) = 13.3 rows.
        {"whole tile rows", 100.0f, 40, 13, 40},
        // 0.75 MiB holds 4 tiles of a 10-tile row: q = 0.4.
        {"chunks of one row", 0.75f, 10, 1, 4},
        {"cache below one tile", 0.1f, 10, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKImageStripPlan plan = PlanImageStrips(kTile, c.cacheMiB, c.rowTiles);
        EXPECT_EQ(plan.nStripRows, c.stripRows);
        EXPECT_EQ(plan.nChunkTiles, c.chunkTiles);
    }
    // Rows of 1000 × 3 bytes padded to 3000; 0.1 MiB holds 34 of them, capped by the height.
    EXPECT_EQ(PlanPixelStripRows(1, 1000, 500, 3, 0.1f), 34);
    EXPECT_EQ(PlanPixelStripRows(1, 1000, 20, 3, 0.1f), 20);
    // A row takes 400000 bytes, more than the 104857 available, and the result is still one row
    // and not zero.
    EXPECT_EQ(PlanPixelStripRows(1, 100000, 20, 4, 0.1f), 1);
    EXPECT_EQ(ImportBlockGrid(16), 4);
    EXPECT_EQ(ImportBlockGrid(3), 1);
    EXPECT_EQ(ImportBlockGrid(0), 1);
}

// The rows fix the precedence: single-threaded wins over everything, even a restriction. Next, a
// restriction selects blocks despite four bands or a filter. Only then do four bands or the filter
// lead to pixel strips.
TEST(ScImageImportBlocks, DriverChoice)
{
    struct Case
    {
        const char* name;
        bool multi;
        int restrict;
        int bands;
        bool filter;
        EKImageImportDriver driver;
    };
    const Case cases[] = {
        {"restriction", true, 1, 4, true, EKIID_BLOCKS},
        {"three bands without filter", true, 0, 3, false, EKIID_BLOCKS},
        {"one band", true, 0, 1, false, EKIID_BLOCKS},
        {"four bands", true, 0, 4, false, EKIID_PIXELS},
        {"filter on", true, 0, 3, true, EKIID_PIXELS},
        {"single-threaded", false, 0, 4, true, EKIID_SINGLE},
        {"single-threaded with restriction", false, 2, 3, false, EKIID_SINGLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseImageDriver(c.multi, c.restrict, c.bands, c.filter), c.driver);
    }
}
