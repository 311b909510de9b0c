/*
 * Checks how the tree tool turns an array of features into items under a parent. The fixture's
 * tree owns the items and m_owned owns the features, while an item only points to its feature
 * through its data. A test makes features with Feature or Folder, packs them with Array, hands
 * them to AddFeatureArrayToItem and reads order, kind, icon and check state from the children. The
 * parent's check state is read while adding, so it has to be set before the call.
 */
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "treefixtures.h"

#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekiconpointstyle3d.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace EKC;
using namespace KVR;
using TreeTest::IconImage;
using TreeTest::MakeFeature;
using TreeTest::ResourceImage;

namespace {

// A tree with one checked layer item (kind 10) and floating features the test owns.
class TreeFeatureArray : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_layerItem = new KVRQTreeWidgetItem();
        m_layerItem->setText(0, QStringLiteral("layer"));
        m_layerItem->SetType(KVRIK_FEATURE_LAYER);
        m_layerItem->SetCheckState(0, Qt::Checked);
        // The tree takes ownership of the item. Being in a tree also matters for the expansion
        // checks, as Qt reports an item outside any tree as not expanded.
        m_tree.addTopLevelItem(m_layerItem);
    }

    // The result is borrowed from m_owned. It stays valid when the vector grows, since only the
    // owning pointers are moved, not the features.
    EKFeature* Feature(int nType, const char* name, bool visible = true)
    {
        m_owned.push_back(MakeFeature(nType, name, visible));
        return m_owned.back().get();
    }

    // A folder holding the given features (sunk into its list) in order.
    EKFeatureFolder* Folder(const char* name, std::initializer_list<int> types, bool visible = true)
    {
        auto folder = std::make_unique<EKFeatureFolder>();
        folder->SetName(name);
        // Children are numbered from 0 in list order: Folder("F", {303, 1, 302}) gives F/0, F/1
        // and F/2. The visible argument goes to the children, and the folder itself keeps its
        // default.
        int n = 0;
        for (int nType : types)
            folder->GetFeatureList()->Add(MakeFeature(nType, (QByteArray(name) + "/" + QByteArray::number(n++)).constData(), visible).release());
        m_owned.push_back(std::move(folder));
        return static_cast<EKFeatureFolder*>(m_owned.back().get());
    }

    static QStringList Texts(const QTreeWidgetItem* parent)
    {
        QStringList texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts << parent->child(i)->text(0);
        return texts;
    }

    static EKFeatureArray Array(std::initializer_list<EKFeature*> features)
    {
        EKFeatureArray array;
        for (EKFeature* feature : features)
            array.Add(feature);
        return array;
    }

    // Members are destroyed in reverse order, so at the end of a test the features go before the
    // tree whose items point to them.
    QTreeWidget m_tree;
    KVRQTreeWidgetItem* m_layerItem = nullptr;
    KVRTreeWidgetTool m_tool;
    std::vector<std::unique_ptr<EKFeature>> m_owned;
};

} // namespace

TEST_F(TreeFeatureArray, AddTreeItemPlacesCheckedItemsAndExpandsTheParent)
{
    KVRQTreeWidgetItem* first = m_tool.AddTreeItem(m_layerItem, QStringLiteral("一"), KVRTreeWidgetTool::LineIconPath, true);
    KVRQTreeWidgetItem* second = m_tool.AddTreeItemIcon(m_layerItem, QStringLiteral("二"), QIcon(), false);
    KVRQTreeWidgetItem* third =
        m_tool.AddTreeItemAt(m_layerItem, QStringLiteral("三"), 1, QIcon(KVRTreeWidgetTool::ModelIconPath), true);
    KVRQTreeWidgetItem* last = m_tool.AddTreeItemAt(m_layerItem, QStringLiteral("末"), 99, QIcon(), true);
    KVRQTreeWidgetItem* front = m_tool.AddTreeItemAt(m_layerItem, QStringLiteral("首"), -3, QIcon(), true);
    ASSERT_TRUE(first && second && third && last && front);

    // Without an index, a new item goes on top: 一, then 二 above it. Index 1 puts 三 between them.
    // The index 99 is past the end and means last, and -3 is below the range and means first.
    EXPECT_EQ(Texts(m_layerItem), (QStringList{"首", "二", "三", "一", "末"}));
    EXPECT_TRUE(m_layerItem->isExpanded());
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    // The item's own GetCheckState has to agree with the state Qt draws.
    EXPECT_EQ(first->GetCheckState(), Qt::Checked);
    EXPECT_EQ(second->checkState(0), Qt::Unchecked);
    EXPECT_EQ(IconImage(first->icon(0)), ResourceImage(KVRTreeWidgetTool::LineIconPath));
    EXPECT_EQ(IconImage(third->icon(0)), ResourceImage(KVRTreeWidgetTool::ModelIconPath));
    EXPECT_TRUE(second->icon(0).isNull());
    // Adding an item gives it no kind; that is left to the caller.
    EXPECT_EQ(first->GetType(), KVRIK_NONE);

    // Without a parent no item is made, so the caller gets null and not an item that nobody owns.
    EXPECT_EQ(m_tool.AddTreeItem(nullptr, QStringLiteral("x"), QString(), true), nullptr);
    // A parent outside any tree gets its child all the same.
    KVRQTreeWidgetItem loose;
    KVRQTreeWidgetItem* looseChild = m_tool.AddTreeItem(&loose, QStringLiteral("x"), QString(), true);
    EXPECT_EQ(looseChild, loose.child(0));
}

