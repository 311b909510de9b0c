/*
 * Loads the cells of one worksheet from a zipped workbook and writes changed cells back into a
 * copy of the archive, which then replaces the file. Opening follows the package's relationships
 * from the root to the workbook and on to its worksheets and shared strings. A successful Open
 * leaves the worksheet's entry name in m_sheetPart, and Save uses it to pick the entry to rewrite,
 * so Open has to come first on the same object. CreateEmpty and Save both build through
 * WriteArchive, which replaces the real path only after a complete build.
 */
#include "tool/kvrxlsxsheetfile.h"

#include "ekfile.h"
#include "tool/kvrcellreference.h"
#include "tool/kvrsheetcells.h"
#include "tool/kvrxlsxsheetrewrite.h"
#include "tool/kvrzipparts.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

#include <quazip.h>

namespace KVR {

namespace {

// No part of a workbook is read beyond this size.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;

EKC::EKString ToEKString(const QString& path)
{
    return EKC::EKString(path.toUtf8().toStdString());
}

struct Relationship
{
    // A URI of which only the last segment is compared, since the transitional and strict variants
    // of the format differ before it.
    QString type;
    QString target; // entry name in the archive
};

// The relationships of a part: id -> type and resolved target.
QHash<QString, Relationship> ReadRelationships(QuaZip& zip, const QString& part)
{
    QHash<QString, Relationship> found;
    // For "xl/workbook.xml" the folder is "xl/" and the relationships sit in
    // "xl/_rels/workbook.xml.rels". An empty part name stands for the package itself and gives
    // "_rels/.rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    const QString relsName = folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QByteArray bytes;
    if (!KVRZipParts::Read(zip, relsName, bytes, kMaxPartBytes))
        return found;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        QString target = attributes.value(QLatin1String("Target")).toString();
        // A leading slash counts from the archive root, anything else from the part's own folder:
        // "worksheets/sheet1.xml" in "xl/" becomes "xl/worksheets/sheet1.xml". cleanPath then
        // folds a path such as "xl/../docs/a.xml" to "docs/a.xml", as the lookup by entry name
        // needs.
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
        found.insert(attributes.value(QLatin1String("Id")).toString(),
                     Relationship{attributes.value(QLatin1String("Type")).toString(), QDir::cleanPath(target)});
    }
    return found;
}

// An attribute in any relationships namespace ("r:id").
QString RelationshipId(const QXmlStreamAttributes& attributes)
{
    // The prefix is free and the namespace URI varies, so only the local name and the presence of
    // a namespace are tested. An unprefixed id has no namespace and is passed over.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return QString();
}

// The text of a string item (<si> or <is>) the reader stands on: its <t> runs, without the
// phonetic runs (<rPh>).
QString ReadStringItem(QXmlStreamReader& xml)
{
    QString text;
    // Counts open elements, the item itself included. An si with two r runs holding the texts "ab"
    // and "c" goes 1, 2, 1, 2, 1, 0 and returns "abc". The calls for rPh and t consume the end tag
    // too, so those two leave the depth alone.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// Cells refer to these strings by position, so an item without text is pushed as well; leaving it
// out would shift the later indexes.
bool ReadSharedStrings(const QByteArray& bytes, std::vector<QString>& strings, QString& error)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.push_back(ReadStringItem(xml));
    }
    if (xml.hasError()) {
        error = QStringLiteral("共享字符串无法读取：") + xml.errorString();
        return false;
    }
    return true;
}

// Turns a cell's raw text into a value by its t attribute. With type "s" the text is an index from
// 0, so "2" picks the third shared string, and a bad index gives an invalid value. A missing type
// means a number, but text that does not parse as one is kept as text, as it is for types such as
// "str" and "e".
QVariant CellValue(const QStringRef& type, const QString& text, const std::vector<QString>& strings)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qlonglong index = text.trimmed().toLongLong(&ok);
        return ok && index >= 0 && index < qlonglong(strings.size()) ? QVariant(strings[size_t(index)]) : QVariant();
    }
    if (type == QLatin1String("b"))
        return QVariant(text.trimmed() == QLatin1String("1") || text.trimmed() == QLatin1String("true"));
    if (type.isEmpty() || type == QLatin1String("n")) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return QVariant(number);
    }
    return QVariant(text);
}

