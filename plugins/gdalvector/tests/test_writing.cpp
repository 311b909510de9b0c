// Writing feature lists through OGR: layers, fields, coordinate systems, delegation, failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ogrsf_frmts.h>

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
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektime.h"
#include "gdalvectorfixtures.h"
#include "gdalvectorplugindir.h"

using namespace EKC;
using namespace GdalVectorTest;

namespace {

// Spelled as UTF-8 bytes, so the value does not depend on the encoding the compiler assumes for
// the source. The field name takes 6 bytes here and 4 in CP936, within the 10 that a DBF field
// name may have.
const char* const kName = "\xE5\x90\x8D\xE7\xA7\xB0";    // 名称
const char* const kBeijing = "\xE5\x8C\x97\xE4\xBA\xAC"; // 北京

EKFieldAttrs NameField()
{
    EKFieldAttrs fields;
    fields.Add(EKFieldAttr(kName, EKFieldAttr::FT_STRING, 20));
    return fields;
}

EKGeometry* Point(double x, double y)
{
    // Made with new and returned bare; the callers pass it straight on to a feature or a
    // multi-geometry.
    return new EKGeoPoint3D(x, y, 0);
}

EKGeoPolyline3D* Polyline(std::vector<EKPoint3d> points)
{
    EKGeoPolyline3D* pLine = new EKGeoPolyline3D;
    // All points go in as one part, so the result is a single line string.
    pLine->AddSub(points.data(), (int)points.size());
    return pLine;
}

EKGeoPolygon3D* Square(double x, double y)
{
    EKGeoPolygon3D* pPolygon = new EKGeoPolygon3D;
    // A ring 0.1 degrees wide, anticlockwise from the lower left corner. The first corner is not
    // repeated at the end.
    const std::vector<EKPoint3d> ring{{x, y, 0}, {x + 0.1, y, 0}, {x + 0.1, y + 0.1, 0}, {x, y + 0.1, 0}};
    pPolygon->AddSub(ring.data(), (int)ring.size());
    return pPolygon;
}

EKFeature* Feature(EKGeometry* pGeometry, const char* pszName = kBeijing)
{
    EKFeature* pFeature = new EKFeature;
    pFeature->SetGeometryDirectly(pGeometry);
    // The field has to be defined before it is filled, since index 0 below refers to this
    // definition.
    pFeature->SetFieldAttrs(NameField());
    pFeature->SetString(0, pszName);
    return pFeature;
}

// Two points, a line and a polygon, the second point and the polygon inside a folder.
std::unique_ptr<EKFeatureList> MixedList()
{
    auto list = std::make_unique<EKFeatureList>();
    list->Add(Feature(Point(116.3, 39.9)), true);
    list->Add(Feature(Polyline({{116.3, 39.9, 0}, {116.4, 40.0, 0}})), true);
    // The folder makes the list hold three entries but four geometries. Tests that look at written
    // layers expect 4 in all, while the one that looks at the list handed to another plug-in
    // expects 3.
    EKFeatureFolder* pFolder = new EKFeatureFolder;
    pFolder->SetName("folder");
    pFolder->GetFeatureList()->Add(Feature(Point(116.5, 40.1)), true);
    pFolder->GetFeatureList()->Add(Feature(Square(116.3, 39.9)), true);
    list->Add(pFolder, true);
    return list;
}

// Keeps a file open for one scope and closes it at the end. p is null when the file does not open,
// so tests check it before use. Layers taken from it are invalid once it is gone.
struct Dataset
{
    explicit Dataset(const QString& path)
        : p(GDALDataset::FromHandle(EKGdalEnv::Open(path.toStdString().c_str(), GDAL_OF_VECTOR)))
    {
    }
    ~Dataset()
    {
        if (p)
            GDALClose(p);
    }
    GDALDataset* p;
};

QStringList Entries(const QString& folder)
{
    // Hidden entries are listed too, so temporary folders whose names start with a dot show up in
    // comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool HasSaveFolder(const QString& folder)
{
    // The leading dot makes the folder hidden on Unix-like systems, so without QDir::Hidden the
    // pattern would match nothing there and the check would always pass.
    return !QDir(folder).entryList({".orvanta-save-*"}, QDir::Dirs | QDir::Hidden).isEmpty();
}

// Shared by all tests of the program, so a test has to clear it before the save that it records.
std::vector<std::pair<double, std::string>> g_progress;

int RecordProgress(double dFraction, const char* pszMessage, void*)
{
    g_progress.emplace_back(dFraction, pszMessage);
    // In GDAL's progress convention a nonzero result means go on and 0 means cancel.
    return 1;
}

// A 3857 shapefile of one point with a "name" field, made by OGR.
void WriteMercatorPoint(const std::string& path)
{
    OGRSpatialReference ref;
    ref.importFromEPSG(3857);
    // The WKT point below is in metres and lies near 116.4 east, 39.9 north: 12958000 / 111319.49
    // is about 116.4. Tests use this to tell kept coordinates from converted ones.
    ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [&](GDALDataset* pDS) {
        OGRLayer* pLayer = pDS->CreateLayer("src", &ref, wkbPoint, nullptr);
        OGRFieldDefn name("name", OFTString);
        pLayer->CreateField(&name);
        AddFeature(pLayer, "POINT (12958000 4852000)", [](OGRFeature* f) { f->SetField(0, "a"); });
    }));
}

