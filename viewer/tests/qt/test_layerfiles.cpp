/*
 * Checks the layer tool's work with files: exporting, saving, creating, removing and backing up
 * layers, and the questions it puts to the user on the way. Most tests write a small source file
 * into the fixture's folder, load it with AddLayer and call the tool. Prompts do not open a dialog
 * but collect in the fixture's list, where their texts are compared; tests that loop over cases
 * clear that list first. File names decide much of the behaviour, as the suffix selects the format
 * and the base name links a drawing to its projection file.
 */
#include "layertoolfixture.h"

#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"

#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekmemorylayer.h"
#include "gdalrasterfixtures.h"
#include "testfiles.h"

#include <JlCompress.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace EKC;
using KVR::KVRLayerTool;
using KVR::KVRPromptRequest;
using LayerToolTest::LayerToolTest;
using TestSupport::WriteFile;

namespace {

const char* const kKmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
const char* const kKmlTail = "</Document></kml>\n";

// The body goes in as it is, without escaping, so it has to be well-formed KML already.
QByteArray Kml(const QByteArray& body)
{
    return kKmlHead + body + kKmlTail;
}

QByteArray Placemark(const char* geometry)
{
    return QByteArray("<Placemark><name>p</name>") + geometry + "</Placemark>";
}

// KML writes longitude, latitude and height in this order, so the line runs from 116 east, 39
// north.
const char* const kLine = "<LineString><coordinates>116,39,0 117,40,0</coordinates></LineString>";
const char* const kPoint = "<Point><coordinates>116,39,0</coordinates></Point>";
// A KML ring has to be closed: the first point is repeated at the end, which makes these four
// points a triangle.
const char* const kPolygon =
    "<Polygon><outerBoundaryIs><LinearRing><coordinates>116,39,0 117,39,0 117,40,0 116,39,0</coordinates>"
    "</LinearRing></outerBoundaryIs></Polygon>";

int CountFeatures(EKLayer* layer)
{
    EKFeatureArray features;
    layer->GetAllFeature(features, true);
    return features.GetSize();
}

} // namespace

