// Writing cells back into xlsx and csv files through the spreadsheet engine: what is written,
// what is kept byte for byte, and what a failed or empty save leaves.
#include "tool/kvrexcelengine.h"
#include "tool/kvrzipparts.h"

#include "filesizelimit.h"
#include "qtmessagerecorder.h"
#include "spreadsheetfixtures.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <quazip.h>

using namespace KVR;
using TestSupport::FileSizeLimit;
using TestSupport::QtMessageRecorder;
using TestSupport::ReadFile;

namespace {

// An archive that does not open gives empty bytes rather than a test failure. The QuaZip object is
// local, so the file is released again before the engine next opens or replaces it.
QByteArray ZipEntry(const QString& path, const QString& name)
{
    QuaZip zip(path);
    QByteArray bytes;
    if (zip.open(QuaZip::mdUnzip))
        KVRZipParts::Read(zip, name, bytes, 1 << 24);
    return bytes;
}

// GDAL's XLSX driver, rows read as data: the value of the cell at row and column (1-based) and
// its field type; -1 as type when the file or cell cannot be read.
struct GdalCell
{
    // OGR's field types count up from 0 (OFTInteger), so -1 cannot be mistaken for the type of a
    // cell that was read.
    int type = -1;
    double number = 0;
    QString text;
};

GdalCell ReadWithGdal(const QString& path, int row, int column)
{
    GdalCell cell;
    // The driver looks at this option while it opens the file, so it has to be set before
    // GDALOpenEx. With headers disabled row 1 becomes a feature like the others, and the feature
    // count below equals the sheet row.
    CPLSetConfigOption("OGR_XLSX_HEADERS", "DISABLE");
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    // The option is global to the process. Clearing it before the null check keeps later opens on
    // the driver's default even when this one failed.
    CPLSetConfigOption("OGR_XLSX_HEADERS", nullptr);
    if (!dataset)
        return cell;
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    OGRFeatureH feature = nullptr;
    // A null layer ends the loop before the first read. The loop runs on past the wanted row, and
    // every feature it fetches is destroyed in its body.
    for (int i = 1; layer && (feature = OGR_L_GetNextFeature(layer)) != nullptr; ++i) {
        // Columns are 1-based here and OGR fields 0-based: column 4 is field 3. A column beyond
        // the fields leaves the type at -1.
        if (i == row && column - 1 < OGR_F_GetFieldCount(feature)) {
            // The field definition belongs to the layer, so this is the type of the whole column,
            // not of the single cell. Column D of the first test holds just 116.5 and -1500, which
            // makes it real.
            cell.type = OGR_Fld_GetType(OGR_F_GetFieldDefnRef(feature, column - 1));
            cell.number = OGR_F_GetFieldAsDouble(feature, column - 1);
            // The returned text belongs to the feature, so it is copied into the QString before
            // the feature is destroyed.
            cell.text = QString::fromUtf8(OGR_F_GetFieldAsString(feature, column - 1));
        }
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    return cell;
}

// Members are destroyed in reverse order, the engine before the folder. An engine saves pending
// cells when it is destroyed, so its file must still have a folder at that time. Keep m_dir
// declared ahead of m_engine.
class SpreadsheetWrite : public ::testing::Test
{
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so that a temporary file with a leading dot left by a save
    // changes the count.
    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    KVRExcelEngine m_engine;
    QTableWidget m_table;
};

TEST_F(SpreadsheetWrite, XlsxCellsWrittenAsNumbersAndInlineStrings)
{
    const QString path = PathOf(QStringLiteral("points.xlsx"));
    // The rows give the writer something to preserve: a styled B column, a formula in C1, a gap
    // between B2 and E2, and a merged range after the rows. Cells with t="s" hold an index into
    // the shared strings, not the text.
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(path, {QStringLiteral(
        "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1</v></c><c r=\"C1\"><f>B1*2</f><v>2</v></c></row>"
        "<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>3</v></c><c r=\"E2\"><v>9</v></c></row>")},
        {QStringLiteral("<t>名称</t>"), QStringLiteral("<t>山</t>")},
        QStringLiteral("<mergeCells count=\"1\"><mergeCell ref=\"F1:G1\"/></mergeCells>")));
    const QByteArray styles = ZipEntry(path, QStringLiteral("xl/styles.xml"));
    const QByteArray strings = ZipEntry(path, QStringLiteral("xl/sharedStrings.xml"));

    ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
    // D2 falls into the gap between B2 and E2, so the new cell has to go in before E2 to keep the
    // columns in order.
    EXPECT_TRUE(m_engine.SetCellData(2, 4, 116.5));
    // B2 was a styled number. It turns into a string but keeps its s="1".
    EXPECT_TRUE(m_engine.SetCellData(2, 2, QStringLiteral("高 程")));
    // The outer spaces and the leading zeros have to survive, and the trailing letters stop the
    // text from being taken for a number.
    EXPECT_TRUE(m_engine.SetCellData(4, 1, QStringLiteral(" 0012abc ")));
    // Text that reads as a number is stored as one and comes back as -1500. Row 3 is written after
    // row 4, so rows need not be set in ascending order.
    EXPECT_TRUE(m_engine.SetCellData(3, 4, QStringLiteral("-1.5e3")));
    // An xlsx sheet ends at column 16384 (XFD). The cell one past it is refused, and the save
    // further down still succeeds.
    EXPECT_FALSE(m_engine.SetCellData(1, 16385, 1));
    // Pending cells count before the save: the file has two rows, and A4 raises the number to 4.
    EXPECT_EQ(m_engine.GetRowCount(), 4);
    EXPECT_TRUE(m_engine.Save());
    m_engine.Close();

    // Only the sheet part changed.
    EXPECT_EQ(ZipEntry(path, QStringLiteral("xl/styles.xml")), styles);
    // New text goes into the sheet as inline strings, so the shared table and the indexes pointing
    // into it stay as they were.
    EXPECT_EQ(ZipEntry(path, QStringLiteral("xl/sharedStrings.xml")), strings);
    const QString sheet = QString::fromUtf8(ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The range spans the cells that hold something: column E comes from E2 and row 4 from the new
    // A4. The merged F1:G1 does not widen it.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<dimension ref=\"A1:E4\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\" s=\"1\" t=\"inlineStr\"><is><t>高 程</t></is></c>"))) << sheet.toStdString();
    // D2 had no cell before, so it carries no style, and its untouched neighbour E2 follows it.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D2\"><v>116.5</v></c><c r=\"E2\"><v>9</v></c>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<f>B1*2</f>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"F1:G1\"/>"))) << sheet.toStdString();

    ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
    ASSERT_TRUE(m_engine.ReadDataToTable(&m_table));
    EXPECT_EQ(m_engine.GetRowCount(), 4);
    // Table items are 0-based and engine cells 1-based: item(1, 3) is D2.
    EXPECT_EQ(m_table.item(1, 3)->text(), QStringLiteral("116.5"));
    EXPECT_EQ(m_table.item(1, 1)->text(), QStringLiteral("高 程"));
    EXPECT_EQ(m_table.item(2, 3)->text(), QStringLiteral("-1500"));
    EXPECT_EQ(m_table.item(3, 0)->text(), QStringLiteral(" 0012abc "));
    m_engine.Close();

    // A second reader, independent of the engine, confirms that the number was stored as a number
    // and that the spaces were kept.
    const GdalCell cell = ReadWithGdal(path, 2, 4);
    EXPECT_EQ(cell.type, OFTReal);
    EXPECT_DOUBLE_EQ(cell.number, 116.5);
    EXPECT_EQ(ReadWithGdal(path, 4, 1).text, QStringLiteral(" 0012abc "));
}

TEST_F(SpreadsheetWrite, CsvSaveRewritesOnlyTheWrittenLines)
{
    QTextCodec* gb18030 = QTextCodec::codecForName("GB18030");
    const struct
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"utf8 with bom and CR LF",
         QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,\"经度\",纬度\r\n\"a\",1,2\r\nb,3,4\r\n").toUtf8(),
         QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,\"经度\",纬度\r\na,116.5,2\r\nb,3,4\r\n,,,\"x,\"\"y\"\"\"\r\n").toUtf8()},
        {"gb18030 with LF, no last break",
         gb18030->fromUnicode(QStringLiteral("名称,经度\n\"a\",1\nb,3")),
         gb18030->fromUnicode(QStringLiteral("名称,经度\na,116.5\nb,3\n,,,\"x,\"\"y\"\"\""))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("points.csv"));
        ASSERT_TRUE(TestSupport::WriteFile(path, c.before));
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        EXPECT_TRUE(m_engine.SetCellData(2, 2, 116.5));
        // Column 4 of a new line needs three empty fields before it. The comma and the quotes
        // force quoting, with inner quotes doubled: x,"y" becomes "x,""y""".
        EXPECT_TRUE(m_engine.SetCellData(4, 4, QStringLiteral("x,\"y\"")));
        m_engine.Save();
        EXPECT_EQ(ReadFile(path), c.after);
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        ASSERT_TRUE(m_engine.ReadDataToTable(&m_table));
        // Reading the Chinese header back shows that the encoding is still recognised after the
        // save, with the mark in the first case and without one in the second.
        EXPECT_EQ(m_table.item(0, 0)->text(), QStringLiteral("名称"));
        EXPECT_EQ(m_table.item(3, 3)->text(), QStringLiteral("x,\"y\""));
        m_engine.Close();
    }
}