// Walks the sheet once with the current position in row and column, and adds a cell at its end
// tag. Cells added before an error stay in the table, so the caller has to clear it.
bool ReadSheet(const QByteArray& bytes, const std::vector<QString>& strings, KVRSheetCells& cells, QString& error)
{
    QXmlStreamReader xml(bytes);
    int row = 0;
    int column = 0;
    bool inCell = false;
    QString type;
    QString text;
    bool hasText = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("row")) {
                const QStringRef number = xml.attributes().value(QLatin1String("r"));
                bool ok = true;
                const int next = number.isEmpty() ? row + 1 : number.toInt(&ok);
                if (!ok || next < 1 || next > kMaxSheetRow) {
                    error = QStringLiteral("行号无效：") + number.toString();
                    return false;
                }
                row = next;
                column = 0;
            } else if (name == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringRef reference = attributes.value(QLatin1String("r"));
                if (reference.isEmpty()) {
                    // The reference is optional, and a cell without one follows the last column.
                    // In a row whose cells carry no reference, D5 and no reference, the columns
                    // are 1, 4 and 5.
                    ++column;
                } else {
                    int cellRow = 0;
                    if (!ParseCellReference(reference, cellRow, column) || cellRow == 0) {
                        error = QStringLiteral("单元格位置无效：") + reference.toString();
                        return false;
                    }
                    row = cellRow;
                }
                // The row is still 0 when a cell without a reference comes before any row element.
                if (row < 1 || column > kMaxSheetColumn) {
                    error = QStringLiteral("单元格位置无效");
                    return false;
                }
                type = attributes.value(QLatin1String("t")).toString();
                inCell = true;
                hasText = false;
                text.clear();
            } else if (inCell && name == QLatin1String("v")) {
                text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                hasText = true;
            } else if (inCell && name == QLatin1String("is")) {
                text = ReadStringItem(xml);
                hasText = true;
            }
        } else if (xml.isEndElement() && inCell && xml.name() == QLatin1String("c")) {
            inCell = false;
            // A cell with only a style, or with a formula but no cached value, has no text and is
            // not added.
            if (hasText)
                cells.Add(row, column, CellValue(QStringRef(&type), text, strings));
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("工作表无法读取：") + xml.errorString();
        return false;
    }
    return true;
}

// The parts of a workbook with one blank sheet. They refer to each other by name and id, so
// renaming an entry in CreateEmpty also means changing the overrides here and the relationship
// targets, and rId1 in the workbook has to match its relationships part.
const char* const kEmptyContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";
const char* const kEmptyPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
const char* const kEmptyWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const kEmptyWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";
// The empty sheetData has to be present, because a later rewrite puts new rows out only at a row
// or at the end of sheetData.
const char* const kEmptySheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<dimension ref=\"A1\"/><sheetData/></worksheet>";

// Builds the archive at the temporary name beside path with fill, then puts it in place of
// path; nothing of it stays behind on failure.
template <typename Fill>
bool WriteArchive(const QString& path, QString& error, Fill fill)
{
    const EKC::EKString temp = EKC::EKFile::TemporaryPathFor(ToEKString(path));
    bool built = false;
    {
        QuaZip zip(QString::fromUtf8(temp.Cstr()));
        if (zip.open(QuaZip::mdCreate)) {
            built = fill(zip);
            // Closing writes the central directory, so only the error code read after it covers
            // the whole archive. The enclosing block also ends the QuaZip object before the file
            // is deleted or moved.
            zip.close();
            built = built && zip.getZipError() == ZIP_OK;
        }
    }
    if (!built) {
        EKC::EKFile::Delete(temp);
        if (error.isEmpty())
            error = QStringLiteral("写入工作簿失败");
        return false;
    }
    if (!EKC::EKFile::CommitReplacing(temp, ToEKString(path))) {
        error = QStringLiteral("替换工作簿文件失败");
        return false;
    }
    return true;
}

} // namespace

bool KVRXlsxSheetFile::CreateEmpty(const QString& path, QString& error)
{
    return WriteArchive(path, error, [](QuaZip& zip) {
        return KVRZipParts::Write(zip, QStringLiteral("[Content_Types].xml"), kEmptyContentTypes) &&
               KVRZipParts::Write(zip, QStringLiteral("_rels/.rels"), kEmptyPackageRels) &&
               KVRZipParts::Write(zip, QStringLiteral("xl/workbook.xml"), kEmptyWorkbook) &&
               KVRZipParts::Write(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), kEmptyWorkbookRels) &&
               KVRZipParts::Write(zip, QStringLiteral("xl/worksheets/sheet1.xml"), kEmptySheet);
    });
}

