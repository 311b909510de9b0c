// Web Mercator tile geometry of the managed download.
#include "model/kvrdownloadtilemodel.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekgeopolygon3d.h"

using namespace KVR;
using EKC::EKPoint2d;

namespace {

// Half the side of the Web Mercator square in metres: x and y both run from -kWorld to kWorld.
const double kWorld = 20037508.342789244;

// A polygon ring of longitude/latitude corners (degrees).
EKC::EKGeoPolygon3D Rectangle(double west, double north, double east, double south)
{
    // The ring starts at the north-west corner, runs clockwise and is left open, with four
    // vertices and no repeated first one.
    const EKC::EKPoint3d ring[4] = {{west, north, 0}, {east, north, 0}, {east, south, 0}, {west, south, 0}};
    EKC::EKGeoPolygon3D polygon;
    polygon.Make(ring, 4);
    return polygon;
}

// Tile (column, row) of a level as a square, shrunk or grown by a factor about its centre.
std::vector<EKPoint2d> TileSquare(int level, int col, int row, double factor)
{
    // A level has 2^level tiles per side, so at level 4 a tile is a sixteenth of the world wide.
    // Rows count down from the north, which is why the row is subtracted from kWorld.
    const double side = 2 * kWorld / std::ldexp(1.0, level);
    const double cx = -kWorld + (col + 0.5) * side, cy = kWorld - (row + 0.5) * side;
    const double h = side * factor / 2;
    // The order is north-west, north-east, south-east, south-west. The mask test relies on it when
    // it moves the two east corners by index.
    return {{cx - h, cy + h}, {cx + h, cy + h}, {cx + h, cy - h}, {cx - h, cy - h}};
}

TEST(DownloadTileGeometry, GroundResolution)
{
    // The value is the world's width over 256 pixels, in metres per pixel, and it halves with each
    // level. At level 12 that gives 156543.034 / 4096 = 38.219 on the equator, and times cos 30°
    // it gives 33.098.
    EXPECT_DOUBLE_EQ(156543.03392804097, KVRDownloadTileModel::CalcGroundResolution(0, 0));
    EXPECT_DOUBLE_EQ(156543.03392804097 / 2, KVRDownloadTileModel::CalcGroundResolution(0, 1));
    EXPECT_EQ("38.219", QString::number(KVRDownloadTileModel::CalcGroundResolution(0, 12), 'f', 3));
    EXPECT_EQ("33.098", QString::number(KVRDownloadTileModel::CalcGroundResolution(30, 12), 'f', 3));
}

TEST(DownloadTileGeometry, TileRanges)
{
    // At level 5 a tile is 11.25 degrees wide, so longitude 10 falls in column 190 / 11.25 = 16
    // and longitude 20 in column 17. Latitudes beyond the Web Mercator limit and longitude 180
    // must be held to the last row and column: level 3 ends at 7, not 8.
    struct Case
    {
        double west, north, east, south;
        int level;
        int minRow, minCol, maxRow, maxCol;
    } cases[] = {
        {-180, 90, 180, -90, 1, 0, 0, 1, 1},
        {-180, 85.05112877980659, 180, -85.05112877980659, 3, 0, 0, 7, 7},
        {10, 85.1, 20, 80, 5, 0, 16, 3, 17},
        {10, 85.1, 20, 80, 12, 0, 2161, 459, 2275},
        {116.3, 39.95, 116.45, 39.85, 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EKC::EKGeoPolygon3D polygon = Rectangle(c.west, c.north, c.east, c.south);
        // Starting at -1, which is no valid index, shows an output that was never written.
        int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
        KVRDownloadTileModel::CalcDownloadTileRange(&polygon, c.level, minRow, minCol, maxRow, maxCol);
        EXPECT_EQ(c.minRow, minRow);
        EXPECT_EQ(c.minCol, minCol);
        EXPECT_EQ(c.maxRow, maxRow);
        EXPECT_EQ(c.maxCol, maxCol);
    }
    // The values start nonzero, so the zero sum shows that the call for a null polygon resets its
    // outputs.
    int minRow = 5, minCol = 5, maxRow = 5, maxCol = 5;
    KVRDownloadTileModel::CalcDownloadTileRange(nullptr, 3, minRow, minCol, maxRow, maxCol);
    EXPECT_EQ(0, minRow + minCol + maxRow + maxCol);
    EXPECT_EQ(0.0, KVRDownloadTileModel::GetGeometryCenterLatitude(nullptr));
    EKC::EKGeoPolygon3D polygon = Rectangle(10, 40, 20, 30);
    EXPECT_DOUBLE_EQ(35.0, KVRDownloadTileModel::GetGeometryCenterLatitude(&polygon));
}

TEST(DownloadTileGeometry, PolygonToWebMercatorTakesLongitudeFirst)
{
    EKC::EKGeoPolygon3D polygon = Rectangle(-180, 85.0511287798, 90, 0);
    // The caller provides the room: one point for each vertex of the outer ring.
    std::vector<EKPoint2d> points(size_t(polygon.GetSubPntCount(0)));
    KVRDownloadTileModel::PolygonToWebMercator(&polygon, points.data());
    // Longitude -180 must land on the west edge and 90 halfway to the east one. Swapped
    // coordinates would put these corners elsewhere.
    EXPECT_NEAR(-kWorld, points[0].x, 1e-3);
    EXPECT_NEAR(kWorld, points[0].y, 1);
    EXPECT_NEAR(kWorld / 2, points[1].x, 1e-3);
    EXPECT_NEAR(0.0, points[2].y, 1e-6);
}

TEST(DownloadTileGeometry, TileSizeEstimate)
{
    for (int option : {24, 32, 50, 60, 70, 80, 90, 100}) {
        double size = 0;
        KVRDownloadTileModel::GetTileSizeEstimate(option, size);
        EXPECT_EQ(15.0, size);
    }
    // An option that isn't in the list leaves the output as it was, so callers must set it
    // beforehand.
    double untouched = 7;
    KVRDownloadTileModel::GetTileSizeEstimate(33, untouched);
    EXPECT_EQ(7.0, untouched);
}

TEST(DownloadTileGeometry, ClassifiesTilesAgainstThePolygon)
{
    const double side = 2 * kWorld / 16;
    // The edge of tile (5, 5) at level 4 shared with a polygon right beside it.
    const double east = -kWorld + 6 * side, north = kWorld - 5 * side;
    // This is the square of tile (6, 5). It shares a whole edge with tile (5, 5) but no area, and
    // still counts as crossing, not as apart.
    const std::vector<EKPoint2d> touching = {{east, north}, {east + side, north}, {east + side, north - side},
                                             {east, north - side}};
    // The expected codes are 0 for apart, 1 for crossing or touching, 2 for a tile inside the
    // polygon and 3 for a polygon inside the tile.
    struct Case
    {
        const char* name;
        std::vector<EKPoint2d> polygon;
        int expected;
    } cases[] = {
        {"apart", TileSquare(4, 9, 9, 1.0), 0},
        {"crossing an edge", TileSquare(4, 5, 5, 1.0) /* moved below */, 1},
        {"tile inside", TileSquare(4, 5, 5, 3.0), 2},
        {"polygon inside", TileSquare(4, 5, 5, 0.5), 3},
        {"touching an edge", touching, 1},
    };
    // Half a tile to the east makes the second case straddle the tile's east edge. The case is
    // picked by its position, so keep it second when adding others.
    for (EKPoint2d& p : cases[1].polygon)
        p.x += side / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected,
                  KVRDownloadTileModel::ClassifyTileAgainstPolygon(4, 5, 5, c.polygon.data(), int(c.polygon.size())));
    }