bool IsEpsg(const OGRSpatialReference* pRef, int nCode)
{
    OGRSpatialReference ref;
    ref.importFromEPSG(nCode);
    // EPSG:4326 is defined with latitude first, while files mostly hold longitude first, so the
    // axis mapping may differ for the same system. EQUIVALENT also accepts differences in names
    // and other details that do not change the meaning.
    const char* apszOptions[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", "CRITERION=EQUIVALENT", nullptr};
    // A missing system gives false, so a layer written without one fails the check instead of
    // crashing it.
    return pRef && pRef->IsSame(&ref, apszOptions);
}

bool LayerIsEpsg(OGRLayer* pLayer, int nCode)
{
    // Accepts a null layer as well, so the result of GetLayer(0) can be passed without a check.
    return pLayer && IsEpsg(pLayer->GetSpatialRef(), nCode);
}

bool WktIsEpsg(const EKString& wkt, int nCode)
{
    OGRSpatialReference ref;
    // Text that does not parse counts as a different system; IsEpsg is not reached then.
    return ref.importFromWkt(wkt.Cstr()) == OGRERR_NONE && IsEpsg(&ref, nCode);
}

class GdalVectorWrite : public WithTestPlugins
{
};

// The plug-in with its style writing reachable from the tests.
class StyleWriter : public EKGdalVectorPlugin
{
public:
    // Runs the style writing on a feature that belongs to no layer or file and returns the text it
    // left there, so styles can be tested without saving anything.
    static std::string StyleString(EKStyle* pStyle, const char* pszMarkerText = "")
    {
        OGRFeatureDefn* pDefn = new OGRFeatureDefn("style");
        // A new definition starts with a count of 0. This reference keeps it alive when the
        // feature, which holds one of its own, is destroyed; Release then drops the last one and
        // frees it.
        pDefn->Reference();
        OGRFeature* pFeature = OGRFeature::CreateFeature(pDefn);
        ToOgrStyle(pFeature, pStyle, pszMarkerText);
        // The text belongs to the feature, so it is copied before the feature goes. GetStyleString
        // gives null when no style was set, and std::string must not be built from null.
        const std::string style = pFeature->GetStyleString() ? pFeature->GetStyleString() : "";
        OGRFeature::DestroyFeature(pFeature);
        pDefn->Release();
        return style;
    }
};

EKColor3 Rgba(int r, int g, int b, int a)
{
    EKColor3 color;
    color.SetValue4i(r, g, b, a);
    return color;
}

} // namespace

