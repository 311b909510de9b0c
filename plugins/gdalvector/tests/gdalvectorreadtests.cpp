// Reading vector files into features: geometries, fields, text encodings, DXF texts, loading.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include <cpl_conv.h>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalvectorplugin.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ekpluginmanager.h"
#include "gdalvectorfixtures.h"

using namespace EKC;
using namespace GdalVectorTest;

namespace {

// QString reads the name as UTF-8, so the names with Chinese characters pass through unharmed.
std::string Path(const QTemporaryDir& dir, const char* name)
{
    return (dir.path() + "/" + name).toStdString();
}

// A Web Mercator shapefile of one geometry kind, with its ".prj" written from ESRI text.
void WriteMercator(const std::string& path, OGRwkbGeometryType eType, const char* wkt,
                   char** papszLayerOptions = nullptr, const char* pszValue = nullptr)
{
    // The layer is created without a reference and the ".prj" is written separately below, so the
    // plug-in has ESRI's wording of Web Mercator to recognise. An ASSERT that fails in here leaves
    // only this helper, not the calling test.
    OGRSpatialReference ref;
    ref.importFromEPSG(3857);
    ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [&](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("data", nullptr, eType, papszLayerOptions);
        // A given value also switches the field to a name outside ASCII, so that the name and the
        // value both go through the text encoding.
        OGRFieldDefn name(pszValue ? "\xE5\x90\x8D\xE7\xA7\xB0" : "name", OFTString);
        pLayer->CreateField(&name);
        AddFeature(pLayer, wkt, [&](OGRFeature* f) { f->SetField(0, pszValue ? pszValue : "a"); });
    }));
    char* pszEsri = nullptr;
    OGRSpatialReference esri(ref);
    esri.morphToESRI();
    esri.exportToWkt(&pszEsri);
    const std::string esriText = pszEsri ? pszEsri : "";
    CPLFree(pszEsri);
    ASSERT_TRUE(WriteText(EKFile::ChangeExt(path.c_str(), ".prj").Cstr(), esriText));
}

// Web Mercator metres of a longitude/latitude.
void ToMercator(double lon, double lat, double& x, double& y)
{
    // The forward formula on a sphere of radius 6378137, written out so that the expected numbers
    // do not come from the library under test. Latitude 0 gives tan(pi / 4) = 1 and so y = 0; lat
    // * pi / 360 is half the latitude in radians.
    x = lon * M_PI / 180.0 * 6378137.0;
    y = std::log(std::tan(M_PI / 4.0 + lat * M_PI / 360.0)) * 6378137.0;
}

// Null for a missing or empty list as well as for a feature without geometry, so callers check one
// pointer.
EKGeometry* FirstGeometry(EKFeatureList* pList)
{
    return pList && pList->GetCount() > 0 ? pList->GetAt(0)->GetGeometry() : nullptr;
}

} // namespace

