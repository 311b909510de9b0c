/*
 * Checks the raster and vector reprojection calls of EKDataProcessUtility on small EPSG:4326
 * inputs that the tests write through GDAL into a temporary folder. Successful results are
 * reopened with GDAL: points are compared with the Web Mercator formula, rasters by the authority
 * code of their reference system. Failing jobs must return 1 for unreadable input, 2 for an
 * unusable reference system and 3 for a cancelled run, and leave the output folder empty. The
 * writers assert inside void helpers, so a failure there ends the helper but not the test that
 * called it.
 */
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QDir>

#include <cmath>
#include <vector>

#include "ekdataprocessutility.h"
#include "ekgdalenv.h"
#include "tempappdata.h"

using EKC::EKDataProcessUtility;
using EKC::EKString;

namespace {

// Hands the path over as UTF-8, the encoding the writers also give GDAL, so both sides name the
// same file.
EKString Path(const QString& path)
{
    return EKString(path.toUtf8().constData());
}

// A point shapefile in EPSG:4326.
void WritePoints(const QString& path, const std::vector<std::pair<double, double>>& points)
{
    // Each writer initialises GDAL itself, so either can come first in a test; a test using both
    // initialises it twice.
    EKC::EKGdalEnv::Init();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.toUtf8().constData(), 0, 0, 0,
                                 GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "points", srs, wkbPoint, nullptr);
    for (const auto& p : points)
    {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, p.first, p.second);
        // The point now belongs to the feature and is freed with it.
        OGR_F_SetGeometryDirectly(feature, point);
        OGR_L_CreateFeature(layer, feature);
        OGR_F_Destroy(feature);
    }
    OSRDestroySpatialReference(srs);
    GDALClose(ds);
}

// A small byte GeoTIFF in EPSG:4326.
void WriteRaster(const QString& path, int size)
{
    EKC::EKGdalEnv::Init();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(), size, size, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    // A 10-degree square from 100° E, 40° N down to 110° E, 30° N; with size 64 a pixel is 0.15625
    // degrees.
    double transform[6] = {100.0, 10.0 / size, 0.0, 40.0, 0.0, -10.0 / size};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:4326");
    std::vector<unsigned char> pixels(size_t(size) * size, 7);
    GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, size, size, pixels.data(), size, size, GDT_Byte, 0, 0);
    GDALClose(ds);
}

// A progress callback that returns 0 asks for the run to stop, following GDAL's convention.
int Cancel(double, const char*, void*)
{
    return 0;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own TempAppData.
class ReprojectionTest : public ::testing::Test
{
protected:
    QString File(const QString& name) const { return m_appData.Path() + "/" + name; }
    QStringList Entries(const QString& folder) const
    {
        // Hidden entries and folders are listed too, so that a temporary file with a leading dot
        // counts as a leftover.
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    TestSupport::TempAppData m_appData;
};

} // namespace

TEST_F(ReprojectionTest, PointsLandAtTheirWebMercatorCoordinates)
{
    // The origin, a north-eastern and a south-western point: a lost sign or swapped longitude and
    // latitude would move at least one of them.
    WritePoints(File("in.shp"), {{0.0, 0.0}, {116.391, 39.907}, {-70.5, -33.45}});
    QDir().mkpath(File("out"));
    ASSERT_EQ(EKDataProcessUtility::Instance().ReprojectVectorData(Path(File("in.shp")), Path(File("out/merc.shp")), "",
                                                                   "EPSG:3857", nullptr, nullptr),
              0);
    // Counts just the four named parts of a shapefile, so a further sidecar file does not fail the
    // test.
    EXPECT_EQ(Entries(File("out")).filter(QRegExp("^merc\\.(shp|shx|dbf|prj)$")).size(), 4) << Entries(File("out")).join(",").toStdString();
    EXPECT_TRUE(Entries(File("out")).filter(QRegExp("^\\.")).isEmpty());

    GDALDatasetH ds = EKC::EKGdalEnv::Open(Path(File("out/merc.shp")), GDAL_OF_VECTOR);
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    // Compares by position and therefore expects the output to keep the input's feature order.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        OGRFeatureH feature = OGR_L_GetNextFeature(layer);
        ASSERT_NE(feature, nullptr);
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        // x = R·λ, y = R·ln(tan(π/4 + φ/2)).
        const double R = 6378137.0, lon = i == 0 ? 0.0 : i == 1 ? 116.391 : -70.5, lat = i == 0 ? 0.0 : i == 1 ? 39.907 : -33.45;
        // lat * π / 360 is half the latitude in radians. For longitude 116.391, x comes to about
        // 12,956,587 metres.
        const double x = R * lon * M_PI / 180, y = R * std::log(std::tan(M_PI / 4 + lat * M_PI / 360));
        // The unit is the metre, so the tolerance is one centimetre.
        EXPECT_NEAR(OGR_G_GetX(g, 0), x, 0.01);
        EXPECT_NEAR(OGR_G_GetY(g, 0), y, 0.01);
        OGR_F_Destroy(feature);
    }
    GDALClose(ds);
}

