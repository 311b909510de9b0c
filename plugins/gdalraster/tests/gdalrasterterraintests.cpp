// Terrain tiles from GDAL elevation rasters in degrees and in UTM.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "ekmath.h"
#include "ekterraindata.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// A 200 × 200 DEM of 0.05° pixels over longitude 100..110 and latitude 30..40.
const double kWest = 100.0, kNorth = 40.0, kPixel = 0.05;
// 200 pixels of 0.05° make the 10° of each side.
const int kSize = 200;

// Linear in both directions, so bilinear interpolation between samples gives back the plane
// itself. Over the DEM it runs from -2400 at the south-west corner to 2600 at the north-east one,
// well inside the limits at which heights are clamped.
double DegreePlane(double lon, double lat)
{
    return 300.0 * (lon - 105.0) + 200.0 * (lat - 35.0) + 100.0;
}
// Samples sit up to half a pixel from the pixel centres they interpolate.
const double kDegreeTolerance = 0.5 * (300.0 * kPixel + 200.0 * kPixel) + 1e-3;

// Level-9 tiles: the first lies inside the DEM, the second across its west edge.
const int kLevel = 9, kRowInside = 299, kColInside = 399, kColAcrossWest = 398;

// The first argument of spec.value is not needed because the DEM has the same heights whatever it
// is. The transform starts at the north-west corner and has a negative row step, so row 0 is the
// northern one.
RasterSpec DegreeDem(std::function<double(int, int)> value)
{
    RasterSpec spec;
    spec.nWidth = kSize;
    spec.nHeight = kSize;
    const double t[6] = {kWest, kPixel, 0.0, kNorth, 0.0, -kPixel};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:4326";
    spec.value = [value](int, int c, int r) { return value(c, r); };
    return spec;
}

double PlaneAtPixel(int c, int r)
{
    return DegreePlane(kWest + (c + 0.5) * kPixel, kNorth - (r + 0.5) * kPixel);
}

// Takes ownership of the tile that comes back through the reference and checks that a tile exists
// exactly when the result is EKGR_DELIVERED. It returns a value, so it cannot use ASSERT; callers
// have to test the pointer themselves.
std::unique_ptr<EKTerrainData> FetchTile(EKRasterSource& raster, int nLevel, int nRow, int nCol)
{
    EKTerrainData* pTile = nullptr;
    const GetchResult result = raster.FetchTerrainData(pTile, nLevel, nRow, nCol);
    std::unique_ptr<EKTerrainData> tile(pTile);
    EXPECT_EQ(result == EKGR_DELIVERED, tile != nullptr);
    return tile;
}

// UTM 50N DEM of 1000 m pixels over x 300000..700000 and y 3400000..3800000.
const double kUtmWest = 300000.0, kUtmNorth = 3800000.0, kUtmPixel = 1000.0;
// 400 pixels of 1000 m make the 400 km of each side.
const int kUtmSize = 400;

// Heights run from -2950 to 3050 over the DEM, again far from the clamping limits. The slope is
// given per metre, so one pixel changes the height by 10 eastwards and 5 northwards.
double UtmPlane(double x, double y)
{
    return 0.01 * (x - 500000.0) - 0.005 * (y - 3600000.0) + 50.0;
}
// Half a pixel off in both directions changes the height by 0.5 · (10 + 5) = 7.5.
const double kUtmTolerance = 0.5 * (0.01 * kUtmPixel + 0.005 * kUtmPixel) + 1e-3;

} // namespace

