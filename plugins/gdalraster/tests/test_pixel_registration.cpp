// Where pixel values sit: a raster's extent is the outer edge of its outer pixels, so pixel
// (c, r) is sampled at its centre, and samples beyond the outer centres take the edge pixel.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "ekimagedata.h"
#include "ekterraindata.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// 4 × 4 pixels of 1 unit over (0, 0)–(4, 4); pixel (c, r), r from the top, holds 10·r + c.
double Pattern(int c, int r)
{
    return 10.0 * r + c;
}

RasterSpec PatternSpec(int nBands, GDALDataType eType, const char* pszSrs, double dOriginX, double dOriginY,
                       double dPixel)
{
    RasterSpec spec;
    spec.nWidth = spec.nHeight = 4;
    spec.nBands = nBands;
    spec.eType = eType;
    const double t[6] = {dOriginX, dPixel, 0.0, dOriginY + 4 * dPixel, 0.0, -dPixel};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = pszSrs;
    // Band 1 carries the pattern; further bands hold constants, so an RGB image's red is the pattern.
    spec.value = [](int b, int c, int r) { return b == 1 ? Pattern(c, r) : 100.0 * b; };
    return spec;
}

// The same grid as the text DEM: X0/Y0 is the centre of the north-west sample.
std::string PatternDem()
{
    std::string text = "NSDTF-DEM\n1.0\nD\n0\n0\n0.5\n3.5\n1\n1\n4\n4\n1\n";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            text += std::to_string(int(Pattern(c, r))) + (c < 3 ? " " : "\n");
    return text;
}

// The grid as an ESRI ASCII file written by GDAL (corner origin), then as the same text with its
// origin given as the centre of the south-west cell.
bool MakeAscii(const QString& path, bool bCentreOrigin)
{
    if (!MakeRaster(path, "AAIGrid", PatternSpec(1, GDT_Int32, "", 0.0, 0.0, 1.0)))
        return false;
    QFile::remove(path + ".aux.xml");
    if (!bCentreOrigin)
        return true;
    std::string text = ReadFileText(path);
    bool bX = false, bY = false;
    std::string out;
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(begin, end - begin);
        if (line.rfind("xllcorner", 0) == 0)
            line = "xllcenter 0.5\n", bX = true;
        else if (line.rfind("yllcorner", 0) == 0)
            line = "yllcenter 0.5\n", bY = true;
        out += line;
        begin = end;
    }
    return bX && bY && WriteText(path, out);
}

// A point of the raster's own coordinates, its longitude/latitude and what a fetch gives there.
struct Point
{
    const char* name;
    double x;
    double y;
    double dHeight;
};

// (1.5, 2.5) is the centre of column 1, row 1 from the top; (0.1, 3.9) lies in the outer half of
// the north-west pixel; (2, 2) is the corner that pixels (1, 1), (2, 1), (1, 2) and (2, 2) share.
const Point kPoints[] = {
    {"pixel centre", 1.5, 2.5, 11.0},
    {"outer half pixel", 0.1, 3.9, 0.0},
    {"between four centres", 2.0, 2.0, 16.5},
};

// A grid wide enough for GDAL to read the whole raster undecimated, whose sample (0, 0) lies on
// (lon, lat); the grid's other samples do not matter here.
EKRect2d RectFrom(double lon, double lat, double dSpan)
{
    return EKRect2d(lon, lat + dSpan, lon + dSpan, lat);
}

double TerrainAt(EKRasterSource& raster, double lon, double lat, double dSpan)
{
    EKTerrainData grid(9, 9, EKRDF_FLOAT32);
    EXPECT_EQ(raster.FetchTerrainData(&grid, RectFrom(lon, lat, dSpan), 0), EKGR_DELIVERED);
    return grid.HasData() ? grid.GetValue(0, 0) : -1.0;
}

// The red byte of image pixel (0, 0) of a BGRA image.
int RedAt(EKRasterSource& raster, double lon, double lat, double dSpan)
{
    EKImageData image(9, 9, EKPF_BYTE_BGRA);
    if (!image.CreateData())
        return -1;
    EKImageData* pOut = nullptr;
    EXPECT_EQ(raster.FetchImageData(&image, pOut, RectFrom(lon, lat, dSpan), nullptr, 0), EKGR_DELIVERED);
    EXPECT_EQ(pOut, nullptr);
    delete pOut;
    return image.GetData()[2];
}

} // namespace