TEST_F(ReprojectionTest, RastersAreWarpedIntoTheTargetSrs)
{
    WriteRaster(File("in.tif"), 64);
    ASSERT_EQ(EKDataProcessUtility::Instance().ReprojectRasterData(Path(File("in.tif")), Path(File("merc.tif")), "",
                                                                   "EPSG:3857", nullptr, nullptr),
              0);
    GDALDatasetH ds = EKC::EKGdalEnv::Open(Path(File("merc.tif")), GDAL_OF_RASTER);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(GDALGetProjectionRef(ds));
    const char* code = OSRGetAuthorityCode(srs, nullptr);
    // A reference system without an authority code gives null, which is compared as an empty
    // string and fails the check.
    EXPECT_STREQ(code ? code : "", "3857");
    OSRDestroySpatialReference(srs);
    GDALClose(ds);
}

TEST_F(ReprojectionTest, FailuresLeaveNoOutput)
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 100; ++i)
        points.emplace_back(i * 0.5, i * 0.25);
    WritePoints(File("in.shp"), points);
    WriteRaster(File("in.tif"), 16);
    ASSERT_TRUE(QDir().mkpath(File("out")));
    auto& utility = EKDataProcessUtility::Instance();
    // The unreadable raster is an existing shapefile, so that case tests the kind of data, whereas
    // the unreadable vector is a missing file. The inputs lie outside "out", which therefore holds
    // nothing but what a call leaves behind.
    struct Case
    {
        const char* name;
        bool raster;
        QString in;
        const char* src;
        const char* dst;
        EKDataProcessUtility::ProgressFunc progress;
        int code;
    } cases[] = {
        {"vector cancelled", false, File("in.shp"), "", "EPSG:3857", Cancel, 3},
        {"raster cancelled", true, File("in.tif"), "", "EPSG:3857", Cancel, 3},
        {"unreadable vector", false, File("missing.shp"), "", "EPSG:3857", nullptr, 1},
        {"unreadable raster", true, File("in.shp"), "", "EPSG:3857", nullptr, 1},
        {"bad target SRS", false, File("in.shp"), "", "no such srs", nullptr, 2},
        {"bad source SRS", true, File("in.tif"), "EPSG:999999", "EPSG:3857", nullptr, 2},
    };
    // The cases share one output folder, so a file left by one of them also fails those after it;
    // the first failing trace is the one to read.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKString out = Path(File(c.raster ? "out/r.tif" : "out/v.shp"));
        const int code = c.raster ? utility.ReprojectRasterData(Path(c.in), out, c.src, c.dst, c.progress, nullptr)
                                  : utility.ReprojectVectorData(Path(c.in), out, c.src, c.dst, c.progress, nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(Entries(File("out")).isEmpty()) << Entries(File("out")).join(",").toStdString();
    }
}