TEST(GdalRasterTerrainTest, DegreeTileInsideFollowsThePlaneFromTheSouth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plane.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", DegreeDem(PlaneAtPixel)));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));

    std::unique_ptr<EKTerrainData> tile = FetchTile(raster, kLevel, kRowInside, kColInside);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->GetWidth(), 33);
    ASSERT_EQ(tile->GetHeight(), 33);
    EXPECT_EQ(tile->GetDataFormat(), EKRDF_FLOAT32);
    const EKRect2d bounds = EKMath::CalcTileBounds(kLevel, kRowInside, kColInside);
    // 33 samples span 32 intervals, so the first and last samples lie on the tile's edges. At
    // 0.703125° the step is about 0.022°, less than half a DEM pixel.
    const double step = bounds.Width() / 32.0;
    for (int i = 0; i < 33; ++i)
        for (int c = 0; c < 33; ++c)
            ASSERT_NEAR(tile->GetValue(i, c), DegreePlane(bounds.left + c * step, bounds.bottom + i * step),
                        kDegreeTolerance)
                << i << "," << c;

    // Row flag 1 on a north-up raster: row 0 is the northern edge. The grid is no smaller than
    // the window, so GDAL does not decimate.
    EKTerrainData grid(25, 21, EKRDF_FLOAT32);
    // The window is about 0.703125 / 0.05 = 14 pixels across, fewer than 25 or 21. The grid's
    // samples also reach both edges, hence the divisions by 24 and 20 below.
    ASSERT_EQ(raster.FetchTerrainData(&grid, bounds, 1), EKGR_DELIVERED);
    for (int i = 0; i < 21; ++i)
        for (int c = 0; c < 25; ++c)
            ASSERT_NEAR(grid.GetValue(i, c),
                        DegreePlane(bounds.left + c * bounds.Width() / 24, bounds.top - i * bounds.Height() / 20),
                        kDegreeTolerance)
                << i << "," << c;
}

TEST(GdalRasterTerrainTest, TileAcrossTheEdgeKeepsZerosOutside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plane.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", DegreeDem(PlaneAtPixel)));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));

    std::unique_ptr<EKTerrainData> tile = FetchTile(raster, kLevel, kRowInside, kColAcrossWest);
    ASSERT_TRUE(tile);
    const EKRect2d bounds = EKMath::CalcTileBounds(kLevel, kRowInside, kColAcrossWest);
    // Guards the test's own premise: without a part west of the DEM the zero check would never
    // run.
    ASSERT_LT(bounds.left, kWest);
    const double step = bounds.Width() / 32.0;
    int nOutside = 0;
    for (int i = 0; i < 33; ++i)
    {
        for (int c = 0; c < 33; ++c)
        {
            const double lon = bounds.left + c * step, lat = bounds.bottom + i * step;
            // Samples within one step west of the edge are checked by neither branch, since they
            // may or may not pick up the edge pixels. The tile starts at 99.84375, so columns 0 to
            // 6 must be zero, column 7 at about 99.998 is left open, and column 8 onwards must
            // follow the plane.
            if (lon < kWest - step)
            {
                ASSERT_EQ(tile->GetValue(i, c), 0.0) << i << "," << c;
                ++nOutside;
            }
            else if (lon >= kWest)
            {
                ASSERT_NEAR(tile->GetValue(i, c), DegreePlane(lon, lat), kDegreeTolerance) << i << "," << c;
            }
        }
    }
    // More than one full column of 33 has to lie outside; seven columns give 231.
    EXPECT_GT(nOutside, 33);
}

