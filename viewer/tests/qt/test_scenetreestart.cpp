// The scene tree's fixed roots and what it loads at start: workspace or default maps, then my places.
#include "scenetreefixture.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "eklayer.h"
#include "ekterrain.h"

#include <QFile>

using namespace SceneTreeTest;
using KVR::KVRQTreeWidgetItem;

namespace {

// Listed from top to bottom as the tree must show them, so a test can use the index as the
// expected row.
const char* const kDefaultMaps[] = {"天地图道路标注.zrc", "谷歌影像.zrc", "谷歌卫星.zrc"};

// Two placemarks as an older my-places or cloud file held them.
const QByteArray kOldPlaces =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
    "<Placemark><name>旧地标一</name><Point><coordinates>116.3,39.9,0</coordinates></Point></Placemark>"
    "<Placemark><name>旧地标二</name><Point><coordinates>121.4,31.2,0</coordinates></Point></Placemark>"
    "</Document></kml>\n";

// Names in the layer's own order. The tree shows newer items on top, so the same two placemarks
// read "旧地标一", "旧地标二" here and the other way round in DescendantNames.
QStringList FeatureNames(EKC::EKLayer* layer)
{
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);
    QStringList names;
    for (int i = 0; i < int(features.GetSize()); ++i)
        names << QString::fromUtf8(features[i]->GetName().Cstr());
    return names;
}

// Names of the features and folders of every item below the given one, in tree order.
QStringList DescendantNames(const QTreeWidgetItem* item)
{
    // Depth first: each child's name is followed at once by the names below it, all in one flat
    // list, so a folder stands directly before its contents.
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i) {
        auto* child = static_cast<KVRQTreeWidgetItem*>(item->child(i));
        // The data pointer is untyped, and this cast is right only for features and folders. Start
        // from my places or from an item below it, not from an item whose children stand for
        // layers.
        auto* feature = static_cast<EKC::EKFeature*>(child->GetData());
        // An item without an object shows up as "?", so it fails the comparison instead of
        // dropping out of the list.
        names << (feature ? QString::fromUtf8(feature->GetName().Cstr()) : QString("?")) << DescendantNames(child);
    }
    return names;
}

} // namespace

// Tests that need user data write their files first and then call SlotLoadUserData themselves,
// because the load reads what is on disk at that moment.
class SceneTreeStart : public SceneTreeTest::SceneTreeTest
{
};

// Nothing is loaded here, so these are the items as they stand before any user data arrives.
TEST_F(SceneTreeStart, RootsStandInFixedOrderWithTheirKindsAndFlags)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    KVRQTreeWidgetItem* root = tree->GetSceneRootItem();
    EXPECT_EQ(tree->topLevelItem(0), root);
    struct Row
    {
        KVRQTreeWidgetItem* item;
        int kind;
        const char* text;
        bool expanded;
    };
    // The pointers are only stored here; the loop checks each one for null before it reads from
    // the item.
    const Row rows[] = {
        {root, KVR::KVRIK_SCENE_ROOT, "三维场景", true},
        {tree->GetMyPlaceItem(), KVR::KVRIK_FEATURE_LAYER, "我的地标", false},
        {tree->GetLayerRootItem(), KVR::KVRIK_LAYER_ROOT, "图层", true},
        {tree->GetTerrainRootItem(), KVR::KVRIK_TERRAIN_ROOT, "地形", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_NE(row.item, nullptr);
        EXPECT_EQ(row.item->GetType(), row.kind);
        EXPECT_EQ(row.item->text(0), QString::fromUtf8(row.text));
        EXPECT_EQ(row.item->isExpanded(), row.expanded);
        EXPECT_EQ(row.item->checkState(0), Qt::Checked);
        // The fixed items cannot be renamed, dragged or dropped on, which keeps their order and
        // texts out of the user's reach.
        EXPECT_FALSE(row.item->IsRenamable());
        EXPECT_FALSE(row.item->flags() & Qt::ItemIsDragEnabled);
        EXPECT_FALSE(row.item->flags() & Qt::ItemIsDropEnabled);
        EXPECT_FALSE(row.item->icon(0).isNull());
    }
    EXPECT_EQ(ChildTexts(root), (QStringList{"我的地标", "图层", "地形"}));
    // Nothing selected: commands on the current item act on my places.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetMyPlaceItem());
    // No load has run, so both the Temp folder and the project path must be in place by the time
    // the fixture hands over the tree.
    EXPECT_TRUE(QFileInfo(sceneEngine.appData.Path() + "/Orvanta/Temp").isDir());
    EXPECT_EQ(QString::fromUtf8(tree->GetProjectPath().Cstr()), UserData("OrvantaViewer.gws"));
}