TEST_F(GdalVectorWrite, ShapefilesSplitByKindAndOtherFormatsTakeOneLayer)
{
    QTemporaryDir dir;
    auto list = MixedList();
    EKFieldAttrs fields = NameField();
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.SaveFeaturesAs(list.get(), &fields, (dir.path() + "/roads.shp").toStdString().c_str(),
                                      nullptr, nullptr));
    // A shapefile layer holds one kind of geometry, so the list becomes three files. The points
    // keep the plain name, the other kinds add theirs. The count of 2 for the points includes the
    // one inside the folder.
    const struct
    {
        const char* file;
        OGRwkbGeometryType type;
        int count;
    } layers[] = {{"roads.shp", wkbPoint25D, 2}, {"roads_Polyline.shp", wkbLineString25D, 1},
                  {"roads_Polygon.shp", wkbPolygon25D, 1}};
    for (const auto& layer : layers)
    {
        SCOPED_TRACE(layer.file);
        Dataset ds(dir.path() + "/" + layer.file);
        ASSERT_TRUE(ds.p);
        OGRLayer* pLayer = ds.p->GetLayer(0);
        EXPECT_EQ(layer.type, pLayer->GetGeomType());
        EXPECT_EQ(layer.count, pLayer->GetFeatureCount());
        // Neither the caller nor the accessor named a system, so WGS 84 is expected.
        EXPECT_TRUE(LayerIsEpsg(pLayer, 4326));
        std::unique_ptr<OGRFeature> feature(pLayer->GetNextFeature());
        ASSERT_TRUE(feature);
        // Read back as UTF-8 although the file is in CP936, as the .cpg below states: the driver
        // converts by that code page.
        EXPECT_STREQ(kBeijing, feature->GetFieldAsString(kName));
        // Drops the four characters of ".shp": "roads_Polyline.shp" gives "roads_Polyline", the
        // base name its companion files share.
        const QString title = QString(layer.file).chopped(4);
        EXPECT_EQ(QByteArray("CP936"), TestSupport::ReadFile(dir.path() + "/" + title + ".cpg"));
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + title + ".prj"));
    }
    EXPECT_FALSE(HasSaveFolder(dir.path()));

    // Other formats: one layer named after the file; an existing file is replaced.
    const QString geojson = dir.path() + "/roads.geojson";
    // Something that is no GeoJSON stands at the target, so the file can only open below if it was
    // replaced.
    ASSERT_TRUE(TestSupport::WriteFile(geojson, "old"));
    ASSERT_TRUE(plugin.SaveFeaturesAs(list.get(), &fields, geojson.toStdString().c_str(), nullptr, nullptr));
    Dataset ds(geojson);
    ASSERT_TRUE(ds.p);
    ASSERT_EQ(1, ds.p->GetLayerCount());
    EXPECT_STREQ("roads", ds.p->GetLayer(0)->GetName());
    // All kinds share the layer: 2 points, 1 line and 1 polygon, with the folder's contents taken
    // in.
    EXPECT_EQ(4, ds.p->GetLayer(0)->GetFeatureCount());
    EXPECT_FALSE(HasSaveFolder(dir.path()));
}

