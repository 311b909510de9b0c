// Reading 97-2003 workbooks: the compound file's sector chains, the BIFF8 cell records, shared
// strings across CONTINUE records, code pages, and damaged files refused with a reason.
#include "tool/kvrsheetcells.h"
#include "tool/kvrxlssheetfile.h"

#include "xlswriter.h"

#include <QTextCodec>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace KVR;
using namespace XlsWriter;

namespace {

using Result = KVRSheetFile::OpenResult;

// The sheet number counts worksheets from 1. Cells and error are filled by the reader, so a test
// can check both after a refusal.
Result ReadBytes(const QByteArray& file, KVRSheetCells& cells, QString& error, unsigned sheet = 1)
{
    return KVRXlsSheetFile::Read(reinterpret_cast<const uchar*>(file.constData()), file.size(), sheet, cells, error);
}

// The used range as rows of cell texts (empty where no cell).
QList<QStringList> Texts(const KVRSheetCells& cells)
{
    QList<QStringList> rows;
    const QVariant value = cells.Value();
    // A used range of a single cell comes back as a plain value instead of a list of rows, so it
    // is wrapped as one row with one text.
    if (value.type() != QVariant::List)
        return {{value.toString()}};
    for (const QVariant& row : value.toList()) {
        QStringList texts;
        for (const QVariant& cell : row.toList())
            texts.append(cell.toString());
        rows.append(texts);
    }
    return rows;
}

// The globals argument replaces the default rather than adding to it, so a caller that passes
// shared strings and also wants a code page must supply both. Version 3 gives 512-byte sectors and
// version 4 gives 4096-byte ones.
QByteArray OneSheetFile(const QByteArray& cellRecords, const QByteArray& globals = CodePage(1200), int version = 3)
{
    return CompoundFile({{QStringLiteral("Workbook"), WorkbookStream({Sheet{QStringLiteral("Sheet1"), cellRecords}}, globals)}},
                        version);
}

// Puts each kind of cell record into one sheet, together with records that must produce no cell,
// and compares the whole grid, so that a wrong position shows up as well as a wrong value.
TEST(XlsReader, ReadsEveryKindOfCellRecord)
{
    const QString wide = QStringLiteral("纬度");
    // In an RK number the low two bits are flags: 2 marks an integer and 1 a division by 100. So
    // 11650 with both set reads as 116.5. Without the integer flag the other 30 bits are the top
    // of a double: 0x3FF00000 is 1.0, and 0x3FF00001 is the same value divided by 100, 0.01.
    const QByteArray records =
        LabelSst(4, 2, 0) + Label(4, 3, wide) + Label(4, 4, QStringLiteral("abc")) +
        Number(5, 2, 116.3975) +
        Rk(5, 3, (uint32_t(-12) << 2) | 0x02) +      // integer -12
        Rk(5, 4, (uint32_t(11650) << 2) | 0x03) +    // integer 11650 / 100
        MulRk(6, 2, {(7u << 2) | 0x02, 0x3FF00000u, 0x3FF00001u}) + // 7, 1.0 (high bits of a double), 0.01
        BoolErr(7, 2, 1, false) + BoolErr(7, 3, 0x07, true) + BoolErr(7, 4, 0, false) +
        Formula(8, 2, 2.5) + FormulaText(8, 3, QStringLiteral("公式")) +
        // A text result waiting for its STRING loses it when another cell comes first.
        Record(0x0006, U16(8) + U16(4) + U16(15) + QByteArray(6, '\0') + U16(0xFFFF) + QByteArray(8, '\0')) +
        LabelSst(9, 2, 1) + LabelSst(9, 3, 99) + Record(0x0207, UnicodeString(QStringLiteral("stray")));
    // String 0 is the heading and string 1 is empty. The cells in row 9 refer to the empty string
    // and to index 99, which does not exist, so neither becomes a cell.
    const QByteArray file = OneSheetFile(records, CodePage(1200) + SharedStrings({QStringLiteral("经度"), QString()}));

    KVRSheetCells cells;
    QString error;
    ASSERT_EQ(ReadBytes(file, cells, error), Result::Opened) << error.toStdString();
    // Records count rows and columns from 0, the cells object from 1: the first cell at row 4,
    // column 2 is reported as 5 and 3. Rows 4 to 8 make five; a sixth would mean that row 9 had
    // left a cell behind.
    EXPECT_EQ(cells.StartRow(), 5);
    EXPECT_EQ(cells.StartColumn(), 3);
    EXPECT_EQ(cells.RowCount(), 5);
    EXPECT_EQ(cells.ColumnCount(), 3);
    // The last text is blank because the formula at row 8, column 4 never received its string: the
    // cell after it came first, and the stray string at the end must not be attached to it.
    const QList<QStringList> expected{
        {QStringLiteral("经度"), wide, QStringLiteral("abc")},
        {QStringLiteral("116.3975"), QStringLiteral("-12"), QStringLiteral("116.5")},
        {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0.01")},
        {QStringLiteral("true"), QStringLiteral("#DIV/0!"), QStringLiteral("false")},
        {QStringLiteral("2.5"), QStringLiteral("公式"), QString()}};
    EXPECT_EQ(Texts(cells), expected);
}

// Stores the same four cells in differently built compound files. The results must match whatever
// the sector size, the place of the stream or the number of FAT sectors.
TEST(XlsReader, ContainerLayoutsReadTheSameSheet)
{
    const QStringList strings{QStringLiteral("名称"), QStringLiteral("point")};
    const QByteArray cellRecords = LabelSst(0, 0, 0) + LabelSst(0, 1, 1) + Number(1, 0, 39.9087) + Number(1, 1, -1);
    const QByteArray globals = CodePage(1200) + SharedStrings(strings);
    // Records that only make the stream long enough to leave the mini stream.
    QByteArray filler;
    // Each record is a 4-byte header plus 12 bytes of data, so 700 of them add 11200 bytes.
    for (int i = 0; i < 700; ++i)
        filler += Record(0x0208, QByteArray(12, '\0'));
    const QByteArray small = WorkbookStream({Sheet{QStringLiteral("Sheet1"), cellRecords}}, globals);
    const QByteArray large = WorkbookStream({Sheet{QStringLiteral("Sheet1"), filler + cellRecords}}, globals);
    // Streams shorter than 4096 bytes are kept in the mini stream. These two checks make sure the
    // small and large workbooks stay on their own sides of that limit; otherwise the cases below
    // would no longer cover the layouts they name.
    ASSERT_LT(small.size(), 4096);
    ASSERT_GT(large.size(), 4096);
    // A chart sheet first does not count as a worksheet; the wanted sheet is the second one.
    const QByteArray withChart = WorkbookStream({Sheet{QStringLiteral("Chart1"), Number(0, 0, 5), 2},
                                                 Sheet{QStringLiteral("Other"), Number(3, 3, 1)},
                                                 Sheet{QStringLiteral("Sheet1"), cellRecords}},
                                                globals);
    // Enough sectors that the FAT outgrows the header's 109 slots and needs a DIFAT sector.
    const QByteArray padding(7 * 1024 * 1024 + 300 * 1024, 'p');

    struct Case
    {
        const char* name;
        QByteArray file;
        unsigned sheet;
    };
    // The padding fills 14936 sectors of 512 bytes. A FAT sector describes 128 sectors, so the
    // header's 109 slots cover only 13952 and the list has to continue in a DIFAT sector. The
    // upper-case WORKBOOK also checks that the stream's name is matched without regard to case,
    // and the streams around it that the workbook is not assumed to come first.
    const Case cases[] = {
        {"mini stream", CompoundFile({{QStringLiteral("Workbook"), small}}), 1},
        {"regular sectors", CompoundFile({{QStringLiteral("Workbook"), large}}), 1},
        {"4096-byte sectors", CompoundFile({{QStringLiteral("Workbook"), large}}, 4), 1},
        {"4096-byte sectors, mini stream", CompoundFile({{QStringLiteral("Workbook"), small}}, 4), 1},
        {"other streams around it", CompoundFile({{QStringLiteral("\x05SummaryInformation"), QByteArray(200, 's')},
                                                  {QStringLiteral("WORKBOOK"), small},
                                                  {QStringLiteral("Ctls"), QByteArray(5000, 'c')}}), 1},
        {"DIFAT sectors", CompoundFile({{QStringLiteral("Padding"), padding}, {QStringLiteral("Workbook"), large}}), 1},
        {"chart and second sheet", CompoundFile({{QStringLiteral("Workbook"), withChart}}), 2},
    };
    const QList<QStringList> expected{{QStringLiteral("名称"), QStringLiteral("point")},
                                      {QStringLiteral("39.9087"), QStringLiteral("-1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVRSheetCells cells;
        QString error;
        ASSERT_EQ(ReadBytes(c.file, cells, error, c.sheet), Result::Opened) << error.toStdString();
        EXPECT_EQ(cells.StartRow(), 1);
        EXPECT_EQ(Texts(cells), expected);
        // Asking for one sheet more must report a missing sheet, not a bad file. In the chart case
        // this asks for sheet 3, which would open Sheet1 if the chart were counted.
        EXPECT_EQ(ReadBytes(c.file, cells, error, c.sheet + 1), Result::NoSheet);
    }
}

TEST(XlsReader, SharedStringsAcrossContinueRecords)
{
    // Short records split headers, characters and formatting runs; a piece of Chinese switches
    // the continuation to 16-bit characters and back.
    QStringList strings;
    for (int i = 0; i < 300; ++i)
        strings.append(i % 3 == 0 ? QStringLiteral("点%1号").arg(i) : QStringLiteral("name-%1").arg(i));
    // At 8003 characters this string is far longer than the short records, so it runs through many
    // CONTINUE records. Its Chinese part sits between two long runs of plain letters.
    strings.append(QString(5000, QLatin1Char('x')) + QStringLiteral("长文本") + QString(3000, QLatin1Char('y')));
    strings.append(QString());
    struct Case
    {
        const char* name;
        int maxData;
        int richRuns;
    };
    // A BIFF8 record holds at most 8224 bytes of data. The strings with their headers come to more
    // than 10000, so they do not fit into one record even at that size. Formatting runs follow a
    // string's characters and must be skipped, or the next string would start in the wrong place.
    const Case cases[] = {{"one record", 8224, 0}, {"short records", 23, 0}, {"short records with runs", 19, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray cellRecords;
        // String i goes to row i of the first column, so a string that is lost or read twice
        // shifts the later ones and fails at the first wrong row.
        for (int i = 0; i < strings.size(); ++i)
            cellRecords += LabelSst(i, 0, uint32_t(i));
        const QByteArray file = OneSheetFile(cellRecords, CodePage(1200) + SharedStrings(strings, c.maxData, c.richRuns));
        KVRSheetCells cells;
        QString error;
        ASSERT_EQ(ReadBytes(file, cells, error), Result::Opened) << error.toStdString();
        const QList<QStringList> rows = Texts(cells);
        // Of the 302 strings the last is empty, so the used range ends after 301 rows.
        ASSERT_EQ(rows.size(), strings.size() - 1); // the empty string is no cell
        for (int i = 0; i + 1 < strings.size(); ++i)
            EXPECT_EQ(rows[i].value(0), strings[i]) << i;
    }
}

// The same six bytes are stored as a cell's own label and as a shared string, and both must be
// decoded alike. With page 936 they are three Chinese characters; with page 1200 each byte stands
// for one Latin-1 character, which gives six.
TEST(XlsReader, EightBitStringsFollowTheCodePage)
{
    QTextCodec* gbk = QTextCodec::codecForName("GB18030");
    // A Qt build may lack this codec, and the next use would then go through a null pointer.
    ASSERT_NE(gbk, nullptr);
    const QString text = QStringLiteral("天安门");
    const QByteArray bytes = gbk->fromUnicode(text);
    // Passing raw bytes with an empty string writes them as 8-bit characters, without a conversion
    // that would hide the code page. The two leading counts are the total and the distinct number
    // of strings, both 1.
    const QByteArray sst = Record(0x00FC, U32(1) + U32(1) + UnicodeString(QString(), bytes));
    struct Case
    {
        const char* name;
        uint16_t page;
        QString expected;
    };
    const Case cases[] = {{"GBK", 936, text}, {"UTF-16 book: Latin-1", 1200, QString::fromLatin1(bytes)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = OneSheetFile(Record(0x0204, U16(0) + U16(0) + U16(15) + UnicodeString(QString(), bytes)) +
                                                 LabelSst(0, 1, 0),
                                             CodePage(c.page) + sst);
        KVRSheetCells cells;
        QString error;
        ASSERT_EQ(ReadBytes(file, cells, error), Result::Opened) << error.toStdString();
        EXPECT_EQ(Texts(cells), (QList<QStringList>{{c.expected, c.expected}}));
    }
}

// Damaged and hostile files: each is refused with a reason, and nothing reads past its bytes.
TEST(XlsReader, DamagedFilesAreRefused)
{
    // Over 236 sectors: room for a DIFAT chain past the header's 109 slots and one DIFAT sector.
    QByteArray filler;
    // With 16 bytes a record this makes 128000 bytes, or 250 sectors. That exceeds 236, the 109
    // slots of the header plus the 127 that one DIFAT sector can list.
    for (int i = 0; i < 8000; ++i)
        filler += Record(0x0208, QByteArray(12, '\0'));
    const QByteArray globals = CodePage(1200) + SharedStrings({QStringLiteral("a")});
    const QByteArray stream = WorkbookStream({Sheet{QStringLiteral("Sheet1"), filler + LabelSst(0, 0, 0)}}, globals);
    // This workbook is long enough for regular sectors, while the one below is short and lies in
    // the mini stream. The two give the cases both kinds of chain to damage.
    const QByteArray good = CompoundFile({{QStringLiteral("Workbook"), stream}});
    const QByteArray goodMini = CompoundFile({{QStringLiteral("Workbook"), WorkbookStream({Sheet{QStringLiteral("Sheet1"), LabelSst(0, 0, 0)}}, globals)}});
    {
        KVRSheetCells cells;
        QString error;
        // The undamaged files have to open first; otherwise a refusal below could come from the
        // writer rather than from the damage.
        ASSERT_EQ(ReadBytes(good, cells, error), Result::Opened) << error.toStdString();
        ASSERT_EQ(ReadBytes(goodMini, cells, error), Result::Opened) << error.toStdString();
    }
    // Layout of the version-3 file written above: sector n at 512 * (n + 1); the directory's
    // second entry is the Workbook stream.
    const auto word = [](const QByteArray& file, int at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    // The file is taken by value, so each patch changes its own copy and the good file stays
    // intact for the next case. Calls can be nested to apply several patches.
    const auto patched = [](QByteArray file, int at, uint32_t value) {
        qToLittleEndian<quint32>(value, file.data() + at);
        return file;
    };
    // The header's slot at 0x4C holds the number of the first FAT sector. The entry for sector n
    // is then 4 * n bytes further on, which the chain cases use.
    const int fatAt = 512 * (int(word(good, 0x4C)) + 1);
    // Directory entries are 128 bytes long, so this skips the root entry. Within an entry, 0x74
    // holds the first sector of the stream and 0x78 its size.
    const int entryAt = 512 * (int(word(good, 0x30)) + 1) + 128;
    const uint32_t start = word(good, entryAt + 0x74);
    const int miniFatAt = 512 * (int(word(goodMini, 0x3C)) + 1);
    // The file size divided by 512 also counts the header, and sector numbers start at 0, hence
    // the 2: a file of 10 blocks ends with sector 8.
    const uint32_t last = uint32_t(good.size() / 512 - 2);
    // The DIFAT loop case claims 240 FAT sectors. The file must have more sectors than that, or
    // the count alone would be refused and the loop never reached.
    ASSERT_GT(last, 240u);

    struct Case
    {
        const char* name;
        QByteArray file;
    };
    // The DIFAT loop makes the last sector the first DIFAT sector and lets its closing link, at
    // byte 508, name itself. As 240 FAT sectors need more than the 236 reachable with one DIFAT
    // sector, the reader has to follow that link. The stream cases patch the FAT entry of the
    // stream's second sector: back to the start, to the end mark 0xFFFFFFFE, or to a sector
    // outside the file. Further down, a string claims 40 characters with 3 bytes present, and
    // another needs 4 bytes for two 16-bit characters and has 3.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("a,b\n1,2\n")},
        {"header only", good.left(512)},
        {"cut in half", good.left(good.size() / 2)},
        {"bad byte order", patched(good, 0x1C, 0xFFFFFFFF)},
        {"sector size 2^20", patched(good, 0x1C, 0x0014FFFE)},
        {"no FAT sectors", patched(good, 0x2C, 0)},
        {"more FAT sectors than the file holds", patched(good, 0x2C, 0x7FFFFFFF)},
        {"FAT sector beyond the file", patched(good, 0x4C, 0x00FFFFFF)},
        {"DIFAT loop", patched(patched(patched(good, 0x2C, 240), 0x44, last), 512 * (int(last) + 1) + 508, last)},
        {"DIFAT beyond the file", patched(patched(good, 0x2C, 120), 0x44, 0x00FFFFFF)},
        {"directory beyond the file", patched(good, 0x30, 0x10000)},
        {"directory chain loop", patched(good, fatAt + 4 * int(word(good, 0x30)), word(good, 0x30))},
        {"stream chain loop", patched(good, fatAt + 4 * int(start + 1), start)},
        {"stream chain ends early", patched(good, fatAt + 4 * int(start + 1), 0xFFFFFFFE)},
        {"stream chain leaves the file", patched(good, fatAt + 4 * int(start + 1), 0x00FFFFFF)},
        {"stream larger than the file", patched(good, entryAt + 0x78, 0x7FFFFFF0)},
        {"mini chain loop", patched(goodMini, miniFatAt, 0)},
        {"mini stream larger than the file", patched(goodMini, 512 * (int(word(goodMini, 0x30)) + 1) + 0x78, 0x7FFFFFF0)},
        {"no Workbook stream", CompoundFile({{QStringLiteral("Other"), stream}})},
        {"Excel 5 Book stream", CompoundFile({{QStringLiteral("Book"), WorkbookStream({}, {}, 0x0500)}})},
        {"BIFF5 Workbook", CompoundFile({{QStringLiteral("Workbook"), WorkbookStream({}, {}, 0x0500)}})},
        {"no BOF", CompoundFile({{QStringLiteral("Workbook"), stream.mid(20)}})},
        {"encrypted", CompoundFile({{QStringLiteral("Workbook"), WorkbookStream({}, Record(0x002F, U16(0)))}})},
        {"globals without EOF", CompoundFile({{QStringLiteral("Workbook"), WorkbookStream({}).left(20)}})},
        {"record past the stream", CompoundFile({{QStringLiteral("Workbook"), stream.left(stream.size() - 3)}})},
        {"truncated shared string", OneSheetFile({}, Record(0x00FC, U32(1) + U32(1) + U16(40) + '\0' + "abc"))},
        {"half a 16-bit character", OneSheetFile({}, Record(0x00FC, U32(1) + U32(1) + U16(2) + '\1' + "abc"))},
        {"short NUMBER", OneSheetFile(Record(0x0203, U16(0) + U16(0) + U16(15) + "1234"))},
        {"sheet offset into the globals", CompoundFile({{QStringLiteral("Workbook"), patched(stream, stream.indexOf(QByteArray("\x85\x00", 2)) + 4, 0)}})},
        {"sheet offset past the stream", CompoundFile({{QStringLiteral("Workbook"), patched(stream, stream.indexOf(QByteArray("\x85\x00", 2)) + 4, 0x7FFFFFFF)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVRSheetCells cells;
        QString error;
        // Damage must be told apart from a missing sheet, so any other result fails, even one that
        // also refuses the file.
        EXPECT_EQ(ReadBytes(c.file, cells, error), Result::BadFile);
        EXPECT_FALSE(error.isEmpty()) << "no reason";
        // Damage can lie behind cells that were already read, as in the case cut 3 bytes before
        // the end. Such cells must not be left for the caller.
        EXPECT_EQ(cells.ReadCellCount(), 0);
    }
}

} // namespace
