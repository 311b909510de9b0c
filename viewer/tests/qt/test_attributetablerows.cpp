// The attribute table's rows: the context menu, deleting rows, clicking and picking a row.
#include "attributetablefixture.h"

#include <QAction>
#include <QMenu>

using AttributeTableTest::AttributeTableTest;
using EKC::EKFieldAttr;

namespace {

// Keeps the menu's order. Hidden or disabled actions would be listed too, so an action missing
// here has really been taken out of the menu.
QStringList ActionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

// With five features, row r shows features[4 - r]; the expected features in these tests follow
// from that.
class AttributeTableRows : public AttributeTableTest
{
protected:
    // A table of five features with one text field.
    void SetUp() override
    {
        AttributeTableTest::SetUp();
        layer = MemoryLayer({"F1", "F2", "F3", "F4", "F5"});
        ASSERT_NE(layer, nullptr);
        features = Features(layer);
        ASSERT_EQ(features.GetSize(), 5);
        AddField(features, "NAME", EKFieldAttr::FT_STRING);
        Open(layer);
        // The table exists only after Open(), so the signal is connected here. The arrays are just
        // recorded and no feature is removed, so the features can still be inspected after a
        // deletion.
        QObject::connect(table.data(), &KVR::KVRShpPropertyDialog::SignalDelFeatureArray,
                         [this](const EKC::EKFeatureArray& array) { deleted.append(array); });
    }

    // Selects whole rows, from the ID column to the last one, and adds to the selection already
    // there. Two calls can therefore mark two separate blocks.
    void SelectRows(int top, int bottom)
    {
        Table()->setRangeSelected(QTableWidgetSelectionRange(top, 0, bottom, Table()->columnCount() - 1), true);
    }

    QStringList MenuFor(int currentRow, int currentColumn, const QList<QPair<int, int>>& selected)
    {
        // Making a cell current also selects it. The selection is cleared afterwards, which keeps
        // the current cell, so that only the given rows count as selected.
        Table()->setCurrentCell(currentRow, currentColumn);
        Table()->clearSelection();
        for (const auto& range : selected)
            SelectRows(range.first, range.second);
        table->SlotCustomContextMenuRequested(QPoint(5, 5));
        // The texts are read while the menu is open; it is then hidden so that the next case opens
        // it afresh.
        const QStringList texts = ActionTexts(table->GetContextMenu());
        table->GetContextMenu()->hide();
        return texts;
    }

    EKC::EKLayer* layer = nullptr;
    EKC::EKFeatureArray features;
    QList<EKC::EKFeatureArray> deleted;
};

TEST_F(AttributeTableRows, EditIsOfferedForOneRowWithAFieldCellCurrent)
{
    // The cases run on one table in this order. Going from the ID cell back to a field cell shows
    // that "编辑" returns after it was removed, and that it is not added twice.
    const struct
    {
        const char* name;
        int column;
        QList<QPair<int, int>> selected;
        QStringList actions;
    } cases[] = {
        {"two adjacent rows", 1, {{1, 2}}, {"删除"}},
        {"two separate rows", 1, {{0, 0}, {3, 3}}, {"删除"}},
        {"one row, field cell", 1, {{2, 2}}, {"删除", "编辑"}},
        {"one row, ID cell", 0, {{2, 2}}, {"删除"}},
        {"one row again, field cell", 1, {{2, 2}}, {"删除", "编辑"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first selected row also becomes the current row, so the column alone decides whether
        // the current cell belongs to a field.
        EXPECT_EQ(MenuFor(c.selected[0].first, c.column, c.selected), c.actions);
    }
}

TEST_F(AttributeTableRows, DeletingAsksWithTheRowCountAndSendsTheRowsFeatures)
{
    // With nothing selected the table only gives a hint; it neither asks for confirmation nor
    // sends a signal.
    Table()->clearSelection();
    table->SlotDelAction();
    EXPECT_EQ(PromptTexts(), QStringList{"当前没有选中任何数据，请用鼠标拖放选中要删除的数据!"});
    EXPECT_TRUE(deleted.isEmpty());

    // Rows 2 to 4 show the 4th, 3rd and 2nd features.
    prompts.clear();
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("取消")); };
    SelectRows(1, 3);
    table->SlotDelAction();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QString("提示"));
    // The count is of rows, not cells: three rows of two columns must be reported as 3.
    EXPECT_EQ(prompts[0].text, QString("确定删除当前选中的3行数据吗?"));
    EXPECT_EQ(prompts[0].buttons, (QStringList{"删除", "取消"}));
    EXPECT_TRUE(deleted.isEmpty());

    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("删除")); };
    // Selects the rows again, so the confirmed try does not depend on whether the selection
    // survived the cancelled one.
    SelectRows(1, 3);
    table->SlotDelAction();
    ASSERT_EQ(deleted.size(), 1);
    ASSERT_EQ(deleted[0].GetSize(), 3);
    // The features are sent from the top row down: row 1 is features[3], row 2 is features[2] and
    // row 3 is features[1].
    EXPECT_EQ(deleted[0][0], features[3]);
    EXPECT_EQ(deleted[0][1], features[2]);
    EXPECT_EQ(deleted[0][2], features[1]);
}

