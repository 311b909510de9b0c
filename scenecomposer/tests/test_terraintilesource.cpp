// Terrain tile sources: level choice, coarser fallback, folding, filled-in and restricted areas,
// saturation, the tile reads the record cache saves, and the source registry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "ekterrainaccessormanager.h"
#include "ekterraintileserver.h"
#include "ektilesdata.h"
#include "rawtileaccessor.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::RawTileAccessor;

namespace {

// Degrees along the side of a level 0 tile. The side halves with each level, so level 4 tiles span
// 36 / 16 = 2.25 degrees.
const double kL0 = 36.0;
// Samples along a tile side. With two-byte heights, a complete raw file holds 150 * 150 * 2 =
// 45000 bytes.
const int kN = 150;

// Heights that tell latitude and longitude apart, all positive.
double Linear(double lat, double lon)
{
    // Swapped axes change the result: (10, 10.5) gives 2110.5 but (10.5, 10) gives 2115. Over the
    // whole globe the value stays within 920 to 3080, so it fits a short and is never zero, which
    // matters because a tile of zeros counts as no data.
    return 2000.0 + 10.0 * lat + lon;
}

// Tests share state through the temporary directory: Write stores tiles there through one server,
// and accessors built on other servers over the same directory read them back. gtest builds a new
// fixture for each test, so no tile leaks from one test into the next.
class TerrainTileSource : public ::testing::Test
{
protected:
    EKTerrainTileServer* Server(int endLevel, double north = 90.0, double south = -90.0, double west = -180.0,
                                double east = 180.0)
    {
        // The caller takes over the new server, either in a unique_ptr or by handing it to an
        // accessor. Levels start at 0, which is why the level count is endLevel + 1.
        return new EKTerrainTileServer("", kL0, kN, ".raw", endLevel + 1, ScTest::Ek(m_dir.path()), "int16", 0,
                                       endLevel, north, south, west, east);
    }
    RawTileAccessor* Source(int endLevel = 4) { return new RawTileAccessor(Server(endLevel)); }
    void Write(int level, int row, int col, const ScTest::HeightFunction& height = Linear)
    {
        // This server exists just for the write, with its end level set to the level being
        // written. A failed assertion below leaves Write but not the calling test, which then goes
        // on without the tile.
        std::unique_ptr<EKTerrainTileServer> server(Server(level));
        ASSERT_TRUE(ScTest::WriteRawTile(*server, level, row, col, height));
    }
    static short At(const EKTileSTerrain& tile, int i, int j)
    {
        // Valid for tiles requested with 33 samples per side, as the row stride is fixed. i counts
        // from the south edge and j from the west.
        return tile.GetElevationData()[i * 33 + j];
    }

