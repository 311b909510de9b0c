// The POI capture's table written as comma-terminated CSV lines, read back with the spreadsheet
// engine.
#include "model/kvrsearchpluginmodel.h"
#include "tool/kvrexcelengine.h"

#include "testfiles.h"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The seven headings set the column count of the full tables below; the read-back loop walks this
// list, so a heading added here also needs a column there.
const QStringList kHeaders = {"名称", "地址", "电话", "高德经度", "高德纬度", "经度", "纬度"};

// A null QString leaves the cell without an item, while an empty string gives it an item with no
// text. The rows below use both for a blank phone, and both must come out as an empty field.
void AddRow(QTableWidget& table, const QStringList& cells)
{
    const int row = table.rowCount();
    table.insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        if (!cells[column].isNull())
            table.setItem(row, column, new QTableWidgetItem(cells[column]));
}

TEST(SearchPluginCsv, WritesTheTableAsCommaTerminatedLines)
{
    QTemporaryDir dir;
    QTableWidget table(0, 7);
    table.setHorizontalHeaderLabels(kHeaders);
    AddRow(table, {"天安门", "东长安街", "010-1", "116.403874", "39.914889", "116.397630", "39.913481"});
    AddRow(table, {"餐厅,北店", "路1号", "", "116.4", "39.9", "116.39", "39.89"});
    AddRow(table, {"\"老\"字号", "路2号", QString(), "116.5", "39.8", "116.49", "39.79"});

    const QString path = dir.filePath("pois.csv");
    // The path already holds other text, so the exact comparison below also shows that saving
    // replaces a file instead of appending to it.
    ASSERT_TRUE(TestSupport::WriteFile(path, "an older, longer file\r\n"));
    ASSERT_TRUE(KVRSearchPluginModel::SaveTableToCsv(path, &table));
    // A comma follows the last field too. A field holding a comma or a quote is put in quotes and
    // its inner quotes are doubled, so "老"字号 becomes """老""字号".
    const QByteArray expected = QStringLiteral("名称,地址,电话,高德经度,高德纬度,经度,纬度,\r\n"
                                               "天安门,东长安街,010-1,116.403874,39.914889,116.397630,39.913481,\r\n"
                                               "\"餐厅,北店\",路1号,,116.4,39.9,116.39,39.89,\r\n"
                                               "\"\"\"老\"\"字号\",路2号,,116.5,39.8,116.49,39.79,\r\n")
                                    .toUtf8();
    // Comparing bytes rather than text fixes the encoding as UTF-8 with no byte order mark, and
    // the line ends as CRLF.
    EXPECT_EQ(TestSupport::ReadFile(path), expected);

    // The quoted names read back as one field each, the other columns staying in place.
    KVRExcelEngine engine;
    ASSERT_TRUE(engine.OpenFile(path, 1, false));
    ASSERT_TRUE(engine.ReadRows());
    const QList<QVariantList>& rows = engine.Rows();
    // The heading line is row 0, so the three table rows are rows 1 to 3.
    ASSERT_EQ(rows.size(), 4);
    for (int column = 0; column < kHeaders.size(); ++column)
        EXPECT_EQ(rows[0].value(column).toString(), kHeaders[column]) << column;
    EXPECT_EQ(rows[2].value(0).toString(), QStringLiteral("餐厅,北店"));
    EXPECT_EQ(rows[2].value(1).toString(), QStringLiteral("路1号"));
    EXPECT_EQ(rows[3].value(0).toString(), QStringLiteral("\"老\"字号"));
    // Column 2 of this row had no item; the latitude still being in column 6 shows that the
    // missing cell kept its place.
    EXPECT_EQ(rows[3].value(6).toString(), QStringLiteral("39.79"));
}

TEST(SearchPluginCsv, HeadersWithoutItemsAndEmptyTables)
{
    QTemporaryDir dir;
    // Headings and cells differ when they have no item. A heading without one writes nothing, not
    // even its comma, while a cell without one still writes a comma. Two columns with one heading
    // therefore give one comma on the first line and two on the second.
    const struct
    {
        const char* name;
        int columns;
        QStringList headers;
        QByteArray bytes;
    } cases[] = {
        {"no header items", 2, {}, "\r\n,,\r\n"},
        {"one header item of two columns", 2, {"名称"}, "名称,\r\n,,\r\n"},
        {"no columns", 0, {}, "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTableWidget table(1, c.columns);
        if (!c.headers.isEmpty())
            table.setHorizontalHeaderItem(0, new QTableWidgetItem(c.headers[0]));
        const QString path = dir.filePath("table.csv");
        ASSERT_TRUE(KVRSearchPluginModel::SaveTableToCsv(path, &table));
        EXPECT_EQ(TestSupport::ReadFile(path), c.bytes);
    }
}

TEST(SearchPluginCsv, AnUnwritablePathIsReportedAndLeavesNoFile)
{
    QTemporaryDir dir;
    QTableWidget table(1, 7);
    table.setHorizontalHeaderLabels(kHeaders);
    const QString regular = dir.filePath("regular.txt");
    ASSERT_TRUE(TestSupport::WriteFile(regular, "keep"));
    // Three ways to fail: a plain file used as a folder, a folder that does not exist, and no
    // table at all. The last has a writable path, so the listing below would show a file created
    // before the table was checked.
    EXPECT_FALSE(KVRSearchPluginModel::SaveTableToCsv(regular + "/pois.csv", &table));
    EXPECT_FALSE(KVRSearchPluginModel::SaveTableToCsv(dir.filePath("missing/pois.csv"), &table));
    EXPECT_FALSE(KVRSearchPluginModel::SaveTableToCsv(dir.filePath("pois.csv"), nullptr));
    EXPECT_EQ(TestSupport::ReadFile(regular), "keep");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"regular.txt"});
}

} // namespace