TEST_F(GdalVectorWrite, NamesNoFieldHoldsGetANameField)
{
    QTemporaryDir dir;
    // A placemark's own name, a marker's text and a geometry's name, none of them in a field.
    EKFeatureList named;
    // The first three features have no fields at all; each carries its name in a different place.
    // All use NAME, so the expected values below follow the order in which they are added.
    auto* pOwn = new EKFeature;
    pOwn->SetName("own");
    pOwn->SetGeometryDirectly(Square(116.3, 39.9));
    named.Add(pOwn, true);
    auto* pMarker = new EKGeoMarker;
    pMarker->SetText(kBeijing);
    auto* pText = new EKFeature;
    pText->SetGeometryDirectly(pMarker);
    named.Add(pText, true);
    EKGeometry* pLabelled = Square(116.5, 39.9);
    pLabelled->SetName("label");
    auto* pGeometryNamed = new EKFeature;
    pGeometryNamed->SetGeometryDirectly(pLabelled);
    named.Add(pGeometryNamed, true);
    // This one has its name only in a field of its own, and that must not count as a placemark
    // name.
    named.Add(Feature(Square(116.7, 39.9)), true);

    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.SaveFeaturesAs(&named, nullptr, (dir.path() + "/n.geojson").toStdString().c_str(), nullptr,
                                      nullptr));
    Dataset ds(dir.path() + "/n.geojson");
    ASSERT_TRUE(ds.p);
    OGRLayer* pLayer = ds.p->GetLayer(0);
    ASSERT_GE(pLayer->GetLayerDefn()->GetFieldIndex("NAME"), 0);
    std::vector<std::string> names;
    for (auto& feature : *pLayer)
        names.push_back(feature->GetFieldAsString("NAME"));
    // Also shows that the features are written in list order.
    EXPECT_EQ(names, (std::vector<std::string>{"own", kBeijing, "label", ""}));

    // A name that a field of the feature holds adds nothing.
    EKFeatureList held;
    EKFeature* pHeld = Feature(Square(116.3, 39.9));
    // The geometry's name equals the value of the field, so writing NAME as well would only repeat
    // it; the field count of 1 below shows that it is left out.
    pHeld->GetGeometry()->SetName(kBeijing);
    held.Add(pHeld, true);
    EKFieldAttrs fields = NameField();
    ASSERT_TRUE(plugin.SaveFeaturesAs(&held, &fields, (dir.path() + "/h.shp").toStdString().c_str(), nullptr,
                                      nullptr));
    Dataset heldDs(dir.path() + "/h.shp");
    ASSERT_TRUE(heldDs.p);
    EXPECT_EQ(1, heldDs.p->GetLayer(0)->GetLayerDefn()->GetFieldCount());
}

TEST_F(GdalVectorWrite, EmptyListWritesTheFieldLayerAndReportsZero)
{
    QTemporaryDir dir;
    EKGdalVectorPlugin plugin;
    // The field is given to the accessor and not to the call, so the layer's definition can only
    // come from there: the list is empty and the fields argument is null.
    plugin.AddField(EKFieldAttr("code", EKFieldAttr::FT_INT32, 8));
    EKFeatureList empty;
    // Drops what earlier saves recorded; the checks below look at the last entry.
    g_progress.clear();
    ASSERT_TRUE(plugin.SaveFeaturesAs(&empty, nullptr, (dir.path() + "/e.shp").toStdString().c_str(),
                                      RecordProgress, nullptr));
    Dataset ds(dir.path() + "/e.shp");
    ASSERT_TRUE(ds.p);
    ASSERT_EQ(1, ds.p->GetLayerCount());
    // Shapefile lines with heights read back with measures too.
    EXPECT_EQ(wkbLineString, wkbFlatten(ds.p->GetLayer(0)->GetGeomType()));
    EXPECT_TRUE(OGR_GT_HasZ(ds.p->GetLayer(0)->GetGeomType()));
    EXPECT_EQ(0, ds.p->GetLayer(0)->GetLayerDefn()->GetFieldIndex("code"));
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(1.0, g_progress.back().first);
    // The message says that processing is complete and 0 objects were handled; it is compared word
    // for word.
    EXPECT_EQ("处理完成，共处理0个对象!", g_progress.back().second);
}

