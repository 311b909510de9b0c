/*
 * Checks how the tree tool ties tree items to engine layers. The first test hands it layers of
 * bare type numbers and looks at the kind and data pointer the item gets. The second fills a real
 * memory layer of a scene and follows its features into child items. The third builds a tree by
 * hand and walks it for layers and siblings before clearing it. Items hold engine objects as plain
 * pointers without owning them, so a layer has to outlive the use of its items.
 */
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "treefixtures.h"

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"
#include "ekworkspace.h"
#include "testgraphicsdevice.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace EKC;
using namespace KVR;
using TreeTest::MakeFeature;
using TreeTest::TypedLayer;

namespace {

// The parent takes ownership of the item, while data stays with the caller. Leaving data null
// makes an item that can reach its layer only through its ancestors.
KVRQTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const char* text, int nKind = KVRIK_NONE, void* data = nullptr)
{
    auto* item = new KVRQTreeWidgetItem();
    item->setText(0, QString::fromUtf8(text));
    item->SetType(nKind);
    item->SetData(data);
    parent->addChild(item);
    return item;
}

} // namespace

TEST(TreeLayerItems, LayerTypeGivesKind)
{
    struct Case
    {
        int nLayerType;
        int nKind; // -1: kind and data stay
    };
    // {2, 9} means that layer type 2 turns the item into kind 9 with the layer as its data. {0,
    // -1} means that the item keeps KVRIK_DATA_LAYER and the pointer to previousData.
    const Case cases[] = {{2, 9}, {4, 11}, {5, 12}, {6, 13}, {0, -1}, {1, -1}, {7, -1}, {9, -1}};
    KVRTreeWidgetTool tool;
    // Lends only its address, as a pointer that cannot be mistaken for the layer's.
    int previousData = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLayerType);
        TypedLayer layer(c.nLayerType);
        KVRQTreeWidgetItem item;
        item.SetType(KVRIK_DATA_LAYER);
        item.SetData(&previousData);
        tool.SetLayerItemType(&layer, &item);
        EXPECT_EQ(item.GetType(), c.nKind < 0 ? int(KVRIK_DATA_LAYER) : c.nKind);
        EXPECT_EQ(item.GetData(), c.nKind < 0 ? static_cast<void*>(&previousData) : static_cast<void*>(&layer));
        EXPECT_EQ(item.childCount(), 0);
    }
    KVRQTreeWidgetItem item;
    tool.SetLayerItemType(nullptr, &item);
    EXPECT_EQ(item.GetType(), KVRIK_NONE);
    EXPECT_EQ(item.GetData(), nullptr);
    TypedLayer layer(2);
    // A null item must be tolerated; returning without a crash is the whole check.
    tool.SetLayerItemType(&layer, nullptr);
}

TEST(TreeLayerItems, FeatureLayerShowsItsFeaturesCollapsed)
{
    // The fake device has to be in place before the window is created.
    GDTest::UseFakeGraphicsDevice();
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    EKGlobe3DWindow window(0);
    window.AttachWorkSpace(EKWorkSpace::Instance());
    ASSERT_NE(window.GetGlobe3DScene(), nullptr);
    EKMemoryLayer* layer = window.GetGlobe3DScene()->GetMemoryLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetType(), EKLayer::EKLT_FEATURE);

    // release passes ownership on; the raw pointers are kept to compare with the items' data
    // below.
    EKFeature* line = MakeFeature(302, "line").release();
    EKFeature* marker = MakeFeature(301, "marker").release();
    auto* folder = new EKFeatureFolder();
    folder->SetName("folder");
    folder->GetFeatureList()->Add(MakeFeature(303, "inside").release());
    // The folder goes last: the source files what follows a folder into it.
    ASSERT_TRUE(layer->AddFeature(line));
    ASSERT_TRUE(layer->AddFeature(marker));
    ASSERT_TRUE(layer->AddFeature(folder));

    // The item must sit in a tree widget, because an item without one always reports itself as not
    // expanded, and the check for that below would mean nothing.
    QTreeWidget tree;
    auto* item = new KVRQTreeWidgetItem();
    item->SetCheckState(0, Qt::Checked);
    tree.addTopLevelItem(item);
    KVRTreeWidgetTool tool;
    tool.SetLayerItemType(layer, item);

    EXPECT_EQ(item->GetType(), KVRIK_FEATURE_LAYER);
    // The item stores a void pointer made from an EKLayer pointer, so the comparison uses the same
    // base type.
    EXPECT_EQ(item->GetData(), static_cast<EKLayer*>(layer));
    ASSERT_EQ(item->childCount(), 3);
    EXPECT_FALSE(item->isExpanded());
    // The items run opposite to the order of adding: line, marker, folder went in; folder, marker,
    // line come out.
    EXPECT_EQ(item->child(0)->GetData(), folder);
    EXPECT_EQ(item->child(0)->GetType(), KVRIK_FOLDER);
    ASSERT_EQ(item->child(0)->childCount(), 1);
    EXPECT_EQ(item->child(1)->GetData(), marker);
    EXPECT_EQ(item->child(1)->GetType(), KVRIK_MARKER);
    EXPECT_EQ(item->child(2)->GetData(), line);
    // The feature inside the folder finds its layer two levels up.
    EXPECT_EQ(tool.GetItemLayer(item->child(0)->child(0)), layer);

    // An empty feature layer gets its kind and no children.
    layer->RemoveAllFeature();
    // A fresh item is used because the children of the first one still point to the features just
    // removed.
    auto* emptyItem = new KVRQTreeWidgetItem();
    tree.addTopLevelItem(emptyItem);
    tool.SetLayerItemType(layer, emptyItem);
    EXPECT_EQ(emptyItem->GetType(), KVRIK_FEATURE_LAYER);
    EXPECT_EQ(emptyItem->childCount(), 0);
}

