// Dropped and opened files reaching the scene as layers or terrains through the scene tree model.
#include "treemodelfixture.h"

#include "tool/kvrfiletool.h"
#include "window/kvrglobals.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeometry.h"
#include "ekiconpointstyle3d.h"
#include "ekterrain.h"
#include "ektextstyle.h"
#include "ekterrains.h"
#include "gdalrasterfixtures.h"

#include <JlCompress.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace EKC;
using KVR::KVRPromptRequest;
using KVR::KVRQTreeWidgetItem;
using TreeModelTest::TreeModelTest;

namespace {

// Shown when a file opened as a layer has a format the model does not know. The text carries no
// file name, so the prompts must be cleared between cases before it can be tied to one of them.
const QString kUnknownFormat = "咦，这个文件格式KVR不认识呢！换个文件吧！";
const QString kRangeMessageTail = "\n经纬度异常，请您重新选择合理经纬度范围的图层！";

QString Question(const QString& fileName)
{
    return QString("数据 %1 的类型无法自动判断。请手工确定该数据的类型。").arg(fileName);
}

class TreeModelLoading : public TreeModelTest
{
protected:
    // A small file of the kind its name says: shapefile, Surfer grid, GeoTIFF with one or three
    // bands, ENVI raw with its header, or a map-source description naming a terrain cache or not.
    void Make(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        const QString name = QFileInfo(path).fileName();
        const QString suffix = QFileInfo(path).suffix();
        GdalRasterTest::RasterSpec spec;
        spec.strSrs = "EPSG:4326";
        spec.value = [](int, int column, int row) { return double(column + row); };
        if (suffix == "shp") {
            // Two points inside the valid longitude and latitude range, so the layer passes the
            // range check and gets two feature items, which a later test counts.
            ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}, {"POINT (117 40)", {}}}));
        } else if (suffix == "grd") {
            ASSERT_TRUE(GdalRasterTest::MakeRaster(path, "GSAG", spec));
        } else if (suffix == "raw") {
            ASSERT_TRUE(GdalRasterTest::MakeRaster(path, "ENVI", spec));
            // An ENVI raw file holds bare pixels; its size and data type stand in the .hdr beside
            // it, so without the header the file could not be read.
            ASSERT_TRUE(QFileInfo::exists(KVR::KVRFileTool::GetPathWithoutSuffix(path) + ".hdr"));
        } else if (suffix == "tif") {
            // The band count is chosen by name: three.tif gets three byte bands and is expected
            // among the layers, one.tif gets a single band and is expected among the terrains.
            spec.nBands = name.startsWith("three") ? 3 : 1;
            if (spec.nBands == 3)
                spec.eType = GDT_Byte;
            ASSERT_TRUE(GdalRasterTest::MakeRaster(path, "GTiff", spec));
        } else if (suffix == "zrc") {
            // The extension named inside the description, not the .zrc suffix, separates the two
            // kinds: gttz is expected to go to the terrains, png to the layers.
            const QByteArray ext = name.startsWith("cache") ? "gttz" : "png";
            ASSERT_TRUE(TestSupport::WriteFile(path, "<Root><Info><FileExt>" + ext + "</FileExt></Info></Root>"));
        } else {
            // Fails on a suffix with no branch. A fatal failure leaves only this helper, so
            // callers wrap Make in ASSERT_NO_FATAL_FAILURE to stop the test as well.
            FAIL() << "no fixture for " << path.toStdString();
        }
    }

    bool InLayers(const QString& path) const { return scene->GetLayers()->GetLayer(path.toUtf8().constData()); }
    bool InTerrains(const QString& path) const
    {
        return scene->GetTerrains()->GetTerrain(path.toUtf8().constData());
    }
    // Layer loading either adds the file or says the format is unknown; it never makes a terrain.
    void ExpectLoadedAsLayer(const QString& path) const
    {
        SCOPED_TRACE(path.toStdString());
        // Either result passes, because the drop table checks where a file is sent, not whether
        // the engine can read it.
        EXPECT_TRUE(InLayers(path) || PromptTexts().contains(kUnknownFormat));
        EXPECT_FALSE(InTerrains(path));
    }
    // Terrain loading adds the file or skips it silently; it never makes a layer.
    void ExpectLoadedAsTerrain(const QString& path) const
    {
        SCOPED_TRACE(path.toStdString());
        // Whether the terrain is really in the list is not asked here; the next test does that
        // with a grid. What counts is that the file took no layer path: no layer and no unknown
        // format message.
        EXPECT_FALSE(InLayers(path));
        EXPECT_FALSE(PromptTexts().contains(kUnknownFormat));
    }
    void ExpectNotLoaded(const QString& path) const
    {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(InLayers(path));
        EXPECT_FALSE(InTerrains(path));
    }
};