    // The ring has five points because the first is repeated to close it. It goes down the west
    // side first, unlike TileSquare. Tile (1, 0) of level 1 is the world's north-east quarter,
    // from 0 to kWorld on both axes.
    EKPoint2d ring[5];
    KVRDownloadTileModel::CalcTileRing(1, 1, 0, ring);
    EXPECT_DOUBLE_EQ(0.0, ring[0].x);
    EXPECT_DOUBLE_EQ(kWorld, ring[0].y);
    EXPECT_DOUBLE_EQ(0.0, ring[1].y);
    EXPECT_DOUBLE_EQ(kWorld, ring[2].x);
    EXPECT_EQ(ring[0].x, ring[4].x);
    EXPECT_EQ(ring[0].y, ring[4].y);
}

// An image without pixels would pass, so the size of the covering mask is asserted first.
bool AllPixels(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

TEST(DownloadTileGeometry, PolygonMasks)
{
    const std::vector<EKPoint2d> covering = TileSquare(6, 20, 20, 3.0);
    // Here the level comes third, after the tile's column and row, while
    // ClassifyTileAgainstPolygon takes it first.
    const QImage full = KVRDownloadTileModel::RenderTilePolygonMask(20, 20, 6, covering.data(), 4, 256);
    ASSERT_EQ(QSize(256, 256), full.size());
    EXPECT_TRUE(AllPixels(full, QColor(Qt::white).rgb()));

    const std::vector<EKPoint2d> away = TileSquare(6, 40, 40, 1.0);
    EXPECT_TRUE(AllPixels(KVRDownloadTileModel::RenderTilePolygonMask(20, 20, 6, away.data(), 4, 256),
                          QColor(Qt::black).rgb()));

    // A polygon over the tile's west half; its first vertex repeated at the end changes nothing.
    std::vector<EKPoint2d> half = TileSquare(6, 20, 20, 1.0);
    // The right side is computed before either corner moves, so both east corners land on the
    // tile's middle.
    half[1].x = half[2].x = (half[0].x + half[1].x) / 2;
    const QImage mask = KVRDownloadTileModel::RenderTilePolygonMask(20, 20, 6, half.data(), 4, 256);
    EXPECT_EQ(QColor(Qt::white).rgb(), mask.pixel(10, 128));
    EXPECT_EQ(QColor(Qt::black).rgb(), mask.pixel(250, 128));
    half.push_back(half.front());
    EXPECT_EQ(mask, KVRDownloadTileModel::RenderTilePolygonMask(20, 20, 6, half.data(), 5, 256));
}

} // namespace