TEST_F(SceneTreeStart, FirstStartShowsDefaultMapsAndCreatesMyPlaces)
{
    // Two of the three default maps lie directly in the source folder; the third is written into a
    // subfolder below.
    for (const char* name : {"天地图道路标注.zrc", "谷歌影像.zrc"})
        WriteMapSource(QString::fromUtf8(name));
    // Subfolders are searched too; other sources are not loaded.
    WriteMapSource(QString::fromUtf8("卫星/谷歌卫星.zrc"));
    // This source must end up under the terrain root and not among the maps, though it lies in the
    // same folder as they do.
    WriteMapSource(QString::fromUtf8("谷歌地形.zrc"), "gttz");
    WriteMapSource(QString::fromUtf8("其它地图.zrc"));

    tree->SlotLoadUserData();

    KVRQTreeWidgetItem* layerRoot = tree->GetLayerRootItem();
    // The order is that of the default list and does not depend on where a file lies. "其它地图.zrc"
    // is missing because its name is not on that list.
    ASSERT_EQ(ChildTexts(layerRoot), (QStringList{kDefaultMaps[0], kDefaultMaps[1], kDefaultMaps[2]}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kDefaultMaps[i]);
        EXPECT_EQ(layerRoot->child(i)->GetType(), KVR::KVRIK_ZRC_LAYER);
        EXPECT_TRUE(layerRoot->child(i)->IsRenamable());
        // The engine's index 0 is the top item; my places came last and sits above them.
        EXPECT_EQ(layerRoot->child(i)->GetData(), Layers()->GetLayer(i + 1));
    }
    KVRQTreeWidgetItem* terrainRoot = tree->GetTerrainRootItem();
    // The terrain is loaded by the same call as the maps, but its item and its engine object are
    // kept in lists of their own.
    ASSERT_EQ(ChildTexts(terrainRoot), QStringList{"谷歌地形.zrc"});
    EXPECT_EQ(terrainRoot->child(0)->GetType(), KVR::KVRIK_ZRC_TERRAIN);
    auto* terrain = static_cast<EKC::EKTerrain*>(terrainRoot->child(0)->GetData());
    ASSERT_EQ(terrain, Terrains()->GetTerrain(0));
    EXPECT_EQ(terrain->m_nUserData, 0);

    // No such file was written by the test, so the load itself has to create it.
    EXPECT_TRUE(QFileInfo::exists(UserData("Myplace.kml")));
    KVRQTreeWidgetItem* myPlaces = tree->GetMyPlaceItem();
    ASSERT_NE(tree->GetMyPlaceLayer(), nullptr);
    // The item, the engine's top layer and the scene's target for added features must all be the
    // same layer object.
    EXPECT_EQ(myPlaces->GetData(), tree->GetMyPlaceLayer());
    EXPECT_EQ(Layers()->GetLayer(0), tree->GetMyPlaceLayer());
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), tree->GetMyPlaceLayer());
    EXPECT_TRUE(tree->GetMyPlaceLayer()->IsEditable());
    // A newly made my places starts with one folder, which already has an object behind it.
    ASSERT_EQ(myPlaces->childCount(), 1);
    EXPECT_EQ(myPlaces->child(0)->GetType(), KVR::KVRIK_FOLDER);
    EXPECT_EQ(myPlaces->child(0)->text(0), QString());
    EXPECT_NE(myPlaces->child(0)->GetData(), nullptr);

    // Check propagation runs once the tree is filled: unchecking the layer root unchecks its maps.
    layerRoot->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(layerRoot->child(0)->checkState(0), Qt::Unchecked);
}

