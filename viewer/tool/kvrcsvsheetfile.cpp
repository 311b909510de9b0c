/*
 * Reads a CSV file into sheet cells and writes changed cells back into its text. Open keeps the
 * raw bytes, the detected encoding and the position of each line; Save works from that state,
 * copying untouched lines and parsing again only those with written cells. ParseLine serves both
 * directions, so a field has the same column number when read and when rewritten.
 */
#include "tool/kvrcsvsheetfile.h"

#include "ekfile.h"
#include "tool/kvrcsvfield.h"
#include "tool/kvrsheetcells.h"

#include <QFile>
#include <QTextCodec>

#include <map>

namespace KVR {

namespace {

// Empty and pure ASCII data pass. GB18030 text usually fails early: in D6 D0, D6 announces one
// following byte, but D0 does not have the form 10xxxxxx.
bool IsUtf8(const char* data, qint64 size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qint64 i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        unsigned int code = 0;
        // C0 and C1 could start only overlong forms; leaving them out here is why two-byte codes
        // need no range check below.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + follow >= size)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E4 B8 AD gives 4, then 0x138, then 0x4E2D.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((follow == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (follow == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += follow + 1;
    }
    return true;
}

// Splits the line starting at pos into fields, handing each field's unquoted bytes to onField;
// returns the position after the line break and sets end to where the break starts.
template <typename OnField>
qint64 ParseLine(const char* data, qint64 size, qint64 pos, qint64& end, QByteArray& scratch, OnField onField)
{
    // One field per pass. A comma is followed by another field even at the end of the line, so
    // "a," has two fields and an empty line has one.
    for (;;) {
        if (pos < size && data[pos] == '"') {
            scratch.clear();
            ++pos;
            // Commas and line breaks in here belong to the field, and a doubled quote adds a
            // single one. Without a closing quote the field runs to the end of the data.
            for (;;) {
                const qint64 start = pos;
                while (pos < size && data[pos] != '"')
                    ++pos;
                scratch.append(data + start, int(pos - start));
                if (pos + 1 < size && data[pos + 1] == '"') {
                    scratch.append('"');
                    pos += 2;
                    continue;
                }
                if (pos < size)
                    ++pos; // the closing quote
                break;
            }
            // Text after the closing quote is kept as it stands.
            const qint64 start = pos;
            while (pos < size && data[pos] != ',' && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
            scratch.append(data + start, int(pos - start));
            onField(scratch.constData(), scratch.size());
        } else {
            const qint64 start = pos;
            while (pos < size && data[pos] != ',' && data[pos] != '\n' && data[pos] != '\r')
                ++pos;
            // Handed over without a copy. A quoted field points into scratch instead, which the
            // next quoted field overwrites, so onField must use the bytes at once.
            onField(data + start, int(pos - start));
        }
        if (pos < size && data[pos] == ',') {
            ++pos;
            continue;
        }
        // CR LF counts as one break. At the end of the data nothing is consumed and the result
        // equals end, which is how Save recognises a last line without a break.
        end = pos;
        if (pos < size && data[pos] == '\r')
            ++pos;
        if (pos < size && data[pos] == '\n' && (pos == end || data[pos - 1] == '\r'))
            ++pos;
        return pos;
    }
}

} // namespace

bool KVRCsvSheetFile::CreateEmpty(const QString& path, QString& error)
{
    // Zero bytes are a complete file: Open reads them as UTF-8 without rows.
    if (EKC::EKFile::WriteReplacing(EKC::EKString(path.toUtf8().toStdString()), "", 0))
        return true;
    error = QStringLiteral("无法创建文件");
    return false;
}

KVRSheetFile::OpenResult KVRCsvSheetFile::Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error)
{
    cells.Clear();
    m_lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return OpenResult::BadFile;
    }
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return OpenResult::BadFile;
    }
    // Tested after reading, so an unreadable file gives BadFile whichever sheet is asked for.
    if (sheet != 1)
        return OpenResult::NoSheet;

    const char* data = m_bytes.constData();
    const qint64 size = m_bytes.size();
    // The BOM is kept out of the first cell but stays in m_bytes, from where Save copies it.
    m_textStart = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_codec = IsUtf8(data + m_textStart, size - m_textStart) ? nullptr : QTextCodec::codecForName("GB18030");

    QByteArray scratch;
    qint64 pos = m_textStart;
    int row = 0;
    while (pos < size) {
        ++row;
        int column = 0;
        Line line{pos, pos, pos};
        line.next = ParseLine(data, size, pos, line.end, scratch, [&](const char* field, int length) {
            ++column;
            // An empty field uses up its column without adding a cell: "a,,c" fills columns 1 and
            // 3.
            if (length > 0)
                cells.Add(row, column, m_codec ? m_codec->toUnicode(field, length) : QString::fromUtf8(field, qMax(length, 0)));
        });
        m_lines.push_back(line);
        pos = line.next;
    }
    cells.Finish();
    return OpenResult::Opened;
}

