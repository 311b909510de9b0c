/*
 * Reads the cell values of an Excel 97-2003 workbook stream. Open keeps the stream and goes
 * through its global records, gathering the worksheet offsets, the codec for 8-bit strings and the
 * shared strings. ReadWorksheet then jumps to one sheet's offset and turns its cell records into
 * KVRSheetCells entries, using the codec and strings from Open. So Open must have returned true
 * first; after that the sheets can be read in any order, as reading changes nothing in the
 * workbook.
 */
#include "tool/kvrbiffworkbook.h"

#include "tool/kvrbiffrecords.h"
#include "tool/kvrsheetcells.h"

#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KVR {

namespace {

enum Record : uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kBof = 0x0809,
};

constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobalsPart = 0x0005;
constexpr uint16_t kWorksheetPart = 0x0010;

uint16_t U16(const uchar* data)
{
    return qFromLittleEndian<quint16>(data);
}

double Double(const uchar* data)
{
    // Going through an integer fixes the byte order, and memcpy copies the bits without needing
    // data to be aligned for a double.
    const quint64 bits = qFromLittleEndian<quint64>(data);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, optionally divided by 100.
double RkValue(uint32_t rk)
{
    double value = 0;
    if (rk & 0x02) {
        // The shift is done on a signed value to keep negative numbers: 0xFFFFFFFE gives -1. With
        // both flags set, 49383 is 12345 shifted left by 2 plus 3, and so gives 123.45.
        value = double(int32_t(rk) >> 2);
    } else {
        // The two flag bits are cleared and the missing low bits are zero: 0x3FF00000 gives 1.0,
        // and 0x3FF00001 gives 0.01.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Codes without a case of their own, 0x2A among them, read as "#N/A".
QString ErrorText(uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// The codec of a CODEPAGE record's Windows code page; null where 8-bit strings are Latin-1
// (UTF-16 workbooks store their 8-bit strings with the high bytes dropped).
QTextCodec* CodecForCodePage(uint16_t page)
{
    switch (page) {
    case 367:
    case 1200:
        return nullptr;
    // GB18030 also covers the characters of code page 936.
    case 936:
        return QTextCodec::codecForName("GB18030");
    case 950:
        return QTextCodec::codecForName("Big5");
    case 932:
        return QTextCodec::codecForName("Shift_JIS");
    case 32768:
        return QTextCodec::codecForName("Apple Roman");
    case 32769:
        return QTextCodec::codecForName("windows-1252");
    default:
        break;
    }
    // Page 1251 is found as "windows-1251"; pages without such a name are tried as "CP" plus the
    // number. When Qt knows neither, the result is null and the strings are read as Latin-1.
    if (QTextCodec* codec = QTextCodec::codecForName("windows-" + QByteArray::number(page)))
        return codec;
    return QTextCodec::codecForName("CP" + QByteArray::number(page));
}

// A BOF record's version and part type.
bool ReadBof(const KVRBiffRecords& records, uint16_t& version, uint16_t& part)
{
    // The size check comes before the two fields are read, as a record may be shorter than them.
    if (records.Type() != kBof || records.Size() < 4)
        return false;
    version = U16(records.Data());
    part = U16(records.Data() + 2);
    return true;
}

} // namespace

bool KVRBiffWorkbook::Open(const QByteArray& stream, QString& error)
{
    // Everything from an earlier workbook is dropped, so one object can open several in turn. The
    // record reader below refers to this member, not to the argument.
    m_stream = stream;
    m_sheets.clear();
    m_strings.clear();
    m_codec = nullptr;
    KVRBiffRecords records(m_stream);
    uint16_t version = 0;
    uint16_t part = 0;
    if (!records.Next() || !ReadBof(records, version, part)) {
        error = QStringLiteral("工作簿数据流不以BOF记录开始");
        return false;
    }
    if (version != kBiff8 || part != kGlobalsPart) {
        error = QStringLiteral("只支持Excel 97-2003（BIFF8）格式的xls文件");
        return false;
    }
    while (records.Next() && records.Type() != kEof) {
        const uchar* data = records.Data();
        const int size = records.Size();
        switch (records.Type()) {
        case kFilePass:
            error = QStringLiteral("xls文件已加密，无法读取");
            return false;
        // Strings are decoded with the codec known at that moment, so this record takes effect
        // only for a string table that comes after it.
        case kCodePage:
            if (size >= 2)
                m_codec = CodecForCodePage(U16(data));
            break;
        // Sheets of other types are left out, so the index given to ReadWorksheet counts
        // worksheets only.
        case kBoundSheet:
            // Offset of the sheet's BOF, visibility, sheet type (0: worksheet), name.
            if (size >= 6 && data[5] == 0)
                m_sheets.push_back(qFromLittleEndian<quint32>(data));
            break;
        case kSst:
            if (!ReadStrings(records, error))
                return false;
            break;
        default:
            break;
        }
    }
    // The loop also ends when Next() fails, and then Type() is normally still that of another
    // record: the stream stopped before the globals were closed.
    if (records.Type() != kEof) {
        error = QStringLiteral("工作簿的全局记录不完整");
        return false;
    }
    return true;
}

bool KVRBiffWorkbook::ReadStrings(KVRBiffRecords& records, QString& error)
{
    KVRBiffContinued sst(records);
    uint32_t total = 0;
    uint32_t unique = 0;
    // The total is read only to get past it; the number of distinct strings governs the loop.
    if (!sst.ReadU32(total) || !sst.ReadU32(unique)) {
        error = QStringLiteral("共享字符串表损坏");
        return false;
    }
    // The count comes from the file: each string takes at least three bytes of it.
    m_strings.reserve(std::min<size_t>(unique, size_t(m_stream.size() / 3)));
    QString text;
    // A table that ends between two strings is accepted even if fewer were found than announced,
    // while one that ends inside a string is an error.
    while (m_strings.size() < unique && !sst.AtEnd()) {
        if (!sst.ReadString(text, m_codec)) {
            error = QStringLiteral("共享字符串表的第%1个字符串损坏").arg(m_strings.size() + 1);
            return false;
        }
        m_strings.push_back(text);
    }
    return true;
}

// Cells are added as they are read, so after a false return cells may already hold part of the
// sheet.
bool KVRBiffWorkbook::ReadWorksheet(int index, KVRSheetCells& cells, QString& error) const
{
    // The index starts at 0, while the message counts from 1.
    if (index < 0 || index >= WorksheetCount()) {
        error = QStringLiteral("没有第%1个工作表").arg(index + 1);
        return false;
    }
    KVRBiffRecords records(m_stream);
    records.Seek(m_sheets[size_t(index)]);
    uint16_t version = 0;
    uint16_t part = 0;
    if (!records.Next() || !ReadBof(records, version, part) || part != kWorksheetPart) {
        error = QStringLiteral("工作表的位置不指向工作表");
        return false;
    }
    const QString damaged = QStringLiteral("工作表的单元格记录损坏");
    // Charts drawn on the sheet nest their own BOF ... EOF parts.
    int depth = 1;
    // A formula whose text result follows in the next STRING record.
    bool textPending = false;
    int pendingRow = 0;
    int pendingColumn = 0;
    // Depth starts at 1 for the BOF just read. A nested BOF raises it to 2, where records are
    // skipped so that a chart's numbers do not land in the sheet; the sheet's own EOF brings it to
    // 0 and stops the loop before the next sheet.
    while (depth > 0 && records.Next()) {
        const uint16_t type = records.Type();
        if (type == kBof) {
            ++depth;
            continue;
        }
        if (type == kEof) {
            --depth;
            continue;
        }
        if (depth > 1)
            continue;
        const uchar* data = records.Data();
        const int size = records.Size();
        const bool cellRecord = type == kLabelSst || type == kLabel || type == kNumber || type == kRk ||
                                type == kMulRk || type == kBoolErr || type == kFormula;
        // Cell records begin with row, column and two more bytes, so this check covers the reads
        // of data and data + 2 below; larger records check their own size.
        if (cellRecord && size < 6) {
            error = damaged;
            return false;
        }
        // The file counts rows and columns from 0 and the cells are added counting from 1: (0, 0)
        // becomes (1, 1).
        const int row = cellRecord ? U16(data) + 1 : 0;
        const int column = cellRecord ? U16(data + 2) + 1 : 0;
        // A new cell ends the wait for a formula's text, so a later STRING record cannot fill the
        // wrong cell. Other records, such as shared formula data, may stand between the two and
        // keep the wait going.
        if (cellRecord)
            textPending = false;
        switch (type) {
        case kLabelSst: {
            if (size < 10) {
                error = damaged;
                return false;
            }
            // An index beyond the table leaves the cell out without failing the sheet.
            const uint32_t string = qFromLittleEndian<quint32>(data + 6);
            if (string < m_strings.size())
                cells.Add(row, column, m_strings[string]);
            break;
        }
        case kLabel: {
            KVRBiffContinued label(data + 6, size - 6);
            QString text;
            if (!label.ReadString(text, m_codec)) {
                error = damaged;
                return false;
            }
            cells.Add(row, column, text);
            break;
        }
        case kNumber:
            if (size < 14) {
                error = damaged;
                return false;
            }
            cells.Add(row, column, Double(data + 6));
            break;
        case kRk:
            if (size < 10) {
                error = damaged;
                return false;
            }
            cells.Add(row, column, RkValue(qFromLittleEndian<quint32>(data + 6)));
            break;
        case kMulRk: {
            // First column, then (XF, RK) pairs, then the last column.
            const int count = (size - 6) / 6;
            // Row, first and last column take 6 bytes and each pair takes 6, so a size of 24 means
            // 3 cells, with their RK values at offsets 6, 12 and 18.
            for (int i = 0; i < count; ++i)
                cells.Add(row, column + i, RkValue(qFromLittleEndian<quint32>(data + 4 + 6 * i + 2)));
            break;
        }
        case kBoolErr:
            if (size < 8) {
                error = damaged;
                return false;
            }
            // The last byte tells whether the one before it is an error code or a truth value.
            if (data[7])
                cells.Add(row, column, ErrorText(data[6]));
            else
                cells.Add(row, column, bool(data[6]));
            break;
        case kFormula: {
            if (size < 14) {
                error = damaged;
                return false;
            }
            // The cached result: a double, or a tagged value when its top 16 bits are all set.
            const uchar* result = data + 6;
            // A double with these bits set is not a number, so ordinary results cannot be mistaken
            // for tagged ones. Tags not handled here, such as 3 for an empty text, add no cell.
            if (U16(result + 6) != 0xFFFF) {
                cells.Add(row, column, Double(result));
            } else if (result[0] == 0) {
                // The text itself is not in this record, so the position is kept until the STRING
                // record arrives.
                textPending = true;
                pendingRow = row;
                pendingColumn = column;
            } else if (result[0] == 1) {
                cells.Add(row, column, bool(result[2]));
            } else if (result[0] == 2) {
                cells.Add(row, column, ErrorText(result[2]));
            }
            break;
        }
        case kString: {
            // A STRING record that no formula is waiting for is ignored.
            if (!textPending)
                break;
            textPending = false;
            // Takes in the CONTINUE records of a long text as well and leaves records on the last
            // of them, so the loop goes on behind the text.
            KVRBiffContinued string(records);
            QString text;
            if (!string.ReadString(text, m_codec)) {
                error = damaged;
                return false;
            }
            cells.Add(pendingRow, pendingColumn, text);
            break;
        }
        default:
            break;
        }
    }
    // The records ran out, or one reached past the stream, before the sheet's own EOF.
    if (depth > 0) {
        error = QStringLiteral("工作表的记录不完整");
        return false;
    }
    return true;
}

} // namespace KVR
