/*
 * Checks how a check mark spreads through a tree of items and what the tree reports about it.
 * Changing one item pushes its state down to its descendants and recomputes its ancestors, while
 * CheckedChanged fires once, for the item that was changed. This works only between
 * ConnectItemChanged and DisconnectItemChanged, so the fixture builds its items first and connects
 * afterwards. The remaining tests cover an item's own type, data and flags, and the column width
 * that follows the widget.
 */
#include "widget/kvrexptreewidget.h"
#include "widget/kvrqtreewidgetitem.h"


#include <gtest/gtest.h>

using KVR::KVRExpTreeWidget;
using KVR::KVRQTreeWidgetItem;

namespace {

// The parent takes ownership of the new item. As the whole fixture hangs below m_root, which
// m_tree owns, no test deletes items.
KVRQTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text)
{
    auto* item = new KVRQTreeWidgetItem();
    item->setText(0, text);
    item->SetCheckState(0, Qt::Unchecked);
    parent->addChild(item);
    return item;
}

// root -> folders A, B; A -> a0, a1, a2; B -> b0; every item unchecked.
class ExpTreeWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = new KVRQTreeWidgetItem();
        m_root->setText(0, QStringLiteral("三维场景"));
        m_root->SetCheckState(0, Qt::Unchecked);
        m_tree.addTopLevelItem(m_root);
        m_folderA = AddItem(m_root, QStringLiteral("A"));
        m_folderB = AddItem(m_root, QStringLiteral("B"));
        for (int i = 0; i < 3; ++i)
            m_leavesA.append(AddItem(m_folderA, QStringLiteral("a%1").arg(i)));
        m_leafB = AddItem(m_folderB, QStringLiteral("b0"));
        // Expanded so that a later check can show that the cascade leaves the folder open.
        m_folderA->setExpanded(true);
        // Connected after the items are in place, so that building the tree is not handled as a
        // series of check changes.
        m_tree.ConnectItemChanged();
        QObject::connect(&m_tree, &KVRExpTreeWidget::CheckedChanged,
            [this](QTreeWidgetItem* item) { m_changed.append(item); });
    }

    QList<KVRQTreeWidgetItem*> All() const
    {
        return QList<KVRQTreeWidgetItem*>{m_root, m_folderA, m_folderB, m_leafB} + m_leavesA;
    }

    KVRExpTreeWidget m_tree;
    KVRQTreeWidgetItem* m_root = nullptr;
    KVRQTreeWidgetItem* m_folderA = nullptr;
    KVRQTreeWidgetItem* m_folderB = nullptr;
    QList<KVRQTreeWidgetItem*> m_leavesA;
    KVRQTreeWidgetItem* m_leafB = nullptr;
    QList<QTreeWidgetItem*> m_changed;
};

} // namespace