    QTemporaryDir m_dir;
};

TEST_F(TerrainTileSource, RequestLevelRisesWithSampleDensityUpToTheEndLevel)
{
    std::unique_ptr<EKTerrainTileServer> deep(Server(10));
    // 33 samples over half a degree is 66 per degree. Level 3 offers 150 / 4.5 = 33.3 and level 4
    // offers 150 / 2.25 = 66.7, so level 4 is the first one dense enough.
    EXPECT_EQ(4, deep->ComputeRequestLevel(33 / 0.5));
    EXPECT_EQ(0, deep->ComputeRequestLevel(0.01));
    EXPECT_EQ(0, deep->ComputeRequestLevel(0.0));
    std::unique_ptr<EKTerrainTileServer> shallow(Server(3));
    // The same density would need level 4, but this server ends at 3; an infinite density must be
    // capped there too.
    EXPECT_EQ(3, shallow->ComputeRequestLevel(33 / 0.5));
    EXPECT_EQ(3, shallow->ComputeRequestLevel(INFINITY));
    // Rows count from the south pole and columns from 180 W: latitude 10 gives (10 + 90) / 2.25 =
    // 44.4, row 44, and longitude 10 gives 190 / 2.25 = 84.4, column 84.
    EXPECT_TRUE(QString(deep->GetTilePath(4, 44, 84).Cstr()).endsWith("/4/0044/0044_0084.raw"));
}

// Level 4 tile (44, 84) covers 9..11.25 both ways; level 3 tile (22, 42) covers 9..13.5.
TEST_F(TerrainTileSource, MissingOrWrongSizeFileFallsBackToTheCoarserLevel)
{
    Write(3, 22, 42);
    // This level 2 tile covers 9..18 both ways, so it could answer as well. Its flat 500 would
    // show if the fallback skipped level 3, whose heights here are near 2110.
    Write(2, 11, 21, [](double, double) { return 500.0; });
    for (bool wrongSize : {false, true})
    {
        // The first pass has no level 4 file at all. The file written in the second pass stays on
        // disk, so the order false, true matters.
        if (wrongSize)
        {
            std::unique_ptr<EKTerrainTileServer> server(Server(4));
            // Two bytes, or one sample, short of a complete file. Were it read regardless, the
            // bytes of 1 would give heights of 257.
            ASSERT_TRUE(ScTest::WriteRawTileBytes(*server, 4, 44, 84, std::vector<unsigned char>(kN * kN * 2 - 2, 1)));
        }
        std::unique_ptr<RawTileAccessor> source(Source());
        std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
        ASSERT_NE(nullptr, tile) << wrongSize;
        EXPECT_EQ(1, source->GetTileReads());
        // Row 0 of the result is its south edge, column 0 its west edge.
        EXPECT_NEAR(Linear(10.0, 10.0), At(*tile, 0, 0), 1.5);
        // The tolerance covers heights stored as whole numbers and the level 3 sample spacing of
        // 4.5 / 150 = 0.03 degrees, worth about 0.3 in height.
        EXPECT_NEAR(Linear(10.0, 10.5), At(*tile, 0, 32), 1.5);
        EXPECT_NEAR(Linear(10.5, 10.0), At(*tile, 32, 0), 1.5);
        EXPECT_NEAR(Linear(10.5, 10.5), tile->GetMaxValue(), 1.5);
        EXPECT_NEAR(Linear(10.0, 10.0), tile->GetMinValue(), 1.5);
        EXPECT_TRUE(tile->IsValid() && tile->IsInitialized());

        const EKTileSData* pRecord = source->GetCache().AccessTileData(4, 44, 84);
        ASSERT_NE(nullptr, pRecord) << "filed under the finer request";
        EXPECT_TRUE(pRecord->IsEqual(3, 22, 42));
        EXPECT_TRUE(QString(pRecord->GetTileName().Cstr()).endsWith("/3/0022/0022_0042.raw"));
        // The record carries two extents: its own describes the file that was read, 9..13.5, while
        // the request fields keep the level 4 tile asked for, 9..11.25.
        EXPECT_DOUBLE_EQ(13.5, pRecord->GetNorth());
        EXPECT_DOUBLE_EQ(11.25, pRecord->m_dRequestNorth);
        EXPECT_DOUBLE_EQ(9.0, pRecord->m_dRequestWest);
    }
}

TEST_F(TerrainTileSource, RequestsOutsideTheServerOrUpsideDownReadNothing)
{
    Write(4, 44, 84);
    // Level 0 tile (2, 5) covers 18 S to 18 N and 0 to 36 E. Data therefore exists for the
    // eastern, southern and upside-down cases, and a null answer there comes from the request
    // check, not from a missing file.
    Write(0, 2, 5);
    struct Case
    {
        double north, south, west, east;
    };
    const Case cases[] = {
        {10.5, 10.0, 30.0, 31.0},  // east of the server
        {10.5, 10.0, -5.0, -1.0},  // west of it
        {30.5, 30.0, 10.0, 10.5},  // north of it
        {-1.0, -2.0, 10.0, 10.5},  // south of it
        {10.0, 10.5, 10.0, 10.5},  // north below south
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<RawTileAccessor> source(new RawTileAccessor(Server(4, 20.0, 0.0, 0.0, 20.0)));
        EXPECT_EQ(nullptr, source->GetTerrainTileAt(4, c.north, c.south, c.west, c.east, 33, 1.0f))
            << c.north << " " << c.south << " " << c.west << " " << c.east;
        EXPECT_EQ(0, source->GetTileReads());
    }
    std::unique_ptr<RawTileAccessor> source(Source());
    // Samples lie on both edges, so the step is the extent divided by one less than the count; a
    // single sample leaves no step.
    EXPECT_EQ(nullptr, source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 1, 1.0f)) << "one sample per side";
    EXPECT_EQ(nullptr, RawTileAccessor(nullptr).GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
}

TEST_F(TerrainTileSource, SamplesPastThePolesAndTheDateLineAreFolded)
{
    // Level 0 tiles of 36 degrees: (4, 5) holds 54..90 N, (0, 5) 90..54 S, (2, 0) -180..-144.
    Write(0, 4, 5);
    Write(0, 0, 5);
    Write(0, 2, 0);
    struct Case
    {
        double north, south, west, east;
        int i, j;
        double lat, lon;
    };
    // Latitude is mirrored at the pole with longitude unchanged: 95 becomes 180 - 95 = 85.
    // Longitude wraps by a full turn: 185 - 360 = -175. In the last case the samples west of the
    // date line have no file, yet the tile is still returned.
    const Case cases[] = {
        {95.0, 83.0, 10.0, 22.0, 32, 0, 85.0, 10.0},
        {-83.0, -95.0, 10.0, 22.0, 0, 0, -85.0, 10.0},
        {16.0, 4.0, 173.0, 185.0, 0, 32, 4.0, -175.0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<RawTileAccessor> source(Source());
        std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(0, c.north, c.south, c.west, c.east, 33, 1.0f));
        ASSERT_NE(nullptr, tile);
        EXPECT_NEAR(Linear(c.lat, c.lon), At(*tile, c.i, c.j), 1.5) << c.lat << ", " << c.lon;
    }
}

TEST_F(TerrainTileSource, FilledInRectangleAnswersFiftyWithoutReading)
{
    std::unique_ptr<RawTileAccessor> source(Source());
    source->SetSmoothRangeFilledIn(0.5);
    source->SetRectFilledIn(EKRect2d(9.0, 12.0, 12.0, 9.0));
    // Rectangles are given as west, north, east, south. The smoothing range of 0.5 pushes all four
    // sides outwards.
    EXPECT_EQ(EKRect2d(8.5, 12.5, 12.5, 8.5), source->GetGrownRect());
    std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
    ASSERT_NE(nullptr, tile) << "no file exists, the filled-in samples still count";
    for (int k = 0; k < 33 * 33; ++k)
        ASSERT_EQ(50, tile->GetElevationData()[k]) << k;
    EXPECT_EQ(0, source->GetTileReads());
    // Filled-in samples do not enter the extremes, so a tile made solely of them reports a maximum
    // of 0 and a minimum of 9999.
    EXPECT_EQ(0.0, tile->GetMaxValue());
    EXPECT_EQ(9999.0, tile->GetMinValue());
}

TEST_F(TerrainTileSource, WithoutFilledInRectangleTheOriginKeepsItsHeight)
{
    Write(4, 40, 80);  // 0..2.25 both ways
    std::unique_ptr<RawTileAccessor> source(Source());
    // Sample (0, 0) falls exactly on latitude and longitude zero, the one point that a rectangle
    // with all sides at zero would contain. It must read about 2000, not the fill height 50.
    std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(4, 0.5, 0.0, 0.0, 0.5, 33, 1.0f));
    ASSERT_NE(nullptr, tile);
    EXPECT_NEAR(Linear(0.0, 0.0), At(*tile, 0, 0), 1.5) << "the empty default rectangle fills nothing in";
}