// Writes a point, a line and a polygon in metres, once with plain and once with Chinese names and
// text, and expects the original degrees back. The tolerance of 1e-7 degrees is about one
// centimetre on the ground.
TEST(GdalVectorRead, MercatorShapefilesReadBackInDegrees)
{
    QTemporaryDir dir;
    const double lons[3] = {116.3, 116.5, 116.9}, lats[3] = {39.8, 40.1, 39.9};
    double x[3], y[3];
    for (int i = 0; i < 3; ++i)
        ToMercator(lons[i], lats[i], x[i], y[i]);
    char wkt[3][512];
    snprintf(wkt[0], 512, "POINT (%.6f %.6f)", x[0], y[0]);
    snprintf(wkt[1], 512, "LINESTRING (%.6f %.6f,%.6f %.6f,%.6f %.6f)", x[0], y[0], x[1], y[1], x[2], y[2]);
    // The ring repeats its first corner to close. The corners run clockwise, the order shapefiles
    // use for outer rings, so they can be compared by index after reading.
    snprintf(wkt[2], 512, "POLYGON ((%.6f %.6f,%.6f %.6f,%.6f %.6f,%.6f %.6f))", x[0], y[0], x[1], y[1], x[2], y[2],
             x[0], y[0]);
    const OGRwkbGeometryType types[3] = {wkbPoint, wkbLineString, wkbPolygon};
    // Has the driver store the names and values as UTF-8 in the ".dbf".
    char* utf8[] = {const_cast<char*>("ENCODING=UTF-8"), nullptr};
    for (bool chinese : {false, true})
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(std::to_string(k) + (chinese ? " chinese" : ""));
            // The strings built in this expression live until it ends, by which time Path has made
            // its own copy.
            const std::string path =
                Path(dir, chinese ? ("\xE5\x8C\x97\xE4\xBA\xAC" + std::to_string(k) + ".shp").c_str()
                                  : ("m" + std::to_string(k) + ".shp").c_str());
            WriteMercator(path, types[k], wkt[k], chinese ? utf8 : nullptr,
                          chinese ? "\xE5\x8C\x97\xE4\xBA\xAC" : nullptr);
            EKGdalVectorPlugin plugin;
            ASSERT_TRUE(plugin.Open(path.c_str(), ""));
            EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
            EKFeatureList* pList = plugin.GetAllFeature();
            ASSERT_EQ(pList->GetCount(), 1);
            EKGeometry* pGeometry = FirstGeometry(pList);
            ASSERT_NE(pGeometry, nullptr);
            std::vector<EKPoint3d> points;
            if (k == 0)
                points.push_back(pGeometry->GetPosition());
            else
            {
                // The cast is unchecked, so it holds only because k is 1 or 2 here, a line or a
                // polygon; the point was handled above.
                auto* pParts = static_cast<EKGeoPartsGeometry*>(pGeometry);
                ASSERT_EQ(pParts->GetSubCount(), 1);
                for (int i = 0; i < pParts->GetSubPntCount(0); ++i)
                    points.push_back(pParts->GetPoints(0)[i]);
            }
            // The bounds are in degrees like the points, although the file is in metres.
            const EKRect2d& ll = plugin.GetLatLonBounds();
            // The polygon gives four points, and i % 3 maps the closing one, index 3, back to
            // corner 0.
            for (size_t i = 0; i < points.size(); ++i)
            {
                EXPECT_NEAR(points[i].x, lons[i % 3], 1e-7);
                EXPECT_NEAR(points[i].y, lats[i % 3], 1e-7);
                EXPECT_TRUE(ll.PtInRect(points[i].x, points[i].y, 1e-9));
            }
            EXPECT_EQ(pList->GetAt(0)->GetString(0), EKString(chinese ? "\xE5\x8C\x97\xE4\xBA\xAC" : "a"));
        }
}

// Writes the same GBK bytes as field name and value and expects UTF-8 from both, once with a
// ".cpg" naming the encoding and once with none, where the plug-in has to recognise the bytes by
// itself.
TEST(GdalVectorRead, GbkAttributesWithoutOrWithCodePage)
{
    QTemporaryDir dir;
    const char* gbk = "\xB1\xB1\xBE\xA9"; // 北京 in GBK
    const char* utf8 = "\xE5\x8C\x97\xE4\xBA\xAC";
    for (bool cpg : {false, true})
    {
        SCOPED_TRACE(cpg ? "cpg GBK" : "LDID 0");
        const std::string path = Path(dir, cpg ? "gbk_cpg.shp" : "gbk.shp");
        char* opts[] = {const_cast<char*>("ENCODING="), nullptr};
        ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [&](GDALDataset* pDS) {
            OGRLayer* pLayer = pDS->CreateLayer("gbk", nullptr, wkbPoint, opts);
            OGRFieldDefn field(gbk, OFTString);
            pLayer->CreateField(&field);
            AddFeature(pLayer, "POINT (116 40)", [&](OGRFeature* f) { f->SetField(0, gbk); });
        }));
        const std::string cpgPath = EKFile::ChangeExt(path.c_str(), ".cpg").Cstr();
        // Removes any ".cpg" the driver may have written, so that the two cases differ only in the
        // one written below.
        std::remove(cpgPath.c_str());
        if (cpg)
        {
            ASSERT_TRUE(WriteText(cpgPath, "GBK"));
        }
        EKGdalVectorPlugin plugin;
        ASSERT_TRUE(plugin.Open(path.c_str(), ""));
        ASSERT_EQ(plugin.GetFields()->GetSize(), 1);
        EXPECT_EQ((*plugin.GetFields())[0].GetName(), EKString(utf8));
        EXPECT_EQ(plugin.GetAllFeature()->GetAt(0)->GetString(0), EKString(utf8));
    }
}

