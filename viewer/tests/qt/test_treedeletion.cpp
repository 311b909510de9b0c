/*
 * Checks what deleting a tree item does to everything that refers to it. The tests put markers,
 * folders, layers or terrains under the tree's roots, call DeleteItemData on the model, and then
 * compare the tree with the scene's own counts. Refusals show up as prompts with the item still in
 * place, while successful deletions leave a record, and for my places also a changed file on disk.
 * The model's highlighted feature is shared state that a deletion has to clear, so it must be set
 * before the item is deleted.
 */
#include "treeeditfixture.h"

#include "gdalrasterfixtures.h"

#include "ekterrain.h"
#include "ekterrains.h"

#include <QList>

using namespace KVR;

namespace {

using TreeDeletion = TreeModelTest::TreeEditTest;

// A kind the deletion does not handle keeps its item and its feature, and records nothing.
TEST_F(TreeDeletion, UnhandledKindKeepsItemAndFeature)
{
    KVRQTreeWidgetItem* item = Place(NewMarker("标记丁"), myPlacesRootFolder);
    // Only the item's type is overwritten; its data is still the marker's feature. The deletion
    // therefore has to choose by item type, and 28 leads it to no branch that removes anything.
    item->SetType(28);
    auto* feature = static_cast<EKC::EKFeature*>(item->GetData());

    model->DeleteItemData(item, true);
    ASSERT_EQ(myPlacesRootFolder->childCount(), rootChildren + 1);
    EXPECT_EQ(myPlacesRootFolder->child(0), item);
    EXPECT_EQ(feature->GetLayer(), myPlaces);
    EXPECT_EQ(FeatureCount(), 1);
    EXPECT_EQ(RendererCount(), 1);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(TreeDeletion, KmlRootFolderStays)
{
    Place(NewMarker("标记戊"), myPlacesRootFolder);
    // The refusal protects the contents too: the marker placed above is still in the folder and
    // still counted afterwards.
    model->DeleteItemData(myPlacesRootFolder, true);
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("KML必须有一个根节点")});
    ASSERT_EQ(myPlaceItem->childCount(), 1);
    EXPECT_EQ(myPlaceItem->child(0), myPlacesRootFolder);
    EXPECT_EQ(myPlacesRootFolder->childCount(), rootChildren + 1);
    EXPECT_EQ(FeatureCount(), 1);
    EXPECT_TRUE(records.isEmpty());
}

// Another folder goes with its features, from the tree, the drawing and the saved file.
TEST_F(TreeDeletion, FolderGoesWithItsFeatures)
{
    Place(NewMarker("留下"), myPlacesRootFolder);
    KVRQTreeWidgetItem* folder = Place(NewFolder("文件夹丙", {"去一", "去二"}), myPlacesRootFolder);
    // One renderer for the single marker and two for the folder's markers; the folder adds none of
    // its own.
    ASSERT_EQ(RendererCount(), 3);

    model->DeleteItemData(folder, true);
    ASSERT_EQ(myPlacesRootFolder->childCount(), rootChildren + 1);
    EXPECT_EQ(myPlacesRootFolder->child(0)->text(0), QStringLiteral("留下"));
    EXPECT_EQ(FeatureCount(), 1);
    EXPECT_EQ(RendererCount(), 1);
    // The last field names what was deleted: 文件夹 for a folder here, 要素 for a single feature, and
    // the file type for layers and terrains.
    EXPECT_EQ(records, (QList<QStringList>{{"0177", "01", QStringLiteral("文件夹")}}));
    // The file is read straight after the deletion with no save in the test, so these counts show
    // that deleting also writes my places.
    EXPECT_EQ(CountInFile(myPlacesPath, "文件夹丙"), 0);
    EXPECT_EQ(CountInFile(myPlacesPath, "去一"), 0);
    EXPECT_GE(CountInFile(myPlacesPath, "留下"), 1);
}

// A feature deleted from a folder is no longer drawn, and a highlight on it is dropped.
TEST_F(TreeDeletion, FeatureInFolderStopsBeingDrawn)
{
    KVRQTreeWidgetItem* keep = Place(NewMarker("留着"), myPlacesRootFolder);
    KVRQTreeWidgetItem* item = Place(NewMarker("删掉"), myPlacesRootFolder);
    QList<EKC::EKFeature*> highlight;
    // Connected before the highlight is set, yet one null entry is expected in total. So setting
    // the highlight sends nothing here, and the single signal comes from the deletion.
    QObject::connect(model, &KVRTreeWidgetModel::SignalUpdateHighLightFeature,
                     [&](EKC::EKFeature* feature) { highlight.append(feature); });
    model->SetHighLightFeature(static_cast<EKC::EKFeature*>(item->GetData()));

    model->DeleteItemData(item, true);
    ASSERT_EQ(myPlacesRootFolder->childCount(), rootChildren + 1);
    EXPECT_EQ(myPlacesRootFolder->child(0), keep);
    EXPECT_EQ(FeatureCount(), 1);
    EXPECT_EQ(RendererCount(), 1);
    EXPECT_EQ(records, (QList<QStringList>{{"0177", "01", QStringLiteral("要素")}}));
    EXPECT_EQ(model->GetHighLightFeature(), nullptr);
    ASSERT_EQ(highlight.size(), 1);
    EXPECT_EQ(highlight[0], nullptr);
    EXPECT_EQ(CountInFile(myPlacesPath, "删掉"), 0);
}