TEST_F(AttributeTableRows, RowsOfFeaturesWithoutFieldsCanBeDeleted)
{
    // NAME is the only field, so index 0 removes it and leaves just the ID column after refilling.
    // Deletion must therefore find a row's feature without needing a field cell.
    for (int i = 0; i < features.GetSize(); ++i)
        features[i]->DelFieldAttr(0);
    table->FillTable();
    ASSERT_EQ(Table()->columnCount(), 1);
    SelectRows(0, 0);
    table->SlotDelAction();
    ASSERT_EQ(deleted.size(), 1);
    ASSERT_EQ(deleted[0].GetSize(), 1);
    EXPECT_EQ(deleted[0][0], features[4]);
}

TEST_F(AttributeTableRows, AClickHighlightsTheRowsFeatureAndNamesItsLayer)
{
    QList<EKC::EKFeature*> current;
    QList<EKC::EKLayer*> layers;
    QObject::connect(table.data(), &KVR::KVRShpPropertyDialog::SignalSetCurItem,
                     [&](EKC::EKFeature* feature) { current << feature; });
    QObject::connect(table.data(), &KVR::KVRShpPropertyDialog::SignalSetLayerItem,
                     [&](EKC::EKLayer* clicked) { layers << clicked; });
    // The second click is on an ID cell, which counts like any other cell of the row. It must move
    // the highlight from features[4] to features[0], so that only one feature stays lit.
    table->SlotClickItem(Table()->item(0, 1));
    table->SlotClickItem(Table()->item(4, 0));
    EXPECT_EQ(current, (QList<EKC::EKFeature*>{features[4], features[0]}));
    EXPECT_EQ(layers, (QList<EKC::EKLayer*>{layer, layer}));
    EXPECT_FALSE(features[4]->IsHighlight());
    EXPECT_TRUE(features[0]->IsHighlight());
    EXPECT_EQ(table->GetHighlightedFeature(), features[0]);

    // Deleting the highlighted row forgets it; closing then switches nothing off.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("删除")); };
    // Row 4 shows features[0], the highlighted one. Once its deletion has been requested the table
    // must drop the pointer, because whoever handles the signal may destroy the feature.
    SelectRows(4, 4);
    table->SlotDelAction();
    EXPECT_EQ(table->GetHighlightedFeature(), nullptr);
    delete table.data();
    // The highlight is still on because the table no longer knew the feature when it closed.
    EXPECT_TRUE(features[0]->IsHighlight());
}

TEST_F(AttributeTableRows, APickedFeatureSelectsItsRow)
{
    // features[1] of five is shown in row 4 - 1 = 3.
    table->SelectRowByFeature(features[1]);
    const QList<QTableWidgetSelectionRange> ranges = Table()->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 3);
    EXPECT_EQ(ranges[0].bottomRow(), 3);

    // This feature belongs to no row. Picking it must leave the earlier selection alone instead of
    // clearing it or choosing another row.
    EKC::EKFeature stranger;
    table->SelectRowByFeature(&stranger);
    ASSERT_EQ(Table()->selectedRanges().size(), 1);
    EXPECT_EQ(Table()->selectedRanges()[0].topRow(), 3);
}
