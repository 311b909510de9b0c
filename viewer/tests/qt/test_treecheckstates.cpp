// Check states of the scene tree shown and hidden in the engine.
#include "treeinteractionfixture.h"

#include "ekfeaturefolder.h"

#include <QMap>

using namespace TreeInteractionTest;

// Gives each test two loaded layers of two points. `a` and `b` are their tree items; LayerOf and
// FeatureOf lead from an item to its engine object, so tests can compare the check state with the
// engine's visibility.
class TreeCheckStates : public TreeInteractionTest::TreeInteractionTest
{
protected:
    void SetUp() override
    {
        TreeInteractionTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the loading below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        a = LoadPoints("a.shp", {"a1", "a2"});
        b = LoadPoints("b.shp", {"b1", "b2"});
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The tests index child(0) and child(1) directly and rely on this count.
        ASSERT_EQ(a->childCount(), 2);
    }

    KVRQTreeWidgetItem* a = nullptr;
    KVRQTreeWidgetItem* b = nullptr;
};

// A layer's visibility and its features' visibility are separate flags. Checking or unchecking at
// root or layer level may change the first but has to leave the second alone.
TEST_F(TreeCheckStates, LayerRootShowsEveryLayerAndALayerItemHidesOnlyItself)
{
    KVRQTreeWidgetItem* root = tree->GetLayerRootItem();
    // Hidden as layers: the features keep the visibility the user gave each of them.
    root->setCheckState(0, Qt::Unchecked);
    ASSERT_FALSE(LayerOf(a)->IsVisible());
    ASSERT_FALSE(LayerOf(b)->IsVisible());
    ASSERT_EQ(FeatureVisibility(LayerOf(b)), (QList<bool>{true, true}));

    root->setCheckState(0, Qt::Checked);
    for (KVRQTreeWidgetItem* item : {a, b}) {
        EXPECT_TRUE(LayerOf(item)->IsVisible());
        EXPECT_EQ(FeatureVisibility(LayerOf(item)), (QList<bool>{true, true}));
        EXPECT_EQ(item->child(1)->checkState(0), Qt::Checked);
    }

    // With `a` off and `b` on the root can be neither checked nor unchecked, so it turns partial.
    // That change must not travel back down and alter `b`.
    a->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    EXPECT_FALSE(LayerOf(a)->IsVisible());
    EXPECT_EQ(FeatureVisibility(LayerOf(a)), (QList<bool>{true, true}));
    EXPECT_TRUE(LayerOf(b)->IsVisible());
    EXPECT_EQ(FeatureVisibility(LayerOf(b)), (QList<bool>{true, true}));
}

TEST_F(TreeCheckStates, TerrainItemsHideAloneAndTheRootShowsThemAll)
{
    KVRQTreeWidgetItem* t1 = LoadTerrain("t1.tif");
    KVRQTreeWidgetItem* t2 = LoadTerrain("t2.tif");
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    // GetData() is untyped, so this cast is right only for items that carry a terrain.
    auto terrain = [](KVRQTreeWidgetItem* item) { return static_cast<EKC::EKTerrain*>(item->GetData()); };
    KVRQTreeWidgetItem* root = tree->GetTerrainRootItem();

    t1->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(terrain(t1)->IsVisible());
    EXPECT_TRUE(terrain(t2)->IsVisible());
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);

    // The root starts partial here, with t1 hidden and t2 shown. Checking it has to bring t1 back
    // and leave t2 visible.
    root->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(terrain(t1)->IsVisible());
    EXPECT_TRUE(terrain(t2)->IsVisible());
    EXPECT_EQ(t1->checkState(0), Qt::Checked);
}

// Hiding the layer leaves both features flagged visible, so showing it again would bring back
// both. Checking a2 therefore has to switch a1 off as well: from layer hidden, a1 on, a2 on to
// layer shown, a1 off, a2 on.
TEST_F(TreeCheckStates, CheckingAFeatureOfAHiddenLayerShowsTheLayerAndOnlyThatFeature)
{
    a->setCheckState(0, Qt::Unchecked);
    ASSERT_FALSE(LayerOf(a)->IsVisible());

    a->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(LayerOf(a)->IsVisible());
    EXPECT_TRUE(FeatureOf(a->child(1))->IsVisible());
    EXPECT_FALSE(FeatureOf(a->child(0))->IsVisible());
    EXPECT_EQ(a->checkState(0), Qt::PartiallyChecked);
}

TEST_F(TreeCheckStates, FoldersHideAndShowWithTheirContent)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1", "p2"});
    ASSERT_NE(kml, nullptr);
    KVRQTreeWidgetItem* folderItem = kml->child(0);
    ASSERT_EQ(folderItem->GetType(), KVR::KVRIK_FOLDER);
    EKC::EKFeature* folder = FeatureOf(folderItem);

    // The folder hides alone; its placemarks keep their own visibility.
    folderItem->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(folder->IsVisible());
    EXPECT_TRUE(FeatureOf(folderItem->child(0))->IsVisible());
    // Checking p1 inside the hidden folder shows the folder again and turns p2 off, just as with a
    // feature of a hidden layer.
    folderItem->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(folder->IsVisible());
    EXPECT_TRUE(FeatureOf(folderItem->child(0))->IsVisible());
    EXPECT_FALSE(FeatureOf(folderItem->child(1))->IsVisible());

    // The folder is partly shown by now, with p2 off, so this check has to reach down and switch
    // p2 on.
    folderItem->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(folder->IsVisible());
    EXPECT_TRUE(FeatureOf(folderItem->child(1))->IsVisible());
}

// The rows run in order on the same item, and the expected state alternates: off, on, off, on.
// Each row thus starts from the opposite state, and a slot that did nothing would fail.
TEST_F(TreeCheckStates, SlotsSetStatesThatReachTheEngine)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool layerVisible;
    };
    const Case cases[] = {
        {"unchecked current item", [&] { tree->SlotSetItemCheckState(false); }, false},
        {"checked current item", [&] { tree->SlotSetItemCheckState(true); }, true},
        {"state given", [&] { tree->SlotCurrentItemState(Qt::Unchecked); }, false},
        // An item of another tree with the same layer hands over its state.
        {"other tree's item",
         [&] {
             // This item belongs to no tree and shares only the layer pointer with `a`, so the
             // match has to go through the data. It lives just as long as the call.
             KVRQTreeWidgetItem other;
             other.SetData(LayerOf(a));
             other.setCheckState(0, Qt::Checked);
             tree->SlotTreeItemSynByItemCheckedChanged(&other);
         },
         true},
    };
    tree->setCurrentItem(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(LayerOf(a)->IsVisible(), c.layerVisible);
        EXPECT_EQ(a->checkState(0), c.layerVisible ? Qt::Checked : Qt::Unchecked);
    }
}

TEST_F(TreeCheckStates, FeatureMapSetsVisibilityAndItemStates)
{
    EKC::EKFeature* a1 = FeatureOf(a->child(0));
    EKC::EKFeature* a2 = FeatureOf(a->child(1));
    // One feature off and one on leaves the layer item partial. The slot has to update engine and
    // items together, so both sides are checked.
    tree->SlotSetItemByFeatureArray(QMap<EKC::EKFeature*, bool>{{a1, false}, {a2, true}});
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_TRUE(a2->IsVisible());
    EXPECT_EQ(a->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(a->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(a->checkState(0), Qt::PartiallyChecked);
}