// A highlight deep inside a deleted folder does not outlive the feature.
TEST_F(TreeDeletion, HighlightInsideDeletedFolderDropped)
{
    auto* outer = NewFolder("外层", {});
    auto* inner = NewFolder("内层", {"深处"});
    outer->GetFeatureList()->Add(inner, true);
    KVRQTreeWidgetItem* folder = Place(outer, myPlacesRootFolder);
    // The inner folder's feature is fetched through its array because the test needs the pointer
    // for the highlight. It sits two folders below the item being deleted, so the deletion has to
    // search the whole subtree.
    EKC::EKFeatureArray deep;
    inner->GetFeatureArray(deep);
    ASSERT_EQ(deep.GetSize(), 1);
    model->SetHighLightFeature(deep[0]);

    model->DeleteItemData(folder, true);
    EXPECT_EQ(model->GetHighLightFeature(), nullptr);
    EXPECT_EQ(myPlacesRootFolder->childCount(), rootChildren);
    EXPECT_EQ(FeatureCount(), 0);
}

// Layers and terrains leave the scene with their items; a layer showing history imagery stays.
TEST_F(TreeDeletion, LayersAndTerrains)
{
    const QString kmlPath = Path("del.kml");
    ASSERT_TRUE(TestSupport::WriteFile(kmlPath,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
        "<Placemark><name>q</name><Point><coordinates>116,39,0</coordinates></Point></Placemark>"
        "</Document></kml>\n"));
    const QString tifPath = Path("del.tif");
    GdalRasterTest::RasterSpec spec;
    spec.strSrs = "EPSG:4326";
    ASSERT_TRUE(GdalRasterTest::MakeRaster(tifPath, "GTiff", spec));

    struct Case
    {
        const char* name;
        bool terrain;
        bool history;
        // Doubles as the sign of a refusal: a case that expects a prompt also expects its item and
        // object to stay.
        QStringList prompts;
        QList<QStringList> records;
    };
    const Case cases[] = {
        {"history imagery", false, true,
         {QStringLiteral("当前正在查看历史影像，无法删除谷歌影像。请先关闭历史影像。")}, {}},
        {"layer", false, false, {}, {{"0177", "01", "kml"}}},
        {"terrain", true, false, {}, {{"0177", "01", "tif"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        prompts.clear();
        KVRQTreeWidgetItem* root = c.terrain ? terrainRoot : layerRoot;
        KVRQTreeWidgetItem* item = model->GetTreeWidgetTool()->AddTreeItem(root, c.name, QString(), true);
        // Remembers the object apart from the item, so its place in the scene can still be looked
        // up once the item is gone.
        void* object = nullptr;
        int count = 0;
        if (c.terrain) {
            EKC::EKTerrain* terrain = scene->GetTerrains()->AddTerrain(tifPath.toUtf8().constData());
            ASSERT_NE(terrain, nullptr);
            item->SetType(KVRIK_FILE_TERRAIN);
            item->SetData(terrain);
            object = terrain;
            // Counted after adding, so a successful deletion has to end at count - 1.
            count = scene->GetTerrains()->GetTerrainCount();
        } else {
            EKC::EKLayer* layer = AddLayer(kmlPath);
            ASSERT_NE(layer, nullptr);
            layer->SetHistroyDataUsed(c.history);
            model->GetTreeWidgetTool()->SetLayerItemType(layer, item);
            object = layer;
            count = scene->GetLayers()->GetLayerCount();
        }

        model->DeleteItemData(item, true);
        EXPECT_EQ(PromptTexts(), c.prompts);
        EXPECT_EQ(records, c.records);
        const bool kept = !c.prompts.isEmpty();
        EXPECT_EQ(root->indexOfChild(item) >= 0, kept);
        if (c.terrain) {
            EXPECT_EQ(scene->GetTerrains()->GetTerrainCount(), count - 1);
            EXPECT_EQ(scene->GetTerrains()->GetIndexInGroup(static_cast<EKC::EKTerrain*>(object)), -1);
        } else {
            EXPECT_EQ(scene->GetLayers()->GetLayerCount(), kept ? count : count - 1);
            EXPECT_EQ(scene->GetLayers()->GetIndexInGroup(static_cast<EKC::EKLayer*>(object)) >= 0, kept);
        }
        // The history case leaves its layer loaded. Clearing the flag lifts the refusal, and the
        // second call removes the layer before the next case loads the same KML file. What this
        // call records is cleared at the start of the next pass.
        if (kept) {
            static_cast<EKC::EKLayer*>(object)->SetHistroyDataUsed(false);
            model->DeleteItemData(item, false);
        }
    }
}

// The highlight moves: the previous feature loses it.
TEST_F(TreeDeletion, HighlightMoves)
{
    auto* first = static_cast<EKC::EKFeature*>(Place(NewMarker("一"), myPlacesRootFolder)->GetData());
    auto* second = static_cast<EKC::EKFeature*>(Place(NewMarker("二"), myPlacesRootFolder)->GetData());
    model->SetHighLightFeature(first);
    EXPECT_TRUE(first->IsHighlight());
    model->SetHighLightFeature(second);
    EXPECT_FALSE(first->IsHighlight());
    EXPECT_TRUE(second->IsHighlight());
    EXPECT_EQ(model->GetHighLightFeature(), second);
    // Passing null does not clear the highlight: the second feature keeps it. Deleting the feature
    // is what resets it to null in the tests above.
    model->SetHighLightFeature(nullptr);
    EXPECT_TRUE(second->IsHighlight());
    EXPECT_EQ(model->GetHighLightFeature(), second);
}

} // namespace