TEST_F(TreeModelLoading, DroppedFilesGoToLayersOrTerrainsByWhatTheyHold)
{
    // Answers are indexes into the three buttons checked below: 0 layer, 1 terrain, 2 cancel. One
    // case gives the button's label instead, and an invalid QVariant stands for a closed box,
    // which acts like cancel. In "cancel after a file", b.shp is loaded before the question on
    // a.grd comes up and stays, while a.grd and c.shp are left out.
    const struct
    {
        const char* name;
        QStringList drop;
        // Answer to the type question; invalid closes the box.
        QVariant answer;
        QStringList asked;
        QStringList terrains;
        QStringList layers;
        QStringList untouched;
    } cases[] = {
        {"cancel", {"a.grd", "b.shp", "c.shp"}, 2, {"a.grd"}, {}, {}, {"a.grd", "b.shp", "c.shp"}},
        {"closed", {"a.grd", "b.shp", "c.shp"}, QVariant(), {"a.grd"}, {}, {}, {"a.grd", "b.shp", "c.shp"}},
        {"terrain", {"a.grd", "b.shp", "c.shp"}, 1, {"a.grd"}, {"a.grd"}, {"b.shp", "c.shp"}, {}},
        {"terrain by text", {"a.grd", "b.shp"}, QString("地形"), {"a.grd"}, {"a.grd"}, {"b.shp"}, {}},
        {"layer", {"a.grd", "b.shp"}, 0, {"a.grd"}, {}, {"a.grd", "b.shp"}, {}},
        {"cancel after a file", {"b.shp", "a.grd", "c.shp"}, 2, {"a.grd"}, {}, {"b.shp"}, {"a.grd", "c.shp"}},
        {"tif bands", {"one.tif", "three.tif"}, 0, {}, {"one.tif"}, {"three.tif"}, {}},
        {"zrc terrain cache", {"cache.zrc"}, 0, {}, {"cache.zrc"}, {}, {}},
        {"zrc map", {"map.zrc"}, 0, {}, {}, {"map.zrc"}, {}},
        {"envi", {"e.raw"}, 0, {}, {"e.raw"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        records.clear();
        // A folder per case gives the repeated names new paths. Without it, a.grd of one case
        // could already be loaded when the next case drops it.
        const QString folder = Path(QString(c.name).replace(' ', '_'));
        const auto full = [&](const QString& name) { return folder + "/" + name; };
        QStringList paths;
        for (const QString& name : c.drop) {
            ASSERT_NO_FATAL_FAILURE(Make(full(name)));
            paths << full(name);
        }
        reply = [&](const KVRPromptRequest&) { return c.answer; };

        model->AddNormalFile(paths, EKPoint2i(400, 300));

        QStringList questions;
        for (const KVRPromptRequest& request : prompts) {
            if (!request.text.startsWith("数据 "))
                continue;
            questions << request.text;
            EXPECT_EQ(request.title, "提示");
            EXPECT_EQ(request.buttons, (QStringList{"图层", "地形", "取消"}));
            EXPECT_EQ(request.initial, QVariant(0));
        }
        QStringList expectedQuestions;
        for (const QString& name : c.asked)
            expectedQuestions << Question(name);
        // Compares number and order too, so asking twice about a.grd or asking about b.shp fails
        // the case.
        EXPECT_EQ(questions, expectedQuestions);

        for (const QString& name : c.terrains)
            ExpectLoadedAsTerrain(full(name));
        for (const QString& name : c.layers)
            ExpectLoadedAsLayer(full(name));
        for (const QString& name : c.untouched)
            ExpectNotLoaded(full(name));

        // Every file loaded as a layer posts its own record.
        int layerRecords = 0;
        for (const QStringList& record : records)
            layerRecords += record.value(0) == "0049";
        int layersAdded = 0;
        // Counts the files that really reached the layer list, since one refused as unknown must
        // not have a record. With a.grd refused and b.shp loaded, both sums are 1.
        for (const QString& name : c.layers)
            layersAdded += InLayers(full(name));
        EXPECT_EQ(layerRecords, layersAdded);
    }
}

TEST_F(TreeModelLoading, ReadableTerrainsAndLayersGetTheirItemsAndRecords)
{
    const QString grid = Path("t/a.grd");
    const QString shape = Path("t/b.shp");
    ASSERT_NO_FATAL_FAILURE(Make(grid));
    ASSERT_NO_FATAL_FAILURE(Make(shape));
    reply = [](const KVRPromptRequest&) { return QVariant(1); };

    model->AddNormalFile({grid, shape}, EKPoint2i(400, 300));

    EKTerrain* terrain = scene->GetTerrains()->GetTerrain(grid.toUtf8().constData());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->m_nUserData, 0);
    KVRQTreeWidgetItem* terrainItem = terrainRoot->child(0);
    ASSERT_NE(terrainItem, nullptr);
    EXPECT_EQ(terrainItem->GetType(), int(KVR::KVRIK_FILE_TERRAIN));
    EXPECT_EQ(terrainItem->GetData(), terrain);
    EXPECT_EQ(terrainItem->checkState(0), Qt::Checked);

    EKLayer* layer = scene->GetLayers()->GetLayer(shape.toUtf8().constData());
    ASSERT_NE(layer, nullptr);
    KVRQTreeWidgetItem* layerItem = layerRoot->child(0);
    ASSERT_NE(layerItem, nullptr);
    EXPECT_EQ(layerItem->text(0), "b.shp");
    EXPECT_EQ(layerItem->GetType(), int(KVR::KVRIK_FEATURE_LAYER));
    EXPECT_EQ(layerItem->GetData(), layer);
    EXPECT_EQ(layerItem->childCount(), 2);
    EXPECT_FALSE(layerItem->isExpanded());
    EXPECT_TRUE(layer->IsSelectable());
    EXPECT_TRUE(layer->IsEditable());
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), layer);

    // The items are made current in the order of the dropped paths, grid first, and the records
    // below follow the same order.
    EXPECT_EQ(currentItems, (QList<KVRQTreeWidgetItem*>{terrainItem, layerItem}));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (QStringList{"0050", "", "grd"}));
    // The last field holds the suffix and, after a semicolon, the file size.
    // TheRecordNamesSuffixAndSize checks the size exactly, so here the beginning is enough.
    EXPECT_EQ(records[1].mid(0, 2), (QStringList{"0049", ""}));
    EXPECT_TRUE(records[1][2].startsWith("shp;")) << records[1][2].toStdString();
}

