// Tile grids: the system grid and its index layout, NASA and Web Mercator tiles, quadkeys, the
// projected grid, tile file types, the bag scale, projection files and level tables.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include "ekfstream.h"
#include "ekgdalenv.h"
#include "ekgridlevelinfo.h"
#include "ekmath.h"
#include "ekutility.h"
#include "ekzrpheader.h"
#include "testfiles.h"
#include "utf8string.h"

using namespace EKC;
using CommonTestSupport::Utf8;

namespace {

const double kPi = 3.14159265358979323846;
// Half the Web Mercator square in metres, pi times the sphere radius 6378137. The square runs from
// minus this value to plus this value on both axes.
const double kWMHalf = 20037508.342789244;
const double kWMFull = 40075016.68557849;

// W100 S20 E110 N30 as (left, top, right, bottom).
const EKRect2d kBox(100.0, 30.0, 110.0, 20.0);

// Takes the edges in the order west, south, east, north, whereas EKRect2d is built as left, top,
// right, bottom. Top is the northern and larger value.
void ExpectRect(const EKRect2d& r, double west, double south, double east, double north, double tol = 1e-9)
{
    EXPECT_NEAR(r.left, west, tol);
    EXPECT_NEAR(r.bottom, south, tol);
    EXPECT_NEAR(r.right, east, tol);
    EXPECT_NEAR(r.top, north, tol);
}

} // namespace

TEST(TileGrid, SystemGridIndicesCountFromMinus180WithoutClamping)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both axes use floor((value + 180) / size), so latitude rows also start at -180 and not at
    // -90. For 116.39 at 360 / 4096 = 0.087890625 degrees this is 296.39 / 0.087890625 = 3372.3,
    // giving 3372. A zero size or a NaN gives 0.
    struct Case
    {
        double value;
        double size;
        int expected;
    } cases[] = {
        {90.0, 180.0, 1},   // level 1 longitude 90
        {45.0, 180.0, 1},   // level 1 latitude 45
        {-180.0, 180.0, 0},
        {0.0, 180.0, 1},    // an edge belongs to the tile east/north of it
        {180.0, 180.0, 2},  // the east border is not clamped
        {-90.0, 90.0, 1},   // level 2: rows 1 … 2 cover the globe
        {89.999, 90.0, 2},
        {90.0, 90.0, 3},
        {-190.0, 180.0, -1}, // outside the grid
        {116.39, 0.087890625, 3372},
        {10.0, 0.0, 0},     // no tile size
        {nan, 45.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.size);
        EXPECT_EQ(EKMath::GetColFromLongitudeD(c.value, c.size), c.expected);
        EXPECT_EQ(EKMath::GetRowFromLatitudeD(c.value, c.size), c.expected);
    }
    // The quotient is far beyond the int range, so the result saturates at the largest int.
    EXPECT_EQ(EKMath::GetColFromLongitudeD(1e300, 1e-10), std::numeric_limits<int>::max());

    // Whole-degree sizes; sizes below one degree count as one.
    EXPECT_EQ(EKMath::GetColFromLongitudeD(100.5, 22), 12);
    // -89.5 + 180 is 90.5, which one-degree rows cut to 90.
    EXPECT_EQ(EKMath::GetRowFromLatitudeD(-89.5, 1), 90);
    EXPECT_EQ(EKMath::GetColFromLongitudeD(100.5, 0), 280);
    EXPECT_EQ(EKMath::GetRowFromLatitudeD(100.5, -3), 280);

    int row = -1, col = -1;
    // Row comes before column in the outputs, while longitude comes before latitude in the inputs.
    // At level 1 tiles are 180 degrees wide, so 270 / 180 and 225 / 180 both give 1.
    EKMath::CaclRowCol(row, col, 90.0, 45.0, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);

    // Arguments are level, row, column. Level 2 tiles span 90 degrees, so row 1 starts at 1 * 90 -
    // 180 = -90 and column 0 at -180.
    ExpectRect(EKMath::CalcTileBounds(2, 1, 0), -180.0, -90.0, -90.0, 0.0);
    EKRect2d bounds;
    EKMath::CalcTileBounds(bounds, 5, 17, 24);
    // Level 5 tiles span 11.25 degrees: row 17 starts at 17 * 11.25 - 180 = 11.25 and column 24 at
    // 24 * 11.25 - 180 = 90.
    ExpectRect(bounds, 90.0, 11.25, 101.25, 22.5);

    // Level 3 needs 1 tile, level 4 needs 1 column by 2 rows, and level 5 needs 2 by 2, together
    // 7.
    EXPECT_EQ(EKMath::CalcTotalTiles(3, 5, 100.0, 110.0, 20.0, 30.0), 7u);
    // The one level 0 tile is 360 degrees wide, but longitude 180 is an edge and belongs to the
    // next column, so two tiles are counted.
    EXPECT_EQ(EKMath::CalcTotalTiles(0, 0, -180.0, 180.0, -90.0, 90.0), 2u);
}

