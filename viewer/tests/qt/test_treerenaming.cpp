// Renaming scene tree items in place and the names written back to the engine and its files.
#include "treeinteractionfixture.h"

#include "ekgeopoint3d.h"

#include <QLineEdit>
#include <QTest>

using namespace TreeInteractionTest;

class TreeRenaming : public TreeInteractionTest::TreeInteractionTest
{
protected:
    void SetUp() override
    {
        TreeInteractionTest::SetUp();
        if (HasFatalFailure())
            return;
        tree->show();
    }

    // Starts renaming the item, types the text and commits it with Return.
    void Rename(QTreeWidgetItem* item, const QString& text)
    {
        tree->setCurrentItem(item);
        tree->RenameTreeItem(item);
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes through a queued call.
        QCoreApplication::processEvents();
    }
};

TEST_F(TreeRenaming, AMarkerTakesTheNameEverywhereAndInItsFile)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1"});
    ASSERT_NE(kml, nullptr);
    KVRQTreeWidgetItem* markerItem = kml->child(0)->child(0);
    ASSERT_EQ(markerItem->GetType(), KVR::KVRIK_MARKER);
    EKC::EKFeature* feature = FeatureOf(markerItem);

    Rename(markerItem, "A");

    auto* marker = dynamic_cast<EKC::EKGeoMarker*>(feature->GetGeometry());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(marker->GetText().Cstr()), "A");
    EXPECT_EQ(std::string(marker->GetName().Cstr()), "A");
    EXPECT_EQ(std::string(feature->GetName().Cstr()), "A");
    EXPECT_TRUE(TestSupport::ReadFile(Path("k.kml")).contains("<name>A</name>"));
    EXPECT_EQ(RecordCount("0178"), 1);
    EXPECT_FALSE(tree->IsEditing());

    // Check changes propagate again once the editor is gone.
    kml->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(markerItem->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(feature->IsVisible());
}

TEST_F(TreeRenaming, AFolderNameIsSavedWithItsLayer)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1"});
    ASSERT_NE(kml, nullptr);
    Rename(kml->child(0), "新名");
    EXPECT_EQ(QString::fromLocal8Bit(FeatureOf(kml->child(0))->GetName().Cstr()), QStringLiteral("新名"));
    EXPECT_TRUE(TestSupport::ReadFile(Path("k.kml")).contains("新名"));
    EXPECT_EQ(RecordCount("0178"), 1);
}

TEST_F(TreeRenaming, ItemsWithoutAnObjectOrNotRenamableStayAsTheyAre)
{
    KVRQTreeWidgetItem* loose = new KVRQTreeWidgetItem();
    loose->setText(0, "loose");
    tree->GetSceneRootItem()->addChild(loose);
    Rename(loose, "B");
    EXPECT_EQ(loose->text(0), QString("B"));
    EXPECT_TRUE(records.isEmpty());

    // A root refuses renaming: no editor opens and check changes still propagate.
    tree->RenameTreeItem(tree->GetLayerRootItem());
    EXPECT_FALSE(tree->IsEditing());
    tree->GetMyPlaceItem()->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(tree->GetMyPlaceItem()->child(0)->checkState(0), Qt::Unchecked);
}

TEST_F(TreeRenaming, TextsSetFromOutsideFollowTheSameRules)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1"});
    ASSERT_NE(kml, nullptr);
    KVRQTreeWidgetItem* markerItem = kml->child(0)->child(0);
    tree->SlotSetItemText(FeatureOf(markerItem), "C");
    EXPECT_EQ(markerItem->text(0), QString("C"));
    EXPECT_EQ(std::string(FeatureOf(markerItem)->GetName().Cstr()), "C");
    EXPECT_EQ(RecordCount("0178"), 1);

    tree->setCurrentItem(markerItem);
    tree->SlotSetCurrentItemName("D");
    EXPECT_EQ(markerItem->text(0), QString("D"));
}