TEST_F(GdalVectorWrite, SavesKeepTheAccessorsOwnSystem)
{
    QTemporaryDir dir;
    const std::string src = (dir.path() + "/src.shp").toStdString();
    WriteMercatorPoint(src);
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(src.c_str(), ""));
    // Writes over the very file that was opened. The block below closes its dataset before the
    // later saves run.
    ASSERT_TRUE(plugin.Save());
    {
        Dataset ds(QString::fromStdString(src));
        ASSERT_TRUE(ds.p);
        EXPECT_TRUE(LayerIsEpsg(ds.p->GetLayer(0), 3857));
        std::unique_ptr<OGRFeature> feature(ds.p->GetLayer(0)->GetNextFeature());
        ASSERT_TRUE(feature && feature->GetGeometryRef());
        // Still in metres. A save that converted to degrees would give about 116.4 here.
        EXPECT_NEAR(12958000, feature->GetGeometryRef()->toPoint()->getX(), 1e-3);
    }
    const QString out = dir.path() + "/out.geojson";
    ASSERT_TRUE(plugin.SaveAs(out.toStdString().c_str(), nullptr, nullptr));
    Dataset ds(out);
    ASSERT_TRUE(ds.p);
    std::unique_ptr<OGRFeature> feature(ds.p->GetLayer(0)->GetNextFeature());
    ASSERT_TRUE(feature && feature->GetGeometryRef());
    // The same holds for GeoJSON, a format that usually carries longitude and latitude: the
    // accessor's system wins over the usual one.
    EXPECT_NEAR(12958000, feature->GetGeometryRef()->toPoint()->getX(), 1e-3);

    // A system given for one save is used for it only.
    const QString wgs = dir.path() + "/wgs.shp";
    ASSERT_TRUE(plugin.SaveAs(wgs.toStdString().c_str(), "4326", 4, nullptr, nullptr));
    Dataset wgsDs(wgs);
    ASSERT_TRUE(wgsDs.p);
    EXPECT_TRUE(LayerIsEpsg(wgsDs.p->GetLayer(0), 4326));
    std::unique_ptr<OGRFeature> wgsFeature(wgsDs.p->GetLayer(0)->GetNextFeature());
    ASSERT_TRUE(wgsFeature && wgsFeature->GetGeometryRef());
    // Here the coordinates are converted and not just relabelled: x 12958000 becomes about 116.4
    // degrees.
    EXPECT_NEAR(116.4, wgsFeature->GetGeometryRef()->toPoint()->getX(), 0.1);
    // The accessor still reports its own system after the save in another one, so a later plain
    // save would use 3857 again.
    EXPECT_TRUE(WktIsEpsg(plugin.ExportProjectionRefToWkt(), 3857));
}

TEST_F(GdalVectorWrite, AccessorWithoutSystemWritesAndKeepsWgs84)
{
    QTemporaryDir dir;
    EKGdalVectorPlugin plugin;
    // The starting state the test depends on: no system is set, so the one found after the save
    // was put there by it.
    ASSERT_TRUE(plugin.ExportProjectionRefToProj4().IsEmpty());
    auto list = MixedList();
    ASSERT_TRUE(plugin.SaveFeaturesAs(list.get(), nullptr, (dir.path() + "/w.geojson").toStdString().c_str(),
                                      nullptr, nullptr));
    EXPECT_TRUE(WktIsEpsg(plugin.ExportProjectionRefToWkt(), 4326));
    Dataset ds(dir.path() + "/w.geojson");
    ASSERT_TRUE(ds.p);
    EXPECT_TRUE(LayerIsEpsg(ds.p->GetLayer(0), 4326));
    // Without given fields each layer takes the first feature's own fields.
    EXPECT_EQ(0, ds.p->GetLayer(0)->GetLayerDefn()->GetFieldIndex(kName));
}