TEST(TreeLayerItems, WalkingTheTree)
{
    // Declared before the tree, so the layers are destroyed after the items that point to them.
    TypedLayer featureLayer(3);
    TypedLayer modelLayer(5);
    QTreeWidget tree;
    auto* root = new KVRQTreeWidgetItem();
    root->SetType(KVRIK_LAYER_ROOT);
    tree.addTopLevelItem(root);
    KVRQTreeWidgetItem* layerItem = AddChild(root, "layer", KVRIK_FEATURE_LAYER, &featureLayer);
    // Folder and feature carry no data, so finding their layer means climbing to layerItem.
    KVRQTreeWidgetItem* folder = AddChild(layerItem, "folder", KVRIK_FOLDER);
    KVRQTreeWidgetItem* feature = AddChild(folder, "feature", KVRIK_MARKER);
    KVRQTreeWidgetItem* modelItem = AddChild(root, "models", KVRIK_MODEL_LAYER, &modelLayer);
    KVRQTreeWidgetItem* imageItem = AddChild(root, "image", KVRIK_IMAGE_LAYER, &featureLayer);

    KVRTreeWidgetTool tool;
    EXPECT_EQ(tool.GetItemLayer(feature), &featureLayer);
    EXPECT_EQ(tool.GetItemLayer(layerItem), &featureLayer);
    EXPECT_EQ(tool.GetItemLayer(modelItem), &modelLayer);
    // The image item does hold a layer pointer, so the null shows that the item's kind decides
    // before its data is used.
    EXPECT_EQ(tool.GetItemLayer(imageItem), nullptr);
    EXPECT_EQ(tool.GetItemLayer(root), nullptr);
    EXPECT_EQ(tool.GetItemLayer(nullptr), nullptr);

    EXPECT_EQ(tool.GetNextSibling(layerItem), modelItem);
    EXPECT_EQ(tool.GetNextSibling(modelItem), imageItem);
    EXPECT_EQ(tool.GetNextSibling(imageItem), nullptr);
    EXPECT_EQ(tool.GetPrevSibling(imageItem), modelItem);
    EXPECT_EQ(tool.GetPrevSibling(layerItem), nullptr);
    // An only child has no sibling on either side, even though its layer item has some.
    EXPECT_EQ(tool.GetNextSibling(feature), nullptr);
    EXPECT_EQ(tool.GetPrevSibling(feature), nullptr);
    // A top-level item has no parent item to ask.
    EXPECT_EQ(tool.GetNextSibling(root), nullptr);
    EXPECT_EQ(tool.GetPrevSibling(root), nullptr);
    EXPECT_EQ(tool.GetNextSibling(nullptr), nullptr);

    tool.ClearChildren(root);
    EXPECT_EQ(root->childCount(), 0);
    // Clearing an item that is already empty, or a null one, must do nothing.
    tool.ClearChildren(root);
    tool.ClearChildren(nullptr);
    // The engine objects stay: items never own them.
    EXPECT_EQ(featureLayer.GetType(), 3);
}
