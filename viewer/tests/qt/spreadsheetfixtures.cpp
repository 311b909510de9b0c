/*
 * Builds workbooks for tests in two ways and reads a table widget back as text. WriteXlsxGrid
 * turns a grid into row XML and a shared string list and hands both to WriteXlsx, which puts the
 * package parts together in memory and then zips them. WriteXlsWithXlwt generates a Python script
 * and runs it in a separate process. Both grid writers skip empty cells and let IsNumber choose
 * between number and text, so one grid gives matching cells in both formats.
 */
#include "spreadsheetfixtures.h"

#include "tool/kvrcellreference.h"
#include "tool/kvrzipparts.h"

#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <quazip.h>

namespace SpreadsheetFixtures {

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Replaces the characters that XML treats as markup, so a text holding a less-than sign or an
// ampersand stays plain content of its element.
QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

bool IsNumber(const QString& text, double& number)
{
    bool ok = false;
    number = text.toDouble(&ok);
    return ok && !text.isEmpty();
}

} // namespace

// Both sheetData and sharedStrings go in as raw XML, so callers escape their own texts. The shared
// string part is written even for an empty list, because the content types and the relationships
// name it regardless.
bool WriteXlsx(const QString& path, const QStringList& sheetData, const QStringList& sharedStrings,
               const QString& extraSheetXml)
{
    QByteArray types = QByteArray(kHeader) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    QByteArray sheets;
    QByteArray rels = QByteArray(kHeader) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The number i ties four places together and must agree in all of them: for i = 1 the content
    // type of sheet1.xml, the sheet entry with rId1, the relationship rId1 and, further down, the
    // part's file name.
    for (int i = 1; i <= sheetData.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    types += "</Types>";
    // These ids are words, so they can't collide with the numbered sheet ids. One target is
    // relative to xl/ and the other starts at the package root.
    rels += "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
            "<Relationship Id=\"rIdStrings\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
            "</Relationships>";
    const QByteArray workbook = QByteArray(kHeader) + "<workbook xmlns=\"" + kMain +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + sheets + "</sheets></workbook>";
    QByteArray strings = QByteArray(kHeader) + "<sst xmlns=\"" + kMain + "\" count=\"" +
                         QByteArray::number(sharedStrings.size()) + "\">";
    for (const QString& text : sharedStrings)
        strings += "<si>" + text.toUtf8() + "</si>";
    strings += "</sst>";
    // Two cell formats: a cell without a style index gets the plain one, and s="1" in the sheet
    // XML picks the one with number format 2.
    const QByteArray styles = QByteArray(kHeader) + "<styleSheet xmlns=\"" + kMain + "\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
        "</styleSheet>";

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // The chain stops at the first part that fails, and the sheet loop below then doesn't run.
    bool ok = KVR::KVRZipParts::Write(zip, QStringLiteral("[Content_Types].xml"), types) &&
              KVR::KVRZipParts::Write(zip, QStringLiteral("_rels/.rels"), QByteArray(kHeader) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "</Relationships>") &&
              KVR::KVRZipParts::Write(zip, QStringLiteral("xl/workbook.xml"), workbook) &&
              KVR::KVRZipParts::Write(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels) &&
              KVR::KVRZipParts::Write(zip, QStringLiteral("xl/styles.xml"), styles) &&
              KVR::KVRZipParts::Write(zip, QStringLiteral("xl/sharedStrings.xml"), strings);
    for (int i = 0; ok && i < sheetData.size(); ++i) {
        const QByteArray sheet = QByteArray(kHeader) + "<worksheet xmlns=\"" + kMain + "\">" +
            "<dimension ref=\"A1\"/><sheetData>" + sheetData[i].toUtf8() + "</sheetData>" + extraSheetXml.toUtf8() + "</worksheet>";
        ok = KVR::KVRZipParts::Write(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheet);
    }
    zip.close();
    // Checked after close(), since closing writes the archive's directory and can itself fail.
    return ok && zip.getZipError() == 0;
}

bool WriteXlsxGrid(const QString& path, const QList<QStringList>& grid, int firstRow, int firstColumn)
{
    QStringList strings;
    QString data;
    for (int r = 0; r < grid.size(); ++r) {
        data += QStringLiteral("<row r=\"%1\">").arg(firstRow + r);
        for (int c = 0; c < grid[r].size(); ++c) {
            const QString& text = grid[r][c];
            // Skipping is harmless to the layout, as each written cell carries its own reference.
            if (text.isEmpty())
                continue;
            const QString ref = KVR::CellReference(firstRow + r, firstColumn + c);
            double number = 0;
            if (IsNumber(text, number)) {
                data += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, text);
            } else {
                // The size before the append is the index the new text will get: 0 for the first
                // text, 1 for the second. A repeated text gets a second entry.
                data += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(strings.size());
                strings.append(QStringLiteral("<t>") + QString::fromUtf8(Escaped(text)) + QStringLiteral("</t>"));
            }
        }
        data += QStringLiteral("</row>");
    }
    return WriteXlsx(path, {data}, strings);
}

bool WriteXlsWithXlwt(const QString& path, const QList<QStringList>& grid, int firstRow, int firstColumn)
{
    QString script = QStringLiteral("import sys, xlwt\nbook = xlwt.Workbook(encoding='utf-8')\nsheet = book.add_sheet('Sheet1')\n");
    for (int r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < grid[r].size(); ++c) {
            const QString& text = grid[r][c];
            if (text.isEmpty())
                continue;
            double number = 0;
            // Hex digits keep quotes, backslashes, line breaks and non-ASCII characters out of the
            // Python source: A' becomes 4127, which the script decodes again. Numbers go in as
            // literals.
            const QString value = IsNumber(text, number)
                ? text
                : QStringLiteral("bytes.fromhex('%1').decode('utf-8')").arg(QString::fromLatin1(text.toUtf8().toHex()));
            // xlwt counts rows and columns from 0, so a grid placed at (1, 1) starts at (0, 0).
            script += QStringLiteral("sheet.write(%1, %2, %3)\n").arg(firstRow - 1 + r).arg(firstColumn - 1 + c).arg(value);
        }
    }
    script += QStringLiteral("book.save(sys.argv[1])\n");
    QProcess python;
    // The path travels as an argument, which the script reads as sys.argv[1], so it needs no
    // quoting.
    python.start(QStringLiteral(ORV_DEBIAN_PYTHON3), {QStringLiteral("-c"), script, path});
    // False when Python can't start, runs longer than 60 seconds, crashes or ends with an
    // exception, which gives a non-zero exit code.
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// A cell without an item reads as an empty string, so it can't be told from an item with no text.
QList<QStringList> TableTexts(const QTableWidget& table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.columnCount(); ++c)
            row.append(table.item(r, c) ? table.item(r, c)->text() : QString());
        rows.append(row);
    }
    return rows;
}

} // namespace SpreadsheetFixtures