// Loads two shapefiles, then loads the same two again by both ways in. Opening them gives one
// message naming both, dropping them gives one message per file, and neither may change the scene
// or the tree.
TEST_F(TreeModelLoading, FilesAlreadyLoadedAreNamedOncePerList)
{
    const QString b = Path("b.shp");
    const QString c = Path("c.shp");
    ASSERT_NO_FATAL_FAILURE(Make(b));
    ASSERT_NO_FATAL_FAILURE(Make(c));
    model->AddLayerData({b, c});
    ASSERT_TRUE(InLayers(b) && InLayers(c));
    const int layerCount = scene->GetLayers()->GetLayerCount();
    const int itemCount = layerRoot->childCount();

    const struct
    {
        const char* name;
        std::function<void()> load;
        QStringList messages;
    } cases[] = {
        {"opened together", [&] { model->AddLayerData({b, c}); }, {"b c 图层已存在"}},
        {"dropped together", [&] { model->AddNormalFile({b, c}, EKPoint2i()); }, {"b 图层已存在", "c 图层已存在"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        prompts.clear();
        records.clear();
        cs.load();
        EXPECT_EQ(PromptTexts(), cs.messages);
        for (const KVRPromptRequest& request : prompts) {
            EXPECT_EQ(request.title, "提示");
            EXPECT_EQ(request.buttons, QStringList{"确定"});
        }
        EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layerCount);
        EXPECT_EQ(layerRoot->childCount(), itemCount);
        EXPECT_TRUE(records.isEmpty());
    }
}

TEST_F(TreeModelLoading, ADrawingWithoutProjectionStopsItsListOnly)
{
    const struct
    {
        const char* name;
        bool dropped;
        bool shapeLoaded;
    } cases[] = {
        {"opened", false, false},
        {"dropped", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        projectionRequests.clear();
        const QString drawing = Path(QString(c.name) + "/d.dwg");
        const QString shape = Path(QString(c.name) + "/s.shp");
        ASSERT_NO_FATAL_FAILURE(Make(shape));
        // The content is no valid drawing. That does not matter, because the projection is asked
        // for before the file is read, and loading the drawing ends there.
        ASSERT_TRUE(TestSupport::WriteFile(drawing, "not read before its projection is known"));

        if (c.dropped)
            model->AddNormalFile({drawing, shape}, EKPoint2i());
        else
            model->AddLayerData({drawing, shape});

        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_EQ(prompts[0].title, "未知投影");
        EXPECT_EQ(projectionRequests, (QList<QPair<QString, bool>>{{drawing, false}}));
        EXPECT_FALSE(InLayers(drawing));
        EXPECT_EQ(InLayers(shape), c.shapeLoaded);
    }
}

// A longitude of 181 lies one past the limit of 180, while the other point is in range, so a
// single point outside is enough to refuse the whole layer.
TEST_F(TreeModelLoading, ALayerBeyondTheGlobeIsTakenOutAgain)
{
    const QString path = Path("wide.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (170 10)", {}}, {"POINT (181 20)", {}}}));
    const int itemCount = layerRoot->childCount();

    model->AddLayerData({path});

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, "提示");
    EXPECT_TRUE(prompts[0].text.endsWith(kRangeMessageTail)) << prompts[0].text.toStdString();
    EXPECT_TRUE(prompts[0].text.startsWith("wide.shp的图层范围是：")) << prompts[0].text.toStdString();
    EXPECT_FALSE(InLayers(path));
    EXPECT_EQ(layerRoot->childCount(), itemCount);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(currentItems.isEmpty());
}