TEST_F(SpreadsheetWrite, MissingFilesAreCreatedEmpty)
{
    for (const QString& name : {QStringLiteral("new.csv"), QStringLiteral("new.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = PathOf(name);
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(m_engine.GetStartRow(), 1);
        EXPECT_EQ(m_engine.GetStartColumn(), 1);
        // An empty sheet reports the range 1 to 1 in both directions, yet it fills the table with
        // no rows. The counts alone do not tell an empty sheet from one with a single cell.
        EXPECT_EQ(m_engine.GetRowCount(), 1);
        EXPECT_EQ(m_engine.GetColumnCount(), 1);
        ASSERT_TRUE(m_engine.ReadDataToTable(&m_table));
        EXPECT_EQ(m_table.rowCount(), 0);
        // A first value lands where it is written.
        EXPECT_TRUE(m_engine.SetCellData(2, 3, QStringLiteral("7")));
        // There is no Save call here: closing writes the pending cell, as the next open shows.
        m_engine.Close();
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        // The start row and column are those of the first filled cell, so a single value at row 2,
        // column 3 moves both.
        EXPECT_EQ(m_engine.GetStartRow(), 2);
        EXPECT_EQ(m_engine.GetStartColumn(), 3);
        m_engine.Close();
    }
    // Row 1 becomes an empty line and columns 1 and 2 become empty fields, which keeps the 7 at
    // row 2, column 3. A csv created by the engine uses CR LF.
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("new.csv"))), QByteArray("\r\n,,7\r\n"));
    EXPECT_EQ(Entries().size(), 2);

    // A workbook closed without a single cell written must still be one that another reader opens.
    const QString created = PathOf(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(m_engine.OpenFile(created, 1, false));
    m_engine.Close();
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(created.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    EXPECT_NE(dataset, nullptr);
    if (dataset)
        GDALClose(dataset);
}

TEST_F(SpreadsheetWrite, SecondOpenSavesTheFirst)
{
    const QString first = PathOf(QStringLiteral("first.csv"));
    const QString second = PathOf(QStringLiteral("second.xlsx"));
    ASSERT_TRUE(TestSupport::WriteFile(first, QByteArray("a,b\n")));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(second, {QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    ASSERT_TRUE(m_engine.OpenFile(first, 1, false));
    EXPECT_TRUE(m_engine.SetCellData(1, 2, QStringLiteral("c")));
    // Opening another file first saves the pending cell of the current one, with no Save or Close
    // in between.
    ASSERT_TRUE(m_engine.OpenFile(second, 1, false));
    EXPECT_EQ(ReadFile(first), QByteArray("a,c\n"));

    // Destroying an engine saves too.
    {
        KVRExcelEngine engine;
        ASSERT_TRUE(engine.OpenFile(first, 1, false));
        EXPECT_TRUE(engine.SetCellData(1, 1, QStringLiteral("z")));
    }
    EXPECT_EQ(ReadFile(first), QByteArray("z,c\n"));
    // Without an open file there is nowhere to put the value, so the write is refused.
    EXPECT_FALSE(KVRExcelEngine().SetCellData(1, 1, 1));
}

TEST_F(SpreadsheetWrite, NothingWrittenKeepsTheFileUntouched)
{
    const QString xlsx = PathOf(QStringLiteral("same.xlsx"));
    const QString csv = PathOf(QStringLiteral("same.csv"));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(xlsx, {QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}));
    // The needless quotes and the missing last break would not survive a rewrite of the line, so
    // equal bytes show that the line was left alone.
    ASSERT_TRUE(TestSupport::WriteFile(csv, QByteArray("\"a\",b")));
    // Three days back, a rewrite during the test cannot land on the same time by chance.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const QString& path : {xlsx, csv}) {
        SCOPED_TRACE(path.toStdString());
        {
            // Setting the time needs an open file. The enclosing block closes it before the engine
            // opens the same path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        }
        const QByteArray before = ReadFile(path);
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        ASSERT_TRUE(m_engine.ReadDataToTable(&m_table));
        m_engine.Save();
        m_engine.Close();
        EXPECT_EQ(ReadFile(path), before);
        // Whole seconds are compared because a file system may not store the milliseconds.
        EXPECT_EQ(QFileInfo(path).lastModified().toUTC().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    }
    // Close without an open workbook changes nothing.
    m_engine.Close();
    EXPECT_FALSE(m_engine.IsOpen());
}

TEST_F(SpreadsheetWrite, FailedSaveLeavesTheOldFile)
{
    QString rows;
    QByteArray csvBytes;
    for (int i = 1; i <= 300; ++i) {
        // The values vary from row to row so that the zipped sheet does not shrink too far. Row 1
        // holds 919 and 44: 7919 % 1000 and 104729 % 997.
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c><c r=\"B%1\"><v>%3</v></c></row>").arg(i).arg(i * 7919 % 1000).arg(i * 104729 % 997);
        csvBytes += QByteArray::number(i * 7919 % 1000) + ',' + QByteArray::number(i * 104729 % 997) + "\r\n";
    }
    const QString xlsx = PathOf(QStringLiteral("big.xlsx"));
    const QString csv = PathOf(QStringLiteral("big.csv"));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsx(xlsx, {rows}));
    ASSERT_TRUE(TestSupport::WriteFile(csv, csvBytes));
    for (const QString& path : {xlsx, csv}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = ReadFile(path);
        // Both files must be well above the 1024 bytes allowed below, otherwise the save would fit
        // and not fail.
        ASSERT_GT(before.size(), 2048);
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        EXPECT_TRUE(m_engine.SetCellData(1, 3, QStringLiteral("longer than before")));
        // Recording starts after the open, so the count below covers the messages of the failed
        // save.
        QtMessageRecorder messages;
        {
            // The limit lasts to the end of this block. It has to be gone before Close, which
            // saves the pending cell once more.
            const FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.IsSet());
            EXPECT_FALSE(m_engine.Save());
        }
        EXPECT_EQ(messages.CountContaining(QStringLiteral("保存失败")), 1) << messages.Text().toStdString();
        EXPECT_EQ(ReadFile(path), before);
        // The two fixtures are the whole content of the folder, so the failed save left no partial
        // file beside them.
        EXPECT_EQ(Entries().size(), 2) << Entries().join(QLatin1Char(' ')).toStdString();
        // The change is still pending and goes in with the next save.
        m_engine.Close();
        ASSERT_TRUE(m_engine.OpenFile(path, 1, false));
        ASSERT_TRUE(m_engine.ReadDataToTable(&m_table));
        EXPECT_EQ(m_table.item(0, 2)->text(), QStringLiteral("longer than before"));
        m_engine.Close();
    }
}

} // namespace