TEST(TileGrid, IndexLevelRecordsFollowTheLevelsEntries)
{
    EXPECT_EQ(EKUtility::CalcKVLatLonGridTotalTiles(kBox, 3, 5, 1, 1), 7u);

    EKArray<EKLeveIndexlInfo> records;
    // The array is indexed by level, so it has maxLevel + 1 = 6 entries, and the levels below the
    // first one in use stay zero.
    EKUtility::CalcKVLatLonGridIndexLevelInfo(records, kBox, 3, 5, 180, 1, 1);
    ASSERT_EQ(records.GetSize(), 6);
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(records[level].offset, 0u);
        EXPECT_EQ(records[level].colMax, 0);
    }
    // The first offset is 188, 8 past the 180 passed in, and each tile then takes 12 bytes. Level
    // 4 follows one tile at 188 + 12 = 200, and level 5 follows three at 188 + 36 = 224.
    struct Expected
    {
        int level, colMin, rowMin, colMax, rowMax;
        uint64_t offset;
    } expected[] = {
        {3, 6, 4, 6, 4, 188},
        {4, 12, 8, 12, 9, 200},
        {5, 24, 17, 25, 18, 224},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.level);
        const EKLeveIndexlInfo& r = records[e.level];
        EXPECT_EQ(r.colMin, e.colMin);
        EXPECT_EQ(r.rowMin, e.rowMin);
        EXPECT_EQ(r.colMax, e.colMax);
        EXPECT_EQ(r.rowMax, e.rowMax);
        EXPECT_EQ(r.offset, e.offset);
    }

    // 4 × 4 bags: one bag per level, bag indices = tile indices / 4.
    EXPECT_EQ(EKUtility::CalcKVLatLonGridTotalTiles(kBox, 3, 5, 4, 4), 3u);
    EKUtility::CalcKVLatLonGridIndexLevelInfo(records, kBox, 3, 5, 180, 4, 4);
    // Columns 24 and 25 both divide down to 6, and rows 17 and 18 both to 4.
    EXPECT_EQ(records[5].colMin, 6);
    EXPECT_EQ(records[5].rowMin, 4);
    EXPECT_EQ(records[5].rowMax, 4);
    // One bag each for levels 3 and 4 lies in front: 188 + 2 * 12 = 212.
    EXPECT_EQ(records[5].offset, 212u);

    // A bag size below 1 counts as 1 instead of dividing by zero.
    EXPECT_EQ(EKUtility::CalcKVLatLonGridTotalTiles(kBox, 3, 5, 0, -2), 7u);
    // No levels: nothing to index.
    EXPECT_EQ(EKUtility::CalcKVLatLonGridTotalTiles(kBox, 100, -1, 1, 1), 0u);
    // The array still holds the records of the call before, so this also checks that they are
    // cleared.
    EKUtility::CalcKVLatLonGridIndexLevelInfo(records, kBox, 100, -1, 180, 1, 1);
    EXPECT_EQ(records.GetSize(), 0);
}

TEST(TileGrid, NasaTilesCountRowsFromMinus90)
{
    // Here latitude starts at -90 and longitude at -180. Latitude 45 is 135 / 36 = 3.75, so row 3;
    // longitude 0 is 180 / 36, exactly column 5.
    EXPECT_EQ(EKMath::GetRowFromLatDNasa(-90.0, 36.0), 0);
    EXPECT_EQ(EKMath::GetRowFromLatDNasa(45.0, 36.0), 3);
    EXPECT_EQ(EKMath::GetColFromLonDNasa(0.0, 36.0), 5);
    EXPECT_EQ(EKMath::GetColFromLonDNasa(-180.0, 36.0), 0);
}

