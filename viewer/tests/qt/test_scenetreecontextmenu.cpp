/*
 * Builds a small scene tree by hand and checks which actions the context menu offers for each kind
 * of item, comparing the action texts in order with expected lists. The fixture registers the four
 * fixed items with a model and hands that model to one menu object. Build then empties that menu,
 * fills it for one item and returns the texts, so the same menu serves case after case. Where
 * texts cannot tell two actions apart, or the state of an action matters, the tests compare the
 * action objects themselves.
 */
#include "widget/kvrscenetreecontextmenu.h"

#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "eklayer.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace KVR;

namespace {

// Texts of the menu's actions in order, separators left out.
QStringList Texts(const QList<QAction*>& actions)
{
    // A submenu counts as one entry, because its action carries the submenu's title: "添加" stands
    // here for the whole add menu.
    QStringList texts;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// What a feature layer gets when it is not my places. A shapefile layer has the same 11 entries
// and one more at the end, which opens the attribute table.
const QStringList kOtherFeatureLayer = {"粘贴", "添加", "上传", "另存为", "移除图层", "图层属性", "置顶图层",
                                        "上移图层", "下移图层", "置底图层", "删除内容"};
// The run of 9 entries that lines and markers share. A line adds "沿线飞行" at the end and anything in
// my places adds "上传" in front, so a line in my places has 1 + 9 + 1 = 11 entries.
const QStringList kFeatureTail = {"剪切", "复制", "粘贴", "删除", "另存为", "重命名", "属性/编辑", "创建缓冲区",
                                  "绕对象旋转"};

// A scene tree as the scene data tree lays it out: my places (a KML layer) with a folder and a
// line, layers of several kinds, and terrains. The layers carry no data: the menu reads only
// their names.
class SceneTreeContextMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        model = new KVRTreeWidgetModel(&tree);
        sceneRoot = Add(nullptr, KVRIK_SCENE_ROOT);
        // From here the tree widget owns the scene root and, through it, each item added below, so
        // the fixture deletes none of them.
        tree.addTopLevelItem(sceneRoot);
        myPlaceItem = Add(sceneRoot, KVRIK_FEATURE_LAYER, &myPlaces);
        layerRoot = Add(sceneRoot, KVRIK_LAYER_ROOT);
        terrainRoot = Add(sceneRoot, KVRIK_TERRAIN_ROOT);
        model->SetSceneRootItem(sceneRoot);
        // My places has the same kind as the roads layer, so the kind alone cannot tell them
        // apart; the model has to know which item it is.
        model->SetMyPlaceItem(myPlaceItem);
        model->SetLayerRootItem(layerRoot);
        model->SetTerrainRootItem(terrainRoot);
        menu.SetTreeModel(model);

        // The line and the marker sit one level deeper than my places' direct children, so the
        // "上传" entry has to be decided from an ancestor and not from the parent, which is only a
        // folder.
        myFolder = Add(myPlaceItem, KVRIK_FOLDER);
        myLine = Add(myFolder, KVRIK_POLYLINE);
        myMarker = Add(myFolder, KVRIK_MARKER);
        roadsItem = Add(layerRoot, KVRIK_FEATURE_LAYER, &roads);
        roadsLine = Add(roadsItem, KVRIK_POLYLINE);
        kmlItem = Add(layerRoot, KVRIK_FEATURE_LAYER, &kml);
        unnamedItem = Add(layerRoot, KVRIK_FEATURE_LAYER, &unnamed);
    }

    // A tree item of the kind standing for the object, appended below the parent.
    static KVRQTreeWidgetItem* Add(QTreeWidgetItem* parent, int kind, void* data = nullptr)
    {
        // Created without a parent; addChild below passes ownership to the parent. With a null
        // parent, as for the scene root, the caller must place the returned item itself.
        auto* item = new KVRQTreeWidgetItem();
        item->SetType(kind);
        item->SetData(data);
        if (parent)
            parent->addChild(item);
        return item;
    }

    QStringList Build(KVRQTreeWidgetItem* item)
    {
        // Without this the entries of the previous item could still be in the list. QMenu::clear
        // deletes actions that the menu itself owns, so an action that must survive from build to
        // build, such as paste, cannot belong to the menu.
        menu.GetMenu()->clear();
        menu.BuildForItem(item);
        return Texts(menu.GetMenu()->actions());
    }

