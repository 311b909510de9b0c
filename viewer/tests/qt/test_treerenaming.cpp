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
        // The delegate commits and closes through a queued call; the closed editor must be gone
        // before the next rename looks for its own.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The texts of the layer's feature items, found below its folders too.
    static QStringList FeatureTexts(QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (static_cast<KVRQTreeWidgetItem*>(child)->GetType() == KVR::KVRIK_FOLDER)
                texts << FeatureTexts(child);
            else
                texts << child->text(0);
        }
        return texts;
    }

    // The child item showing the name, or whose feature has it.
    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& name)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (child->text(0) == name || QString::fromUtf8(FeatureOf(child)->GetName().Cstr()) == name)
                return child;
        }
        return nullptr;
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
    EXPECT_FALSE(LayerOf(kml)->IsVisible());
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

TEST_F(TreeRenaming, HidingTheLayerIsNotWrittenByTheSaveARenameMakes)
{
    KVRQTreeWidgetItem* kml = LoadKml("k.kml", {"p1", "p2", "p3"});
    ASSERT_NE(kml, nullptr);
    QTreeWidgetItem* folder = kml->child(0);
    ASSERT_EQ(folder->childCount(), 3);
    ASSERT_NE(Child(folder, "p1"), nullptr);
    ASSERT_NE(Child(folder, "p3"), nullptr);
    Child(folder, "p3")->setCheckState(0, Qt::Unchecked);
    kml->setCheckState(0, Qt::Unchecked);
    Rename(Child(folder, "p1"), "renamed");

    const QString text = QString::fromUtf8(TestSupport::ReadFile(Path("k.kml")));
    EXPECT_TRUE(text.contains("<name>renamed</name>"));
    EXPECT_EQ(text.count("<visibility>0</visibility>"), 1) << text.toStdString();
    EXPECT_EQ(FieldValues(Path("k.kml"), "Name", "LIBKML"), (QStringList{"renamed", "p2", "p3"}));
    const QStringList visibility = FieldValues(Path("k.kml"), "visibility", "LIBKML");
    ASSERT_EQ(visibility.size(), 3);
    EXPECT_NE(visibility[0], "0");
    EXPECT_NE(visibility[1], "0");
    EXPECT_EQ(visibility[2], "0");

    KVRQTreeWidgetItem* again = LoadCopy(Path("k.kml"), Path("again.kml"));
    ASSERT_NE(again, nullptr);
    QTreeWidgetItem* placemarks = again->child(0);
    ASSERT_EQ(placemarks->childCount(), 3);
    for (const char* name : {"renamed", "p2", "p3"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Child(placemarks, name), nullptr);
        EXPECT_EQ(Child(placemarks, name)->checkState(0), name == std::string("p3") ? Qt::Unchecked : Qt::Checked);
    }
}

TEST_F(TreeRenaming, ARenameReachesTheLabelFieldOfAShapefileAlsoForMultiPolygons)
{
    const QString path = Path("lakes.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPolygon, {"NAME", "KIND"},
                               {{"POLYGON ((116 40,116.1 40,116.1 40.1,116 40))", {"east", "a"}},
                                {"MULTIPOLYGON (((117 40,117.1 40,117.1 40.1,117 40)),((118 40,118.1 40,118.1 "
                                 "40.1,118 40),(118.02 40.01,118.08 40.01,118.08 40.05,118.02 40.01)))",
                                 {"west", "b"}}}));
    tree->GetTreeModel()->AddLayerData({path});
    KVRQTreeWidgetItem* layer = LayerItem(path);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(Child(layer, "east"), nullptr);
    ASSERT_NE(Child(layer, "west"), nullptr);
    ASSERT_EQ(static_cast<KVRQTreeWidgetItem*>(Child(layer, "west"))->GetType(), KVR::KVRIK_MULTI_GEOMETRY);

    Rename(Child(layer, "east"), "东湖");
    Rename(Child(layer, "west"), "西湖");
    EXPECT_EQ(FieldValues(path, "NAME"), (QStringList{"东湖", "西湖"}));
    EXPECT_EQ(FieldValues(path, "KIND"), (QStringList{"a", "b"}));
    EXPECT_EQ(RecordCount("0178"), 2);

    KVRQTreeWidgetItem* again = LoadCopy(path, Path("again.shp"));
    ASSERT_NE(again, nullptr);
    QStringList texts = FeatureTexts(again);
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"东湖", "西湖"}));
}