TEST_F(TerrainTileSource, NoDataAnswersNone)
{
    {
        std::unique_ptr<RawTileAccessor> source(Source());
        EXPECT_EQ(nullptr, source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f)) << "every file missing";
        // 10..11.5 crosses the tile border at 11.25, so this request needs several tiles where the
        // previous one needs one.
        EXPECT_EQ(nullptr, source->GetTerrainTileAt(4, 11.5, 10.0, 10.0, 11.5, 33, 1.0f)) << "across tiles";
        EXPECT_EQ(0, source->GetTileReads());
    }
    // Here a file exists and has the right size, but zero stands for no data, so the answer is the
    // same as for a missing file.
    Write(4, 44, 84, [](double, double) { return 0.0; });
    std::unique_ptr<RawTileAccessor> source(Source());
    EXPECT_EQ(nullptr, source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f)) << "all heights zero";
}

TEST_F(TerrainTileSource, RestrictionLeavesSamplesOutsideAtZero)
{
    Write(4, 44, 84);
    std::unique_ptr<RawTileAccessor> source(Source());
    // Samples are 0.5 / 32 = 1/64 degree apart. Column 16 lies on the east border, 10 + 16 / 64 =
    // 10.25, and still counts as inside; column 17 at 10.266 is out.
    source->SetRestricRegion(EKRect2d(10.0, 90.0, 10.25, -90.0));
    // Setting the region and switching it on are separate steps.
    source->SetUseRestricRegion(true);
    std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
    ASSERT_NE(nullptr, tile);
    for (int i = 0; i < 33; ++i)
    {
        EXPECT_NEAR(Linear(10.0 + i / 64.0, 10.25), At(*tile, i, 16), 1.5);
        EXPECT_EQ(0, At(*tile, i, 17));
        EXPECT_EQ(0, At(*tile, i, 32));
    }
}

