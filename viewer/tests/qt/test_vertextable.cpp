/*
 * Checks a page widget that lists 3D points, working through the accessors it offers its host.
 * Each test builds its own page, drives it and reads the child widgets back. Two helpers turn a
 * table row or the header into a string list, so that a whole line is compared at once.
 */
#include "widget/kvrlineandpolygonspaceinfo.h"

#include "ekpoint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <vector>

using KVR::KVRLineAndPolygonSpaceInfo;

namespace {

QStringList RowTexts(QTableWidget* table, int row)
{
    // A cell without an item reads as a null string, so an unfilled cell shows up as a failed
    // comparison instead of a null dereference.
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

QStringList HeaderTexts(QTableWidget* table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->horizontalHeaderItem(column)->text();
    return texts;
}

TEST(VertexTable, ShowsVerticesWithTenDecimals)
{
    KVRLineAndPolygonSpaceInfo page;
    QTableWidget* table = page.GetVertexTable();
    EXPECT_EQ(table->objectName(), QString("QTableWidget"));
    EXPECT_EQ(table->rowCount(), 3);

    // 1e-11 is too small for ten decimals and has to print as 0.0000000000, not in exponent form.
    const std::vector<EKC::EKPoint3d> five{
        {116.391, 39.907, 0.0}, {-0.5, 1e-11, 8848.86}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    page.FillVertexTable(five.data(), 5);
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(RowTexts(table, 0), (QStringList{"116.3910000000", "39.9070000000", "0.0000000000"}));
    EXPECT_EQ(RowTexts(table, 1), (QStringList{"-0.5000000000", "0.0000000000", "8848.8600000000"}));
    EXPECT_EQ(HeaderTexts(table), (QStringList{"X", "Y", "Z"}));

    // Refilling with fewer points must drop the old rows: five become two, and row 1 now holds {7,
    // 8, 9}, the fifth point of the array.
    page.FillVertexTable(five.data() + 3, 2);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(RowTexts(table, 1), (QStringList{"7.0000000000", "8.0000000000", "9.0000000000"}));
    EXPECT_EQ(HeaderTexts(table), (QStringList{"X", "Y", "Z"}));

    // A null pointer is accepted with a count of zero; the rows go, the header stays.
    page.FillVertexTable(nullptr, 0);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(HeaderTexts(table), (QStringList{"X", "Y", "Z"}));
}

TEST(VertexTable, ZIncrementParsesOrGivesZero)
{
    KVRLineAndPolygonSpaceInfo page;
    auto* field = page.findChild<QLineEdit*>();
    // Text that is not a number, and empty text, count as 0.0.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {{"abc", 0.0}, {"", 0.0}, {"-12.5", -12.5}, {"3", 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->setText(c.text);
        EXPECT_DOUBLE_EQ(page.GetZAddValue(), c.value);
    }
}

TEST(VertexTable, HostReachesTheWidgets)
{
    KVRLineAndPolygonSpaceInfo page;
    EXPECT_EQ(page.GetZAddButton()->text(), QString("确定"));
    EXPECT_EQ(page.GetHeightModeBox()->count(), 3);
    EXPECT_EQ(page.GetHeightModeBox()->itemText(1), QString("相对地表"));
    EXPECT_EQ(page.GetVertexTable()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(page.GetVertexTable()->contextMenuPolicy(), Qt::CustomContextMenu);
}

} // namespace
