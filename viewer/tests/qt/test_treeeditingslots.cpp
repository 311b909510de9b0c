// The tree's editing commands: context-menu actions, emptying layers and folders, the cloud name.
#include "treeinteractionfixture.h"

#include "widget/kvrscenetreecontextmenu.h"

#include "ekglobe3dscene.h"

#include <QAction>

using namespace TreeInteractionTest;
using KVR::KVRSceneTreeContextMenu;

// Fixture for slots that ask before they act. The default reply is an invalid QVariant, so a slot
// that asks for confirmation takes it as a refusal, and a test that wants consent must put its own
// reply in place.
class TreeEditingSlots : public TreeInteractionTest::TreeInteractionTest
{
protected:
    void SetUp() override
    {
        TreeInteractionTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so the failure
        // has to be asked for here before anything else is set up.
        if (HasFatalFailure())
            return;
        // Every prompt is cancelled.
        reply = [](const KVR::KVRPromptRequest&) { return QVariant(); };
    }
};

TEST_F(TreeEditingSlots, EachActionRunsItsSlotOnce)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1"});
    KVRQTreeWidgetItem* shp = LoadPoints("s.shp", {"s1"});
    KVRQTreeWidgetItem* terrain = LoadTerrain("t.tif");
    ASSERT_NE(kml, nullptr);
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(terrain, nullptr);
    // The path runs from the layer to its root folder and from there to the feature p1.
    QTreeWidgetItem* marker = kml->child(0)->child(0);
    KVRSceneTreeContextMenu* menu = tree->GetSceneTreeContextMenu();
    struct Case
    {
        const char* name;
        QAction* action;
        QTreeWidgetItem* current;
        // The one record the slot posts (empty for none) and the prompts it shows.
        QString record;
        int prompts;
    };
    // All rows share the same three loaded items. The removing rows come late and are declined, so
    // an item used by one row is still there for the next.
    const Case cases[] = {
        {"复制", menu->GetCopyAction(), marker, "0175", 0},
        {"粘贴", menu->GetPasteAction(), marker, "0176", 0},
        {"置顶图层", menu->GetLayerToTopAction(), shp, "0190", 0},
        {"上移图层", menu->GetMoveLayerUpAction(), shp, "0191", 0},
        {"下移图层", menu->GetMoveLayerDownAction(), shp, "0192", 0},
        {"置底图层", menu->GetLayerToBottomAction(), shp, "0193", 0},
        {"置顶地形", menu->GetTerrainToTopAction(), terrain, "0194", 0},
        {"上移地形", menu->GetMoveTerrainUpAction(), terrain, "0195", 0},
        {"下移地形", menu->GetMoveTerrainDownAction(), terrain, "0196", 0},
        {"置底地形", menu->GetTerrainToBottomAction(), terrain, "0197", 0},
        {"绕对象旋转", menu->GetRotateAroundAction(), marker, "0183", 0},
        {"删除", menu->GetDeleteAction(), marker, "0177", 1},
        {"移除图层", menu->GetRemoveLayerAction(), shp, "0177", 1},
        {"移除地形", menu->GetRemoveTerrainAction(), terrain, "0177", 1},
        {"删除内容", menu->GetDeleteContentAction(), kml->child(0), "", 1},
        {"另存为", menu->GetSaveAsAction(), marker, "", 1},
        {"另存为 (folders)", menu->GetSaveFolderAsAction(), kml->child(0), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(c.current);
        // Cleared after the current item changes, so that only what the action itself causes is
        // counted.
        records.clear();
        prompts.clear();
        // QAction::trigger does nothing on a disabled action. Enabling it here makes the slot run
        // whatever state the menu would give the action for this item.
        c.action->setEnabled(true);
        c.action->trigger();
        // The total and the count by code together demand exactly one record with the expected
        // code. A slot connected twice would show up as two records or two prompts.
        EXPECT_EQ(records.size(), c.record.isEmpty() ? 0 : 1);
        if (!c.record.isEmpty())
            EXPECT_EQ(RecordCount(c.record), 1);
        EXPECT_EQ(prompts.size(), c.prompts) << PromptTexts().join('|').toStdString();
    }
    // Every declined removal kept its item.
    EXPECT_NE(tree->GetItemByData(FeatureOf(marker), kml), nullptr);
    // The terrain rows ran up to the declined removal, and the one terrain is still under its
    // root.
    EXPECT_EQ(tree->GetTerrainRootItem()->childCount(), 1);
}