// Checks the type each OGR field turns into, then the values, and that the features of two layers
// land in one list with IDs running on across them.
TEST(GdalVectorRead, FieldTypesMapAndTwoLayersShareOneList)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "fields.gpkg");
    // The GeoPackage keeps times as text; the time type is checked on GeoJSON below.
    const OGRFieldType types[7] = {OFTInteger, OFTBinary, OFTReal, OFTString, OFTDate, OFTString, OFTDateTime};
    // The expected GetType() codes, matched by position with the types above: OFTInteger gives 4,
    // OFTBinary 11 and so on.
    const int codes[7] = {4, 11, 7, 10, 8, 10, 23};
    ASSERT_TRUE(WriteVector("GPKG", path, [&](GDALDataset* pDS) {
        // This layer has one field and the other has seven; GetFields is expected to give the
        // seven.
        OGRLayer* pFirst = pDS->CreateLayer("first", nullptr, wkbPoint, nullptr);
        OGRFieldDefn only("only", OFTString);
        pFirst->CreateField(&only);
        AddFeature(pFirst, "POINT (1 1)");
        OGRLayer* pLayer = pDS->CreateLayer("second", nullptr, wkbPoint, nullptr);
        for (int i = 0; i < 7; ++i)
        {
            OGRFieldDefn field(("f" + std::to_string(i)).c_str(), types[i]);
            pLayer->CreateField(&field);
        }
        AddFeature(pLayer, "POINT (2 2)", [](OGRFeature* f) {
            f->SetField(0, 42);
            GByte bytes[3] = {1, 2, 3};
            f->SetField(1, 3, bytes);
            f->SetField(2, 2.5);
            f->SetField(3, "s");
            f->SetField(4, 0, 1, 1); // year 0 stays unset
            f->SetField(5, "t");
            f->SetField(6, 2020, 5, 6, 7, 8, 9.0f);
        });
    }));
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(path.c_str(), ""));
    // No layer has a reference, and points at (1, 1) and (2, 2) fit into degrees.
    EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_LATLON);
    ASSERT_EQ(plugin.GetFields()->GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((*plugin.GetFields())[i].GetType(), codes[i]) << i;
    EKFeatureList* pList = plugin.GetAllFeature();
    ASSERT_EQ(pList->GetCount(), 2);
    EKFeature* pFeature = pList->GetAt(1);
    // The ID counts through both layers: the single feature of the first has 1, so this one has 2.
    EXPECT_EQ(pFeature->GetID(), 2);
    EXPECT_EQ(pFeature->GetINT32(0), 42);
    EXPECT_EQ(pFeature->GetBinary(1).size(), 3u);
    EXPECT_DOUBLE_EQ(pFeature->GetDouble(2), 2.5);
    EXPECT_EQ(pFeature->GetString(3), EKString("s"));
    int y = 0, mo, d, h, mi, s;
    // An unset date may show either as a false result or as a year below 1; both are accepted.
    EXPECT_TRUE(!pFeature->GetDate(4, y, mo, d, h, mi, s) || y < 1);
    ASSERT_TRUE(pFeature->GetDate(6, y, mo, d, h, mi, s));
    // Packs the parts into one number so that a single check covers them: 2020 * 10000 + 5 * 100 +
    // 6 = 20200506, and 70809 stands for 07:08:09.
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20200506);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 70809);

    const std::string json = Path(dir, "time.geojson");
    // The GeoJSON driver works out field types from the values, and text of this form becomes a
    // time field.
    ASSERT_TRUE(WriteText(json, "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                                "{\"t\":\"12:30:15\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,1]}}]}"));
    EKGdalVectorPlugin timed;
    ASSERT_TRUE(timed.Open(json.c_str(), ""));
    ASSERT_EQ(timed.GetFields()->GetSize(), 1);
    EXPECT_EQ((*timed.GetFields())[0].GetType(), 22);
}