TEST(GdalRasterTerrainTest, NoDataVoidAndItsEdgeBecomeZero)
{
    // A void of 4 × 4 pixels inside the tile.
    auto inVoid = [](int c, int r) { return c >= 15 && c <= 18 && r >= 185 && r <= 188; };
    // The void spans longitude 100.75 to 100.95 and latitude 30.55 to 30.75. The lambda refers to
    // inVoid by reference, so spec must not be used after this test's locals are gone.
    RasterSpec spec = DegreeDem([&](int c, int r) { return inVoid(c, r) ? -32768.0 : PlaneAtPixel(c, r); });
    spec.bHasNoData = true;
    spec.dNoData = -32768.0;
    QTemporaryDir dir;
    const QString path = dir.filePath("void.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", spec));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));

    std::unique_ptr<EKTerrainData> tile = FetchTile(raster, kLevel, kRowInside, kColInside);
    ASSERT_TRUE(tile);
    const EKRect2d bounds = EKMath::CalcTileBounds(kLevel, kRowInside, kColInside);
    const double step = bounds.Width() / 32.0;
    // The value of pixel p sits at its centre, west + (p + 0.5) · pixel size.
    int nVoid = 0, nStraddling = 0;
    for (int i = 0; i < 33; ++i)
    {
        for (int c = 0; c < 33; ++c)
        {
            const double lon = bounds.left + c * step, lat = bounds.bottom + i * step;
            // Turns a position into a fractional pixel index counted between centres. At longitude
            // 100.75, p is 15 - 0.5 = 14.5: the sample lies midway between pixels 14 and 15, of
            // which only 15 is in the void.
            const double p = (lon - kWest) / kPixel - 0.5;
            const double g = (kNorth - lat) / kPixel - 0.5;
            const double fp = p - std::floor(p), fg = g - std::floor(g);
            if (fp < 1e-6 || fp > 1 - 1e-6 || fg < 1e-6 || fg > 1 - 1e-6)
                continue; // a neighbour of weight 0 would make the case ambiguous
            // Counts void pixels among the four that a bilinear sample mixes. One is enough to
            // demand zero, because even a small share of -32768 would make a deep false pit.
            int nVoidNeighbours = 0;
            for (int dc = 0; dc < 2; ++dc)
                for (int dr = 0; dr < 2; ++dr)
                    nVoidNeighbours += inVoid(int(std::floor(p)) + dc, int(std::floor(g)) + dr) ? 1 : 0;
            if (nVoidNeighbours > 0)
            {
                ++nVoid;
                nStraddling += nVoidNeighbours < 4 ? 1 : 0;
                EXPECT_EQ(tile->GetValue(i, c), 0.0) << i << "," << c;
            }
            else
            {
                EXPECT_NEAR(tile->GetValue(i, c), DegreePlane(lon, lat), kDegreeTolerance) << i << "," << c;
            }
        }
    }
    // Both counters must be above zero, or the loop would have passed without meeting the void, or
    // without meeting a sample that mixes void and real pixels.
    EXPECT_GT(nVoid, 0);
    EXPECT_GT(nStraddling, 0);
}

TEST(GdalRasterTerrainTest, HeightsAreFilteredAndClamped)
{
    struct Case
    {
        const char* name;
        double dStored;
        double dDelivered;
    };
    // Each raster holds one constant value, so interpolation cannot blur the result and the
    // delivered heights can be compared exactly. 500.5 has an exact float form, which keeps the
    // last case exact too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"too high", 12000.0, 10000.0},
        {"too deep", -15000.0, -12000.0},
        {"not a number", nan, 0.0},
        {"in range", 500.5, 500.5},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name) + ".tif");
        ASSERT_TRUE(MakeRaster(path, "GTiff", DegreeDem([&c](int, int) { return c.dStored; })));
        EKGdalRasterPlugin raster;
        ASSERT_TRUE(raster.OpenForRead(Ek(path)));
        std::unique_ptr<EKTerrainData> tile = FetchTile(raster, kLevel, kRowInside, kColInside);
        ASSERT_TRUE(tile);
        // The one-index form of GetValue runs over all 1089 samples.
        for (int k = 0; k < 33 * 33; ++k)
            ASSERT_EQ(tile->GetValue(k), c.dDelivered) << k;
    }
}

TEST(GdalRasterTerrainTest, TileOutsideGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plane.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", DegreeDem(PlaneAtPixel)));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));

    // The pointer starts at an object on the stack, so the fetch has to overwrite it without
    // deleting what it points to.
    EKTerrainData stale;
    EKTerrainData* pTile = &stale; // the fetch must reset it
    EXPECT_EQ(raster.FetchTerrainData(pTile, kLevel, 0, 0), EKGR_NOTHING);
    EXPECT_EQ(pTile, nullptr);
    EKTerrainData grid(33, 33, EKRDF_FLOAT32);
    ASSERT_TRUE(grid.CreateData());
    // A marker value: a fetch that finds nothing must leave the caller's data as it was.
    grid.SetValue(0, 7.0);
    // The rectangle covers 0° to 1° both ways, far from a DEM that starts at 100°E, 30°N.
    EXPECT_EQ(raster.FetchTerrainData(&grid, EKRect2d(0.0, 1.0, 1.0, 0.0), 0), EKGR_NOTHING);
    EXPECT_EQ(grid.GetValue(0), 7.0);
    EXPECT_EQ(raster.FetchTerrainData(nullptr, EKMath::CalcTileBounds(kLevel, kRowInside, kColInside), 0),
              EKGR_NOTHING);

    // A plug-in that never opened a file must reset the pointer too, even for a tile that lies
    // inside the DEM of the other object.
    EKGdalRasterPlugin closed;
    pTile = &stale;
    EXPECT_EQ(closed.FetchTerrainData(pTile, kLevel, kRowInside, kColInside), EKGR_NOTHING);
    EXPECT_EQ(pTile, nullptr);
}

