// Adding data from the tree: chosen files, new empty layers, files dropped on the 3D view, and
// layers and terrains that other parts of the viewer make.
#include "treecommandfixture.h"

#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrscenetreecontextmenu.h"

#include "ekgeopoint3d.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekterrains.h"
#include "gdalrasterfixtures.h"
#include "testfiles.h"

#include <QAction>
#include <QImage>

using namespace TreeCommandTest;
using KVR::KVRPromptRequest;
using KVR::KVRQTreeWidgetItem;

using TreeAddData = TreeCommandTest::TreeCommandTest;

// Each row answers the save prompt through `reply` and then checks the file, the tree, the posted
// record and the prompts. The rows share one tree and its files, so the layer count is compared
// with one taken at the start of the row and not with a fixed number.
TEST_F(TreeAddData, CreatingALayerWritesItsFileLoadsItAndPostsItsSuffix)
{
    // A regular file cannot act as a folder, so creating "plain/n.kml" below it has to fail. That
    // drives the error row without touching access rights.
    ASSERT_TRUE(TestSupport::WriteFile(Path("plain"), "not a folder"));
    const struct
    {
        const char* name;
        QVariant answer;
        bool created;
        const char* message;
    } cases[] = {
        // A new ".zgd" holds what the scene's memory layer holds, which may be nothing.
        {"zgd of an empty scene", Path("e.zgd"), true, nullptr},
        {"zgd", Path("n.zgd"), true, nullptr},
        {"kml", Path("k.kml"), true, nullptr},
        {"below a regular file", Path("plain/n.kml"), false, "创建图层 %1 失败"},
        {"cancelled", QVariant(), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        records.clear();
        // The row's name is part of the logic: only the row called exactly "zgd" adds a marker to
        // the memory layer. The "empty scene" row has to stay ahead of it, because the marker is
        // not taken out again.
        if (QString::fromUtf8(c.name) == QLatin1String("zgd")) {
            auto* marker = new EKC::EKFeature();
            marker->SetGeometryDirectly(KVR::KVRLayerTool::CreateDefaultMarker("m", EKC::EKPoint3d(116, 39, 0), 0));
            ASSERT_TRUE(scene->GetMemoryLayer()->AddFeature(marker));
        }
        const int layersBefore = tree->GetLayerRootItem()->childCount();
        // Only the save prompt gets the row's answer; any other prompt gets an invalid QVariant.
        // The lambda refers to `c`, so it is set again in each pass.
        reply = [&](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::SaveFile ? c.answer : QVariant();
        };
        tree->SlotCreateLayer();
        ASSERT_GE(prompts.size(), 1);
        EXPECT_EQ(prompts[0].text, QString::fromUtf8("请输入待创建图层名称"));
        EXPECT_EQ(prompts[0].filter, QString::fromUtf8("KML数据(*.kml);;KVR数据(*.zgd)"));
        const QString path = c.answer.toString();
        if (c.created) {
            EXPECT_TRUE(QFileInfo(path).isFile());
            EXPECT_EQ(tree->GetLayerRootItem()->childCount(), layersBefore + 1);
            // After the loading's own records.
            EXPECT_EQ(records.value(records.size() - 1), (QStringList{"0048", "", QFileInfo(path).suffix()}));
            // The same value is expected for e.zgd, n.zgd and k.kml, so what is remembered is the
            // folder and not the chosen file.
            EXPECT_EQ(KVR::GetLastOpenFilePath(), sceneEngine.appData.Path());
        } else {
            EXPECT_EQ(tree->GetLayerRootItem()->childCount(), layersBefore);
            EXPECT_FALSE(Codes().contains("0048"));
        }
        // In the failing row %1 becomes the full path that was asked for. Rows without a message
        // expect an empty string, which is also what the next check yields when the name prompt
        // was the only one.
        const QString message = c.message ? QString::fromUtf8(c.message).arg(path) : QString();
        EXPECT_EQ(prompts.size() > 1 ? prompts.last().text : QString(), message);
    }
}

// Slots and menu actions are run through the same steps, so a menu action has to give the same
// kind of prompt as a direct call. The rows differ in caption, filter, file and the root that
// gains a child.
TEST_F(TreeAddData, ChosenFilesLoadAsLayersOrTerrainsWithTheirCaptionAndFilter)
{
    const QString shapefile = WritePoints("chosen.shp");
    const QString raster = WriteRaster("height.tif");
    const struct
    {
        const char* name;
        // The call is stored and run later, twice per row: first with the prompt cancelled, then
        // with a file chosen.
        std::function<void()> run;
        QString caption;
        QString filter;
        QString answer;
        KVRQTreeWidgetItem* root;
    } cases[] = {
        {"layer, default title", [this] { tree->SlotAddLayerByFilter("Shape(*.shp)"); }, "打开", "Shape(*.shp)", shapefile,
         tree->GetLayerRootItem()},
        {"layer, own title", [this] { tree->SlotAddLayerByFilter("Shape(*.shp)", "选择"); }, "选择", "Shape(*.shp)",
         shapefile, tree->GetLayerRootItem()},
        {"terrain", [this] { tree->SlotAddTerrianByFilter("Tif(*.tif)"); }, "打开", "Tif(*.tif)", raster,
         tree->GetTerrainRootItem()},
        {"layer action", [this] { tree->GetSceneTreeContextMenu()->GetAddLayerAction()->trigger(); }, "打开",
         KVR::KVRLayerTool::GetSupportedFileFilter(), shapefile, tree->GetLayerRootItem()},
        {"terrain action", [this] { tree->GetSceneTreeContextMenu()->GetAddTerrainAction()->trigger(); }, "打开",
         KVR::KVRTerrainTool::GetFileFilter(), raster, tree->GetTerrainRootItem()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelled, nothing loads; chosen, the file loads below its root.
        for (const bool choose : {false, true}) {
            prompts.clear();
            const int before = c.root->childCount();
            // The answer is a list even for one file, because this prompt kind lets the user pick
            // several. The cancelled pass returns an invalid QVariant instead.
            reply = [&](const KVRPromptRequest& request) {
                return request.kind == KVRPromptRequest::OpenFiles && choose ? QVariant(QStringList{c.answer}) : QVariant();
            };
            c.run();
            ASSERT_GE(prompts.size(), 1);
            EXPECT_EQ(prompts[0].kind, KVRPromptRequest::OpenFiles);
            EXPECT_EQ(prompts[0].text, c.caption);
            EXPECT_EQ(prompts[0].filter, c.filter);
            // The count is taken anew in each pass, so cancelling has to leave it alone and
            // choosing has to raise it by exactly one.
            EXPECT_EQ(c.root->childCount(), before + (choose ? 1 : 0));
            if (choose)
                EXPECT_EQ(KVR::GetLastOpenFilePath(), sceneEngine.appData.Path());
            // Loaded once, the file is already in the scene for the next case.
            if (choose)
                tree->GetTreeModel()->DeleteItemData(c.root->child(0), false);
        }
    }
}

// One drop carries both kinds of file, so the slot has to sort them itself: the photo must end up
// below the folder and the shapefile below the layer root.
TEST_F(TreeAddData, FilesDroppedOnTheViewSplitIntoPhotosAndData)
{
    // The upper-case extension checks that photos are recognised whatever the case of their
    // suffix. The marker is later expected to be called "a", the file name without it.
    const QString photo = Path("a.JPG");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPG"));
    const QString shapefile = WritePoints("b.shp");
    // The marker is expected under `rootFolder`, so the destination layer and the current item are
    // both set before the drop.
    scene->SetDestLayerFeatureAdd(tree->GetMyPlaceLayer());
    tree->setCurrentItem(rootFolder);
    // Layers exist before the drop, so only the difference counts. A rise of one shows that the
    // photo did not become a layer as well.
    const int layersBefore = Layers()->GetLayerCount();

    tree->SlotAddDragDropFile({photo, shapefile}, EKC::EKPoint2i(400, 300));

    // The photo became a marker where new features go; the shapefile a layer.
    ASSERT_EQ(rootFolder->childCount(), 1);
    EXPECT_EQ(rootFolder->child(0)->text(0), "a");
    EXPECT_EQ(rootFolder->child(0)->GetType(), KVR::KVRIK_MARKER);
    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"b.shp"});
    EXPECT_EQ(Layers()->GetLayerCount(), layersBefore + 1);
}