TEST_F(TreeFeatureArray, ArrayIsShownLastElementOnTop)
{
    // Three geometry types give three kinds and icons, and the hidden Q is the one expected to be
    // unchecked.
    EKFeature* p = Feature(302, "P");
    EKFeature* q = Feature(303, "Q", false);
    EKFeature* r = Feature(305, "R");
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({p, q, r}), 1);

    ASSERT_EQ(Texts(m_layerItem), (QStringList{"R", "Q", "P"}));
    EXPECT_TRUE(m_layerItem->isExpanded());
    struct Expected
    {
        EKFeature* feature;
        int nKind;
        const char* pszIcon;
        Qt::CheckState state;
    };
    // Listed in tree order, which is the array P, Q, R from back to front.
    const Expected expected[] = {{r, KVRIK_MODEL, KVRTreeWidgetTool::ModelIconPath, Qt::Checked},
        {q, KVRIK_POLYGON, KVRTreeWidgetTool::PolygonIconPath, Qt::Unchecked},
        {p, KVRIK_POLYLINE, KVRTreeWidgetTool::LineIconPath, Qt::Checked}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        KVRQTreeWidgetItem* item = m_layerItem->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetData(), expected[i].feature);
        EXPECT_EQ(item->GetType(), expected[i].nKind);
        EXPECT_EQ(IconImage(item->icon(0)), ResourceImage(expected[i].pszIcon));
        EXPECT_EQ(item->checkState(0), expected[i].state);
        EXPECT_EQ(item->GetCheckState(), expected[i].state);
        // Items made from features can be neither dragged nor dropped on, whatever their kind.
        EXPECT_FALSE(item->flags() & Qt::ItemIsDragEnabled);
        EXPECT_FALSE(item->flags() & Qt::ItemIsDropEnabled);
    }
    // A checked parent leaves stored visibility alone.
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(q->IsVisible());
}

TEST_F(TreeFeatureArray, FoldersByFlag)
{
    EKFeature* p = Feature(302, "P");
    EKFeatureFolder* folder = Folder("F", {303, 1, 302});
    EKFeature* r = Feature(301, "R");

    // With flag 0 the folder is left out together with its contents; its features do not move up
    // to the parent.
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({p, folder, r}), 0);
    EXPECT_EQ(Texts(m_layerItem), (QStringList{"R", "P"}));

    // Adding appends to what is there, so the parent is emptied first. Only the items go: the same
    // three features are used again in the next call.
    m_tool.ClearChildren(m_layerItem);
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({p, folder, r}), 1);
    ASSERT_EQ(Texts(m_layerItem), (QStringList{"R", "F", "P"}));
    KVRQTreeWidgetItem* folderItem = m_layerItem->child(1);
    EXPECT_EQ(folderItem->GetType(), KVRIK_FOLDER);
    EXPECT_EQ(folderItem->GetData(), folder);
    EXPECT_EQ(folderItem->checkState(0), Qt::Checked);
    EXPECT_EQ(IconImage(folderItem->icon(0)), ResourceImage(KVRTreeWidgetTool::FolderIconPath));
    EXPECT_FALSE(folderItem->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(folderItem->flags() & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(folderItem->isExpanded());
    // The rule that the last element comes on top holds inside the folder as well, so the types
    // 303, 1, 302 appear as polyline, multi-geometry and polygon.
    EXPECT_EQ(Texts(folderItem), (QStringList{"F/2", "F/1", "F/0"}));
    EXPECT_EQ(folderItem->child(0)->GetType(), KVRIK_POLYLINE);
    EXPECT_EQ(folderItem->child(1)->GetType(), KVRIK_MULTI_GEOMETRY);
    EXPECT_EQ(folderItem->child(2)->GetType(), KVRIK_POLYGON);
}

// The items show the parent's state; the features keep their own visibility, which a save writes.
TEST_F(TreeFeatureArray, UncheckedParentUnchecksEverythingNewAndKeepsTheFeaturesOwnVisibility)
{
    // Set before the features are added, because new items take their state from the parent at
    // that moment.
    m_layerItem->SetCheckState(0, Qt::Unchecked);
    EKFeature* shown = Feature(302, "shown");
    EKFeature* hidden = Feature(303, "hidden", false);
    EKFeatureFolder* folder = Folder("F", {302, 305});
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({shown, hidden, folder}), 1);

    ASSERT_EQ(m_layerItem->childCount(), 3);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(folder->IsVisible());
    std::vector<KVRQTreeWidgetItem*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(m_layerItem->child(i));
    // The folder is last in the array and so the first child. Its two children join the three
    // items above it, which makes five items to check.
    KVRQTreeWidgetItem* folderItem = m_layerItem->child(0);
    ASSERT_EQ(folderItem->GetType(), KVRIK_FOLDER);
    ASSERT_EQ(folderItem->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        items.push_back(folderItem->child(i));
        EXPECT_TRUE(static_cast<EKFeature*>(folderItem->child(i)->GetData())->IsVisible());
    }
    for (KVRQTreeWidgetItem* item : items) {
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
        EXPECT_EQ(item->GetCheckState(), Qt::Unchecked);
    }

    // A partly checked parent hides nothing.
    m_tool.ClearChildren(m_layerItem);
    // Only a fully unchecked parent forces its new children off. With a partly checked one they
    // follow their own visibility again.
    m_layerItem->SetCheckState(0, Qt::PartiallyChecked);
    EKFeature* other = Feature(302, "other");
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({other}), 1);
    EXPECT_TRUE(other->IsVisible());
    EXPECT_EQ(m_layerItem->child(0)->checkState(0), Qt::Checked);
}