// The warning depends on the kinds found in the whole layer, folders included. Lines in a folder
// beside a point warn, while polygons both inside and outside a folder are a single kind and do
// not.
TEST_F(LayerToolTest, ShapefileExportWarnsOfMixedKinds)
{
    const struct
    {
        const char* name;
        QByteArray body;
        bool warned;
    } cases[] = {
        {"mixed", "<Folder><name>lines</name>" + Placemark(kLine) + Placemark(kLine) + "</Folder>" + Placemark(kPoint),
         true},
        {"polygons", Placemark(kPolygon) + "<Folder>" + Placemark(kPolygon) + "</Folder>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const QString source = Path(QString(c.name) + ".kml");
        ASSERT_TRUE(WriteFile(source, Kml(c.body)));
        EKLayer* layer = AddLayer(source);
        ASSERT_NE(layer, nullptr);
        // Each row gets a folder of its own, since an export split by kind may write files under
        // other names than x.shp. The last check therefore accepts any shapefile in it.
        const QString target = Path(QString(c.name) + "_out/x.shp");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        EXPECT_TRUE(tool.SaveDataAs(layer, target));
        ASSERT_EQ(prompts.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(prompts[0].title, "提示");
            EXPECT_EQ(prompts[0].text, QString::fromUtf8("您所导出的元素包含多种类型，shpfile是单类型图层，将为您分开保存！"));
        }
        EXPECT_FALSE(QDir(QFileInfo(target).path()).entryList({"*.shp"}, QDir::Files).isEmpty());
    }
}

// The projection is asked for before the drawing is written.
TEST_F(LayerToolTest, DrawingExportAsksForItsProjectionFirst)
{
    const QString source = Path("lines.kml");
    ASSERT_TRUE(WriteFile(source, Kml(Placemark(kLine))));
    EKLayer* layer = AddLayer(source);
    ASSERT_NE(layer, nullptr);
    const QString target = Path("plan.dxf");
    QList<QPair<QString, bool>> asked;
    // Starts as true, so the check for false holds only if the slot has really run and found no
    // file yet.
    bool writtenWhenAsked = true;
    // The slot runs inside SaveDataAs, which lets it see whether the target exists at the moment
    // of the question.
    QObject::connect(&tool, &KVRLayerTool::SignalShowProjectionConfigDialog, [&](const QString& file, bool epsg) {
        asked.append({file, epsg});
        writtenWhenAsked = QFile::exists(target);
    });
    EXPECT_TRUE(tool.SaveDataAs(layer, target));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, target);
    EXPECT_TRUE(asked[0].second);
    EXPECT_FALSE(writtenWhenAsked);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(LayerToolTest, ExportAndSaveReportFailures)
{
    const QString source = Path("one.kml");
    ASSERT_TRUE(WriteFile(source, Kml(Placemark(kPoint))));
    EKLayer* layer = AddLayer(source);
    ASSERT_NE(layer, nullptr);
    // A plain file stands where the targets need a folder, so nothing can be created below it.
    // This makes the export fail for each of the three formats without relying on access rights.
    ASSERT_TRUE(WriteFile(Path("blocker"), "a file, not a folder"));
    for (const char* name : {"blocker/x.kml", "blocker/x.shp", "blocker/x.dxf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tool.SaveDataAs(layer, Path(name)));
    }
    // The same layer exports well to a usable path, so the failures above come from the target and
    // not from the layer.
    EXPECT_TRUE(tool.SaveDataAs(layer, Path("copy.kml")));
    EXPECT_FALSE(tool.SaveDataAs(nullptr, Path("copy2.kml")));
    EXPECT_FALSE(tool.SaveLayer(nullptr));
}

TEST_F(LayerToolTest, SavedLayerReloadsWithItsNewFeature)
{
    const QString source = Path("mine.kml");
    ASSERT_TRUE(WriteFile(source, Kml(Placemark(kPoint))));
    EKLayer* layer = AddLayer(source);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->AddFeature(
        [] {
            auto* feature = new EKFeature();
            feature->SetName("added");
            // The new marker is passed straight to the feature, which takes it over; the feature
            // in turn goes to the layer.
            feature->SetGeometryDirectly(KVRLayerTool::CreateDefaultMarker("added", EKPoint3d(1, 2, 0), 0));
            return feature;
        }()));
    EXPECT_TRUE(tool.SaveLayer(layer));
    // The name is looked for in the source file itself, so the save has to write back to the path
    // the layer was loaded from.
    EXPECT_TRUE(TestSupport::ReadFile(source).contains("added"));
}

TEST_F(LayerToolTest, RemovingAKmzLayerDropsItsDatasetAndTemporaryFolder)
{
    const QString staging = Path("staging");
    ASSERT_TRUE(TestSupport::MakeTree(staging, {{"doc.kml", Kml(Placemark(kPoint))}, {"files/a.png", "png"}}));
    const QString kmz = Path("pack.kmz");
    ASSERT_TRUE(JlCompress::compressDir(kmz, staging));
    EKLayer* layer = AddLayer(kmz);
    ASSERT_NE(layer, nullptr);
    // The path for the unpacked archive is cut back to its parent folder, as the whole folder has
    // to vanish and not just its contents.
    const QString tempDir = QFileInfo(QDir::fromNativeSeparators(KVR::KVRFileTool::GetKmzTempDir(kmz))).path();
    ASSERT_TRUE(QDir(tempDir).exists()) << tempDir.toStdString();
    EKDataset* dataset = layer->GetDataset();
    ASSERT_NE(dataset, nullptr);
    EKDataSource* source = dataset->GetDataSource();
    ASSERT_NE(source, nullptr);
    // Data source and count are taken before the removal, because the layer must not be used
    // afterwards to reach them.
    const int datasets = source->GetDatasetCount();

    tool.RemoveLayer(layer);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);
    EXPECT_EQ(source->GetDatasetCount(), datasets - 1);
    EXPECT_FALSE(QDir(tempDir).exists());
    // Only the unpacked copy goes; the user's archive has to stay.
    EXPECT_TRUE(QFile::exists(kmz));
    tool.RemoveLayer(nullptr);
}

