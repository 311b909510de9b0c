// Reading worksheets of xlsx, csv and xls files into tables through the spreadsheet engine.
#include "tool/kvrexcelengine.h"

#include "qtmessagerecorder.h"
#include "spreadsheetfixtures.h"
#include "testfiles.h"
#include "xlswriter.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

using namespace KVR;
using SpreadsheetFixtures::TableTexts;
using TestSupport::QtMessageRecorder;

namespace {

// Writes small workbooks and text files into a temporary directory, opens them with the
// spreadsheet engine and compares the filled table with the expected texts. OpenAndRead joins the
// two steps, opening and then reading, and skips the second when the first fails. Tests reuse one
// engine and one table for several files, so a new file has to replace what the last one left. The
// cases cover cell kinds, where the data ends, CSV quoting and encodings, the older binary format
// and failed opens. Members are destroyed in reverse order, so the engine goes before the
// directory it reads from.
class SpreadsheetRead : public ::testing::Test
{
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Opens sheet 1 of the file and reads it into m_table; false when either step fails.
    bool OpenAndRead(const QString& path)
    {
        return m_engine.OpenFile(path, 1, false) && m_engine.ReadDataToTable(&m_table);
    }

    QTemporaryDir m_dir;
    KVRExcelEngine m_engine;
    QTableWidget m_table;
};

TEST_F(SpreadsheetRead, XlsxUsedRangeAtC5ReadsEveryKindOfCell)
{
    const QString path = PathOf(QStringLiteral("cells.xlsx"));
    // Shared, rich and inline strings, numbers, a boolean, a formula's cached value, Chinese text.
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(path, {QStringLiteral(
        "<row r=\"5\" spans=\"3:5\"><c r=\"C5\" t=\"s\"><v>0</v></c><c r=\"D5\" t=\"s\"><v>1</v></c>"
        "<c r=\"E5\" t=\"inlineStr\"><is><t>内联</t></is></c></row>"
        "<row r=\"6\"><c r=\"C6\"><v>116.5</v></c><c r=\"D6\" s=\"1\"><v>42</v></c><c r=\"E6\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"7\"><c r=\"C7\"><f>C6*2</f><v>233</v></c><c r=\"D7\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
        "<c r=\"E7\" t=\"s\"><v>2</v></c></row>")},
        {QStringLiteral("<t>经度</t>"), QStringLiteral("<r><t>纬</t></r><r><t>度</t></r><rPh><t>wei</t></rPh>"),
         QStringLiteral("<t xml:space=\"preserve\"> a &amp; b </t>")}));

    ASSERT_TRUE(OpenAndRead(path));
    EXPECT_TRUE(m_engine.IsOpen());
    // The start is given in sheet coordinates counted from 1: C5 is row 5, column 3. The table
    // itself starts at 0, so C5 lands in item (0, 0).
    EXPECT_EQ(m_engine.GetStartRow(), 5);
    EXPECT_EQ(m_engine.GetStartColumn(), 3);
    EXPECT_EQ(m_engine.GetRowCount(), 3);
    EXPECT_EQ(m_engine.GetColumnCount(), 3);
    // The boolean 1 reads as "true". A formula cell gives its stored result: 233 for C6*2 and "ab"
    // for the joined strings.
    const QList<QStringList> expected{
        {QStringLiteral("经度"), QStringLiteral("纬度"), QStringLiteral("内联")},
        {QStringLiteral("116.5"), QStringLiteral("42"), QStringLiteral("true")},
        {QStringLiteral("233"), QStringLiteral("ab"), QStringLiteral(" a & b ")}};
    EXPECT_EQ(TableTexts(m_table), expected);
    // Stops the test before the pointer is used below if the cell has no item.
    ASSERT_NE(m_table.item(0, 0), nullptr);
    // 132 is Qt::AlignCenter: AlignHCenter (4) plus AlignVCenter (128).
    EXPECT_EQ(m_table.item(0, 0)->textAlignment(), 132);
    // Rows() keeps the cell values with their types, so C6 is still a number there although the
    // table shows text.
    EXPECT_EQ(m_engine.Rows()[1][0].type(), QVariant::Double);
}

