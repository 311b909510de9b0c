/*
 * Copies a worksheet's XML from a reader to a writer and merges changed cells into it on the way.
 * The changes are first sorted by row and column; each source row or cell then acts as a marker
 * before which the pending changes with smaller numbers are written. What is left goes out at the
 * end of the row or of sheetData. This single forward pass relies on the source rows and cells
 * being in ascending order. Depth counters make sure that only rows and cells directly inside
 * sheetData take part.
 */
#include "tool/kvrxlsxsheetrewrite.h"

#include "tool/kvrcellreference.h"
#include "tool/kvrsheetcells.h"

#include <QBuffer>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace KVR {

namespace {

using RowCells = std::map<int, QVariant>;

// Names arrive with their prefix because Apply turns namespace processing off, so "x:row" has to
// be cut to "row" before it is compared.
QStringRef LocalName(const QStringRef& qualified)
{
    const int colon = qualified.indexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// Characters XML 1.0 cannot hold become the format's own escape "_xHHHH_".
QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tab, line feed and carriage return are the control characters XML 1.0 allows. Code 0x0B,
        // for example, becomes "_x000B_".
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            out += QStringLiteral("_x") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char('_');
        else
            out += c;
    }
    return out;
}

class Rewriter
{
public:
    // Groups the changes by row in ordered maps, which the merge depends on. The dimension runs
    // from the first to the last used cell: a start at row 2, column 2 with 3 rows and 2 columns
    // gives "B2:C4", and a single cell gives one reference without a colon.
    Rewriter(const KVRSheetCells& cells, QXmlStreamWriter& writer)
        : m_writer(writer)
    {
        for (const auto& change : cells.Written())
            m_rows[change.first.first][change.first.second] = change.second;
        m_dimension = CellReference(cells.StartRow(), cells.StartColumn());
        if (cells.RowCount() > 1 || cells.ColumnCount() > 1)
            m_dimension += QLatin1Char(':') + CellReference(cells.StartRow() + cells.RowCount() - 1,
                                                            cells.StartColumn() + cells.ColumnCount() - 1);
    }

    bool Run(QXmlStreamReader& reader, QString& error)
    {
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument:
                if (reader.isStandaloneDocument())
                    m_writer.writeStartDocument(QStringLiteral("1.0"), true);
                else
                    m_writer.writeStartDocument(QStringLiteral("1.0"));
                break;
            case QXmlStreamReader::EndDocument:
                m_writer.writeEndDocument();
                break;
            case QXmlStreamReader::StartElement:
                StartElement(reader);
                break;
            case QXmlStreamReader::EndElement:
                EndElement(reader);
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA())
                    m_writer.writeCDATA(reader.text().toString());
                else
                    m_writer.writeCharacters(reader.text().toString());
                break;
            case QXmlStreamReader::Comment:
                m_writer.writeComment(reader.text().toString());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                m_writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                    reader.processingInstructionData().toString());
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                error = QStringLiteral("工作表含有不支持的文档类型声明");
                return false;
            default:
                break;
            }
        }
        // Malformed XML makes readNext return an invalid token and ends the loop, so the error is
        // picked up here. The writer has already received part of the sheet by then.
        if (reader.hasError()) {
            error = QStringLiteral("工作表无法读取：") + reader.errorString();
            return false;
        }
        return true;
    }