TEST_F(LayerToolTest, EmptyDataFilesBySuffix)
{
    const QString kml = Path("n.kml");
    // The file already exists with text that is not KML. It has to be replaced by a valid
    // document, or the load below fails.
    ASSERT_TRUE(WriteFile(kml, "old contents"));
    EXPECT_TRUE(tool.CreateEmptyDataFile(kml));
    EKLayer* layer = AddLayer(kml);
    ASSERT_NE(layer, nullptr);
    EKFeatureArray roots;
    layer->GetAllFeature(roots, false);
    // A new KML is not quite empty: it holds one folder at the top.
    ASSERT_EQ(roots.GetSize(), 1);
    EXPECT_EQ(roots[0]->GetType(), EKFeature::TYPE_FOLDER);

    // The scene's memory layer is what a new ".zgd" holds.
    auto* marker = new EKFeature();
    marker->SetGeometryDirectly(KVRLayerTool::CreateDefaultMarker("m", EKPoint3d(116, 39, 0), 0));
    // The marker gives the memory layer some content before the file is made from it.
    ASSERT_TRUE(scene->GetMemoryLayer()->AddFeature(marker));
    const QString zgd = Path("n.zgd");
    EXPECT_TRUE(tool.CreateEmptyDataFile(zgd));
    EXPECT_NE(AddLayer(zgd), nullptr);

    for (const char* name : {"n.dxf", "n.shp", "n"}) {
        SCOPED_TRACE(name);
        // Other suffixes, and a name without one, are refused, and no file may be left behind.
        EXPECT_FALSE(tool.CreateEmptyDataFile(Path(name)));
        EXPECT_FALSE(QFile::exists(Path(name)));
    }
}

TEST_F(LayerToolTest, TemporaryKmlLayerIsNamedByTheClock)
{
    // A fixed clock makes the name predictable. Month, day and time are padded with zeros, giving
    // fourteen digits from year to second.
    tool.SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    EKLayer* layer = tool.CreateTempKmlLayer();
    ASSERT_NE(layer, nullptr);
    const QString name = QString::fromUtf8(layer->GetName().Cstr());
    const QString common = QString::fromUtf8(EKFile::GetModulePath("Common").Cstr());
    const QString beside = common + "Resource/20260304050607.kml";
    const QString user = sceneEngine.appData.Path() + "/Orvanta/Resource/20260304050607.kml";
    // Which folder is right depends on the machine: the one beside the program if it can be
    // written to, otherwise the one under the user's application data.
    EXPECT_EQ(name, QFileInfo(common + "Resource").isWritable() ? beside : user);
    EXPECT_EQ(CountFeatures(layer), 0);
    EXPECT_EQ(scene->GetLayers()->GetLayer(0), layer);
    tool.RemoveLayer(layer);
    // The file may lie outside the fixture's folder, so the test deletes it itself. Its name was
    // copied earlier, as the layer is gone by now.
    QFile::remove(name);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);
}