TEST(QTreeWidgetItemKind, MembersAndFlagsAtConstruction)
{
    KVRQTreeWidgetItem item;
    // Two separate types: Qt's type() stays at the standard value, while GetType() holds the
    // item's own number, 0 until SetType changes it.
    EXPECT_EQ(item.type(), QTreeWidgetItem::Type);
    EXPECT_EQ(item.GetType(), 0);
    EXPECT_EQ(item.GetData(), nullptr);
    EXPECT_EQ(item.GetCheckState(), Qt::Unchecked);
    EXPECT_TRUE(item.IsRenamable());
    const Qt::ItemFlags on = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
        | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    EXPECT_EQ(item.flags() & on, on);
    EXPECT_FALSE(item.flags() & (Qt::ItemIsEditable | Qt::ItemIsAutoTristate | Qt::ItemNeverHasChildren));

    int layer = 0;
    item.SetType(10);
    item.SetData(&layer);
    item.SetRenamable(false);
    item.SetDragEnabled(false);
    item.SetEnabled(false);
    item.SetCheckState(0, Qt::PartiallyChecked);
    EXPECT_EQ(item.GetType(), 10);
    EXPECT_EQ(item.GetData(), &layer);
    EXPECT_FALSE(item.IsRenamable());
    EXPECT_FALSE(item.flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(item.flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(item.flags() & Qt::ItemIsDropEnabled);
    // SetCheckState updates both the state Qt shows and the one GetCheckState returns; the two
    // must agree.
    EXPECT_EQ(item.checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(item.GetCheckState(), Qt::PartiallyChecked);

    auto* child = new KVRQTreeWidgetItem();
    item.addChild(child);
    item.addChild(new QTreeWidgetItem());
    EXPECT_EQ(item.child(0), child);
    // child() hands out only items of this class, so a plain QTreeWidgetItem gives null just as an
    // index past the end does. A null result therefore does not prove that there are no more
    // children.
    EXPECT_EQ(item.child(1), nullptr);
    EXPECT_EQ(item.child(2), nullptr);
}

TEST_F(ExpTreeWidget, ConstructedAsOneColumnHeaderlessTree)
{
    EXPECT_EQ(m_tree.columnCount(), 1);
    EXPECT_TRUE(m_tree.isHeaderHidden());
    EXPECT_EQ(m_tree.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m_tree.contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ExpTreeWidget, CheckingAFolderChecksEveryDescendantOnce)
{
    m_root->setCheckState(0, Qt::Checked);
    // Seven items change, yet one signal is expected: the writes made by the cascade are not
    // reported.
    ASSERT_EQ(m_changed.size(), 1);
    EXPECT_EQ(m_changed.at(0), m_root);
    for (KVRQTreeWidgetItem* item : All()) {
        EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString();
        EXPECT_EQ(item->GetCheckState(), Qt::Checked) << item->text(0).toStdString();
    }
    EXPECT_TRUE(m_folderA->isExpanded());
}

TEST_F(ExpTreeWidget, UncheckingOneChildMakesEveryAncestorPartial)
{
    m_root->setCheckState(0, Qt::Checked);
    m_changed.clear();
    m_leavesA[1]->setCheckState(0, Qt::Unchecked);
    // Folder A and the root turn partial as a consequence, so only the leaf is reported.
    ASSERT_EQ(m_changed.size(), 1);
    EXPECT_EQ(m_changed.at(0), m_leavesA[1]);
    EXPECT_EQ(m_folderA->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(m_root->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(m_root->GetCheckState(), Qt::PartiallyChecked);
    EXPECT_EQ(m_folderB->checkState(0), Qt::Checked);
    EXPECT_EQ(m_leavesA[0]->checkState(0), Qt::Checked);

    // B's only child unchecked: B has no checked child and none partial, so it is unchecked;
    // the root still sees A partial.
    m_leafB->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(m_folderB->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_root->checkState(0), Qt::PartiallyChecked);

    // Unchecking the rest of A leaves nothing checked anywhere.
    m_leavesA[0]->setCheckState(0, Qt::Unchecked);
    m_leavesA[2]->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(m_folderA->checkState(0), Qt::Unchecked);
    // A state of partial is not sticky: once the last checked leaf goes, A becomes unchecked and
    // the root follows from its two unchecked folders.
    EXPECT_EQ(m_root->checkState(0), Qt::Unchecked);
}

TEST_F(ExpTreeWidget, TextChangesAndDisconnectedChangesEmitNothing)
{
    // A rename also makes Qt emit itemChanged, so the handler has to tell it from a change of
    // check state.
    m_folderA->setText(0, QStringLiteral("改名"));
    EXPECT_TRUE(m_changed.isEmpty());

    m_tree.DisconnectItemChanged();
    m_folderA->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(m_changed.isEmpty());
    // Disconnecting stops the cascade as well as the signal: A is checked but its leaves are
    // untouched.
    EXPECT_EQ(m_leavesA[0]->checkState(0), Qt::Unchecked);

    // Connecting twice still handles a change once.
    m_tree.ConnectItemChanged();
    m_tree.ConnectItemChanged();
    m_folderB->setCheckState(0, Qt::Checked);
    EXPECT_EQ(m_changed.size(), 1);
}

TEST_F(ExpTreeWidget, ColumnFollowsTheWidth)
{
    // Shown first because Qt holds back resize events for a hidden widget until it is shown.
    m_tree.show();
    m_tree.resize(400, 300);
    // The column is kept 20 pixels narrower than the widget: 400 gives 380 and 520 gives 500.
    EXPECT_EQ(m_tree.columnWidth(0), 380);
    m_tree.resize(520, 300);
    EXPECT_EQ(m_tree.columnWidth(0), 500);
}
