// Features handed to a tree item and new folders.
#include "scenetreefixture.h"

#include "treefixtures.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "eklayer.h"

using namespace SceneTreeTest;
using KVR::KVRQTreeWidgetItem;

using SceneTreeFolders = SceneTreeTest::StartedTreeTest;

// Being in the layer and having a tree item are separate things: all three features join my
// places, but only the marker and the line appear in the tree. The model feature is in the layer
// without an item.
TEST_F(SceneTreeFolders, FeaturesJoinTheItemsLayerAndDrawableOnesGetItems)
{
    EKC::EKLayer* myPlaces = tree->GetMyPlaceLayer();
    // Compared as a difference, so whatever the started tree already holds does not matter.
    const int before = FeatureCount(myPlaces);
    EKC::EKFeatureArray features;
    // release() ends the smart pointer's ownership before the raw pointer goes into the array. The
    // array still lists the features after the hand-over, as the checks below read them from it
    // again.
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "标记").release());
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_POLYLINE, "路线").release());
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MODEL, "模型").release());

    tree->AddFeaturesToNode(rootFolder, features);

    EXPECT_EQ(FeatureCount(myPlaces), before + 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(features[i]->IsFloating()) << i;
    // Each new item goes on top, so the order is the reverse of the array: child 0 is features[1],
    // the line, and child 1 is features[0], the marker.
    ASSERT_EQ(ChildTexts(rootFolder), (QStringList{"路线", "标记"}));
    EXPECT_EQ(rootFolder->child(0)->GetType(), KVR::KVRIK_POLYLINE);
    EXPECT_EQ(rootFolder->child(0)->GetData(), features[1]);
    EXPECT_EQ(rootFolder->child(1)->GetType(), KVR::KVRIK_MARKER);
    EXPECT_EQ(rootFolder->child(1)->GetData(), features[0]);
    // The last feature that got an item becomes the current one, not the folder that received it.
    EXPECT_EQ(tree->currentItem(), rootFolder->child(0));
}

// Numbers do not start again under each parent: the first folder lies in the root folder, the
// second inside the first, and they still get 1 and 2.
TEST_F(SceneTreeFolders, NewFoldersAreNumberedAcrossTheRun)
{
    // The only test of the binary that takes numbers from the run-wide counter.
    tree->AddFolderToItem(tree->GetMyPlaceItem());
    // The request named the my places item, yet the new folder lands in the root folder below it.
    ASSERT_EQ(rootFolder->childCount(), 1);
    KVRQTreeWidgetItem* first = rootFolder->child(0);
    EXPECT_EQ(first->text(0), QString::fromUtf8("未命名文件夹_1"));
    EXPECT_EQ(first->GetType(), KVR::KVRIK_FOLDER);

    // Under a folder's feature the request climbs to that folder.
    EKC::EKFeatureArray features;
    // Gives the first folder a child that is not a folder, from which the next request has to
    // climb.
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "标记").release());
    tree->AddFeaturesToNode(first, features);
    tree->AddFolderToItem(first->child(0));
    ASSERT_EQ(first->childCount(), 2);
    // The new folder sits above the marker that was there before it.
    KVRQTreeWidgetItem* second = first->child(0);
    EXPECT_EQ(second->text(0), QString::fromUtf8("未命名文件夹_2"));
    EXPECT_EQ(static_cast<EKC::EKFeature*>(second->GetData())->GetName(), EKC::EKString("未命名文件夹_2"));

    // Both are in Myplace.kml at once.
    const QByteArray kml = TestSupport::ReadFile(UserData("Myplace.kml"));
    // The test makes no save call, so adding a folder must write the file by itself. The search is
    // on raw bytes, so the names have to stand there as plain UTF-8.
    EXPECT_TRUE(kml.contains("未命名文件夹_1"));
    EXPECT_TRUE(kml.contains("未命名文件夹_2"));

    // The scene root takes no folder.
    tree->AddFolderToItem(tree->GetSceneRootItem());
    // Still only the first folder: the second lies inside it, and the refused request added
    // nothing here.
    EXPECT_EQ(rootFolder->childCount(), 1);
}

TEST_F(SceneTreeFolders, ItemsAreFoundByTheirEngineObjects)
{
    // Puts one map into the layer root, so that there is an item outside my places to look for.
    WriteMapSource(QString::fromUtf8("谷歌卫星.zrc"));
    tree->LoadDefaultLayers();
    KVRQTreeWidgetItem* mapItem = tree->GetLayerRootItem()->child(0);
    ASSERT_NE(mapItem, nullptr);
    auto* map = static_cast<EKC::EKLayer*>(mapItem->GetData());
    EXPECT_EQ(tree->GetItemByLayer(map), mapItem);
    EXPECT_EQ(tree->GetItemByLayer(tree->GetMyPlaceLayer()), tree->GetMyPlaceItem());
    // The search goes down through the levels: the root folder is a grandchild of the start item,
    // the scene root.
    EXPECT_EQ(tree->GetItemByData(rootFolder->GetData(), tree->GetSceneRootItem()), rootFolder);
    // Only the start item's own subtree is searched.
    EXPECT_EQ(tree->GetItemByData(map, tree->GetMyPlaceItem()), nullptr);
    EXPECT_EQ(tree->GetItemByLayer(nullptr), nullptr);
}