TEST_F(LayerToolTest, LoadedPathsAreFilteredOut)
{
    const QString loaded = Path("roads.kml");
    const QString fresh = Path("rivers.kml");
    ASSERT_TRUE(WriteFile(loaded, Kml(Placemark(kLine))));
    ASSERT_NE(AddLayer(loaded), nullptr);

    // The filtering has to be the same in both rounds; the flag only decides whether the user is
    // told.
    for (bool tell : {false, true}) {
        SCOPED_TRACE(tell);
        prompts.clear();
        QStringList left;
        tool.FilterExistingLayers({loaded, fresh}, left, tell);
        EXPECT_EQ(left, QStringList{fresh});
        ASSERT_EQ(prompts.size(), tell ? 1 : 0);
        if (tell) {
            EXPECT_EQ(prompts[0].title, "提示");
            EXPECT_EQ(prompts[0].text, QString::fromUtf8("roads 图层已存在"));
            EXPECT_EQ(prompts[0].buttons, QStringList{"确定"});
        }
    }
    prompts.clear();
    QStringList left;
    // With nothing filtered out there is no prompt, even though telling is switched on.
    tool.FilterExistingLayers({fresh}, left, true);
    EXPECT_EQ(left, QStringList{fresh});
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(LayerToolTest, DrawingsNeedAProjectionFile)
{
    // One projection file serves both b.dxf and b.DWG, as it is found by base name and the suffix
    // is matched in either case.
    ASSERT_TRUE(WriteFile(Path("b.prj"), "PROJCS[]"));
    struct Case
    {
        const char* name;
        QStringList paths;
        const char* missing; // null: all have one
    };
    // The shapefile has no projection file either but is not reported, as only drawings are
    // checked. In the second row both c.DWG and d.dxf lack one; the search stops at the first, so
    // there is one prompt and it names c.DWG.
    const Case cases[] = {
        {"none missing", {Path("a.shp"), Path("b.dxf"), Path("b.DWG")}, nullptr},
        {"first missing", {Path("a.shp"), Path("b.dxf"), Path("c.DWG"), Path("d.dxf")}, "c.DWG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        QString missing = "untouched";
        EXPECT_EQ(tool.CheckCadProjection(c.paths, missing), c.missing == nullptr);
        if (!c.missing) {
            EXPECT_EQ(missing, "untouched");
            EXPECT_TRUE(prompts.isEmpty());
            continue;
        }
        // The caller gets the full path, while the prompt shows only the file name.
        EXPECT_EQ(missing, Path(c.missing));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].title, QString::fromUtf8("未知投影"));
        EXPECT_EQ(prompts[0].text,
                  QString(c.missing) +
                      QString::fromUtf8("文件不包含投影信息，请选择匹配的投影文件或重新生成一个投影文件。"));
    }
}

TEST_F(LayerToolTest, HiddenLayersAreNotEdited)
{
    const QString path = Path("roads.kml");
    ASSERT_TRUE(WriteFile(path, Kml(Placemark(kLine))));
    EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    // A null layer is refused before any prompt is made.
    EXPECT_FALSE(tool.IsVisibleForEdit(nullptr));
    layer->SetVisible(true);
    EXPECT_TRUE(tool.IsVisibleForEdit(layer));
    EXPECT_TRUE(prompts.isEmpty());

    const struct
    {
        const char* caption;
        // The name in the prompt is the caption without its suffix. MyPlace is recognised in any
        // of the spellings used here, with or without suffix, and shown under its Chinese name.
        const char* shown;
    } cases[] = {{"roads.kml", "roads"}, {"MyPlace", "我的地标"}, {"myplace.kml", "我的地标"}};
    layer->SetVisible(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        prompts.clear();
        layer->SetCaption(c.caption);
        EXPECT_FALSE(tool.IsVisibleForEdit(layer));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].title, "提示");
        EXPECT_EQ(prompts[0].text, QString::fromUtf8("当前图层“%1”不可见，不可对隐藏图层进行编辑。\n"
                                                     "请勾选上该图层所在的节点，将该图层设置为可见后再进行编辑！")
                                       .arg(QString::fromUtf8(c.shown)));
    }
}

