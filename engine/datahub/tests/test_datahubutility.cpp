/*
 * Checks the data hub's coordinate system lookups and its vector operations: cutting a polygon
 * with a line, joining polygons and drawing contours. Coordinate systems are compared through OGR
 * rather than as text, since one system can be spelled in several ways. The vector operations
 * depend on the plug-in folder set in the shared plug-in manager, so the tests set it before
 * calling them. Inputs are built in memory or written to a temporary app-data folder, and each
 * result code starts at -1 so that a value written by the call can be told from an untouched one.
 */
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ekdatahubutility.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgdalenv.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekpluginmanager.h"
#include "ekprojmanager.h"
#include "ekvectorsource.h"
#include "tempappdata.h"
#include "testfiles.h"

using namespace EKC;

namespace {

EKString Path(const QString& path)
{
    return EKString(path.toUtf8().constData());
}

// Whether the PROJ.4 text names the same SRS as the other text.
bool SameSrs(const EKString& proj4, const char* other)
{
    OGRSpatialReferenceH a = OSRNewSpatialReference(nullptr), b = OSRNewSpatialReference(nullptr);
    // A text that fails to import on either side ends the chain with false; the result is kept in
    // a variable so that both handles are still destroyed.
    const bool same = OSRImportFromProj4(a, proj4.Cstr()) == OGRERR_NONE &&
                      OSRSetFromUserInput(b, other) == OGRERR_NONE && OSRIsSame(a, b);
    OSRDestroySpatialReference(a);
    OSRDestroySpatialReference(b);
    return same;
}

// The caller owns the new feature; the tests put it straight into a unique_ptr.
EKFeature* Feature(EKGeometry* geometry)
{
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(geometry);
    return feature;
}

// The ring runs counter-clockwise from the lower left corner and repeats that corner to close,
// hence five points for four corners.
EKGeoPolygon3D* Square(double x0, double y0, double size)
{
    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d ring[] = {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}, {x0, y0, 0}};
    polygon->AddPoints(ring, 5);
    return polygon;
}

EKGeoPolyline3D* Line(double x0, double y0, double x1, double y1)
{
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {{x0, y0, 0}, {x1, y1, 0}};
    line->AddPoints(points, 2);
    return line;
}

} // namespace

// EPSG 32650 is UTM zone 50 north, which gives the two fragments looked for. A code that does not
// exist gives an empty text.
TEST(DataHubUtilityTest, EpsgCodesBecomeProj4Texts)
{
    const EKString utm = EKDataHubUtility::ConvertEPSGToProj4(32650);
    EXPECT_NE(utm.Find("+proj=utm"), -1) << utm.Cstr();
    EXPECT_NE(utm.Find("+zone=50"), -1) << utm.Cstr();
    // The text must also be usable by the projection manager, which answers a number of at least 1
    // for it here.
    EXPECT_GE(EKProjManager::Instance()->AddProject(utm), 1);
    EXPECT_TRUE(SameSrs(EKDataHubUtility::ConvertEPSGToProj4(4326), "EPSG:4326"));
    EXPECT_STREQ(EKDataHubUtility::ConvertEPSGToProj4(999999).Cstr(), "");
}

TEST(DataHubUtilityTest, FilesGiveTheirOwnSrs)
{
    TestSupport::TempAppData appData;
    EKGdalEnv::Init();

    // An ESRI ".prj" as GDAL writes it.
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 32650);
    // Switches the definition to ESRI's dialect of WKT, so the test reads what a real ".prj" holds
    // and not OGC names.
    OSRMorphToESRI(srs);
    char* pWkt = nullptr;
    OSRExportToWkt(srs, &pWkt);
    const QString prj = appData.Path() + "/utm.prj";
    ASSERT_TRUE(TestSupport::WriteFile(prj, pWkt));
    // GDAL allocated this text, so it must go back through CPLFree, and only after the file has
    // been written from it.
    CPLFree(pWkt);
    OSRDestroySpatialReference(srs);
    EXPECT_TRUE(SameSrs(EKDataHubUtility::ConvertEsriPrjFileToProj4(Path(prj)), "EPSG:32650"));

    const QString tif = appData.Path() + "/merc.tif";
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), tif.toUtf8().constData(), 4, 4, 1, GDT_Byte, nullptr);
    // Origin at 0, 0 with 100 m pixels; the last value is negative because rows run southwards.
    double transform[6] = {0, 100, 0, 0, 0, -100};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:3857");
    // Closing writes the file out; the lookup below opens it afresh from disk.
    GDALClose(ds);
    EXPECT_TRUE(SameSrs(EKDataHubUtility::GetProj4FromDataFile(Path(tif)), "EPSG:3857"));
    // Looking up the coordinate system must not leave a GDAL side file next to the user's data.
    EXPECT_FALSE(QFile::exists(tif + ".aux.xml"));

    // A file GDAL cannot read falls back to its ".prj" sidecar.
    ASSERT_TRUE(TestSupport::WriteFile(appData.Path() + "/utm.xyz1", "not data"));
    // The sidecar is the "utm.prj" written at the start of this test, matched by the base name
    // "utm".
    EXPECT_TRUE(SameSrs(EKDataHubUtility::GetProj4FromDataFile(Path(appData.Path() + "/utm.xyz1")), "EPSG:32650"));
    EXPECT_STREQ(EKDataHubUtility::ConvertEsriPrjFileToProj4(Path(appData.Path() + "/none.prj")).Cstr(), "");
    EXPECT_STREQ(EKDataHubUtility::GetProj4FromDataFile(Path(appData.Path() + "/none.tif")).Cstr(), "");
}