TEST_F(TreeModelLoading, TheRecordNamesSuffixAndSize)
{
    const QString path = Path("three.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {},
                               {{"POINT (116 39)", {}}, {"POINT (116.5 39.5)", {}}, {"POINT (117 40)", {}}}));
    // A point shapefile has a header of 100 bytes and 28 bytes per point, so three points give 100
    // + 3 * 28 = 184. The record text below depends on this number.
    ASSERT_EQ(QFileInfo(path).size(), 184);

    model->AddLayerData({path});

    EXPECT_EQ(records, (QList<QStringList>{{"0049", "", "shp;184.00 B"}}));
    EXPECT_TRUE(prompts.isEmpty()) << PromptTexts().join('|').toStdString();
}

// Loads one file of each format, checks the styles on the geometries and then counts the marker
// items in the tree. An item built before the styling would show the kind the geometry had
// earlier.
TEST_F(TreeModelLoading, LayersAreStyledByFormatBeforeTheirItemsAreMade)
{
    const QString shape = Path("styled/points.shp");
    ASSERT_NO_FATAL_FAILURE(Make(shape));
    const QString kml = Path("styled/plain.kml");
    ASSERT_TRUE(TestSupport::WriteFile(kml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark>"
                                            "<name>p</name><Point><coordinates>116,39,0</coordinates></Point>"
                                            "</Placemark></Document></kml>\n"));
    const struct
    {
        const char* name;
        QString path;
    } cases[] = {{"shapefile points become markers", shape}, {"kml markers get a label font", kml}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->AddLayerData({c.path});
        EKLayer* layer = scene->GetLayers()->GetLayer(c.path.toUtf8().constData());
        ASSERT_NE(layer, nullptr);
        EKFeatureArray features;
        layer->GetAllFeature(features, true);
        int markers = 0;
        for (int i = 0; i < features.GetSize(); ++i) {
            EKGeometry* geometry = features[i]->GetGeometry();
            if (!geometry)
                continue;
            ASSERT_EQ(geometry->GetType(), EKGeometry::GEO_MARKER);
            auto* style = dynamic_cast<EKMarkerStyle3D*>(geometry->GetStyle());
            ASSERT_NE(style, nullptr);
            if (QString(c.path).endsWith(".kml")) {
                ASSERT_NE(style->GetTextStyle(), nullptr);
                EXPECT_EQ(QString::fromUtf8(style->GetTextStyle()->GetFaceName().Cstr()), "宋体");
            }
            ++markers;
        }
        // Without this, a layer with no features would pass, as the loop above would have checked
        // nothing.
        EXPECT_GT(markers, 0);
        // The items show the styled kinds.
        QList<QTreeWidgetItem*> pending{layerRoot->child(0)};
        int markerItems = 0;
        // Walks the whole subtree of the newest layer breadth first, using the list as a queue,
        // since markers may sit at any depth. For the two-point shapefile both counts must come to
        // 2.
        while (!pending.isEmpty()) {
            QTreeWidgetItem* item = pending.takeFirst();
            for (int i = 0; i < item->childCount(); ++i)
                pending << item->child(i);
            auto* treeItem = dynamic_cast<KVRQTreeWidgetItem*>(item);
            markerItems += treeItem && treeItem->GetType() == KVR::KVRIK_MARKER;
        }
        EXPECT_EQ(markerItems, markers);
    }
}