QStringList KVRCsvSheetFile::LineFields(const Line& line) const
{
    QStringList fields;
    QByteArray scratch;
    qint64 end = 0;
    // Passing line.end as the size makes the parser stop before the line break. Empty fields are
    // kept, so list index 0 is column 1.
    ParseLine(m_bytes.constData(), line.end, line.begin, end, scratch, [&](const char* field, int length) {
        fields.append(m_codec ? m_codec->toUnicode(field, length) : QString::fromUtf8(field, qMax(length, 0)));
    });
    return fields;
}

QByteArray KVRCsvSheetFile::Encode(const QString& text) const
{
    return m_codec ? m_codec->fromUnicode(text) : text.toUtf8();
}

// The new content is built completely in memory before the file is replaced. m_bytes and m_lines
// stay as Open left them, so a further Save starts from the same text again.
bool KVRCsvSheetFile::Save(const QString& path, const KVRSheetCells& cells, QString& error)
{
    // Written cells by line, then by field.
    std::map<int, std::map<int, QString>> written;
    for (const auto& change : cells.Written())
        written[change.first.first][change.first.second] = change.second.toString();

    // Added rows take the first line break found in the file, or CR LF if it has none.
    QByteArray lineBreak("\r\n");
    for (const Line& line : m_lines) {
        if (line.next > line.end) {
            lineBreak = m_bytes.mid(line.end, line.next - line.end);
            break;
        }
    }
    const bool endsWithBreak = m_lines.empty() || m_lines.back().next > m_lines.back().end;
    const int readRows = int(m_lines.size());
    // The map is sorted, so its last key is the highest written row. With 3 lines read and a cell
    // in row 6, rows 4 and 5 come out as empty lines.
    const int lastRow = std::max(readRows, written.empty() ? 0 : written.rbegin()->first);

    QByteArray out;
    out.reserve(m_bytes.size() + 64);
    out.append(m_bytes.constData(), int(m_textStart));
    for (int row = 1; row <= lastRow; ++row) {
        const Line* line = row <= readRows ? &m_lines[size_t(row - 1)] : nullptr;
        const auto cellsOfRow = written.find(row);
        if (cellsOfRow == written.end()) {
            if (line)
                out.append(m_bytes.constData() + line->begin, int(line->end - line->begin));
        } else {
            QStringList fields = line ? LineFields(*line) : QStringList();
            for (const auto& cell : cellsOfRow->second) {
                // Writing column 5 of a two-field line first adds three empty fields.
                while (fields.size() < cell.first)
                    fields.append(QString());
                fields[cell.first - 1] = cell.second;
            }
            QString text;
            for (int i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    text += QLatin1Char(',');
                text += CsvField(fields[i]);
            }
            out.append(Encode(text));
        }
        // A line that was read keeps its own break, even in a file that mixes them. lineBreak
        // serves added rows and a former last line that now has rows after it.
        if (line && line->next > line->end)
            out.append(m_bytes.constData() + line->end, int(line->next - line->end));
        else if (row < lastRow || endsWithBreak)
            out.append(lineBreak);
    }
    if (!EKC::EKFile::WriteReplacing(EKC::EKString(path.toUtf8().toStdString()), out.constData(), size_t(out.size()))) {
        error = QStringLiteral("写入文件失败");
        return false;
    }
    return true;
}

} // namespace KVR