TEST_F(LayerToolTest, FileProjectionThroughThePlugins)
{
    const QString shp = Path("mercator.shp");
    // GDAL writes the .prj beside the shapefile from the reference given to the layer, so no
    // projection file has to be made by hand.
    ASSERT_TRUE(GdalVectorTest::WriteVector("ESRI Shapefile", shp.toStdString(), [](GDALDataset* dataset) {
        OGRSpatialReference ref;
        ref.importFromEPSG(3857);
        OGRLayer* layer = dataset->CreateLayer("m", &ref, wkbPoint, nullptr);
        GdalVectorTest::AddFeature(layer, "POINT (1000 1000)");
    }));
    ASSERT_TRUE(QFile::exists(Path("mercator.prj")));
    const QString tif = Path("dem.tif");
    GdalRasterTest::RasterSpec spec;
    spec.strSrs = "EPSG:4326";
    ASSERT_TRUE(GdalRasterTest::MakeRaster(tif, "GTiff", spec));

    const struct
    {
        QString path;
        const char* contains; // null: untouched
    } cases[] = {{shp, "Mercator"}, {tif, "WGS 84"}, {Path("x.unknownsuffix"), nullptr},
                 {Path("missing.shp"), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // An unknown suffix and a missing file have to leave the caller's text alone, which the
        // preset word makes visible.
        QString wkt = "untouched";
        KVRLayerTool::GetFileProjection(c.path, wkt);
        if (!c.contains) {
            EXPECT_EQ(wkt, "untouched");
            continue;
        }
        EXPECT_TRUE(wkt.contains(c.contains)) << wkt.toStdString();
    }
}

TEST_F(LayerToolTest, VectorFilesAreBackedUp)
{
    ASSERT_TRUE(WriteShapefile(Path("roads.shp"), wkbPoint, {}, {{"POINT (1 2)", {}}}));
    ASSERT_TRUE(WriteFile(Path("dem.tif"), "tif"));
    ASSERT_TRUE(WriteFile(Path("one.kml"), Kml(Placemark(kPoint))));
    // The empty path and the raster are passed over without stopping the run: four entries go in
    // and two backups come out, one for each vector file.
    KVRLayerTool::BackupVectorFiles({Path("roads.shp"), QString(), Path("dem.tif"), Path("one.kml")});
    const QStringList backups = QDir(sceneEngine.appData.Path()).entryList({"*.bak"}, QDir::Files);
    ASSERT_EQ(backups.size(), 2) << backups.join(' ').toStdString();
    EXPECT_EQ(backups.filter("roads").size(), 1);
    EXPECT_EQ(backups.filter("one").size(), 1);
}

TEST_F(LayerToolTest, SaveAsTargetIsAskedForAndRemembered)
{
    ASSERT_TRUE(QDir().mkpath(Path("start")));
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    KVR::SetLastOpenFilePath(Path("start"));
    // Read back from the store, so the prompt is compared with the folder in the form in which it
    // is kept.
    const QString before = KVR::GetLastOpenFilePath();
    const QString chosen = Path("out/b.shp");
    // Each request is recorded before it is answered, so the count is 1 for the first one, which
    // gets the chosen path. Later requests get an empty string, which stands for a cancelled
    // dialog.
    KVR::KVRPrompt::SetAnswerer([&](const KVRPromptRequest& request) {
        prompts.append(request);
        return QVariant(prompts.size() == 1 ? chosen : QString());
    });
    EXPECT_EQ(tool.GetSaveAsFileName(), chosen);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, KVRPromptRequest::SaveFile);
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("另存数据"));
    EXPECT_EQ(prompts[0].initial.toString(), before);
    EXPECT_EQ(prompts[0].filter, QString::fromUtf8("KML数据(*.kml);;KMZ数据(*.kmz);;矢量数据(*.zgd);;矢量数据(*.shp);;"
                                                   "矢量数据(*.dxf);;矢量数据(*.tab);;矢量数据(*.dgn);;矢量数据(*.gml)"));
    const QString remembered = KVR::GetLastOpenFilePath();
    // Only the folder of the chosen file is remembered. Both sides go through QDir, so a trailing
    // slash makes no difference.
    EXPECT_EQ(QDir(remembered).absolutePath(), QDir(Path("out")).absolutePath());
    // A cancelled dialog changes nothing.
    EXPECT_EQ(tool.GetSaveAsFileName(), QString());
    EXPECT_EQ(KVR::GetLastOpenFilePath(), remembered);
}
