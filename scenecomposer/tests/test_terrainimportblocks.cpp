// How the terrain drivers cut their work, and the destinations they refuse.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ekimportblocks.h"
#include "ekrasterimporter.h"
#include "enginelog.h"
#include "fakerastersource.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

// Expected blocks are written out by hand, so a change in the splitting rule shows up as a changed
// range. With 100 columns on 16 threads the width is 100 / 16 = 6; fifteen blocks end at column 89
// and the last takes the remaining ten, 90 to 99.
TEST(ScTerrainImportBlocks, WorkerAndLevelBlocks)
{
    struct Case
    {
        const char* name;
        bool levelPass;
        int first;
        int last;
        int threadsOrGrid;
        EKImportRanges blocks;
    };
    const Case cases[] = {
        {"100 bag columns, 16 threads",
         false,
         0,
         99,
         16,
         {{0, 5}, {6, 11}, {12, 17}, {18, 23}, {24, 29}, {30, 35}, {36, 41}, {42, 47}, {48, 53}, {54, 59}, {60, 65},
          {66, 71}, {72, 77}, {78, 83}, {84, 89}, {90, 99}}},
        {"one bag column", false, 7, 7, 16, {{7, 7}}},
        {"fewer columns than threads", false, 3, 5, 16, {{3, 5}}},
        {"level of 10 columns, grid 4", true, 0, 9, 4, {{0, 7}, {8, 9}}},
        {"level of 40 columns, grid 4", true, 10, 49, 4, {{10, 19}, {20, 29}, {30, 39}, {40, 49}}},
        {"level of 9 columns, grid 4", true, 0, 8, 4, {{0, 8}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKImportRanges blocks = c.levelPass ? TerrainLevelBlocks(c.first, c.last, c.threadsOrGrid)
                                                  : TerrainImportBlocks(c.first, c.last, c.threadsOrGrid);
        EXPECT_EQ(blocks, c.blocks);
    }
    // The square root is not the whole rule: 9 is expected to give 4 rather than 3, and 1 still
    // gives 2.
    EXPECT_EQ(TerrainPyramidGrid(16), 4);
    EXPECT_EQ(TerrainPyramidGrid(9), 4);
    EXPECT_EQ(TerrainPyramidGrid(10), 4);
    EXPECT_EQ(TerrainPyramidGrid(4), 2);
    EXPECT_EQ(TerrainPyramidGrid(1), 2);
}

TEST(ScTerrainImportBlocks, StripsOfSourceRows)
{
    struct Case
    {
        const char* name;
        float cacheMiB;
        int stripRows;
        EKImportRanges strips;
    };
    // An Int16 raster of 600 × 600: 1200 bytes a row.
    const Case cases[] = {
        {"0.1 MiB", 0.1f, 87, {{0, 86}, {87, 173}, {174, 260}, {261, 347}, {348, 434}, {435, 521}, {522, 599}}},
        {"taller than the raster", 1000.0f, 600, {{0, 599}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first 2 is the bytes per sample. For 0.1 MiB, 104857.6 / 1200 = 87.4, so 87 rows
        // fit; six such strips end at row 521 and the last holds 78. At 1000 MiB the result is
        // capped at the 600 rows that exist.
        const int S = PlanPixelStripRows(2, 600, 600, 1, c.cacheMiB);
        EXPECT_EQ(S, c.stripRows);
        EXPECT_EQ(SplitHalfRule(0, 599, S), c.strips);
    }
}

TEST(ScTerrainImportBlocks, MBTilesIsRefusedByBothDrivers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool multi : {true, false})
    {
        SCOPED_TRACE(multi ? "multi-threaded" : "single-threaded");
        ScTest::FakeRasterSource source(16, 16, 1, EKRect2d(116, 40, 117, 39));
        EKRasterImporter importer;
        importer.SetImportType(1);
        importer.SetRasterSource(&source);
        importer.SetStorageType(EKERI_MBTILES);
        importer.SetSavePath(ScTest::Ek(dir.filePath("dem.mbtiles")));
        importer.SetMutiThread(multi);
        EXPECT_FALSE(importer.ImportToZRPTerrain());
        // The refusal has to come before any output is created, so the directory must still be
        // empty.
        EXPECT_TRUE(ScTest::Entries(dir.path()).isEmpty());
    }
    // The loop runs both drivers, so at least two messages are due; a lower bound also tolerates
    // matching lines logged elsewhere.
    EXPECT_GE(TestSupport::CountInEngineLog("terrain import: MBTiles output is not supported"), 2u);
}