TEST(GdalRasterTerrainTest, UtmTileFollowsThePlaneAtTransformedSamples)
{
    RasterSpec spec;
    spec.nWidth = kUtmSize;
    spec.nHeight = kUtmSize;
    const double t[6] = {kUtmWest, kUtmPixel, 0.0, kUtmNorth, 0.0, -kUtmPixel};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:32650";
    spec.value = [](int, int c, int r) {
        // As in the degree DEM, the stored height belongs to the pixel's centre, half a pixel from
        // its corner.
        return UtmPlane(kUtmWest + (c + 0.5) * kUtmPixel, kUtmNorth - (r + 0.5) * kUtmPixel);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("utm.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", spec));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    ASSERT_EQ(raster.GetGeoReferenceType(), EKGRT_PROJECTED);

    OGRSpatialReference wgs = Reference("WGS84");
    OGRSpatialReference utm = Reference("EPSG:32650");
    // The test carries out its own transformation, so the expected heights do not depend on the
    // plug-in's. Longitude goes in as x and latitude as y.
    std::unique_ptr<OGRCoordinateTransformation> toUtm(OGRCreateCoordinateTransformation(&wgs, &utm));
    ASSERT_TRUE(toUtm);

    struct Case
    {
        const char* name;
        double lon;
        double lat;
    };
    // x 300000 lies near longitude 114.88 at latitude 32.
    const Case cases[] = {{"inside", 117.1, 32.3}, {"across the west edge", 114.88, 32.2}};
    const int nLevel = 11;
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.name);
        int nRow = 0, nCol = 0;
        EKMath::CaclRowCol(nRow, nCol, cs.lon, cs.lat, nLevel);
        std::unique_ptr<EKTerrainData> tile = FetchTile(raster, nLevel, nRow, nCol);
        ASSERT_TRUE(tile);
        const EKRect2d bounds = EKMath::CalcTileBounds(nLevel, nRow, nCol);
        // The samples are evenly spaced in degrees, so in metres they form a slightly turned and
        // bent grid. Each one is therefore transformed on its own instead of interpolating between
        // transformed corners.
        const double step = bounds.Width() / 32.0;
        int nInside = 0, nOutside = 0;
        for (int i = 0; i < 33; ++i)
        {
            for (int c = 0; c < 33; ++c)
            {
                double x = bounds.left + c * step, y = bounds.bottom + i * step;
                ASSERT_TRUE(toUtm->Transform(1, &x, &y));
                if (x >= kUtmWest)
                {
                    // From the edge eastwards the plane must hold, and more than two pixels west
                    // of it the height must be zero. The 2000 m between are not judged, as edge
                    // pixels may still have an influence there.
                    ++nInside;
                    ASSERT_NEAR(tile->GetValue(i, c), UtmPlane(x, y), kUtmTolerance) << i << "," << c;
                }
                else if (x < kUtmWest - 2 * kUtmPixel)
                {
                    ++nOutside;
                    ASSERT_EQ(tile->GetValue(i, c), 0.0) << i << "," << c;
                }
            }
        }
        EXPECT_GT(nInside, 0);
        // The inside tile must have no sample beyond the edge and the other one at least one,
        // which proves that each case tests what its name says.
        EXPECT_EQ(nOutside > 0, std::string(cs.name) != "inside");
    }
}
