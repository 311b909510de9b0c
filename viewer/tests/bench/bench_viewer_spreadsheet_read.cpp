// Timings of the spreadsheet engine: 100,000 rows by 10 columns as CSV and as XLSX, opened and
// read into rows (best of three), then filled into a QTableWidget (once), against
// "ogr2ogr -f CSV /vsistdout/ <file>" (GDAL's CSV and XLSX drivers) on the same files in the
// same run; prints seconds and the read's ratio to ogr2ogr.
#include "benchbest.h"
#include "tool/kvrexcelengine.h"
#include "tool/kvrzipparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>

#include <clocale>
#include <cstdio>
#include <functional>

#include <quazip.h>

using namespace KVR;

namespace {

// Counts the header row too, so the files hold 99,999 data rows. WriteXlsx repeats the grid's size
// as the literal A1:J100000, which has to change together with kRows or kColumns.
const int kRows = 100000;
const int kColumns = 10;
const int kRounds = 3;

// The leading character is outside ASCII and takes three bytes in UTF-8, so both files contain
// multi-byte text.
QString Name(int row) { return QStringLiteral("点%1").arg(row); }
// Repeatable values from 0 to 1000.002 with at most three decimals, which the ten significant
// digits used by both writers keep. Row 1, column 2 gives 7919 + 209458 = 217377, so 217.377. The
// product is computed in int: the largest row reaches about 793 million, and beyond roughly
// 271,000 rows it would overflow.
double Number(int row, int column) { return (row * 7919 + column * 104729) % 1000003 / 1000.0; }

// Column 1 holds texts, the others numbers; the first row holds column names.
bool WriteCsv(const QString& path)
{
    // Twelve bytes per cell is more than a cell needs (a number takes at most eight characters and
    // a comma), so the buffer doesn't have to grow while it is filled.
    QByteArray bytes;
    bytes.reserve(kRows * kColumns * 12);
    for (int c = 1; c <= kColumns; ++c)
        bytes += (c > 1 ? "," : "") + QByteArray("col") + QByteArray::number(c);
    bytes += "\r\n";
    // Starts at 1 because the header has taken the place of row 0; the file ends up with kRows
    // lines in all.
    for (int r = 1; r < kRows; ++r) {
        bytes += Name(r).toUtf8();
        for (int c = 2; c <= kColumns; ++c)
            bytes += ',' + QByteArray::number(Number(r, c), 'g', 10);
        bytes += "\r\n";
    }
    QFile file(path);
    // A short write counts as a failure as well as a file that can't be opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same grid, texts as shared strings.
bool WriteXlsx(const QString& path)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
                       "\"><dimension ref=\"A1:J100000\"/><sheetData>";
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main + "\">";
    // Index of the next shared string. Cells refer to strings by their zero-based position in the
    // table, so it must grow by one with each <si> appended. The header takes 0 to 9 and cell A2
    // gets 10.
    int stringCount = 0;
    // One letter per column, which works up to column 26 (Z).
    const auto letter = [](int c) { return QByteArray(1, char('A' + c - 1)); };
    // Sheet rows count from 1 and the CSV's from 0, hence the r - 1 below: sheet row 2 holds
    // Name(1) and, in B2, Number(1, 2) = 217.377, the same as the second CSV line.
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray row = QByteArray::number(r);
        sheet += "<row r=\"" + row + "\">";
        for (int c = 1; c <= kColumns; ++c) {
            const QByteArray ref = letter(c) + row;
            if (r == 1 || c == 1) {
                // The texts consist of letters, digits and one CJK character, so nothing here
                // needs XML escaping. A text with & or < would.
                strings += "<si><t>" + (r == 1 ? "col" + QByteArray::number(c) : Name(r - 1).toUtf8()) + "</t></si>";
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(stringCount++) + "</v></c>";
            } else {
                sheet += "<c r=\"" + ref + "\"><v>" + QByteArray::number(Number(r - 1, c), 'g', 10) + "</v></c>";
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    strings += "</sst>";
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // A reader finds the data by following the parts: _rels/.rels names the workbook, whose rId1
    // leads to the sheet and rId2 to the shared strings. Names, ids and content types therefore
    // have to agree across these literals. The chain stops at the first part that can't be
    // written.
    const bool ok =
        KVRZipParts::Write(zip, "[Content_Types].xml", header +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>") &&
        KVRZipParts::Write(zip, "_rels/.rels", header +
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>") &&
        KVRZipParts::Write(zip, "xl/workbook.xml", header + "<workbook xmlns=\"" + main +
            "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>") &&
        KVRZipParts::Write(zip, "xl/_rels/workbook.xml.rels", header +
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>") &&
        KVRZipParts::Write(zip, "xl/worksheets/sheet1.xml", sheet) &&
        KVRZipParts::Write(zip, "xl/sharedStrings.xml", strings);
    // Closing writes the archive's central directory, so it runs even after a failed part, and the
    // error is read only afterwards.
    zip.close();
    return ok && zip.getZipError() == 0;
}

bool RunOgr2ogr(const QString& path)
{
    QProcess process;
    // Output is discarded by the system, so no pipe has to be drained and no disk write is added
    // to the time of ogr2ogr. Its error messages still reach the console.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("/vsistdout/"), path});
    // False as well when the program can't be started or runs longer than ten minutes.
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Times one format; false when a step fails.
bool Measure(const char* format, const QString& path)
{
    int rows = 0;
    const double read = ViewerBench::BestSeconds(kRounds, [&] {
        // A new engine per round, so that no round profits from rows an earlier one has loaded.
        KVRExcelEngine engine;
        if (!engine.OpenFile(path, 1, false) || !engine.ReadRows())
            return false;
        rows = engine.Rows().size();
        return true;
    });
    // Created before the timer starts, so building the empty widget isn't counted, while opening
    // and reading the file again is.
    QTableWidget table;
    QElapsedTimer timer;
    timer.start();
    KVRExcelEngine engine;
    const bool filled = engine.OpenFile(path, 1, false) && engine.ReadDataToTable(&table);
    const double withTable = double(timer.nsecsElapsed()) / 1e9;
    const double ogr = ViewerBench::BestSeconds(kRounds, [&] { return RunOgr2ogr(path); });
    // The row counts are checked too, so a read that stops early isn't reported as a fast one.
    if (read < 0 || !filled || ogr < 0 || rows != kRows || table.rowCount() != kRows) {
        std::printf("%s: a step failed (rows %d, table rows %d)\n", format, rows, table.rowCount());
        return false;
    }
    // The fill time is a difference between a single run and the best of three reads, so it also
    // carries the variation between runs. The target is only printed; missing it doesn't make the
    // function return false.
    std::printf("%-5s read into rows %.3f s, read and table fill %.3f s (fill %.3f s), ogr2ogr %.3f s, "
                "ratio read/ogr2ogr %.2f (target <= 1.0)\n",
                format, read, withTable, withTable - read, ogr, read / ogr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Has to be set before QApplication is constructed, which picks the platform plugin. A value
    // already set by the caller is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On Unix the QApplication constructor adopts the user's locale, so this must follow it;
    // otherwise numbers could be printed and parsed with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("points.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("points.xlsx"));
    if (!dir.isValid() || !WriteCsv(csv) || !WriteXlsx(xlsx)) {
        std::printf("writing the files failed\n");
        return 1;
    }
    std::printf("%d rows x %d columns\n", kRows, kColumns);
    // A failed CSV measurement skips the XLSX one.
    const bool ok = Measure("CSV", csv) && Measure("XLSX", xlsx);
    return ok ? 0 : 1;
}