// A row whose cells are all empty strings ends the data, even when it has cells and rows with
// values follow. One text in the row is enough to go on. A used range of a single cell gives no
// rows and one column, the same as a blank sheet.
TEST_F(SpreadsheetRead, RowsEndAtTheFirstRowWithoutText)
{
    struct Case
    {
        const char* name;
        QString sheetData;
        int rows;
        int columns;
    };
    const Case cases[] = {
        {"single cell", QStringLiteral("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"), 0, 1},
        {"blank sheet", QString(), 0, 1},
        {"row of empty strings",
         QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t></t></is></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\"><v>5</v></c><c r=\"B3\"><v>6</v></c></row>"),
         1, 2},
        {"row with one text",
         QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                        "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>y</t></is></c></row>"
                        "<row r=\"3\"><c r=\"A3\"><v>5</v></c></row>"),
         3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(path, {c.sheetData}, {QStringLiteral("<t></t>")}));
        ASSERT_TRUE(OpenAndRead(path));
        EXPECT_EQ(m_table.rowCount(), c.rows);
        EXPECT_EQ(m_table.columnCount(), c.columns);
    }
}

TEST_F(SpreadsheetRead, CsvQuotingAndEncodings)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QList<QStringList> rows;
    };
    QTextCodec* gb18030 = QTextCodec::codecForName("GB18030");
    // The codec is used to build a test file below, and a Qt build may lack it, so a null pointer
    // stops the test here.
    ASSERT_NE(gb18030, nullptr);
    const Case cases[] = {
        {"quoted", QByteArray("name,note\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",x\r\n"),
         {{QStringLiteral("name"), QStringLiteral("note")},
          {QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
          {QStringLiteral("two\nlines"), QStringLiteral("x")}}},
        {"gb18030", gb18030->fromUnicode(QStringLiteral("经度,纬度\n116.5,39.9\n")),
         {{QStringLiteral("经度"), QStringLiteral("纬度")}, {QStringLiteral("116.5"), QStringLiteral("39.9")}}},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,高程\n山,100").toUtf8(),
         {{QStringLiteral("名称"), QStringLiteral("高程")}, {QStringLiteral("山"), QStringLiteral("100")}}},
        {"blank lines end the data", QByteArray(",b,c\n,,\nx,y,z\n"), {{QString(), QStringLiteral("b"), QStringLiteral("c")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension is in capitals, so the file type has to be recognised whatever the letter
        // case.
        const QString path = PathOf(QString::fromLatin1(c.name) + QStringLiteral(".CSV"));
        ASSERT_TRUE(TestSupport::WriteFile(path, c.bytes));
        ASSERT_TRUE(OpenAndRead(path));
        EXPECT_EQ(TableTexts(m_table), c.rows);
    }
    // Leading empty columns are outside the used range.
    const QString shifted = PathOf(QStringLiteral("shifted.csv"));
    ASSERT_TRUE(TestSupport::WriteFile(shifted, QByteArray("\n,,a,b\n,,c,d\n")));
    ASSERT_TRUE(OpenAndRead(shifted));
    // The first line is empty and the first two fields of the others are too, so the range starts
    // at row 2, column 3.
    EXPECT_EQ(m_engine.GetStartRow(), 2);
    EXPECT_EQ(m_engine.GetStartColumn(), 3);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(TableTexts(m_table), (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}));
}

// The same grid goes out as one xlsx and two xls files, placed at row 5, column 3. The xlsx
// reading is the yardstick for both xls files.
TEST_F(SpreadsheetRead, XlsReadsLikeItsXlsxTwinAndIsNeverWritten)
{
    const QList<QStringList> grid{{QStringLiteral("名称"), QStringLiteral("经度"), QStringLiteral("纬度")},
                                  {QStringLiteral("天安门"), QStringLiteral("116.3975"), QStringLiteral("39.9087")},
                                  {QStringLiteral("a,\"b\""), QStringLiteral("-12"), QString()}};
    const QString xlsx = PathOf(QStringLiteral("twin.xlsx"));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsxGrid(xlsx, grid, 5, 3));
    // Two independent writers of the binary format: xlwt, and the tests' own.
    const QString fromXlwt = PathOf(QStringLiteral("twin.xls"));
    const QString fromOwnWriter = PathOf(QStringLiteral("own.xls"));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsWithXlwt(fromXlwt, grid, 5, 3));
    ASSERT_TRUE(TestSupport::WriteFile(fromOwnWriter, XlsWriter::GridWorkbook(grid, 5, 3)));

    ASSERT_TRUE(OpenAndRead(xlsx));
    const QList<QStringList> fromXlsx = TableTexts(m_table);
    // Pins one known value, so that the comparisons below cannot pass on two equally empty tables.
    EXPECT_EQ(fromXlsx[1][1], QStringLiteral("116.3975"));
    for (const QString& xls : {fromXlwt, fromOwnWriter}) {
        SCOPED_TRACE(xls.toStdString());
        ASSERT_TRUE(OpenAndRead(xls));
        EXPECT_EQ(m_engine.GetStartRow(), 5);
        EXPECT_EQ(m_engine.GetStartColumn(), 3);
        EXPECT_EQ(TableTexts(m_table), fromXlsx);

        const QByteArray before = TestSupport::ReadFile(xls);
        // Made anew for each file, so the count below starts from zero.
        QtMessageRecorder messages;
        // The change is accepted in memory although the file cannot take it. Saving and closing
        // then leave the bytes on disk as they were, and the unsaved change is logged twice over
        // the three calls.
        EXPECT_TRUE(m_engine.SetCellData(6, 4, 1.5));
        m_engine.Save();
        m_engine.Close();
        EXPECT_EQ(TestSupport::ReadFile(xls), before);
        EXPECT_EQ(messages.CountContaining(QStringLiteral("修改未保存")), 2) << messages.Text().toStdString();
    }
}