private:
    // Leaves the element open; its end token closes it later through EndElement. Namespace
    // declarations are among the attributes here, as namespace processing is off, so copying them
    // keeps the prefixes valid.
    void CopyStart(const QXmlStreamReader& reader, const QString& skipAttribute = QString())
    {
        m_writer.writeStartElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (!skipAttribute.isEmpty() && attribute.qualifiedName() == skipAttribute)
                continue;
            m_writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        }
    }

    void StartElement(QXmlStreamReader& reader)
    {
        const QStringRef name = LocalName(reader.qualifiedName());
        // Counts the element being started. In a plain sheet worksheet is 1, sheetData 2, a row 3
        // and a cell 4, which is why rows and cells are tested against m_sheetDataDepth plus 1 and
        // plus 2.
        ++m_depth;
        if (m_sheetDataDepth == 0 && name == QLatin1String("dimension")) {
            CopyStart(reader, QStringLiteral("ref"));
            m_writer.writeAttribute(QStringLiteral("ref"), m_dimension);
        } else if (m_sheetDataDepth == 0 && name == QLatin1String("sheetData")) {
            const QStringRef qualified = reader.qualifiedName();
            // Keeps the colon: "x:sheetData" has 11 characters and its local name 9, so the prefix
            // is "x:". Without a prefix it is empty.
            m_prefix = qualified.left(qualified.size() - name.size()).toString();
            m_sheetDataDepth = m_depth;
            CopyStart(reader);
        } else if (m_sheetDataDepth > 0 && m_depth == m_sheetDataDepth + 1 && name == QLatin1String("row")) {
            const QStringRef number = reader.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int row = number.toInt(&ok);
            m_row = ok ? row : m_row + 1;
            m_column = 0;
            // With changes in rows 3 and 5 and the source now at row 5, row 3 is written as a new
            // row here, and row 5 is merged into the source row below.
            WriteRowsBefore(m_row);
            const auto written = m_rows.find(m_row);
            m_rowCells = written == m_rows.end() ? RowCells() : written->second;
            // Taken out of m_rows so that a later flush does not write the row a second time.
            if (written != m_rows.end())
                m_rows.erase(written);
            // The column span is only a hint, and new cells may fall outside it.
            CopyStart(reader, m_rowCells.empty() ? QString() : QStringLiteral("spans"));
        } else if (m_sheetDataDepth > 0 && m_depth == m_sheetDataDepth + 2 && name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            int row = 0;
            int column = 0;
            m_column = ParseCellReference(attributes.value(QLatin1String("r")), row, column) ? column : m_column + 1;
            // With source cells in A and C and changes in B and D, B is written when C is reached,
            // and D at the end of the row.
            WriteCellsBefore(m_column);
            const auto written = m_rowCells.find(m_column);
            if (written == m_rowCells.end()) {
                CopyStart(reader);
                // The cell's children and its end tag follow as tokens of their own and are copied
                // by the general branches.
                return;
            }
            // Only the style index is taken over; the old type, formula and cached value go with
            // the skipped element.
            WriteCell(m_row, m_column, written->second, attributes.value(QLatin1String("s")).toString());
            m_rowCells.erase(written);
            // Consumes the cell's end tag as well, so EndElement never sees it, and the depth has
            // to be lowered here. WriteCell has already closed the new cell.
            reader.skipCurrentElement();
            --m_depth;
        } else {
            CopyStart(reader);
        }
    }

    void EndElement(const QXmlStreamReader& reader)
    {
        const QStringRef name = LocalName(reader.qualifiedName());
        if (m_sheetDataDepth > 0 && m_depth == m_sheetDataDepth + 1 && name == QLatin1String("row")) {
            // One past the last column lets the remaining changes out. This has to happen before
            // the end tag is written, or they would land outside the row.
            WriteCellsBefore(kMaxSheetColumn + 1);
        } else if (m_depth == m_sheetDataDepth && name == QLatin1String("sheetData")) {
            WriteRowsBefore(kMaxSheetRow + 1);
            // Zero means outside sheetData, so later elements are copied whatever their names are.
            m_sheetDataDepth = 0;
        }
        m_writer.writeEndElement();
        --m_depth;
    }

    void WriteCellsBefore(int column)
    {
        while (!m_rowCells.empty() && m_rowCells.begin()->first < column) {
            WriteCell(m_row, m_rowCells.begin()->first, m_rowCells.begin()->second, QString());
            m_rowCells.erase(m_rowCells.begin());
        }
    }

    void WriteRowsBefore(int row)
    {
        while (!m_rows.empty() && m_rows.begin()->first < row) {
            const int number = m_rows.begin()->first;
            m_writer.writeStartElement(m_prefix + QStringLiteral("row"));
            m_writer.writeAttribute(QStringLiteral("r"), QString::number(number));
            for (const auto& cell : m_rows.begin()->second)
                WriteCell(number, cell.first, cell.second, QString());
            m_writer.writeEndElement();
            m_rows.erase(m_rows.begin());
        }
    }

    // A number as a number, any other value as an inline string; an empty value keeps only the
    // cell's style, and a cell without one is left out.
    void WriteCell(int row, int column, const QVariant& value, const QString& style)
    {
        const bool empty = !value.isValid() || value.toString().isEmpty();
        if (empty && style.isEmpty())
            return;
        m_writer.writeStartElement(m_prefix + QStringLiteral("c"));
        m_writer.writeAttribute(QStringLiteral("r"), CellReference(row, column));
        if (!style.isEmpty())
            m_writer.writeAttribute(QStringLiteral("s"), style);
        if (!empty && value.type() == QVariant::Double) {
            // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1".
            m_writer.writeTextElement(m_prefix + QStringLiteral("v"),
                                      QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        } else if (!empty) {
            const QString text = value.toString();
            m_writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            m_writer.writeStartElement(m_prefix + QStringLiteral("is"));
            m_writer.writeStartElement(m_prefix + QStringLiteral("t"));
            // Without this attribute a reader may drop the spaces at either end of the text.
            if (text.trimmed().size() != text.size())
                m_writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            m_writer.writeCharacters(XmlText(text));
            m_writer.writeEndElement();
            m_writer.writeEndElement();
        }
        m_writer.writeEndElement();
    }

    QXmlStreamWriter& m_writer;
    std::map<int, RowCells> m_rows; // written cells of rows not reached yet
    RowCells m_rowCells;            // written cells of the current row not written yet
    QString m_dimension;
    QString m_prefix;
    int m_depth = 0;
    // Depth of the open sheetData element, or 0 outside it.
    int m_sheetDataDepth = 0;
    // Position of the last source row and cell, from which those without a usable reference are
    // counted on.
    int m_row = 0;
    int m_column = 0;
};

} // namespace

// The result is written straight into out, so after a false return out may hold part of a sheet
// and must not be used.
bool KVRXlsxSheetRewrite::Apply(const QByteArray& part, const KVRSheetCells& cells, QByteArray& out, QString& error)
{
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setCodec("UTF-8");
    QXmlStreamReader reader(part);
    // With processing on, namespace declarations would no longer be among the attributes, and
    // CopyStart would lose them.
    reader.setNamespaceProcessing(false);
    Rewriter rewriter(cells, writer);
    return rewriter.Run(reader, error);
}

} // namespace KVR