TEST(GdalRasterPixelRegistrationTest, HeightsSitAtPixelCentresInEveryFormat)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"GeoTIFF", "pattern.tif",
         [](const QString& p) { return MakeRaster(p, "GTiff", PatternSpec(1, GDT_Float32, "EPSG:4326", 0, 0, 1)); }},
        {"text DEM", "pattern.dem", [](const QString& p) { return WriteText(p, PatternDem()); }},
        {"ESRI ASCII, corner origin", "corner.asc", [](const QString& p) { return MakeAscii(p, false); }},
        {"ESRI ASCII, centre origin", "centre.asc", [](const QString& p) { return MakeAscii(p, true); }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(c.make(path));
        Probe raster;
        ASSERT_TRUE(raster.OpenForRead(Ek(path)));
        ASSERT_EQ(raster.GetGeoReferenceType(), EKGRT_LATLON);
        const EKRect2d& geo = raster.GetGeoBounds();
        EXPECT_NEAR(geo.left, 0.0, 1e-12);
        EXPECT_NEAR(geo.bottom, 0.0, 1e-12);
        EXPECT_NEAR(geo.right, 4.0, 1e-12);
        EXPECT_NEAR(geo.top, 4.0, 1e-12);
        EXPECT_DOUBLE_EQ(raster.GeoResolutionX(), 1.0);
        EXPECT_DOUBLE_EQ(raster.GeoResolutionY(), 1.0);
        EXPECT_DOUBLE_EQ(raster.LatLonResolutionX(), 1.0);
        EXPECT_DOUBLE_EQ(raster.LatLonResolutionY(), 1.0);
        for (const Point& p : kPoints)
        {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(TerrainAt(raster, p.x, p.y, 8.0), p.dHeight);
        }
    }
}

TEST(GdalRasterPixelRegistrationTest, ImageBytesSitAtPixelCentres)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rgb.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", PatternSpec(3, GDT_Byte, "EPSG:4326", 0, 0, 1)));
    Probe raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    // Resampled values are truncated to bytes: 16.5 gives 16.
    const int expected[] = {11, 0, 16};
    for (size_t k = 0; k < sizeof(kPoints) / sizeof(kPoints[0]); ++k)
    {
        SCOPED_TRACE(kPoints[k].name);
        EXPECT_EQ(RedAt(raster, kPoints[k].x, kPoints[k].y, 8.0), expected[k]);
    }
}

TEST(GdalRasterPixelRegistrationTest, ProjectedRastersSampleAtPixelCentres)
{
    // The same pattern in UTM 50N: 1000 m pixels from (500000, 3600000).
    const double x0 = 500000.0, y0 = 3600000.0, pixel = 1000.0;
    QTemporaryDir dir;
    const QString demPath = dir.filePath("dem.tif"), rgbPath = dir.filePath("rgb.tif");
    ASSERT_TRUE(MakeRaster(demPath, "GTiff", PatternSpec(1, GDT_Float32, "EPSG:32650", x0, y0, pixel)));
    ASSERT_TRUE(MakeRaster(rgbPath, "GTiff", PatternSpec(3, GDT_Byte, "EPSG:32650", x0, y0, pixel)));
    Probe dem, rgb;
    ASSERT_TRUE(dem.OpenForRead(Ek(demPath)));
    ASSERT_TRUE(rgb.OpenForRead(Ek(rgbPath)));
    ASSERT_EQ(dem.GetGeoReferenceType(), EKGRT_PROJECTED);
    EXPECT_DOUBLE_EQ(dem.GeoResolutionX(), pixel);
    EXPECT_DOUBLE_EQ(dem.GeoResolutionY(), pixel);

    OGRSpatialReference utm = Reference("EPSG:32650"), wgs = Reference("WGS84");
    std::unique_ptr<OGRCoordinateTransformation> toLatLon(OGRCreateCoordinateTransformation(&utm, &wgs));
    ASSERT_TRUE(toLatLon);
    for (const Point& p : kPoints)
    {
        SCOPED_TRACE(p.name);
        double lon = x0 + p.x * pixel, lat = y0 + p.y * pixel;
        ASSERT_TRUE(toLatLon->Transform(1, &lon, &lat));
        EXPECT_NEAR(TerrainAt(dem, lon, lat, 0.1), p.dHeight, 1e-4);
        // Images take the nearest pixel: only points off the pixel edges have one answer.
        if (p.dHeight != 16.5)
        {
            EXPECT_EQ(RedAt(rgb, lon, lat, 0.1), int(p.dHeight));
        }
    }
}