// Compares values as read from a file with values stored through the typed setters, so that both
// ways of filling a feature stay interchangeable.
TEST(GdalVectorRead, ReadValuesMatchWhatTheSettersStore)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "values.gpkg");
    const OGRFieldType types[5] = {OFTInteger, OFTInteger64, OFTReal, OFTString, OFTDate};
    ASSERT_TRUE(WriteVector("GPKG", path, [&](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("values", nullptr, wkbPoint, nullptr);
        for (int i = 0; i < 5; ++i)
        {
            OGRFieldDefn field(("f" + std::to_string(i)).c_str(), types[i]);
            pLayer->CreateField(&field);
        }
        AddFeature(pLayer, "POINT (1 1)", [](OGRFeature* f) {
            f->SetField(0, -7);
            // Too large for 32 bits, whose limit is 2147483647, yet exact as a double. The
            // expected row below stores it with SetDouble, since 64-bit integers are read as
            // doubles.
            f->SetField(1, GIntBig(12345678901));
            f->SetField(2, 0.125);
            f->SetField(3, "a text longer than the twenty-two bytes kept inline");
            f->SetField(4, 2021, 2, 3);
        });
        // Nothing set: every value keeps its type's default.
        AddFeature(pLayer, "POINT (2 2)");
        AddFeature(pLayer, "POINT (3 3)", [](OGRFeature* f) { f->SetField(3, "short"); });
    }));
    EKGdalVectorPlugin plugin;
    std::unique_ptr<EKFeatureList> list(plugin.Read(path.c_str(), ""));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 3);
    // Each row as the typed setters store it on a feature of the same fields.
    const std::function<void(EKFeature&)> expected[3] = {
        [](EKFeature& f) {
            f.SetINT32(0, -7);
            f.SetDouble(1, 12345678901.0);
            f.SetDouble(2, 0.125);
            f.SetString(3, "a text longer than the twenty-two bytes kept inline");
            f.SetDate(4, EKTime(2021, 2, 3, 0, 0, 0));
        },
        [](EKFeature&) {},
        [](EKFeature& f) { f.SetString(3, "short"); },
    };
    for (int n = 0; n < 3; ++n)
    {
        const EKFeature* pRead = list->GetAt(n);
        EKFeature made;
        // Sharing the field definitions gives the new feature the same types and defaults, so that
        // even the values nobody set can be compared.
        made.SetSharedFieldDefs(pRead->GetSharedFieldDefs());
        expected[n](made);
        ASSERT_EQ(pRead->GetFieldCount(), 5);
        for (int i = 0; i < 5; ++i)
        {
            // The kind is checked apart from the value, so a value stored under another type is
            // reported as such.
            EXPECT_EQ(pRead->GetValue(i).GetKind(), made.GetValue(i).GetKind()) << n << " " << i;
            EXPECT_TRUE(pRead->GetValue(i) == made.GetValue(i)) << n << " " << i;
        }
    }
}