TEST_F(SceneTreeStart, DefaultMapsLoadWhateverOfThemTheFolderHolds)
{
    struct Row
    {
        const char* name;
        const char* workspace; // the user's workspace file, or null when there is none
        QStringList sources;
        QStringList layerItems;
    };
    // A workspace that cannot be used counts as none: both the file with a foreign root element
    // and the one that is not XML lead to the default maps. In the last row "谷歌影像2.zrc" is left
    // out because names must match in full, so one of its two sources is loaded.
    const Row rows[] = {
        {"satellite only", nullptr, {"谷歌卫星.zrc"}, {"谷歌卫星.zrc"}},
        {"foreign root", "<?xml version=\"1.0\"?>\n<Other><Layers/></Other>\n", {"谷歌影像.zrc"}, {"谷歌影像.zrc"}},
        {"not xml", "GlobeWorkSpace", {"谷歌影像.zrc"}, {"谷歌影像.zrc"}},
        {"other names", nullptr, {"谷歌影像2.zrc", "天地图道路标注.zrc"}, {"天地图道路标注.zrc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets its own data folder, made before the tree so that nothing from an earlier
        // row is found there.
        TestSupport::TempAppData appData;
        // Held by pointer so that the row can destroy the tree at a chosen moment, before it
        // removes the layers.
        auto rowTree = std::make_unique<TestTree>();
        rowTree->SetEngine(&engine);
        const QString sources = appData.Path() + "/Orvanta/Resource/Layer/";
        for (const QString& source : row.sources)
            ASSERT_TRUE(ToolkitTestSupport::WriteZrc(sources + source,
                                                     ToolkitTestSupport::SystemFields("http://127.0.0.1:9/")));
        // With a null workspace no file is written at all, which is a different case from a file
        // that cannot be read.
        if (row.workspace)
            ASSERT_TRUE(TestSupport::WriteFile(appData.Path() + "/Orvanta/UserData/OrvantaViewer.gws", row.workspace));

        rowTree->SlotLoadUserData();

        EXPECT_EQ(ChildTexts(rowTree->GetLayerRootItem()), row.layerItems);
        EXPECT_EQ(rowTree->GetTerrainRootItem()->childCount(), 0);
        // The tree's items point at the layers, so the tree goes first. The engine is shared by
        // all rows and keeps its layers, so they are then removed by hand or the next row would
        // start with them.
        rowTree.reset();
        Layers()->RemoveAllLayer();
    }
}

TEST_F(SceneTreeStart, OlderPlacesMoveIntoMyPlacesAndTheirFilesGoOnlyWhenSaved)
{
    struct Row
    {
        const char* name;
        const char* file;      // without extension
        QStringList sidecars;  // extensions deleted with it
        bool failSave;
        bool inFolder;         // features land in the new root folder, else below my places
    };
    // Each old file is tried with a save that works and one that fails. In both cases the places
    // must appear in the scene; only what happens on disk differs.
    const Row rows[] = {
        {"my places saved", "Myplace", {"zdl"}, false, true},
        {"my places not saved", "Myplace", {"zdl"}, true, true},
        {"cloud data saved", "CloudData", {"zdl", "txt"}, false, false},
        {"cloud data not saved", "CloudData", {"zdl", "txt"}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempAppData appData;
        auto rowTree = std::make_unique<TestTree>();
        rowTree->SetEngine(&engine);
        // Has to be set before the load, because the save it makes fail happens during the load.
        rowTree->failMyPlacesSave = row.failSave;
        const QString base = appData.Path() + "/Orvanta/UserData/" + row.file;
        ASSERT_TRUE(TestSupport::WriteFile(base + ".zgd", kOldPlaces));
        for (const QString& sidecar : row.sidecars)
            ASSERT_TRUE(TestSupport::WriteFile(base + "." + sidecar, "x"));

        rowTree->SlotLoadUserData();

        EKC::EKLayer* myPlaces = rowTree->GetMyPlaceLayer();
        ASSERT_NE(myPlaces, nullptr);
        // Holds for the failing rows too: a save that does not work must not keep the places from
        // being shown.
        EXPECT_EQ(FeatureNames(myPlaces), (QStringList{"旧地标一", "旧地标二"}));
        // The file's document folder with its placemarks, inside the new root folder or beside it.
        KVRQTreeWidgetItem* myPlacesItem = rowTree->GetMyPlaceItem();
        // Places from "Myplace" go into the new root folder, so my places has one child. Those
        // from "CloudData" go beside it, which makes two: the file's document folder and the root
        // folder.
        ASSERT_EQ(myPlacesItem->childCount(), row.inFolder ? 1 : 2);
        // The last child is the root folder in both layouts, at index 0 when it is alone and at
        // index 1 when the document folder sits above it.
        KVRQTreeWidgetItem* rootFolder = myPlacesItem->child(myPlacesItem->childCount() - 1);
        EXPECT_EQ(rootFolder->GetType(), KVR::KVRIK_FOLDER);
        const QTreeWidgetItem* holder = row.inFolder ? static_cast<QTreeWidgetItem*>(rootFolder) : myPlacesItem;
        // Child 0 of the holder is the document folder in both layouts, so one check serves all
        // rows. The placemarks read in reverse file order because newer items go on top.
        EXPECT_EQ(DescendantNames(holder->child(0)), (QStringList{"旧地标二", "旧地标一"}));
        // The old file's layer is gone from the scene: my places and nothing else.
        EXPECT_EQ(Layers()->GetLayerCount(), 1);

        // The old file may go only after its places are safely in Myplace.kml. After a failed save
        // it is the only copy on disk, so it must stay, and its sidecars with it.
        EXPECT_EQ(QFileInfo::exists(base + ".zgd"), row.failSave);
        for (const QString& sidecar : row.sidecars)
            EXPECT_EQ(QFileInfo::exists(base + "." + sidecar), row.failSave) << sidecar.toStdString();
        const QByteArray kml = TestSupport::ReadFile(appData.Path() + "/Orvanta/UserData/Myplace.kml");
        // Shows that the failing rows really did not write the places, so keeping the old file
        // matters there.
        EXPECT_EQ(kml.contains("旧地标一"), !row.failSave);
        rowTree.reset();
        Layers()->RemoveAllLayer();
    }
}

TEST_F(SceneTreeStart, MyPlacesFileIsReadAgainWithItsFeatures)
{
    // This time the places stand in the current file itself, so nothing has to be moved.
    ASSERT_TRUE(TestSupport::WriteFile(UserData("Myplace.kml"), kOldPlaces));
    tree->SlotLoadUserData();
    ASSERT_NE(tree->GetMyPlaceLayer(), nullptr);
    // Three entries: the document folder and its two placemarks. No further root folder is added
    // when the file already exists, unlike on a first start.
    EXPECT_EQ(DescendantNames(tree->GetMyPlaceItem()), (QStringList{"", "旧地标二", "旧地标一"}));
}

TEST_F(SceneTreeStart, WorkspaceLayersWhoseFilesAreGoneLeaveSceneAndTree)
{
    const QString kept = Path("kept.shp");
    const QString gone = Path("gone.shp");
    for (const QString& path : {kept, gone})
        ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    // Both layers must be in the scene before the project is saved, so that the workspace file
    // names both.
    ASSERT_NE(AddLayer(gone), nullptr);
    ASSERT_NE(AddLayer(kept), nullptr);
    ASSERT_TRUE(tree->SaveProjectFile(UserData("OrvantaViewer.gws")));
    // With layers and datasets both gone, the load below has only the workspace file and the files
    // on disk to work from.
    Layers()->RemoveAllLayer();
    scene->GetDataManager()->RemoveAllDataset();
    // Removed after the workspace was saved, so the workspace still names a layer that can no
    // longer be opened.
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::remove(Path("gone") + ext));

    tree->SlotLoadUserData();

    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"kept.shp"});
    EXPECT_EQ(tree->GetLayerRootItem()->child(0)->GetType(), KVR::KVRIK_FEATURE_LAYER);
    // The layer is looked up by its path as well, because a missing tree item alone would not show
    // that the scene has dropped it.
    EXPECT_EQ(Layers()->GetLayer(gone.toUtf8().constData()), nullptr);
    EXPECT_NE(Layers()->GetLayer(kept.toUtf8().constData()), nullptr);
}