    // The items go before the layers they point at.
    EKC::EKLayer myPlaces{nullptr, "/data/UserData/Myplace.kml"};
    // The upper-case extension makes the shapefile case depend on a comparison that ignores case.
    EKC::EKLayer roads{nullptr, "/data/roads.SHP"};
    EKC::EKLayer kml{nullptr, "/data/roads.kml"};
    EKC::EKLayer unnamed{nullptr, ""};
    QTreeWidget tree;
    KVRTreeWidgetModel* model = nullptr; // owned by the tree
    // Declared after the tree, so it is destroyed before the tree and the model it was given.
    KVRSceneTreeContextMenu menu;
    KVRQTreeWidgetItem* sceneRoot = nullptr;
    KVRQTreeWidgetItem* myPlaceItem = nullptr;
    KVRQTreeWidgetItem* layerRoot = nullptr;
    KVRQTreeWidgetItem* terrainRoot = nullptr;
    KVRQTreeWidgetItem* myFolder = nullptr;
    KVRQTreeWidgetItem* myLine = nullptr;
    KVRQTreeWidgetItem* myMarker = nullptr;
    KVRQTreeWidgetItem* roadsItem = nullptr;
    KVRQTreeWidgetItem* roadsLine = nullptr;
    KVRQTreeWidgetItem* kmlItem = nullptr;
    KVRQTreeWidgetItem* unnamedItem = nullptr;
};

} // namespace

TEST_F(SceneTreeContextMenuTest, EachKindGetsItsEntriesInOrder)
{
    // Feature items of a kind alone, below the roads layer.
    auto feature = [this](int kind) { return Add(roadsItem, kind); };
    struct Case
    {
        const char* name;
        // Runs only when its case is reached, so an item made by a case joins the tree at that
        // moment and stays there for the cases after it.
        std::function<KVRQTreeWidgetItem*()> item;
        QStringList texts;
    };
    // An empty list means that the builder adds nothing for that kind; KVRIK_NONE and the value
    // just past KVRIK_FEATURE_LAST cover both ends of the range. The rows "line in my places" and
    // "line in another layer" differ only in where the item hangs, which is what decides the "上传"
    // entry.
    const QList<Case> cases = {
        {"scene root", [&] { return sceneRoot; }, {"保存工程文件", "另存工程文件", "打开工程文件"}},
        {"layer root", [&] { return layerRoot; }, {"添加图层", "创建图层"}},
        {"terrain root", [&] { return terrainRoot; }, {"添加地形"}},
        {"network layer", [&] { return Add(layerRoot, KVRIK_NET_LAYER); }, {}},
        {"network terrain", [&] { return Add(terrainRoot, KVRIK_NET_TERRAIN); }, {}},
        {"data layer", [&] { return Add(layerRoot, KVRIK_DATA_LAYER); }, {}},
        {"kind 0", [&] { return Add(layerRoot, KVRIK_NONE); }, {}},
        {"kind 76", [&] { return Add(layerRoot, KVRIK_FEATURE_LAST + 1); }, {}},
        {"zrc layer", [&] { return Add(layerRoot, KVRIK_ZRC_LAYER); },
         {"移除图层", "图层属性", "置顶图层", "上移图层", "下移图层", "置底图层"}},
        {"feature cache layer", [&] { return Add(layerRoot, KVRIK_FEATURE_CACHE_LAYER); },
         {"移除图层", "置顶图层", "上移图层", "下移图层", "置底图层"}},
        {"zrc terrain", [&] { return Add(terrainRoot, KVRIK_ZRC_TERRAIN); },
         {"移除地形", "置顶地形", "上移地形", "下移地形", "置底地形"}},
        {"my places", [&] { return myPlaceItem; }, {"添加", "粘贴", "另存为", "删除内容", "图层属性", "查看云端数据"}},
        {"shapefile layer, upper-case extension", [&] { return roadsItem; }, kOtherFeatureLayer + QStringList{"打开属性表"}},
        {"kml layer", [&] { return kmlItem; }, kOtherFeatureLayer},
        {"layer without a name", [&] { return unnamedItem; }, kOtherFeatureLayer},
        {"folder", [&] { return myFolder; },
         {"添加", "剪切", "复制", "粘贴", "另存为", "重命名", "删除", "删除内容", "属性/样式"}},
        {"line in my places", [&] { return myLine; }, QStringList{"上传"} + kFeatureTail + QStringList{"沿线飞行"}},
        {"marker in my places", [&] { return myMarker; }, QStringList{"上传"} + kFeatureTail},
        {"line in another layer", [&] { return roadsLine; }, kFeatureTail + QStringList{"沿线飞行"}},
        {"multi-geometry", [&] { return feature(KVRIK_MULTI_GEOMETRY); },
         {"剪切", "复制", "粘贴", "删除", "重命名", "绕对象旋转"}},
        {"model", [&] { return feature(KVRIK_MODEL); }, {"剪切", "复制", "粘贴", "删除", "重命名", "属性/编辑", "绕对象旋转"}},
        {"geometry 405", [&] { return feature(KVRIK_GEOMETRY_405); }, {"删除", "重命名", "绕对象旋转"}},
        {"geometry 409", [&] { return feature(KVRIK_GEOMETRY_409); }, {"删除"}},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output. The check below is an EXPECT, so the remaining rows
        // still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Build(c.item()), c.texts);
    }
}

