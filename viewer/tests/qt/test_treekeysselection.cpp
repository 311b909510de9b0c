// Keys, the multi-selection rule and the right-click menu of the scene tree.
#include "treeinteractionfixture.h"

#include "treefixtures.h"
#include "widget/kvrscenetreecontextmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace TreeInteractionTest;

// Drives the tree as a user would, with keys and clicks. What the tree asks lands in prompts,
// reply gives the answer, and what it logs lands in records, so tests check those lists along with
// the items.
class TreeKeysSelection : public TreeInteractionTest::TreeInteractionTest
{
protected:
    // A marker put into my places' root folder; its item.
    KVRQTreeWidgetItem* AddMarker(const char* name)
    {
        EKC::EKFeatureArray features;
        auto* marker = new EKC::EKGeoMarker();
        marker->SetPosition(116.3, 39.9, 0.0);
        // release gives up the smart pointer's ownership; without it the feature would be deleted
        // at the end of this statement while the array still pointed to it.
        features.Add(TreeTest::MakeFeature(marker, name).release());
        tree->AddFeaturesToNode(rootFolder, features);
        // The item is looked up by the feature pointer, so the marker's name need not be unique.
        return tree->GetItemByData(features[0], rootFolder);
    }

    void SelectOnly(QTreeWidgetItem* item)
    {
        // Clearing comes first so that the new item never joins an older selection, which could
        // set off the multi-selection prompt. The explicit setSelected makes the result
        // independent of whether changing the current item also selects it.
        tree->clearSelection();
        tree->setCurrentItem(item);
        item->setSelected(true);
    }

    // Texts of the menu a right click on the item opens (closed at once), empty when none opens.
    QStringList RightClickMenu(QTreeWidgetItem* item)
    {
        QStringList texts;
        // The timer must be set before the slot is called, because the open menu holds up that
        // call until it closes. The timer fires in the menu's own event loop, reads the texts and
        // closes the menu, which lets the slot return.
        QTimer::singleShot(0, [&texts] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                for (QAction* action : popup->actions())
                    if (!action->isSeparator())
                        texts << action->text();
                popup->close();
            }
        });
        // visualItemRect gives viewport coordinates, and it needs a laid-out tree, so the callers
        // show the tree first.
        tree->SlotRightMouseMenu(tree->visualItemRect(item).center());
        return texts;
    }
};

TEST_F(TreeKeysSelection, DeleteAsksAndADeclinedRemovalIsRecorded)
{
    KVRQTreeWidgetItem* marker = AddMarker("m");
    SelectOnly(marker);
    // The answer to a prompt is the text of the button pressed; here it is the cancel button.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("取消")); };
    QTest::keyClick(tree.get(), Qt::Key_Delete);
    ASSERT_EQ(PromptTexts(), QStringList{"确定移除该数据? "});
    EXPECT_EQ(prompts[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts[0].buttons, (QStringList{"确定", "取消"}));
    // Declining is recorded as well, with an empty last field.
    EXPECT_EQ(records.last(), (QStringList{"0177", "03", ""}));
    // Finding the same item again shows that the marker was neither removed nor replaced by a new
    // item.
    EXPECT_EQ(tree->GetItemByData(FeatureOf(marker), rootFolder), marker);

    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("确定")); };
    // The feature pointer is taken before the key press, since the item may not be read once the
    // removal is confirmed. Afterwards it serves as the value to search for.
    EKC::EKFeature* feature = FeatureOf(marker);
    QTest::keyClick(tree.get(), Qt::Key_Delete);
    EXPECT_EQ(tree->GetItemByData(feature, rootFolder), nullptr);
}

TEST_F(TreeKeysSelection, CopyThenPasteOnAMarkerAddsACopyToItsFolder)
{
    KVRQTreeWidgetItem* marker = AddMarker("m");
    const int before = rootFolder->childCount();
    SelectOnly(marker);
    QTest::keyClick(tree.get(), Qt::Key_C, Qt::ControlModifier);
    // The marker itself is the paste target, yet the copy must land beside it: the folder's count
    // grows by one.
    SelectOnly(marker);
    QTest::keyClick(tree.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rootFolder->childCount(), before + 1);
    // Stops the test before the index size() - 2 could go below zero. The copy's record comes
    // before the paste's.
    ASSERT_GE(records.size(), 2);
    EXPECT_EQ(records[records.size() - 2].value(0), "0175");
    EXPECT_EQ(records.last().value(0), "0176");
    EXPECT_TRUE(tree->GetSceneTreeContextMenu()->GetPasteAction()->isEnabled());
}