// The slot receives a layer the engine already holds and has only to build the item: inserted at
// index 0, made current and pointing at that same layer.
TEST_F(TreeAddData, LayersMadeElsewhereGetTheirItemOnTop)
{
    const QString shapefile = WritePoints("made.shp");
    EKC::EKLayer* layer = AddLayer(shapefile);
    ASSERT_NE(layer, nullptr);
    tree->SlotAddLayer(layer);
    KVRQTreeWidgetItem* item = tree->GetLayerRootItem()->child(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), "made.shp");
    EXPECT_EQ(item->GetType(), KVR::KVRIK_FEATURE_LAYER);
    EXPECT_EQ(item->GetData(), layer);
    EXPECT_EQ(item->childCount(), 1);
    EXPECT_EQ(tree->currentItem(), item);
    // Flown to like a double-clicked layer.
    EXPECT_EQ(records, (QList<QStringList>{{"0185", "", ""}}));

    // A point-cloud layer stays a plain entry.
    TreeTest::TypedLayer cloud(EKC::EKLayer::EKLT_POINTCLOUD);
    // The item of this layer carries no data pointer, so code that reads GetData() from items
    // below the layer root has to cope with null.
    tree->SlotAddLayer(&cloud);
    EXPECT_EQ(tree->GetLayerRootItem()->child(0)->GetType(), KVR::KVRIK_NONE);
    EXPECT_EQ(tree->GetLayerRootItem()->child(0)->GetData(), nullptr);
    tree->GetTreeModel()->GetTreeWidgetTool()->ClearChildren(tree->GetLayerRootItem());
}