TEST_F(TerrainTileSource, ScaledHeightsSaturateInsteadOfWrapping)
{
    // Scaled by 4 the heights become 40000 and -40000, beyond the range of a short. Wrapping would
    // turn 40000 into -25536, a pit in place of a peak. The southern rows hold the positive value.
    Write(4, 44, 84, [](double lat, double) { return lat < 10.25 ? 10000.0 : -10000.0; });
    std::unique_ptr<RawTileAccessor> source(Source());
    std::unique_ptr<EKTileSTerrain> tile(source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 4.0f));
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(32767, At(*tile, 0, 0));
    EXPECT_EQ(-32768, At(*tile, 32, 0));
    EXPECT_EQ(32767.0, tile->GetMaxValue());
    EXPECT_EQ(-32768.0, tile->GetMinValue());
    EXPECT_FLOAT_EQ(4.0f, tile->GetScale());
}

TEST_F(TerrainTileSource, EachTileIsReadOnceAcrossRequests)
{
    // 10.8..11.7 spans level 4 tiles 44..45 by 84..85 (9..11.25 and 11.25..13.5).
    for (int row : {44, 45})
        for (int col : {84, 85})
            Write(4, row, col);
    std::unique_ptr<RawTileAccessor> source(Source());
    std::unique_ptr<EKTileSTerrain> across(source->GetTerrainTileAt(4, 11.7, 10.8, 10.8, 11.7, 33, 1.0f));
    ASSERT_NE(nullptr, across);
    // The 33 * 33 samples draw on four files, and each is loaded once. Sample (16, 16) below lies
    // at 10.8 + 16 * 0.9 / 32 = 11.25, the corner the four tiles share.
    EXPECT_EQ(4, source->GetTileReads());
    EXPECT_NEAR(Linear(11.7, 11.7), At(*across, 32, 32), 1.5);
    EXPECT_NEAR(Linear(11.25, 11.25), At(*across, 16, 16), 1.5);
    EXPECT_NEAR(Linear(10.8, 11.7), At(*across, 0, 32), 1.5);
    // This area lies wholly within tile (44, 84), which the first request already loaded, so the
    // read count must not move.
    std::unique_ptr<EKTileSTerrain> inside(source->GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
    ASSERT_NE(nullptr, inside);
    EXPECT_EQ(4, source->GetTileReads()) << "served from the record cache";
}

// Registry: levels over all sources, first answer wins, ownership.
class TerrainAccessorManager : public TerrainTileSource
{
protected:
    // The counter is shared by all accessors and outlives a test, so it has to be cleared before
    // each one.
    void SetUp() override { RawTileAccessor::Destroyed() = 0; }
    RawTileAccessor* Ranged(int beginLevel, int endLevel)
    {
        // Unlike Server, this also picks the first level, on which the skyfold start level
        // depends.
        return new RawTileAccessor(new EKTerrainTileServer("", kL0, kN, "raw", endLevel + 1, ScTest::Ek(m_dir.path()),
                                                           "int16", beginLevel, endLevel, 90, -90, -180, 180));
    }
};

TEST_F(TerrainAccessorManager, LevelsSpanAllSources)
{
    EKTerrainAccessorManager manager;
    // With no source the answers are the neutral values for a maximum and a minimum, so the first
    // source added replaces both.
    EXPECT_EQ(0, manager.ComputeSkyfoldEndLevel(33));
    EXPECT_EQ(100, manager.ComputeSkyfoldStartLevel(33));
    std::unique_ptr<RawTileAccessor> single(Ranged(0, 4));
    // 180 / (33 * 36 / (150 << 4)) = 363.6 -> 9; with level 0: 180 / (33 * 36 / 150) = 22.7 -> 5.
    EXPECT_EQ(9, single->ComputeSkyfoldEndLevel(33));
    EXPECT_EQ(5, single->ComputeSkyfoldStartLevel(33));
    manager.AddTerrainAccessor(Ranged(2, 4));
    // A null accessor is ignored, which is why the count below is 3.
    manager.AddTerrainAccessor(nullptr);
    manager.AddTerrainAccessor(Ranged(0, 6));
    manager.AddTerrainAccessor(Ranged(1, 3));
    EXPECT_EQ(3, manager.GetCount());
    // The largest end level wins, from the source reaching level 6: 180 / (33 * 36 / (150 << 6)) =
    // 1454.5, which needs 11 doublings. The start level is the smallest, from the source beginning
    // at level 0.
    EXPECT_EQ(11, manager.ComputeSkyfoldEndLevel(33));
    EXPECT_EQ(5, manager.ComputeSkyfoldStartLevel(33));
    EXPECT_EQ(0, RawTileAccessor(nullptr).ComputeSkyfoldEndLevel(33));
}

TEST_F(TerrainAccessorManager, FirstAnswerInRegistrationOrderWins)
{
    Write(4, 44, 84);
    // It stands first in line, so the manager must pass over a source without an answer instead of
    // returning its null.
    auto* pSilent = new RawTileAccessor(Server(4, 90, 20));  // north of every request
    auto* pFirst = Source();
    auto* pSecond = Source();
    // The two sources hold different constants, so the value returned tells which one answered.
    pFirst->SetTerrainTile(std::vector<short>(33 * 33, 1));
    pSecond->SetTerrainTile(std::vector<short>(33 * 33, 2));
    EKTerrainAccessorManager manager;
    EXPECT_EQ(nullptr, manager.GetTerrainTile(0, 0, 0));
    EXPECT_EQ(nullptr, manager.GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
    manager.AddTerrainAccessor(pSilent);
    manager.AddTerrainAccessor(pFirst);
    manager.AddTerrainAccessor(pSecond);
    ASSERT_NE(nullptr, manager.GetTerrainTile(4, 44, 84));
    EXPECT_EQ(1, manager.GetTerrainTile(4, 44, 84)[0]);
    std::unique_ptr<EKTileSTerrain> tile(manager.GetTerrainTileAt(4, 10.5, 10.0, 10.0, 10.5, 33, 1.0f));
    ASSERT_NE(nullptr, tile);
    // Both sources could read the same file; the zero for the second shows that the search stops
    // at the first answer.
    EXPECT_EQ(1, pFirst->GetTileReads());
    EXPECT_EQ(0, pSecond->GetTileReads());
}

TEST_F(TerrainAccessorManager, SettingsReachEverySourceAndReleaseDestroysThem)
{
    // The manager owns these once they are added. After Release both pointers dangle, so the later
    // checks use the shared counter and not the objects.
    auto* pA = Source();
    auto* pB = Source();
    {
        EKTerrainAccessorManager manager;
        manager.AddTerrainAccessor(pA);
        manager.AddTerrainAccessor(pB);
        const EKRect2d rect(1.0, 3.0, 2.0, 1.5);
        manager.SetRectFilledIn(rect);
        manager.SetSmoothRangeFilledIn(0.25);
        EXPECT_EQ(rect, manager.GetRectFilledIn());
        EXPECT_EQ(0.25, manager.GetSmoothRangeFilledIn());
        EXPECT_EQ(rect, pB->GetRectFilledIn());
        EXPECT_EQ(0.25, pA->GetSmoothRangeFilledIn());
        manager.SetRestricRegion(EKRect2d(0.0, 1.0, 1.0, 0.0));
        manager.SetUseRestricRegion(true);
        manager.Release();
        EXPECT_EQ(2, RawTileAccessor::Destroyed());
        EXPECT_EQ(0, manager.GetCount());
        // A released manager can be filled again. This accessor is left for the destructor at the
        // end of the block and brings the count to three.
        manager.AddTerrainAccessor(Source());
    }
    EXPECT_EQ(3, RawTileAccessor::Destroyed()) << "the destructor releases too";
}

} // namespace