TEST(GdalVectorRead, StylesComeFromTheStyleFieldWhenFeaturesCarryNone)
{
    QTemporaryDir dir;
    // A CSV column named OGR_STYLE is where OGR takes a feature's style from.
    const std::string csv = Path(dir, "styled.csv");
    // The first row has a pen and the second an empty style cell. The WKT column supplies the
    // geometry.
    ASSERT_TRUE(WriteText(csv, "WKT,OGR_STYLE,name\n"
                               "\"LINESTRING (1 1,2 2)\",\"PEN(c:#ff0000)\",a\n"
                               "\"LINESTRING (1 1,3 3)\",,b\n"));
    EKGdalVectorPlugin plugin;
    std::unique_ptr<EKFeatureList> list(plugin.Read(csv.c_str(), ""));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 2);
    auto* pStyled = dynamic_cast<EKSimpleLineStyle3D*>(list->GetAt(0)->GetGeometry()->GetStyle());
    ASSERT_NE(pStyled, nullptr);
    EKColor3 red;
    // "#ff0000" names no alpha, so the colour is expected to be fully opaque.
    red.SetValue4i(255, 0, 0, 255);
    EXPECT_EQ(pStyled->GetLineColor(), red);
    // An empty style must leave the geometry without a style object, not with a default one.
    EXPECT_EQ(list->GetAt(1)->GetGeometry()->GetStyle(), nullptr);
}

// One layer of unknown geometry type holds each kind in turn. Parts of a line and rings of a
// polygon become subs of one geometry, while several polygons or points become a multi-geometry.
TEST(GdalVectorRead, GeometryKindsMapToEngineGeometries)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "kinds.geojson");
    ASSERT_TRUE(WriteVector("GeoJSON", path, [](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("kinds", nullptr, wkbUnknown, nullptr);
        AddFeature(pLayer, "MULTILINESTRING ((0 0,1 1),(2 2,3 3,4 4))");
        AddFeature(pLayer, "MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))");
        AddFeature(pLayer, "POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,3 2,3 3,2 2))");
        // A feature without geometry is left out of the list, so five are written, four are read,
        // and the multipoint moves up to index 3.
        AddFeature(pLayer, nullptr);
        AddFeature(pLayer, "MULTIPOINT (1 2,3 4)");
    }));
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(path.c_str(), ""));
    EKFeatureList* pList = plugin.GetAllFeature();
    ASSERT_EQ(pList->GetCount(), 4);
    auto* pLine = dynamic_cast<EKGeoPolyline3D*>(pList->GetAt(0)->GetGeometry());
    ASSERT_NE(pLine, nullptr);
    // Both parts stay in one polyline, with two and three points.
    EXPECT_EQ(pLine->GetSubCount(), 2);
    EXPECT_EQ(pLine->GetSubPntCount(1), 3);
    auto* pMulti = dynamic_cast<EKGeoMultiGeometry*>(pList->GetAt(1)->GetGeometry());
    ASSERT_NE(pMulti, nullptr);
    ASSERT_EQ(pMulti->GetCount(), 2);
    EXPECT_EQ(pMulti->GetGeometry(1)->GetType(), EKGeometry::GEO_POLYGON);
    auto* pPolygon = dynamic_cast<EKGeoPolygon3D*>(pList->GetAt(2)->GetGeometry());
    ASSERT_NE(pPolygon, nullptr);
    // The outer ring and the hole count as one sub each.
    EXPECT_EQ(pPolygon->GetSubCount(), 2);
    auto* pPoints = dynamic_cast<EKGeoMultiGeometry*>(pList->GetAt(3)->GetGeometry());
    ASSERT_NE(pPoints, nullptr);
    EXPECT_EQ(pPoints->GetGeometry(0)->GetType(), EKGeometry::GEO_POINT);
}