TEST(TileGrid, WebMercatorConversionsAndTiles)
{
    // Angles are in radians, longitude first. The inverse below returns them the same way,
    // longitude in x and latitude in y.
    const EKPoint2d east = EKMath::LatLon2WebMecator(kPi, 0.0);
    EXPECT_DOUBLE_EQ(east.x, kWMHalf);
    EXPECT_DOUBLE_EQ(east.y, 0.0);
    // Latitudes past the square's edge are held at it.
    EXPECT_NEAR(EKMath::LatLon2WebMecator(0.0, kPi / 2.0).y, kWMHalf, 1e-6);
    EXPECT_NEAR(EKMath::LatLon2WebMecator(0.0, -kPi / 2.0).y, -kWMHalf, 1e-6);

    const EKPoint2d p = EKMath::LatLon2WebMecator(116.0 * kPi / 180.0, 39.9 * kPi / 180.0);
    const EKPoint2d back = EKMath::WebMecator2LatLon(p.x, p.y);
    EXPECT_NEAR(back.x, 116.0 * kPi / 180.0, 1e-12);
    EXPECT_NEAR(back.y, 39.9 * kPi / 180.0, 1e-12);

    // Index is floor((v + half) / (full / 2^level)), held to 0 … 2^level - 1. At level 1 the far
    // edge would give 2 and is held at 1; twice the half width at level 3 gives 12 and is held at
    // 7. The last case lies one metre past the first tile edge.
    struct Case
    {
        double v;
        int level, expected;
    } cases[] = {
        {-kWMHalf, 1, 0}, {-1.0, 1, 0}, {0.0, 1, 1}, {kWMHalf, 1, 1}, {kWMHalf * 2, 3, 7}, {-kWMHalf * 2, 3, 0},
        {kWMFull / 8 - kWMHalf + 1.0, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v << " @" << c.level);
        EXPECT_EQ(EKMath::GetWebMecatorRow(c.v, c.level), c.expected);
        EXPECT_EQ(EKMath::GetWebMecatorCol(c.v, c.level), c.expected);
    }

    // The last argument sets where rows are counted from: with 1, row 0 is the southern row, with
    // 0 it is the northern one. Swapping the flag mirrors a tile to the other side of the equator.
    ExpectRect(EKMath::CalcWMTileBounds(1, 0, 0, 1), -kWMHalf, -kWMHalf, 0.0, 0.0, 1e-6);
    ExpectRect(EKMath::CalcWMTileBounds(1, 0, 0, 0), -kWMHalf, 0.0, 0.0, kWMHalf, 1e-6);
    // Level 2 tiles are half of kWMHalf wide. Row 3, counted from the north, is the southernmost,
    // and column 1 ends at the central meridian.
    ExpectRect(EKMath::CalcWMTileBounds(2, 3, 1, 0), -kWMHalf / 2, -kWMHalf, 0.0, -kWMHalf / 2, 1e-6);

    // 85.0511287798066 degrees is the latitude at which the projected height equals the half
    // width, which makes the world a square.
    const EKRect2d world(-180.0, 85.0511287798066, 180.0, -85.0511287798066);
    const EKRect2d metres = EKMath::LatLonBounds2WMBounds(world, 64);
    ExpectRect(metres, -kWMHalf, -kWMHalf, kWMHalf, kWMHalf, 1e-3);
    ExpectRect(EKMath::WMBounds2LatLonBounds(metres, 64), -180.0, -85.0511287798066, 180.0, 85.0511287798066,
               1e-9);

    // Rows are clamped, so the whole square holds 1 + 4 + 16 tiles over levels 0 … 2.
    EXPECT_EQ(EKUtility::CalcWebMecatorTotalTiles(metres, 0, 2, 1, 1), 21u);
    EKArray<EKLeveIndexlInfo> records;
    EKUtility::CalcWebMecatorIndexLevelInfo(records, metres, 0, 2, 180, 1, 1);
    ASSERT_EQ(records.GetSize(), 3);
    // Same layout as the geographic index: 12 bytes for the single level 0 tile, then 60 bytes for
    // the 1 + 4 tiles of levels 0 and 1.
    EXPECT_EQ(records[1].offset, 188u + 12u);
    EXPECT_EQ(records[2].offset, 188u + 60u);
    EXPECT_EQ(records[2].rowMax, 3);
}