// Both save actions read "另存为", so the text lists above would not notice if one took the place of
// the other. Here the action pointers are compared, in both directions: the expected one is
// present and the other absent.
TEST_F(SceneTreeContextMenuTest, FoldersAndLayersSaveThroughTheirOwnAction)
{
    Build(myFolder);
    EXPECT_TRUE(menu.GetMenu()->actions().contains(menu.GetSaveFolderAsAction()));
    EXPECT_FALSE(menu.GetMenu()->actions().contains(menu.GetSaveAsAction()));
    Build(roadsLine);
    EXPECT_TRUE(menu.GetMenu()->actions().contains(menu.GetSaveAsAction()));
    EXPECT_FALSE(menu.GetMenu()->actions().contains(menu.GetSaveFolderAsAction()));
}

TEST_F(SceneTreeContextMenuTest, AddSubMenuHoldsTheFiveDrawings)
{
    Build(myPlaceItem);
    // "添加" comes first in the my places menu, so the first action is the one that opens the
    // submenu.
    QMenu* addMenu = menu.GetMenu()->actions().first()->menu();
    ASSERT_NE(addMenu, nullptr);
    EXPECT_EQ(Texts(addMenu->actions()), (QStringList{"地标", "矢量线", "矢量面", "文件夹", "模型"}));
    EXPECT_EQ(addMenu->actions().at(1), menu.GetAddLineAction());
}

TEST_F(SceneTreeContextMenuTest, SeveralSelectedItemsGetOnlyRemoveLayer)
{
    // No Build comes before this call and the fixture's menu starts empty, so the single entry
    // found below can come only from here.
    menu.AddRemoveLayerAction();
    EXPECT_EQ(Texts(menu.GetMenu()->actions()), QStringList{"移除图层"});
    EXPECT_EQ(menu.GetMenu()->actions().first(), menu.GetRemoveLayerAction());
}

TEST_F(SceneTreeContextMenuTest, PasteIsDisabledUntilEnabledAndKeepsItsStateAcrossBuilds)
{
    Build(myFolder);
    EXPECT_TRUE(menu.GetMenu()->actions().contains(menu.GetPasteAction()));
    EXPECT_FALSE(menu.GetPasteAction()->isEnabled());
    menu.GetPasteAction()->setEnabled(true);
    // Building for another item clears the menu and fills it again. The enabled flag lives on the
    // action, so it lasts only as long as the same paste action is used again and not made anew.
    Build(myPlaceItem);
    EXPECT_TRUE(menu.GetPasteAction()->isEnabled());
}

TEST(SceneTreeContextMenu, WithoutAModelMyPlacesIsAnOrdinaryFeatureLayer)
{
    // The same path as my places has in the fixture, but with no model set the item gets the
    // ordinary layer entries: the file name does not make a layer my places. The layer is declared
    // before the item, so it outlives the item that points at it.
    EKC::EKLayer layer{nullptr, "/data/UserData/Myplace.kml"};
    KVRQTreeWidgetItem item;
    item.SetType(KVRIK_FEATURE_LAYER);
    item.SetData(&layer);
    KVRSceneTreeContextMenu menu;
    menu.BuildForItem(&item);
    EXPECT_EQ(Texts(menu.GetMenu()->actions()), kOtherFeatureLayer);
    // Emptied first, so that the check below shows that a null item adds nothing.
    menu.GetMenu()->clear();
    menu.BuildForItem(nullptr);
    EXPECT_TRUE(menu.GetMenu()->actions().isEmpty());
}