TEST_F(TreeKeysSelection, KeysTheTreeDoesNotTakeChangeNothing)
{
    KVRQTreeWidgetItem* marker = AddMarker("m");
    // The second marker gives the arrow keys somewhere to go; with a single one, an unchanged
    // current item would prove little.
    AddMarker("n");
    tree->show();
    struct Case
    {
        const char* name;
        QTreeWidgetItem* item;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+Shift+C stands for a near miss: plain Ctrl+C leaves a record, so the extra modifier
    // must keep the copy from happening. The layer root can be neither renamed nor removed by key.
    const Case cases[] = {
        {"F2 on the layer root", tree->GetLayerRootItem(), Qt::Key_F2, Qt::NoModifier},
        {"arrow down", marker, Qt::Key_Down, Qt::NoModifier},
        {"arrow up", marker, Qt::Key_Up, Qt::NoModifier},
        {"Ctrl+Shift+C", marker, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
        {"Delete on the layer root", tree->GetLayerRootItem(), Qt::Key_Delete, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectOnly(c.item);
        // Cleared after the selection, so that what is found below comes from the key alone.
        records.clear();
        prompts.clear();
        QTest::keyClick(tree.get(), c.key, c.modifiers);
        EXPECT_EQ(tree->currentItem(), c.item);
        EXPECT_FALSE(tree->IsEditing());
        EXPECT_TRUE(records.isEmpty());
        EXPECT_TRUE(prompts.isEmpty()) << PromptTexts().join('|').toStdString();
    }
}

TEST_F(TreeKeysSelection, OnlyLayersMayBeSelectedTogether)
{
    KVRQTreeWidgetItem* a = LoadPoints("a.shp", {"a1"});
    KVRQTreeWidgetItem* b = LoadPoints("b.shp", {"b1"});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SelectOnly(a);
    // A feature joins a selected layer, which breaks the rule. The check runs inside setSelected:
    // the prompt is already there when the call returns, and the selection is back to the layer.
    a->child(0)->setSelected(true);
    ASSERT_EQ(PromptTexts(), QStringList{"仅支持图层多选！"});
    EXPECT_EQ(prompts[0].title, QStringLiteral("注意"));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{a});

    // Two layers pass; my places does not stay in a mixed selection.
    prompts.clear();
    b->setSelected(true);
    EXPECT_TRUE(prompts.isEmpty());
    // Selecting my places and then a feature gives a single prompt in total, and two items are
    // left selected, my places not among them.
    tree->GetMyPlaceItem()->setSelected(true);
    b->child(0)->setSelected(true);
    EXPECT_EQ(PromptTexts(), QStringList{"仅支持图层多选！"});
    EXPECT_EQ(tree->selectedItems().size(), 2);
    EXPECT_FALSE(tree->GetMyPlaceItem()->isSelected());
}

TEST_F(TreeKeysSelection, TwoSelectedLayersGetOnlyRemoveLayerAndOneQuestion)
{
    KVRQTreeWidgetItem* a = LoadPoints("a.shp", {"a1"});
    KVRQTreeWidgetItem* b = LoadPoints("b.shp", {"b1"});
    ASSERT_NE(b, nullptr);
    tree->show();
    SelectOnly(a);
    b->setSelected(true);
    // The slot is called directly, so no mouse press reduces the selection to the clicked item
    // first, and the menu is built for both layers.
    EXPECT_EQ(RightClickMenu(a), QStringList{"移除图层"});

    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("取消")); };
    QTest::keyClick(tree.get(), Qt::Key_Delete);
    // One question covers both layers, and its text differs from the one for a single item.
    EXPECT_EQ(PromptTexts(), QStringList{"确定移除选择的多个图层数据? "});
    EXPECT_EQ(prompts[0].title, QStringLiteral("注意"));
    EXPECT_EQ(records.last(), (QStringList{"0177", "03", ""}));
    // Declining keeps both layers, not just the one clicked before.
    EXPECT_EQ(tree->GetLayerRootItem()->childCount(), 2);
}

TEST_F(TreeKeysSelection, RightClickOnOneItemMakesItTheRenameItem)
{
    KVRQTreeWidgetItem* marker = AddMarker("m");
    tree->show();
    SelectOnly(marker);
    const QStringList menu = RightClickMenu(marker);
    EXPECT_TRUE(menu.contains(QStringLiteral("重命名")));
    // 重命名 now renames the item clicked.
    tree->GetSceneTreeContextMenu()->GetRenameAction()->trigger();
    // The menu is closed by now, so the action has to work on the item the right click left
    // behind.
    EXPECT_TRUE(tree->IsEditing());
    EXPECT_EQ(tree->currentItem(), marker);
}