TEST_F(SceneTreeStart, WorkspaceVectorLayersOfEveryGdalFormatAreNamedByTheirNameField)
{
    const QString path = Path("countries.geojson");
    // The callback fills the new dataset with one feature. NAME is the only field created, so
    // index 0 in SetField refers to it.
    ASSERT_TRUE(GdalVectorTest::WriteVector("GeoJSON", path.toStdString(), [](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("countries", nullptr, wkbMultiPolygon, nullptr);
        OGRFieldDefn name("NAME", OFTString);
        layer->CreateField(&name);
        GdalVectorTest::AddFeature(layer, "MULTIPOLYGON (((10 10,11 10,11 11,10 10)))",
                                   [](OGRFeature* feature) { feature->SetField(0, "Islands"); });
    }));
    ASSERT_NE(AddLayer(path), nullptr);
    ASSERT_TRUE(tree->SaveProjectFile(UserData("OrvantaViewer.gws")));
    // Everything is dropped after the save, so the item texts checked below come from the load and
    // not from AddLayer.
    Layers()->RemoveAllLayer();
    scene->GetDataManager()->RemoveAllDataset();

    tree->SlotLoadUserData();

    ASSERT_EQ(tree->GetLayerRootItem()->childCount(), 1);
    QStringList texts;
    const QTreeWidgetItem* layerItem = tree->GetLayerRootItem()->child(0);
    for (int i = 0; i < layerItem->childCount(); ++i)
        texts << layerItem->child(i)->text(0);
    // The text is the value of the feature's NAME field, not the layer name "countries" or the
    // file name.
    EXPECT_EQ(texts, QStringList{"Islands"});
}