TEST_F(TreeFeatureArray, ParentWithoutCheckBoxHidesNothing)
{
    // Qt reports Unchecked for an item that has no check box at all. The tool has to tell this
    // from a box that is really unchecked, or the new child would be unchecked too.
    QTreeWidgetItem* plain = new QTreeWidgetItem();
    m_tree.addTopLevelItem(plain);
    EKFeature* feature = Feature(302, "f");
    m_tool.AddFeatureArrayToItem(plain, Array({feature}), 1);
    ASSERT_EQ(plain->childCount(), 1);
    EXPECT_TRUE(feature->IsVisible());
    EXPECT_EQ(plain->child(0)->checkState(0), Qt::Checked);
}

TEST_F(TreeFeatureArray, NullsAndFeaturesWithoutGeometryGetNoItem)
{
    // A feature with no geometry, owned by the test itself. Together with nulls at both ends of
    // the array it must be skipped without stopping the features around it.
    auto bare = std::make_unique<EKFeature>();
    EKFeature* line = Feature(302, "line");
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({nullptr, bare.get(), line, nullptr}), 1);
    EXPECT_EQ(Texts(m_layerItem), QStringList{"line"});
    // A null parent and an empty array are both accepted and add nothing, so the count stays at 1.
    m_tool.AddFeatureArrayToItem(nullptr, Array({line}), 1);
    m_tool.AddFeatureArrayToItem(m_layerItem, EKFeatureArray(), 1);
    EXPECT_EQ(m_layerItem->childCount(), 1);
}

TEST_F(TreeFeatureArray, BarePointShowsAsKind24WithoutIcon)
{
    EKFeature* point = m_owned.emplace_back(MakeFeature(new EKGeoPoint3D(10.0, 20.0, 30.0), "井口")).get();
    m_tool.AddFeatureArrayToItem(m_layerItem, Array({point}), 1);

    KVRQTreeWidgetItem* item = m_layerItem->child(0);
    ASSERT_NE(item, nullptr);
    // The kind is still that of a point although the feature holds a marker afterwards: it follows
    // the geometry found at the start of the call.
    EXPECT_EQ(item->GetType(), KVRIK_POINT);
    EXPECT_TRUE(item->icon(0).isNull());
    EXPECT_EQ(item->text(0), QStringLiteral("井口"));

    // Showing the feature changes it. Its point has been replaced by a marker that takes its name
    // from the feature and keeps the coordinates.
    auto* marker = dynamic_cast<EKGeoMarker*>(point->GetGeometry());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetType(), 301);
    EXPECT_STREQ(marker->GetName().Cstr(), "井口");
    EXPECT_EQ(marker->GetPosition(), EKPoint3d(10.0, 20.0, 30.0));
    auto* style = dynamic_cast<EKMarkerStyle3D*>(marker->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetIconPath().Cstr(), (EKFile::GetAppPath() + "Resource/image/DefaultIcon.png").Cstr());
}