// A list field is read as a single text. The three features cover a list of two, of which "x" is
// kept, an empty list, and a list whose first entry is not UTF-8.
TEST(GdalVectorRead, StringListsGiveTheirFirstEntryAndEmptyStaysUnset)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "lists.geojson");
    ASSERT_TRUE(WriteVector("GeoJSON", path, [](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("lists", nullptr, wkbPoint, nullptr);
        OGRFieldDefn field("tags", OFTStringList);
        pLayer->CreateField(&field);
        AddFeature(pLayer, "POINT (2 2)", [](OGRFeature* f) {
            char* two[] = {const_cast<char*>("x"), const_cast<char*>("y"), nullptr};
            f->SetField(0, two);
        });
        AddFeature(pLayer, "POINT (1 1)", [](OGRFeature* f) {
            // Just the closing null, which makes a list of no entries.
            char* empty[] = {nullptr};
            f->SetField(0, empty);
        });
        // 北京 as GBK bytes, as a source without code page hands them over.
        AddFeature(pLayer, "POINT (3 3)", [](OGRFeature* f) {
            char* gbk[] = {const_cast<char*>("\xB1\xB1\xBE\xA9"), const_cast<char*>("z"), nullptr};
            f->SetField(0, gbk);
        });
    }));
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(path.c_str(), ""));
    EKFeatureList* pList = plugin.GetAllFeature();
    ASSERT_EQ(pList->GetCount(), 3);
    EXPECT_EQ(pList->GetAt(0)->GetString(0), EKString("x"));
    EXPECT_TRUE(pList->GetAt(1)->GetString(0).IsEmpty());
    // The entry comes back recoded from GBK to UTF-8, as ordinary text fields do.
    EXPECT_EQ(pList->GetAt(2)->GetString(0), EKString("\xE5\x8C\x97\xE4\xBA\xAC"));
}

// Reads one drawing with point loading on and then off. When on, the label goes into a folder
// "Texts" ahead of the line; when off, only the line is left.
TEST(GdalVectorRead, DxfTextsGoToTheirFolderOnlyWhenPointsAreLoaded)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "text.dxf");
    ASSERT_TRUE(WriteVector("DXF", path, [](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
        AddFeature(pLayer, "POINT (1 2)", [](OGRFeature* f) { f->SetStyleString("LABEL(f:\"Arial\",t:\"Hello\",p:5,w:80)"); });
        AddFeature(pLayer, "LINESTRING (0 0,5 5)");
    }));
    // The switch is global to the process, so its earlier value is kept and restored after the
    // loop.
    const bool bWas = EKFile::IsLoadCADPoint();
    for (bool load : {true, false})
    {
        SCOPED_TRACE(load);
        EKFile::SetLoadCADPoint(load);
        EKGdalVectorPlugin plugin;
        ASSERT_TRUE(plugin.Open(path.c_str(), ""));
        // GDAL's configuration options apply to the whole process, so one left behind by Open
        // would change how later drawings are decoded. GDAL also looks in the environment for this
        // name, so the check needs it unset there too.
        EXPECT_EQ(CPLGetConfigOption("DXF_ENCODING", nullptr), nullptr);
        EKFeatureList* pList = plugin.GetAllFeature();
        ASSERT_EQ(pList->GetCount(), load ? 2 : 1);
        EKFeature* pLine = pList->GetAt(load ? 1 : 0);
        // The skipped text still uses up a number: the line has ID 2 with loading off, although it
        // is alone in the list, and ID 3 with loading on, because the folder takes 1.
        EXPECT_EQ(pLine->GetID(), 2 + (load ? 1 : 0));
        EXPECT_EQ(pLine->GetGeometry()->GetType(), EKGeometry::GEO_POLYLINE);
        if (!load)
            continue;
        auto* pFolder = dynamic_cast<EKFeatureFolder*>(pList->GetAt(0));
        ASSERT_NE(pFolder, nullptr);
        EXPECT_EQ(pFolder->GetName(), EKString("Texts"));
        EXPECT_EQ(pFolder->GetID(), 1);
        ASSERT_EQ(pFolder->GetFeatureList()->GetCount(), 1);
        EKFeature* pText = pFolder->GetFeatureList()->GetAt(0);
        auto* pMarker = dynamic_cast<EKGeoMarker*>(pText->GetGeometry());
        ASSERT_NE(pMarker, nullptr);
        EXPECT_EQ(pMarker->GetText(), EKString("Hello"));
        EXPECT_EQ(pMarker->GetName(), EKString("Hello"));
        const int nText = pText->GetFieldIndex("Text");
        ASSERT_GE(nText, 0);
        // The words are on the marker, and the "Text" field is left empty rather than repeating
        // them.
        EXPECT_TRUE(pText->GetString(nText).IsEmpty());
        // The label style survives the DXF round trip.
        auto* pStyle = dynamic_cast<EKMarkerStyle3D*>(pMarker->GetStyle());
        ASSERT_NE(pStyle, nullptr);
        ASSERT_NE(pStyle->GetTextStyle(), nullptr);
        // The "p:5" of the style string is expected back as alignment 4, and "w:80" below as
        // weight -80.
        EXPECT_EQ(pStyle->GetTextStyle()->GetAlign(), 4);
        EXPECT_EQ(pStyle->GetTextStyle()->GetWeight(), -80);
    }
    EKFile::SetLoadCADPoint(bWas);
}