TEST_F(TreeEditingSlots, CutRemovesTheFeatureAndPasteBringsItBack)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1", "p2"});
    ASSERT_NE(kml, nullptr);
    KVRQTreeWidgetItem* folder = kml->child(0);
    tree->setCurrentItem(folder->child(0));
    tree->GetSceneTreeContextMenu()->GetCutAction()->trigger();
    EXPECT_EQ(folder->childCount(), 1);
    EXPECT_EQ(RecordCount("0174"), 1);
    // The paste goes to the current item, so the folder is made current first. Its child count
    // goes from 2 to 1 with the cut and back to 2 with the paste.
    tree->setCurrentItem(folder);
    tree->SlotPasteItem();
    EXPECT_EQ(folder->childCount(), 2);
}

TEST_F(TreeEditingSlots, DeleteContentKeepsTheRootFolderOfAKmlLayer)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1", "p2"});
    ASSERT_NE(kml, nullptr);
    // The same consent answers every prompt, both the question and the notice that may follow it.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("确定")); };

    // With the layer itself current, consent is not enough: a second prompt says that KML needs a
    // root node, the folder keeps its two features and no 0171 record is posted.
    tree->setCurrentItem(kml);
    tree->SlotDeleteItemContent();
    EXPECT_EQ(PromptTexts(), (QStringList{"确定删除当前图层中的内容?", "KML必须有一个根节点"}));
    ASSERT_EQ(kml->childCount(), 1);
    EXPECT_EQ(kml->child(0)->childCount(), 2);
    EXPECT_EQ(RecordCount("0171"), 0);

    // With the root folder current, the folder stays and only its children go. The file on disk
    // must lose p1 as well, and this is the one call that posts 0171.
    tree->setCurrentItem(kml->child(0));
    tree->SlotDeleteItemContent();
    EXPECT_EQ(kml->childCount(), 1);
    EXPECT_EQ(kml->child(0)->childCount(), 0);
    EXPECT_FALSE(TestSupport::ReadFile(Path("k.kml")).contains("p1"));
    EXPECT_EQ(RecordCount("0171"), 1);
}

TEST_F(TreeEditingSlots, ADeclinedOrClosedQuestionKeepsTheContent)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1"});
    ASSERT_NE(kml, nullptr);
    // Two ways of not agreeing: the text of the cancel button, and an invalid QVariant as for a
    // closed dialog. The records are not cleared between them, so the check after the loop covers
    // both.
    for (const QVariant& answer : {QVariant(QStringLiteral("取消")), QVariant()}) {
        reply = [answer](const KVR::KVRPromptRequest&) { return answer; };
        tree->setCurrentItem(kml->child(0));
        tree->SlotDeleteItemContent();
        EXPECT_EQ(kml->child(0)->childCount(), 1);
    }
    EXPECT_EQ(RecordCount("0171"), 0);
}

TEST_F(TreeEditingSlots, RotationIsRecordedAlsoWithoutAnObject)
{
    tree->setCurrentItem(tree->GetLayerRootItem());
    tree->SlotRotateWithObject();
    // The layer root stands for no object, so both fields after the code are empty. Comparing the
    // whole list also rules out a second record.
    EXPECT_EQ(records, QList<QStringList>{(QStringList{"0183", "", ""})});
}

TEST_F(TreeEditingSlots, CancellingWithNothingCurrentKeepsMyPlaces)
{
    // With no current item the slot has nothing to work on. The places layer must still be at
    // index 0 and its item must still point to it.
    tree->setCurrentItem(nullptr);
    tree->SlotCancelItem();
    EXPECT_EQ(Layers()->GetLayer(0), tree->GetMyPlaceLayer());
    EXPECT_EQ(tree->GetMyPlaceItem()->GetData(), tree->GetMyPlaceLayer());
}

TEST_F(TreeEditingSlots, MyPlacesShowTheCloudUserWhileLoggedIn)
{
    struct Case
    {
        int state;
        const char* user;
        const char* text;
    };
    // States 1 and 2 count as logged in and put the user in brackets after the name. State 3 shows
    // the plain name even though it comes with the user w. Logged-in and logged-out rows
    // alternate, so a suffix left over from the row before would be noticed.
    const Case cases[] = {{2, "u", "我的地标(u)"}, {0, "", "我的地标"}, {1, "v", "我的地标(v)"}, {3, "w", "我的地标"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Reset for each row, so that a destination found afterwards was set by this very call and
        // not by an earlier one.
        scene->SetDestLayerFeatureAdd(nullptr);
        tree->SlotCloudLayerNodeChanged(c.state, QString::fromUtf8(c.user));
        EXPECT_EQ(tree->GetMyPlaceItem()->text(0), QString::fromUtf8(c.text));
        const bool loggedIn = c.state == 1 || c.state == 2;
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), loggedIn ? tree->GetMyPlaceLayer() : nullptr);
    }
}