TEST_F(SpreadsheetRead, OpenFailures)
{
    const QString book = PathOf(QStringLiteral("one.xlsx"));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(book, {QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    QtMessageRecorder messages;

    // The workbook opens but has one sheet, so asking for sheet 2 fails with the message about the
    // sheet. The engine must not stay open halfway.
    EXPECT_FALSE(m_engine.OpenFile(book, 2, false));
    EXPECT_FALSE(m_engine.IsOpen());
    EXPECT_EQ(messages.CountContaining(QStringLiteral("打开第一个sheet失败")), 1) << messages.Text().toStdString();

    struct Case
    {
        const char* name;
        QString path;
        QByteArray bytes; // written first when not null
    };
    // The checks outside the loop use positions in this table: 1 is the missing xls and 4 the far
    // cell. A null byte array means the loop writes nothing, either because the file must be
    // missing or because it is written beforehand.
    const Case cases[] = {
        {"other extension", PathOf(QStringLiteral("points.txt")), QByteArray("a,b\n")},
        {"missing xls", PathOf(QStringLiteral("missing.xls")), QByteArray()},
        {"xlsx that is no zip", PathOf(QStringLiteral("text.xlsx")), QByteArray("a,b\n")},
        {"xls that is no workbook", PathOf(QStringLiteral("text.xls")), QByteArray("a,b\n")},
        {"xlsx cell outside the sheet", PathOf(QStringLiteral("far.xlsx")), QByteArray()},
    };
    // XFE is column 16385, one past XFD, the last column an xlsx sheet has.
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(cases[4].path, {QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(TestSupport::WriteFile(c.path, c.bytes));
        }
        // Clears the earlier messages, so that each case must log the workbook failure exactly
        // once itself.
        messages.Clear();
        EXPECT_FALSE(m_engine.OpenFile(c.path, 1, false));
        EXPECT_FALSE(m_engine.IsOpen());
        EXPECT_EQ(messages.CountContaining(QStringLiteral("打开xls对应的工作簿失败")), 1) << messages.Text().toStdString();
    }
    // Trying to open a missing xls must not create it.
    EXPECT_FALSE(QFile::exists(cases[1].path));

    EXPECT_FALSE(m_engine.OpenFile(QString(), 1, false));
    EXPECT_FALSE(m_engine.IsOpen());
    // A null table is refused with false and not used.
    EXPECT_FALSE(m_engine.ReadDataToTable(nullptr));
}

} // namespace