// Follows the feature list through the life of a plug-in: read once, returned again by a second
// Open, and still there after Release.
TEST(GdalVectorRead, OpenReadsOnceAndReleaseKeepsTheList)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "once.geojson");
    ASSERT_TRUE(WriteVector("GeoJSON", path, [](GDALDataset* pDS) {
        AddFeature(pDS->CreateLayer("once", nullptr, wkbPoint, nullptr), "POINT (1 1)");
    }));
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(path.c_str(), ""));
    EKFeatureList* pFirst = plugin.GetAllFeature();
    // With the file gone, the second Open below can succeed only from what the plug-in already
    // holds.
    std::remove(path.c_str());
    EXPECT_TRUE(plugin.Open(""));
    // The same pointer, so the list was not rebuilt and pointers held by a caller stay good.
    EXPECT_EQ(plugin.GetAllFeature(), pFirst);
    EXPECT_EQ(plugin.GetMaxID(), 1);
    // Moves the type away from EKGRT_LATLON first, so that the check after Release shows a real
    // reset.
    ASSERT_TRUE(plugin.ImportProjectionRefFromESPG("3857"));
    plugin.Release();
    EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_LATLON);
    // Release resets the system but keeps the list.
    EXPECT_EQ(plugin.GetAllFeature(), pFirst);

    EKGdalVectorPlugin missing;
    EXPECT_FALSE(missing.Open((path + ".none").c_str(), ""));
    // IsOpened is true even after a failed Open, so success has to be taken from the result of
    // Open.
    EXPECT_TRUE(missing.IsOpened());
}

