// The attribute table opened through the scene tree as users do: picks, clicks, label edits and
// deleted rows reaching the tree and the layer's file.
#include "scenetreefixture.h"

#include "dialog/kvrshppropertydialog.h"

#include "ekfeature.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QPointer>
#include <QTableWidget>

using KVR::KVRQTreeWidgetItem;
using SceneTreeTest::StartedTreeTest;

namespace {

// Features of the shapefile as read back by GDAL.
GIntBig FileFeatureCount(const QString& path)
{
    // The flags hold no update bit, so GDAL opens the file read-only and counts what is on disk,
    // apart from whatever the layer holds in memory.
    GDALDataset* dataset = static_cast<GDALDataset*>(GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR,
                                                                nullptr, nullptr, nullptr));
    // No real count equals -1, so a file that cannot be opened fails the caller's comparison
    // instead of passing as an empty layer.
    if (!dataset)
        return -1;
    const GIntBig count = dataset->GetLayer(0)->GetFeatureCount();
    GDALClose(dataset);
    return count;
}

} // namespace

class AttributeTableTree : public StartedTreeTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp leaves only that function, so the check below is
        // needed to stop before a half-built tree is used.
        StartedTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        path = Path("towns.shp");
        ASSERT_TRUE(WriteShapefile(path, wkbPoint, {"NAME"},
                                   {{"POINT (116 40)", {"t1"}},
                                    {"POINT (116.1 40)", {"t2"}},
                                    {"POINT (116.2 40)", {"t3"}},
                                    {"POINT (116.3 40)", {"t4"}}}));
        tree->LoadDataFiles({path});
        layerItem = tree->GetLayerRootItem()->child(0);
        ASSERT_NE(layerItem, nullptr);
        layer = static_cast<EKC::EKLayer*>(layerItem->GetData());
        // The tests rely on this array keeping file order: features[0] is t1 and features[3] is
        // t4.
        layer->GetAllFeature(features, false);
        ASSERT_EQ(features.GetSize(), 4);
        tree->setCurrentItem(layerItem);
        tree->SlotShowShpLayerProperty();
        table = tree->findChild<KVR::KVRShpPropertyDialog*>();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->GetTable()->rowCount(), 4);
    }

    void TearDown() override
    {
        // A test may already have deleted the dialog; the QPointer is then null and the delete
        // does nothing. The dialog goes before the base fixture takes down the tree it belongs to.
        delete table.data();
        StartedTreeTest::TearDown();
    }

    QString path;
    KVRQTreeWidgetItem* layerItem = nullptr;
    EKC::EKLayer* layer = nullptr;
    EKC::EKFeatureArray features;
    QPointer<KVR::KVRShpPropertyDialog> table;
};

TEST_F(AttributeTableTree, PicksSelectRowsAndClicksSelectTheLayerItem)
{
    tree->SlotSetSelectFeature(features[0]);
    const QList<QTableWidgetSelectionRange> ranges = table->GetTable()->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    // The table lists features in reverse, so with four rows the row is 3 minus the index:
    // features[0] lands on row 3.
    EXPECT_EQ(ranges[0].topRow(), 3);

    KVRQTreeWidgetItem* featureItem = tree->SlotGetItemByFeature(features[1]);
    ASSERT_NE(featureItem, nullptr);
    tree->setCurrentItem(featureItem);
    // Row 0 shows features[3]. Another item was made current first, so the click has to move the
    // selection back to the layer.
    table->SlotClickItem(table->GetTable()->item(0, 1));
    EXPECT_EQ(tree->currentItem(), layerItem);
    EXPECT_TRUE(features[3]->IsHighlight());
}

TEST_F(AttributeTableTree, EditingTheLabelFieldRenamesTheFeaturesItem)
{
    table->SlotSetTextByField("NAME");
    EXPECT_EQ(QString::fromUtf8(layer->GetAlias().Cstr()), QString("NAME"));
    // Changing the cell text alone must rename the tree item, with no save in between.
    table->GetTable()->item(0, 1)->setText("新城");
    KVRQTreeWidgetItem* item = tree->SlotGetItemByFeature(features[3]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QString("新城"));

    // Closing saves the modified layer.
    delete table.data();
    EXPECT_FALSE(layer->IsModified());
    GDALDataset* dataset = static_cast<GDALDataset*>(GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR,
                                                                nullptr, nullptr, nullptr));
    ASSERT_NE(dataset, nullptr);
    // Shapefile feature ids start at 0, so id 3 is the fourth record, t4, which is the feature
    // edited through row 0.
    OGRFeature* last = dataset->GetLayer(0)->GetFeature(3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(QString::fromUtf8(last->GetFieldAsString("NAME")), QString("新城"));
    // GetFeature hands over ownership, so the feature is destroyed here, before its dataset is
    // closed.
    OGRFeature::DestroyFeature(last);
    GDALClose(dataset);
}

TEST_F(AttributeTableTree, DeletedRowsLeaveTheTreeAndTheFile)
{
    // The highlighted feature goes too; closing afterwards must not touch it.
    table->SlotClickItem(table->GetTable()->item(1, 0));
    // Row 1 is 3 - 2, so features[2], which is t3.
    ASSERT_EQ(table->GetHighlightedFeature(), features[2]);
    // The deletion asks a question first; this answer is the one that lets it go ahead.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("删除")); };
    // Rows 1 and 2 over both columns stand for t3 and t2, which leaves t4 above t1.
    table->GetTable()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    table->SlotDelAction();

    EXPECT_EQ(layerItem->childCount(), 2);
    EXPECT_EQ(FeatureCount(layer), 2);
    EXPECT_EQ(FileFeatureCount(path), 2);
    EXPECT_EQ(table->GetTable()->rowCount(), 2);
    EXPECT_EQ(table->GetTable()->item(0, 1)->text(), QString("t4"));
    EXPECT_EQ(table->GetTable()->item(1, 1)->text(), QString("t1"));
    EXPECT_EQ(table->GetHighlightedFeature(), nullptr);
    delete table.data();
}