TEST(TileGrid, BingQuadKeys)
{
    // Each digit adds one bit to both indices, the highest first: its low bit goes to x, its high
    // bit to y. For "213" the x bits are 0, 1, 1 = 3 and the y bits 1, 0, 1 = 5. A refused key
    // leaves the three outputs at their old values.
    struct Case
    {
        const char* key;
        bool ok;
        int level, x, y;
    } cases[] = {
        {"", true, 0, 0, 0},
        {"3", true, 1, 1, 1},
        {"213", true, 3, 3, 5},
        {"0000000000", true, 10, 0, 0},
        {"12a", false, -1, -1, -1},
        {"4", false, -1, -1, -1},
        {"0000000000000000000000000000000", false, -1, -1, -1}, // 31 digits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        int level = -1, x = -1, y = -1;
        EXPECT_EQ(EKMath::BingMapQuadKeyToTile(c.key, level, x, y), c.ok);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(TileGrid, ProjectedGridDefaultsToTheWebMercatorSquare)
{
    int col = -1, row = -1;
    // At level 1 a tile is half the square wide. x = 0 lies on the edge and goes to the eastern
    // column, y = -1 falls in the southern row.
    EKMath::GetProColRow(col, row, 0.0, -1.0, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 0);

    // The grid is shared static state: an origin at (0, 0) and a level 0 tile of 1000 units. Level
    // 2 tiles are then 250 units, so x 1500 gives column 6 and y 250 gives row 1. Column 6 is
    // beyond the 4 columns of level 2, so nothing is clamped here.
    EKMath::SetProGridInfo(0.0, 0.0, 1000.0);
    EKMath::GetProColRow(col, row, 1500.0, 250.0, 2);
    double west, east, south, north;
    // Level, row and column follow the four outputs, so this asks for row 1, column 6, the tile
    // found above.
    EKMath::GetProGeoRange(west, east, south, north, 2, 1, 6);
    // Puts the Web Mercator grid back, since the setting outlives this test and the default
    // checked at its start would otherwise be gone on a repeated run.
    EKMath::SetProGridInfo(-kWMHalf, -kWMHalf, kWMFull);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 1);
    EXPECT_DOUBLE_EQ(west, 1500.0);
    EXPECT_DOUBLE_EQ(east, 1750.0);
    EXPECT_DOUBLE_EQ(south, 250.0);
    EXPECT_DOUBLE_EQ(north, 500.0);
}

TEST(TileGrid, ModelTileFollowsItsSize)
{
    int level = -1, row = -1, col = -1;
    const EKVec3d pos(116.39, 39.9, 50.0);
    // Picks the finest level whose tile is at least as wide as the model. At level 18 a tile
    // measures 40075016.7 / 2^18 = 152.9 m, at level 19 only 76.4 m, which is less than 100 m.
    EKMath::ComputeTileByPos(level, row, col, pos, EKBBox(EKVec3d(-50, -20, 0), EKVec3d(50, 20, 30)));
    EXPECT_EQ(level, 18); // 100 m wide: tiles of 152.9 m
    EXPECT_EQ(row, EKMath::GetRowFromLatitudeD(39.9, 360.0 / (1 << 18)));
    EXPECT_EQ(col, EKMath::GetColFromLongitudeD(116.39, 360.0 / (1 << 18)));

    EKMath::ComputeTileByPos(level, row, col, pos, EKBBox(EKVec3d(0, 0, 0), EKVec3d(0, 0, 10)));
    // The box has height but no ground extent, so no width limits the level and it ends at the cap
    // of 30.
    EXPECT_EQ(level, 30);
    EKMath::ComputeTileByPos(level, row, col, pos, EKBBox(EKVec3d(0, 0, 0), EKVec3d(1e9, 1, 1)));
    // A model wider than the whole globe falls back to level 0, whose single tile is row 0, column
    // 0.
    EXPECT_EQ(level, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}

TEST(TileGrid, TileFileTypesExtensionsAndBands)
{
    // 9 is no known type and yields an empty extension and zero bands, so callers must be ready
    // for both.
    struct TypeCase
    {
        int type;
        const char* ext;
        int bands;
    } types[] = {{0, "jpeg", 3}, {1, "bmp", 3}, {2, "png", 4}, {3, "zmq", 4}, {4, "zbz", 1}, {9, "", 0}};
    for (const TypeCase& c : types)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(EKUtility::GetExtFromTileFileType((EKETileFileType)c.type), c.ext);
        EXPECT_EQ(EKUtility::GetBandCountFromTileFileType((EKETileFileType)c.type), c.bands);
    }

    // Case and a leading dot do not matter. Unknown or empty extensions come back as 3, the zmq
    // type, so the result cannot be used to detect a bad extension.
    struct ExtCase
    {
        const char* ext;
        int type;
    } exts[] = {{".JPG", 0}, {"jpeg", 0}, {"Jpg", 0}, {"bmp", 1}, {".Png", 2}, {"zmq", 3},
                {".zbz", 4}, {"tif", 3},  {"", 3},    {".", 3},   {"gttz", 3}};
    for (const ExtCase& c : exts)
    {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(EKUtility::GetTileFileTypeFromExt(c.ext), c.type);
    }
}

TEST(TileGrid, TerrainBagScaleKeepsHeightsIn16Bits)
{
    const double everest = EKUtility::CalcTerrainBagScale(8848.0);
    EXPECT_LE(everest * 8848.0, 32767.0);
    // The scale is 32000 / height, about 3.617 here, which keeps the largest scaled height below
    // the signed 16-bit limit of 32767.
    EXPECT_NEAR(everest * 8848.0, 32000.0, 1e-6);
    EXPECT_EQ(EKUtility::CalcTerrainBagScale(0.0), 1.0);
    // Heights below 1 get scale 1, as 32000 / 0.5 would give 64000. At exactly 1 the division
    // applies.
    EXPECT_EQ(EKUtility::CalcTerrainBagScale(0.5), 1.0);
    EXPECT_EQ(EKUtility::CalcTerrainBagScale(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(EKUtility::CalcTerrainBagScale(1.0), 32000.0);
}

TEST(TileGrid, ReadProjectFileTakesOnlyProj4Text)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString proj4Path = dir.filePath("grid.proj");
    ASSERT_TRUE(TestSupport::WriteFile(proj4Path, "  +proj=longlat +datum=WGS84 +no_defs\r\n"));
    EKString text;
    EXPECT_TRUE(EKUtility::ReadProjectFile(Utf8(proj4Path), text));
    // Blanks in front and the line ending behind are trimmed.
    EXPECT_EQ(text, "+proj=longlat +datum=WGS84 +no_defs");

    // An ESRI ".prj" as GDAL writes it beside a shapefile.
    EKGdalEnv::Init();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    ASSERT_NE(driver, nullptr);
    GDALDatasetH ds = GDALCreate(driver, dir.filePath("points.shp").toUtf8().constData(), 0, 0, 0, GDT_Unknown,
                                 nullptr);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    ASSERT_EQ(OSRImportFromEPSG(srs, 4326), OGRERR_NONE);
    ASSERT_NE(GDALDatasetCreateLayer(ds, "points", srs, wkbPoint, nullptr), nullptr);
    OSRDestroySpatialReference(srs);
    // Closing the dataset writes out what is pending and releases its files before the .prj is
    // renamed.
    GDALClose(ds);
    ASSERT_TRUE(QFile::rename(dir.filePath("points.prj"), dir.filePath("points.PRJ")));

    EKString untouched("keep");
    // The .prj holds well-known text and not a "+proj" string, so it is refused, and the output
    // keeps its old content as it does for a missing file.
    EXPECT_FALSE(EKUtility::ReadProjectFile(Utf8(dir.filePath("points.PRJ")), untouched));
    EXPECT_EQ(untouched, "keep");
    EXPECT_FALSE(EKUtility::ReadProjectFile(Utf8(dir.filePath("missing.proj")), untouched));
}

TEST(TileGrid, TerrainSupportNeedsAZrpWithTerrainBags)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a file that consists of nothing but a saved header of the given tile type. It uses
    // EXPECT because the ASSERT macros return without a value, which a lambda returning a path
    // cannot do.
    auto writeHeader = [&](const QString& name, EKETileFileType type) {
        EKZRPHeader header;
        header.SetTileFileType(type);
        EKFStream stream;
        const EKString path = Utf8(dir.filePath(name));
        EXPECT_TRUE(stream.Open(path, EKStreamWrite));
        EXPECT_TRUE(header.Save(stream));
        stream.Close();
        return path;
    };
    EXPECT_TRUE(EKUtility::IsDatasetSupportTerrain(writeHeader("dem.zrp", EKTFT_ZBZ)));
    EXPECT_TRUE(EKUtility::IsDatasetSupportTerrain(writeHeader("DEM2.ZRP", EKTFT_ZBZ)));
    EXPECT_FALSE(EKUtility::IsDatasetSupportTerrain(writeHeader("image.zrp", EKTFT_ZMQ)));
    // Same header as the accepted files, so the extension alone decides here; "DEM2.ZRP" above
    // shows that its case does not.
    EXPECT_FALSE(EKUtility::IsDatasetSupportTerrain(writeHeader("dem.bin", EKTFT_ZBZ)));
    EXPECT_FALSE(EKUtility::IsDatasetSupportTerrain(Utf8(dir.filePath("missing.zrp"))));
}

TEST(GridLevelInfoList, RecordsWidenPerLevelAndGiveTheRange)
{
    EKGridLevelInfoList list;
    EKGeoBBox box;
    box.SetValue(1, 2, 3, 4, 5, 6);
    int begin = 100, end = -1;
    // An empty list reports failure and leaves the box and both level outputs as they were.
    EXPECT_FALSE(list.ComputeGeoRange(box, begin, end));
    EXPECT_EQ(begin, 100);
    EXPECT_EQ(box.GetMaxZ(), 6.0);

    list.UpdateLevelGridInfo(3, 4, 5, 2.0, 8.0);   // 45°: west 45, south 0
    list.UpdateLevelGridInfo(2, 2, 3, 10.0, 40.0); // 90°: west 90 … 180, south 0 … 90
    // A second update for level 3 widens the existing record: columns become 5 … 6 and heights -1
    // … 8. That is why two records remain after three updates.
    list.UpdateLevelGridInfo(3, 4, 6, -1.0, 3.0);
    ASSERT_EQ(list.GetCount(), 2);
    // Level 2 comes first although it was added after level 3, so the list is kept in order of
    // level.
    const EKGridLevelInfo& coarse = list.GetAt(0);
    EXPECT_EQ(coarse.level, 2);
    EXPECT_EQ(coarse.bagRows, 4);
    EXPECT_EQ(coarse.bagCols, 4);
    EXPECT_EQ(coarse.flags, 0);
    const EKGridLevelInfo& fine = list.GetAt(1);
    EXPECT_EQ(fine.level, 3);
    EXPECT_EQ(fine.beginRow, 4);
    EXPECT_EQ(fine.endRow, 4);
    EXPECT_EQ(fine.beginCol, 5);
    EXPECT_EQ(fine.endCol, 6);
    EXPECT_EQ(fine.minZ, -1.0);
    EXPECT_EQ(fine.maxZ, 8.0);

    ASSERT_TRUE(list.ComputeGeoRange(box, begin, end));
    EXPECT_EQ(begin, 2);
    EXPECT_EQ(end, 3);
    // The range is the union over the levels: level 3 supplies the western edge at 45, level 2 the
    // eastern at 180 and the northern at 90.
    ExpectRect(box.GetGeoBounds(), 45.0, 0.0, 180.0, 90.0);
    EXPECT_EQ(box.GetMinZ(), -1.0);
    EXPECT_EQ(box.GetMaxZ(), 40.0);

    int levels = 0;
    for (const EKGridLevelInfo& info : list)
        levels += info.level;
    EXPECT_EQ(levels, 5);
    list.Release();
    EXPECT_EQ(list.GetCount(), 0);
}