// An orthographic projection shows only one half of the globe, a disc of radius 6378137 around the
// origin. Coordinates beyond it have no longitude or latitude, so they make the conversion fail
// for chosen vertices only.
TEST(GdalVectorRead, FailedVerticesAreDroppedNotInvented)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "ortho.gpkg");
    const char* ortho = "+proj=ortho +lat_0=0 +lon_0=0 +R=6378137";
    ASSERT_TRUE(WriteVector("GPKG", path, [&](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("ortho", nullptr, wkbUnknown, nullptr);
        // The third vertex, at x = 7000000, lies outside the disc, and the other three lie inside.
        AddFeature(pLayer, "LINESTRING (0 0,1000000 1000000,7000000 0,2000000 0)");
        // Three of the five outer vertices, those at x = 7000000, lie outside the disc. The two
        // that remain cannot form a ring, so the whole polygon is dropped even though its hole
        // converts without trouble.
        AddFeature(pLayer,
                   "POLYGON ((7000000 0,7000000 1000000,0 1000000,0 0,7000000 0),"
                   "(100000 100000,200000 100000,200000 200000,100000 100000))");
    }));
    EKGdalVectorPlugin plugin;
    // The layer has no system of its own, so the projection comes in as the argument.
    ASSERT_TRUE(plugin.Open(path.c_str(), ortho));
    EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
    EKFeatureList* pList = plugin.GetAllFeature();
    // The line alone is left; the polygon must not appear as a feature made of its hole.
    ASSERT_EQ(pList->GetCount(), 1);
    auto* pLine = dynamic_cast<EKGeoPolyline3D*>(pList->GetAt(0)->GetGeometry());
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->GetSubPntCount(0), 3);
    // On the equator the inverse is simply asin(x / R): 2000000 / 6378137 gives about 18.27
    // degrees. Finding it at index 2 shows that the vertex after the dropped one moved up.
    EXPECT_NEAR(pLine->GetPoints(0)[2].x, std::asin(2000000.0 / 6378137.0) * 180.0 / M_PI, 1e-7);
    const EKRect2d& ll = plugin.GetLatLonBounds();
    // A failed conversion yields infinite values, and a single one taken into the bounds would
    // spoil them.
    EXPECT_TRUE(std::isfinite(ll.left) && std::isfinite(ll.right) && std::isfinite(ll.top) &&
                std::isfinite(ll.bottom));
}

// Goes through the plug-in manager instead of making the class directly, which checks that the
// built library is found by the suffix ".shp" and can be used through the general interfaces.
TEST(GdalVectorRead, ManagerLoadsThePluginForVectorSuffixes)
{
    // The manager is shared by the tests in this process, so the folder is set back to empty at
    // the end.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    QTemporaryDir dir;
    const std::string path = Path(dir, "load.shp");
    ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [](GDALDataset* pDS) {
        AddFeature(pDS->CreateLayer("load", nullptr, wkbPoint, nullptr), "POINT (10 20)");
    }));
    // The caller owns the plug-in it gets, hence the unique_ptr.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".shp"));
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->IsVectorSourcePlugin());
    EXPECT_EQ(plugin->m_aExtNames.GetSize(), 0);
    // The manager hands out an EKPlugin; the reading methods belong to EKVectorSource, so the cast
    // has to succeed before Open can be called.
    auto* pSource = dynamic_cast<EKVectorSource*>(plugin.get());
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(pSource->Open(path.c_str(), ""));
    EXPECT_EQ(pSource->GetAllFeature()->GetCount(), 1);
    m_gPluginManager.SetPluginDir("");
}

// A shapefile whose attribute table broke off must be reported as a failure. Taken for an empty
// file, it would hide the loss from the caller.
TEST(GdalVectorRead, AShapefileCutShortIsRefusedNotReadAsEmpty)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "cut.shp");
    ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("cut", nullptr, wkbPolygon, nullptr);
        OGRFieldDefn name("NAME", OFTString);
        pLayer->CreateField(&name);
        for (const char* value : {"a", "b"})
            AddFeature(pLayer, "POLYGON ((0 0,1 0,1 1,0 0))", [&](OGRFeature* f) { f->SetField(0, value); });
    }));
    {
        EKGdalVectorPlugin whole;
        // Shows first that the file is good, so that the later refusal can only come from the cut.
        // The block ends before the cut, which releases the plug-in's hold on the files.
        ASSERT_TRUE(whole.Open(path.c_str(), ""));
        EXPECT_EQ(whole.GetAllFeature()->GetCount(), 2);
    }
    // Only the ".dbf" is shortened, to its header and three bytes; the ".shp" still holds both
    // polygons.
    ASSERT_TRUE(CutDbfInFirstRecord(path));

    EKGdalVectorPlugin cut;
    EXPECT_FALSE(cut.Open(path.c_str(), ""));
    // Null, not an empty list, so a caller has to check the result of Open before using the list.
    EXPECT_EQ(cut.GetAllFeature(), nullptr);
}