KVRSheetFile::OpenResult KVRXlsxSheetFile::Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error)
{
    // Both are reset before anything can fail, so a failed Open leaves neither cells of an earlier
    // sheet nor an old entry name for Save to use.
    cells.Clear();
    m_sheetPart.clear();
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        error = QStringLiteral("不是zip压缩的工作簿");
        return OpenResult::BadFile;
    }

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& relationship : ReadRelationships(zip, QString())) {
        if (relationship.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = relationship.target;
    }
    QByteArray bytes;
    if (!KVRZipParts::Read(zip, workbookPart, bytes, kMaxPartBytes)) {
        error = QStringLiteral("缺少工作簿部件 ") + workbookPart;
        return OpenResult::BadFile;
    }
    const QHash<QString, Relationship> relationships = ReadRelationships(zip, workbookPart);

    // Worksheets in the workbook's order; chart sheets are no worksheets.
    QStringList sheetParts;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        // A sheet element gives only an id; the relationship tells its kind and entry. With a
        // worksheet, a chart sheet and another worksheet, sheet 2 is the third element.
        const auto relationship = relationships.find(RelationshipId(xml.attributes()));
        if (relationship != relationships.end() && relationship->type.endsWith(QLatin1String("/worksheet")))
            sheetParts.append(relationship->target);
    }
    if (xml.hasError()) {
        error = QStringLiteral("工作簿无法读取：") + xml.errorString();
        return OpenResult::BadFile;
    }
    // Sheets count from 1, and 0 has to be caught before the unsigned subtraction further down
    // wraps. No error text is set; the result code alone tells this case from a bad file.
    if (sheet < 1 || sheet > unsigned(sheetParts.size()))
        return OpenResult::NoSheet;

    // Stays empty when the workbook names no shared strings, which is normal if its cells hold
    // only numbers or inline strings. Once such a part is named, failing to read it fails the
    // Open.
    std::vector<QString> strings;
    for (const Relationship& relationship : relationships) {
        if (!relationship.type.endsWith(QLatin1String("/sharedStrings")))
            continue;
        if (!KVRZipParts::Read(zip, relationship.target, bytes, kMaxPartBytes)) {
            error = QStringLiteral("共享字符串无法读取");
            return OpenResult::BadFile;
        }
        if (!ReadSharedStrings(bytes, strings, error))
            return OpenResult::BadFile;
    }

    const QString sheetPart = sheetParts[int(sheet - 1)];
    if (!KVRZipParts::Read(zip, sheetPart, bytes, kMaxPartBytes)) {
        error = QStringLiteral("缺少工作表部件 ") + sheetPart;
        return OpenResult::BadFile;
    }
    if (!ReadSheet(bytes, strings, cells, error)) {
        cells.Clear();
        return OpenResult::BadFile;
    }
    cells.Finish();
    m_sheetPart = sheetPart;
    return OpenResult::Opened;
}

// Needs a successful Open of the same workbook through this object. Entries go to the new archive
// in their stored order; the opened sheet passes through KVRXlsxSheetRewrite, and the rest are
// copied without unpacking.
bool KVRXlsxSheetFile::Save(const QString& path, const KVRSheetCells& cells, QString& error)
{
    QuaZip source(path);
    if (!source.open(QuaZip::mdUnzip)) {
        error = QStringLiteral("工作簿无法打开");
        return false;
    }
    const bool saved = WriteArchive(path, error, [&](QuaZip& target) {
        target.setComment(source.getComment());
        bool rewritten = false;
        for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
            const QString name = source.getCurrentFileName();
            // Open looks the part up without regard to case, so the entry may be spelled
            // differently from the relationship's target and needs the same comparison here. The
            // entry keeps its stored name.
            if (name.compare(m_sheetPart, Qt::CaseInsensitive) != 0) {
                if (!KVRZipParts::CopyCurrent(source, target))
                    return false;
                continue;
            }
            QByteArray sheet;
            QByteArray part;
            if (!KVRZipParts::ReadCurrent(source, sheet, kMaxPartBytes) ||
                !KVRXlsxSheetRewrite::Apply(sheet, cells, part, error) ||
                !KVRZipParts::Write(target, name, part))
                return false;
            rewritten = true;
        }
        // An archive copied without meeting the sheet would lose the changes silently, so the save
        // fails and the existing file stays.
        if (!rewritten)
            error = QStringLiteral("工作簿中已没有工作表部件 ") + m_sheetPart;
        // The loop ends at the last entry and also on a read error; the error code tells the two
        // apart.
        return rewritten && source.getZipError() == UNZ_OK;
    });
    source.close();
    return saved;
}

QVariant KVRXlsxSheetFile::TypedValue(const QString& text) const
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // "1e999" matches the pattern but lies beyond the range of a double, so it stays text.
        if (ok && std::isfinite(number))
            return number;
    }
    return text;
}

} // namespace KVR