TEST_F(GdalVectorWrite, KmlZgdAndDwgTargetsGoToTheirPlugins)
{
    QTemporaryDir dir;
    auto list = MixedList();
    EKGdalVectorPlugin plugin;
    // Differs from the field passed to the calls below, so the "fields=" line shows which of the
    // two was handed on.
    plugin.AddField(EKFieldAttr("own", EKFieldAttr::FT_STRING, 8));
    // The form is the kind of call the receiving plug-in is expected to note down; null means that
    // the save must fail. A .zgd target gets the plain form even when a system is given, while
    // .dwg gets the projected one.
    const struct
    {
        const char* file;
        bool projected;
        const char* form;
    } cases[] = {{"OUT.KML", false, "plain"},
                 {"out.kmz", false, nullptr},
                 {"out.zgd", false, "plain"},
                 {"out.zgd", true, "plain"},
                 {"plan.dwg", true, "projected"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const QString path = dir.path() + "/" + c.file;
        // "out.zgd" occurs twice, and without this the second run could pass on the file left by
        // the first.
        QFile::remove(path);
        EKFieldAttrs given = NameField();
        const bool bOk = c.projected ? plugin.SaveFeaturesAs(list.get(), &given, path.toStdString().c_str(), "3857",
                                                             4, nullptr, nullptr)
                                     : plugin.SaveFeaturesAs(list.get(), &given, path.toStdString().c_str(),
                                                             nullptr, nullptr);
        // No ".kmz" plug-in in the test folder: nothing to hand it to.
        EXPECT_EQ(c.form != nullptr, bOk);
        if (!c.form)
            continue;
        const QStringList lines = QString::fromUtf8(TestSupport::ReadFile(path)).split('\n');
        EXPECT_TRUE(lines.contains(QString("form=") + c.form)) << lines.join("|").toStdString();
        // The accessor's fields go with the list, whatever the caller gave.
        EXPECT_TRUE(lines.contains("fields=own;"));
        // The two features and the folder: the list is handed over as it is, without taking the
        // folder apart.
        EXPECT_TRUE(lines.contains("count=3"));
        // Only the projected form notes the system, so the .zgd case that was called with one is
        // not checked for it.
        if (c.projected && QString(c.form) == "projected")
        {
            EXPECT_TRUE(lines.contains("projection=3857"));
            EXPECT_TRUE(lines.contains("type=4"));
        }
    }
    // Without a coordinate system GDAL has no DWG writer.
    EXPECT_FALSE(plugin.SaveFeaturesAs(list.get(), nullptr, (dir.path() + "/p2.dwg").toStdString().c_str(),
                                       nullptr, nullptr));
    EXPECT_FALSE(QFile::exists(dir.path() + "/p2.dwg"));
}

TEST_F(GdalVectorWrite, FailedSavesLeaveTheTargetAsItWas)
{
    QTemporaryDir dir;
    auto good = MixedList();
    EKGdalVectorPlugin plugin;
    const QString roads = dir.path() + "/roads.shp";
    ASSERT_TRUE(plugin.SaveFeaturesAs(good.get(), nullptr, roads.toStdString().c_str(), nullptr, nullptr));
    // A copy of every file with its bytes, so the checks below notice a changed file as well as a
    // new or missing one.
    QMap<QString, QByteArray> before;
    for (const QString& name : Entries(dir.path()))
        before[name] = TestSupport::ReadFile(dir.path() + "/" + name);

    // A multi-geometry of a point and a line needs a collection layer, which shapefiles refuse.
    EKFeatureList mixed;
    // This point could be saved on its own. The save still has to fail as a whole, because of the
    // geometry that follows, and must not replace roads.shp with this one point.
    mixed.Add(Feature(Point(116.3, 39.9)), true);
    EKGeoMultiGeometry* pMulti = new EKGeoMultiGeometry;
    pMulti->Add(Point(116.3, 39.9));
    pMulti->Add(Polyline({{116.3, 39.9, 0}, {116.4, 40.0, 0}}));
    mixed.Add(Feature(pMulti), true);
    EXPECT_FALSE(plugin.SaveFeaturesAs(&mixed, nullptr, roads.toStdString().c_str(), nullptr, nullptr));
    // A QMap keeps its keys sorted, so they can be compared with the sorted listing directly.
    EXPECT_EQ(before.keys(), Entries(dir.path()));
    for (const QString& name : before.keys())
        EXPECT_EQ(before[name], TestSupport::ReadFile(dir.path() + "/" + name)) << name.toStdString();

    // Unknown extensions and missing folders write nothing.
    EXPECT_FALSE(plugin.SaveFeaturesAs(good.get(), nullptr, (dir.path() + "/x.abc").toStdString().c_str(),
                                       nullptr, nullptr));
    EXPECT_FALSE(plugin.SaveFeaturesAs(good.get(), nullptr, (dir.path() + "/no/x.shp").toStdString().c_str(),
                                       nullptr, nullptr));
    // A null list is refused, unlike an empty one, which writes a layer without features.
    EXPECT_FALSE(plugin.SaveFeaturesAs(nullptr, nullptr, (dir.path() + "/n.shp").toStdString().c_str(), "4326", 4,
                                       nullptr, nullptr));
    // Checked once for the three refused saves above: none of them left a file, a folder or a
    // temporary remainder.
    EXPECT_EQ(before.keys(), Entries(dir.path()));
}

TEST_F(GdalVectorWrite, DxfTakesTheGeometriesAlthoughItRefusesFields)
{
    QTemporaryDir dir;
    auto list = MixedList();
    EKFieldAttrs fields = NameField();
    EKGdalVectorPlugin plugin;
    const QString dxf = dir.path() + "/plan.dxf";
    ASSERT_TRUE(plugin.SaveFeaturesAs(list.get(), &fields, dxf.toStdString().c_str(), nullptr, nullptr));
    Dataset ds(dxf);
    ASSERT_TRUE(ds.p);
    // All four geometries arrive, so the failure to create the field must not end the save.
    EXPECT_EQ(4, ds.p->GetLayer(0)->GetFeatureCount());
}

TEST_F(GdalVectorWrite, TimeOfDayFieldsReadAndWriteBack)
{
    QTemporaryDir dir;
    const QString src = dir.path() + "/t.geojson";
    // The GeoJSON driver recognises these texts as a time and a date and gives the fields those
    // types, which is what the test builds on. 29 February exists in 2024, a leap year.
    ASSERT_TRUE(TestSupport::WriteFile(
        src, "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
             "{\"t\":\"12:34:56\",\"d\":\"2024-02-29\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}]}"));
    EKGdalVectorPlugin plugin;
    ASSERT_TRUE(plugin.Open(src.toStdString().c_str(), ""));
    EKFeature* pFeature = plugin.GetAllFeature()->GetAt(0);
    ASSERT_EQ(2, pFeature->GetFieldCount());
    EXPECT_EQ(EKFieldAttr::FT_TIME, pFeature->GetFieldDefines()[0].m_nType);
    const EKTime t = pFeature->GetTime(0);
    // EKTime needs a date as well, so a bare time of day is placed on 1 January 1970.
    EXPECT_EQ((std::vector<int>{1970, 1, 1, 12, 34, 56}),
              (std::vector<int>{t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()}));
    const EKTime d = pFeature->GetTime(1);
    EXPECT_EQ((std::vector<int>{2024, 2, 29}), (std::vector<int>{d.GetYear(), d.GetMonth(), d.GetDay()}));

    const QString out = dir.path() + "/out.geojson";
    ASSERT_TRUE(plugin.SaveAs(out.toStdString().c_str(), nullptr, nullptr));
    Dataset ds(out);
    ASSERT_TRUE(ds.p);
    OGRFeatureDefn* pDefn = ds.p->GetLayer(0)->GetLayerDefn();
    // The placeholder date must not turn the field into a date and time on the way out: each field
    // keeps the type it was read with.
    EXPECT_EQ(OFTTime, pDefn->GetFieldDefn(pDefn->GetFieldIndex("t"))->GetType());
    EXPECT_EQ(OFTDate, pDefn->GetFieldDefn(pDefn->GetFieldIndex("d"))->GetType());
    std::unique_ptr<OGRFeature> feature(ds.p->GetLayer(0)->GetNextFeature());
    ASSERT_TRUE(feature);
    EXPECT_STREQ("12:34:56", feature->GetFieldAsString("t"));
    // OGR formats dates with slashes when it returns them as text, so this differs from the
    // "2024-02-29" of the source while the value is the same.
    EXPECT_STREQ("2024/02/29", feature->GetFieldAsString("d"));
}

// A plain TEST without the fixture: the styles are turned into text by a static method, and no
// file is written.
TEST(GdalVectorWriteStyle, EngineStylesBecomeOgrStyleStrings)
{
    EKSimpleLineStyle3D line;
    line.SetLineColor(Rgba(255, 0, 0, 255));
    // The expected PEN holds only the colour, so this width does not show up in the style string.
    line.SetLineWidth(3);
    EKSimplePolygonStyle3D polygon;
    polygon.SetFillColor(Rgba(0, 255, 0, 255));
    EKSimpleLineStyle3D outline;
    outline.SetLineColor(Rgba(0, 0, 255, 255));
    // With an outline set the string has two tools, BRUSH and PEN, joined by a semicolon; without
    // one only the BRUSH remains.
    polygon.SetOutlineStyleCopy(&outline);
    EKSimplePolygonStyle3D fillOnly;
    // Channels become two hex digits each, alpha last: 16, 32, 48, 128 gives #10203080.
    fillOnly.SetFillColor(Rgba(16, 32, 48, 128));
    fillOnly.SetOutlineStyleDirectly(nullptr);

    // The values here leave the optional parts out: size 0, angle -1, weight 0, alignment 255 and
    // fully transparent back and outline colours. What remains is the text colour and the four
    // flags, which are written even when they are 0.
    EKTextStyle plain;
    plain.SetForeColor(Rgba(255, 255, 255, 255));
    plain.SetFaceName("");
    plain.SetFontSize(0);
    plain.SetAngle(-1);
    plain.SetWeight(0);
    plain.SetAlign(255);
    plain.SetBackColor(Rgba(0, 0, 0, 0));
    plain.SetOutLineColor(Rgba(0, 0, 0, 0));
    EKMarkerStyle3D plainMarker;
    plainMarker.SetTextStyleCopy(&plain);
    // Starts from the plain style and sets the optional parts. The weight -2 appears as 2.000000
    // and the alignment 4 as anchor 5, while the negative size yields no size part.
    EKTextStyle full(plain);
    full.SetBold(true);
    full.SetFaceName("SimHei");
    full.SetFontSize(-12.7);
    full.SetAngle(30);
    full.SetWeight(-2);
    full.SetAlign(4);
    full.SetBackColor(Rgba(1, 2, 3, 4));
    full.SetOutLineColor(Rgba(5, 6, 7, 8));
    EKTextStyle sized(plain);
    // The size is cut to whole millimetres, not rounded: 12.7 gives 12mm.
    sized.SetFontSize(12.7);
    EKMarkerStyle3D fullMarker, sizedMarker, bareMarker;
    fullMarker.SetTextStyleCopy(&full);
    sizedMarker.SetTextStyleCopy(&sized);
    // A marker can lack a text style; its text is then still written, as a LABEL with nothing but
    // the text.
    bareMarker.SetTextStyleDirectly(nullptr);

    const struct
    {
        const char* name;
        EKStyle* style;
        const char* text;
        std::string expected;
    } cases[] = {
        {"red line", &line, "", "PEN(c:#ff0000ff)"},
        {"polygon with outline", &polygon, "", "BRUSH(fc:#00ff00ff);PEN(c:#0000ffff)"},
        {"polygon without outline", &fillOnly, "", "BRUSH(fc:#10203080)"},
        {"plain label", &plainMarker, "", "LABEL(c:#ffffffff,bo:0,it:0,un:0,st:0)"},
        {"size only", &sizedMarker, "", "LABEL(c:#ffffffff,bo:0,it:0,un:0,st:0,s:12mm)"},
        {"every part", &fullMarker, kBeijing,
         std::string("LABEL(c:#ffffffff,bo:1,it:0,un:0,st:0,f:\"SimHei\",t:\"") + kBeijing +
             "\",a:30.000000,w:2.000000,p:5,b:#01020304,o:#05060708)"},
        {"marker without text style", &bareMarker, kBeijing, std::string("LABEL(t:\"") + kBeijing + "\")"},
        {"no style", nullptr, "", ""},
    };
    // The marker text is passed beside the style because it is not part of it: the same style can
    // serve markers with different texts.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, StyleWriter::StyleString(c.style, c.text));
    }
}