// The net item types come from the slots used and not from the data: the terrain here is an
// ordinary raster file, and its item still becomes KVRIK_NET_TERRAIN.
TEST_F(TreeAddData, NetworkLayersAndTerrainsAreBlueFixedEntries)
{
    TreeTest::TypedLayer layer(EKC::EKLayer::EKLT_IMAGE);
    // Both flags are switched on first, so finding them off afterwards proves that the slot
    // cleared them.
    layer.SetEditable(true);
    layer.SetSelectable(true);
    tree->SlotAddNetLayer(&layer);
    KVRQTreeWidgetItem* layerItem = tree->GetLayerRootItem()->child(0);
    ASSERT_NE(layerItem, nullptr);
    EXPECT_EQ(layerItem->GetType(), KVR::KVRIK_NET_LAYER);
    EXPECT_EQ(layerItem->GetData(), &layer);
    EXPECT_FALSE(layer.IsEditable());
    EXPECT_FALSE(layer.IsSelectable());

    EKC::EKTerrain* terrain = Terrains()->AddTerrain(WriteRaster("net.tif").toUtf8().constData());
    ASSERT_NE(terrain, nullptr);
    tree->SlotAddNetTerrain(terrain);
    KVRQTreeWidgetItem* terrainItem = tree->GetTerrainRootItem()->child(0);
    ASSERT_NE(terrainItem, nullptr);
    EXPECT_EQ(terrainItem->GetType(), KVR::KVRIK_NET_TERRAIN);
    EXPECT_EQ(terrainItem->GetData(), terrain);

    // Layer and terrain entries share one look and one set of limits: the same blue, checked from
    // the start, and neither draggable nor open to drops.
    for (KVRQTreeWidgetItem* item : {layerItem, terrainItem}) {
        EXPECT_EQ(item->foreground(0).color(), QColor(44, 44, 255));
        EXPECT_EQ(item->checkState(0), Qt::Checked);
        EXPECT_FALSE(item->flags() & Qt::ItemIsDragEnabled);
        EXPECT_FALSE(item->flags() & Qt::ItemIsDropEnabled);
    }
    // The layer item points at the local `layer`, which is destroyed when this body ends and
    // before the fixture is torn down. Clearing the items first keeps the tree from holding a
    // dangling pointer.
    tree->GetTreeModel()->GetTreeWidgetTool()->ClearChildren(tree->GetLayerRootItem());
}

TEST_F(TreeAddData, ObliqueLayersGetTheirDisplayRangeAndAreFlownTo)
{
    // A missing project adds nothing.
    tree->SlotAddQingxieDataToLayer(Path("missing.zfp"), 0.5f, 900.0, 10.0);
    // With no layer there is also no flight, so the record list stays empty too.
    EXPECT_EQ(tree->GetLayerRootItem()->childCount(), 0);
    EXPECT_TRUE(records.isEmpty());

    // A layer without a model to aim at is flown to by its bounds.
    const QString path = WritePoints("oblique.shp");
    // The numbers arrive as opacity 0.5, highest visible altitude 900 and lowest 10, in that
    // order. The file is a point shapefile, yet the item becomes a model layer, so the type
    // follows the slot.
    tree->SlotAddQingxieDataToLayer(path, 0.5f, 900.0, 10.0);
    KVRQTreeWidgetItem* item = tree->GetLayerRootItem()->child(0);
    ASSERT_NE(item, nullptr);
    auto* layer = static_cast<EKC::EKLayer*>(item->GetData());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(item->GetType(), KVR::KVRIK_MODEL_LAYER);
    EXPECT_EQ(item->text(0), "oblique.shp");
    EXPECT_FLOAT_EQ(layer->GetOpaque(), 0.5f);
    EXPECT_DOUBLE_EQ(layer->GetMaxVisibleAltitude(), 900.0);
    EXPECT_DOUBLE_EQ(layer->GetMinVisibleAltitude(), 10.0);
    EXPECT_EQ(records, (QList<QStringList>{{"0185", "", ""}}));
}