TEST_F(TreeModelLoading, TheBackupOptionPacksVectorFilesBeforeLoading)
{
    // The option is global to the program, so the old value is kept and put back at the end for
    // the tests that follow.
    const bool saved = KVR::g_bAutoBackup;
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "on" : "off");
        KVR::g_bAutoBackup = backup;
        const QString folder = Path(backup ? "on" : "off");
        const QString shape = folder + "/roads.shp";
        ASSERT_NO_FATAL_FAILURE(Make(shape));

        model->AddLayerData({shape});

        EXPECT_TRUE(InLayers(shape));
        // The archive is named after the shapefile without its suffix, with a varying part between
        // "zip-" and ".bak", hence the pattern.
        const QStringList archives =
            QDir(folder).entryList(QStringList{"roads.zip-*.bak"}, QDir::Files);
        ASSERT_EQ(archives.size(), backup ? 1 : 0) << archives.join(' ').toStdString();
        if (!backup)
            continue;
        // Packed to the end by the time loading returns.
        const QString archive = folder + "/" + archives.at(0);
        const QString unpacked = folder + "/unpacked.shp";
        ASSERT_EQ(JlCompress::extractFile(archive, "roads.shp", unpacked), unpacked);
        QFile original(shape);
        QFile copy(unpacked);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Comparing all bytes shows that the archive was complete, which its mere presence would
        // not.
        EXPECT_EQ(copy.readAll(), original.readAll());
    }
    KVR::g_bAutoBackup = saved;
}

// A model with its two tree roots but no engine must return from all three loading calls without
// adding the layer or asking anything. The check looks into the fixture's own scene.
TEST_F(TreeModelLoading, NothingLoadsBeforeTheEngineIsSet)
{
    const QString shape = Path("b.shp");
    ASSERT_NO_FATAL_FAILURE(Make(shape));
    KVR::KVRTreeWidgetModel bare;
    bare.SetLayerRootItem(layerRoot);
    bare.SetTerrainRootItem(terrainRoot);
    bare.AddLayerData({shape});
    bare.AddTerrainData({shape});
    bare.AddNormalFile({shape}, EKPoint2i());
    EXPECT_FALSE(InLayers(shape));
    EXPECT_TRUE(prompts.isEmpty());
}

} // namespace