// With an empty plug-in folder there is nothing to do the work: both operations must report code 0
// and add no features, and the contour call must still return.
TEST(DataHubUtilityTest, WithoutAVectorPluginNothingIsAsked)
{
    TestSupport::TempAppData appData;
    QDir().mkpath(appData.Path() + "/noplugins");
    m_gPluginManager.SetPluginDir(Path(appData.Path() + "/noplugins/"));

    std::unique_ptr<EKFeature> line(Feature(Line(-1, 0.5, 2, 0.5)));
    std::unique_ptr<EKFeature> square(Feature(Square(0, 0, 1)));
    std::unique_ptr<EKFeature> other(Feature(Square(0.5, 0.5, 1)));
    EKFeatureList result;
    int code = -1;
    EKDataHubUtility::EKLineClipPolygon(line.get(), square.get(), result, code);
    EXPECT_EQ(code, 0);
    // Reset, so that the 0 expected below can only come from the union call.
    code = -1;
    EKDataHubUtility::PolygonUnionPolygon(square.get(), other.get(), result, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result.GetCount(), 0);

    float progress = 0.0f;
    const QString out = appData.Path() + "/contours.shp";
    EKDataHubUtility::EKGenerateContourFromDem(Path(appData.Path() + "/dem.tif"), Path(out), progress, 100.0f);
    // Progress reaches 1 although no contours were drawn, so a caller polling it sees the end of
    // the work.
    EXPECT_EQ(EKReadProgress(progress), 1.0f);
    EXPECT_FALSE(QFile::exists(out));
    m_gPluginManager.SetPluginDir("");
}

// Each case passes a missing feature, a missing geometry or one of the wrong kind, and expects
// code 0 with no features. The flag "clip" chooses between the cut, where a is the line and b the
// polygon, and the union.
TEST(DataHubUtilityTest, WrongGeometriesAreRefusedBeforeThePlugin)
{
    std::unique_ptr<EKFeature> point(Feature(new EKGeoPoint3D));
    std::unique_ptr<EKFeature> square(Feature(Square(0, 0, 1)));
    std::unique_ptr<EKFeature> empty(new EKFeature);
    struct Case
    {
        const char* name;
        EKFeature* a;
        EKFeature* b;
        bool clip;
    } cases[] = {
        {"point as the cutting line", point.get(), square.get(), true},
        {"no geometry", empty.get(), square.get(), true},
        {"null feature", nullptr, square.get(), true},
        {"polygon as the cutting line", square.get(), square.get(), true},
        {"point in a union", square.get(), point.get(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKFeatureList result;
        int code = -1;
        if (c.clip)
            EKDataHubUtility::EKLineClipPolygon(c.a, c.b, result, code);
        else
            EKDataHubUtility::PolygonUnionPolygon(c.a, c.b, result, code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(result.GetCount(), 0);
    }
}

TEST(DataHubUtilityTest, TheVectorPluginCutsJoinsAndDrawsContours)
{
    TestSupport::TempAppData appData;
    m_gPluginManager.SetPluginDir("");

    std::unique_ptr<EKFeature> line(Feature(Line(-1, 0.5, 2, 0.5)));
    std::unique_ptr<EKFeature> square(Feature(Square(0, 0, 1)));
    std::unique_ptr<EKFeature> other(Feature(Square(0.5, 0.5, 1)));
    EKFeatureList pieces;
    int code = -1;
    EKDataHubUtility::EKLineClipPolygon(line.get(), square.get(), pieces, code);
    // The line runs from x = -1 to x = 2 at y = 0.5, right across the unit square, so it leaves
    // two halves.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(pieces.GetCount(), 2);
    EKFeatureList joined;
    EKDataHubUtility::PolygonUnionPolygon(square.get(), other.get(), joined, code);
    EXPECT_EQ(code, 3);
    // The squares share the area from 0.5 to 1 on both axes, so their union is a single polygon.
    EXPECT_EQ(joined.GetCount(), 1);

    // A cone 1,000 m high over a flat plain.
    EKGdalEnv::Init();
    const QString dem = appData.Path() + "/cone.tif";
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), dem.toUtf8().constData(), 101, 101, 1, GDT_Float32, nullptr);
    ASSERT_NE(ds, nullptr);
    // The upper left corner lies at 116° E, 40° N, with pixels of 0.01°.
    double transform[6] = {116.0, 0.01, 0, 40.0, 0, -0.01};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:4326");
    std::vector<float> heights(101 * 101);
    // The peak of 1,000 m is at pixel 50, 50 and the slope falls 20 m per pixel, so it reaches 0
    // at a distance of 50 pixels; 25 pixels out it is 500 m high. The max keeps the corners, about
    // 70 pixels away, at 0 instead of negative.
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x)
            heights[y * 101 + x] = std::max(0.0f, 1000.0f - 20.0f * std::hypot(float(x - 50), float(y - 50)));
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 101, 101, heights.data(), 101, 101, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(ds);
    float progress = 0.0f;
    const QString out = appData.Path() + "/contours.shp";
    EKDataHubUtility::EKGenerateContourFromDem(Path(dem), Path(out), progress, 100.0f);
    EXPECT_EQ(EKReadProgress(progress), 1.0f);
    GDALDatasetH contours = EKGdalEnv::Open(Path(out), GDAL_OF_VECTOR);
    ASSERT_NE(contours, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(contours, 0);
    // Flattening drops the Z flag, so lines with or without heights both pass.
    EXPECT_EQ(OGR_GT_Flatten(OGR_L_GetGeomType(layer)), wkbLineString);
    // Steps of 100 m cross the slope at 100, 200 and so on up to 900 m, which makes nine rings.
    // More are allowed, as the levels 0 and 1,000 m only touch the plain and the peak.
    EXPECT_GE(OGR_L_GetFeatureCount(layer, TRUE), 9);
    GDALClose(contours);
}
