/*
 * Builds Excel binary workbooks in memory, down to the compound file around them. Cell helpers
 * return finished records that a caller concatenates into a sheet; WorkbookStream puts the globals
 * in front and computes where each sheet begins, and CompoundFile stores the resulting stream in
 * sectors. GridWorkbook runs this whole path for a table of texts. No state is shared between
 * calls, so consistency rests on the arguments: a string cell holds only an index, which must
 * match the position of its text in the list given to SharedStrings.
 */
#include "xlswriter.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace XlsWriter {

namespace {

constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Decides between mini stream and ordinary sectors. The header carries the same value, so a reader
// looks for each stream in the right place.
constexpr int kMiniCutoff = 4096;

// Row and column count from zero here; GridWorkbook converts from its one-based arguments.
QByteArray Cell(int row, int column)
{
    return U16(uint16_t(row)) + U16(uint16_t(column));
}

QByteArray Bof(uint16_t version, uint16_t part)
{
    return Record(0x0809, U16(version) + U16(part) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6));
}

void Put32(QByteArray& bytes, int at, uint32_t value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// Rounds up to whole units: 513 bytes in units of 512 give (513 + 511) / 512 = 2, and zero gives
// 0.
int Ceil(qint64 value, int unit)
{
    return int((value + unit - 1) / unit);
}

// An empty range counts as 8-bit, so empty strings are written in the one-byte form.
bool Is8Bit(const QString& text, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        if (text[i].unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

QByteArray U16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray U32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray F64(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint64>(bits, bytes.data());
    return bytes;
}

// The size field has 16 bits and nothing is split here, so the caller must keep the data short
// enough; SharedStrings does that through maxData.
QByteArray Record(uint16_t type, const QByteArray& data)
{
    return U16(type) + U16(uint16_t(data.size())) + data;
}

// A non-null raw8 replaces text, even when it is empty, and goes out byte for byte. Otherwise the
// text takes one byte per character if all fit and two if any does not. The length counts UTF-16
// units, so a surrogate pair counts as 2.
QByteArray UnicodeString(const QString& text, const QByteArray& raw8)
{
    if (!raw8.isNull())
        return U16(uint16_t(raw8.size())) + '\0' + raw8;
    if (Is8Bit(text, 0, text.size()))
        return U16(uint16_t(text.size())) + '\0' + text.toLatin1();
    QByteArray bytes = U16(uint16_t(text.size())) + '\1';
    for (QChar c : text)
        bytes += U16(c.unicode());
    return bytes;
}

QByteArray LabelSst(int row, int column, uint32_t string)
{
    return Record(0x00FD, Cell(row, column) + U16(15) + U32(string));
}

QByteArray Label(int row, int column, const QString& text)
{
    return Record(0x0204, Cell(row, column) + U16(15) + UnicodeString(text));
}

QByteArray Number(int row, int column, double value)
{
    return Record(0x0203, Cell(row, column) + U16(15) + F64(value));
}

// The value must already be in RK encoding; it is written unchanged.
QByteArray Rk(int row, int column, uint32_t rk)
{
    return Record(0x027E, Cell(row, column) + U16(15) + U32(rk));
}

// The record ends with its last column: three values from column 2 on give 2 + 3 - 1 = 4.
QByteArray MulRk(int row, int firstColumn, const QList<uint32_t>& rks)
{
    QByteArray data = Cell(row, firstColumn);
    for (uint32_t rk : rks)
        data += U16(15) + U32(rk);
    return Record(0x00BD, data + U16(uint16_t(firstColumn + rks.size() - 1)));
}

QByteArray BoolErr(int row, int column, uint8_t value, bool isError)
{
    return Record(0x0205, Cell(row, column) + U16(15) + char(value) + char(isError ? 1 : 0));
}

// The cached result is independent of the token, so with a value other than 1 a test can tell
// whether a reader took the cache or evaluated the formula.
QByteArray Formula(int row, int column, double value)
{
    // Flags, cache chain and a formula of one token: the number 1 (ptgInt).
    return Record(0x0006, Cell(row, column) + U16(15) + F64(value) + U16(0) + U32(0) + U16(3) + '\x1E' + U16(1));
}

// The 0xFFFF at the end of the result field marks it as not a number; the text itself is in the
// String record, which has to follow directly.
QByteArray FormulaText(int row, int column, const QString& text)
{
    const QByteArray result = QByteArray(6, '\0') + U16(0xFFFF);
    return Record(0x0006, Cell(row, column) + U16(15) + result + U16(0) + U32(0) + U16(3) + '\x1E' + U16(1)) +
           Record(0x0207, UnicodeString(text));
}

QByteArray CodePage(uint16_t page)
{
    return Record(0x0042, U16(page));
}

// Duplicates are not merged, so a string's index is its position in the list and both counts are
// equal. No record's data exceeds maxData, which must leave room for a string header and one
// two-byte character.
QByteArray SharedStrings(const QStringList& strings, int maxData, int richRuns)
{
    QList<QByteArray> records;
    QByteArray current = U32(uint32_t(strings.size())) + U32(uint32_t(strings.size()));
    const auto flush = [&] {
        records.append(current);
        current.clear();
    };
    const int headerSize = 3 + (richRuns ? 2 : 0);
    for (const QString& text : strings) {
        // A string header must not be split across records, and two more bytes guarantee that at
        // least one character follows it, even a wide one.
        if (maxData - current.size() < headerSize + 2)
            flush();
        int at = 0;
        bool first = true;
        // Runs at least once, so an empty string still gets its header.
        do {
            if (!first)
                flush();
            // A continued string repeats only the option byte, hence the 1.
            const int space = maxData - current.size() - (first ? headerSize : 1);
            int count = qMin(text.size() - at, space);
            const bool wide = !Is8Bit(text, at, count);
            // The width is judged on what would fit at one byte each. With 10 bytes of space and
            // 12 characters left, 10 are examined; if one is wide, only 5 are written. Each
            // continuation chooses its width anew.
            if (wide)
                count = qMin(text.size() - at, space / 2);
            const char options = char((wide ? 0x01 : 0x00) | (first && richRuns ? 0x08 : 0x00));
            if (first) {
                current += U16(uint16_t(text.size())) + options;
                if (richRuns)
                    current += U16(uint16_t(richRuns));
            } else {
                current += options;
            }
            for (int i = at; i < at + count; ++i)
                current += wide ? U16(text[i].unicode()) : QByteArray(1, char(text[i].unicode()));
            at += count;
            first = false;
        } while (at < text.size());
        // Formatting runs go on across records without an option byte.
        for (int run = 0; run < richRuns * 4; ++run) {
            if (current.size() == maxData)
                flush();
            current += char(run);
        }
    }
    flush();
    QByteArray bytes;
    // Only the first record has the string table's type; the rest are Continue records.
    for (int i = 0; i < records.size(); ++i)
        bytes += Record(i == 0 ? 0x00FC : 0x003C, records[i]);
    return bytes;
}

QByteArray WorkbookStream(const QList<Sheet>& sheets, const QByteArray& globals, uint16_t version)
{
    const auto boundSheet = [](uint32_t offset, const Sheet& sheet) {
        const QByteArray name = sheet.name.toLatin1();
        return Record(0x0085, U32(offset) + '\0' + char(sheet.type) + char(name.size()) + '\0' + name);
    };
    // Sheet offsets count from the start of the stream, so the size of the globals is needed
    // before they are written. A record with offset 0 is as long as the final one. With empty
    // globals and one sheet "Sheet1" this is 20 + 4 + 18 = 42, the first sheet's offset.
    int globalsSize = Bof(version, 0x0005).size() + globals.size() + Record(0x000A, {}).size();
    for (const Sheet& sheet : sheets)
        globalsSize += boundSheet(0, sheet).size();
    QByteArray head = Bof(version, 0x0005) + globals;
    QByteArray body;
    for (const Sheet& sheet : sheets) {
        // Must come before the sheet is appended: body.size() is then the distance from the first
        // sheet to this one.
        head += boundSheet(uint32_t(globalsSize + body.size()), sheet);
        body += Bof(version, sheet.type == 0 ? 0x0010 : 0x0020) + sheet.records + Record(0x000A, {});
    }
    return head + Record(0x000A, {}) + body;
}

// The file is the header followed by FAT, DIFAT, directory, mini FAT, mini stream and long
// streams. Sector numbers are handed out first and the bytes appended later, so both orders must
// agree.
QByteArray CompoundFile(const QList<QPair<QString, QByteArray>>& streams, int version)
{
    const int sectorSize = version == 4 ? 4096 : 512;
    const int perSector = sectorSize / 4;
    struct Placed
    {
        uint32_t start = kEnd;
        bool mini = false;
    };
    std::vector<Placed> placed(size_t(streams.size()));

    // Short streams go to the mini stream, 64 bytes a sector.
    QByteArray mini;
    std::vector<uint32_t> miniFat;
    for (int i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].second;
        // An empty stream takes no sector and keeps kEnd as its start.
        if (data.size() >= kMiniCutoff || data.isEmpty())
            continue;
        placed[size_t(i)] = Placed{uint32_t(mini.size() / 64), true};
        // A stream of 130 bytes takes 3 mini sectors; as the first stream its links are 1, 2 and
        // kEnd.
        const int sectors = Ceil(data.size(), 64);
        for (int s = 0; s < sectors; ++s)
            miniFat.push_back(s + 1 < sectors ? uint32_t(miniFat.size() + 1) : kEnd);
        mini += data + QByteArray(sectors * 64 - data.size(), '\0');
    }

    const int dirSectors = Ceil(qint64(streams.size() + 1) * 128, sectorSize);
    const int miniFatSectors = Ceil(qint64(miniFat.size()) * 4, sectorSize);
    const int miniSectors = Ceil(mini.size(), sectorSize);
    int content = dirSectors + miniFatSectors + miniSectors;
    for (const auto& stream : streams) {
        if (stream.second.size() >= kMiniCutoff)
            content += Ceil(stream.second.size(), sectorSize);
    }
    // The FAT covers every sector, its own and the DIFAT's included.
    int fatSectors = 1;
    int difatSectors = 0;
    // The FAT's own sectors need entries too, so its size is raised until it suffices. With 128
    // entries a sector and 128 content sectors, one FAT sector makes 129 and needs 2; two make
    // 130, which fit.
    for (;;) {
        // The header lists the first 109 FAT sectors. Each DIFAT sector lists perSector - 1 more
        // and uses its last slot as the link to the next.
        difatSectors = fatSectors > 109 ? Ceil(fatSectors - 109, perSector - 1) : 0;
        const int needed = Ceil(content + fatSectors + difatSectors, perSector);
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }

    std::vector<uint32_t> fat(size_t(fatSectors) * perSector, kFree);
    uint32_t next = 0;
    // The FAT comes first, so its i-th sector is sector i; the header and DIFAT lists below rely
    // on that.
    for (int i = 0; i < fatSectors; ++i)
        fat[next++] = kFatSector;
    const uint32_t difatStart = difatSectors ? next : kEnd;
    for (int i = 0; i < difatSectors; ++i)
        fat[next++] = kDifatSector;
    // Reserves consecutive sectors, links each to the next and returns the first, or kEnd for
    // none.
    const auto chain = [&](int sectors) {
        if (sectors == 0)
            return kEnd;
        const uint32_t start = next;
        for (int s = 0; s < sectors; ++s, ++next)
            fat[next] = s + 1 < sectors ? next + 1 : kEnd;
        return start;
    };
    const uint32_t dirStart = chain(dirSectors);
    const uint32_t miniFatStart = chain(miniFatSectors);
    const uint32_t miniStart = chain(miniSectors);
    for (int i = 0; i < streams.size(); ++i) {
        if (streams[i].second.size() >= kMiniCutoff)
            placed[size_t(i)].start = chain(Ceil(streams[i].second.size(), sectorSize));
    }

    QByteArray header(sectorSize, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    qToLittleEndian<quint16>(0x3E, header.data() + 0x18);
    qToLittleEndian<quint16>(quint16(version), header.data() + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, header.data() + 0x1C);
    // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and 6 below for the
    // 64-byte mini sectors.
    qToLittleEndian<quint16>(version == 4 ? 12 : 9, header.data() + 0x1E);
    qToLittleEndian<quint16>(6, header.data() + 0x20);
    // Version 3 requires zero here; only version 4 states the number of directory sectors.
    Put32(header, 0x28, version == 4 ? uint32_t(dirSectors) : 0);
    Put32(header, 0x2C, uint32_t(fatSectors));
    Put32(header, 0x30, dirStart);
    Put32(header, 0x38, kMiniCutoff);
    Put32(header, 0x3C, miniFatStart);
    Put32(header, 0x40, uint32_t(miniFatSectors));
    Put32(header, 0x44, difatStart);
    Put32(header, 0x48, uint32_t(difatSectors));
    for (int i = 0; i < 109; ++i)
        Put32(header, 0x4C + 4 * i, i < fatSectors ? uint32_t(i) : kFree);

    QByteArray body;
    for (uint32_t entry : fat)
        body += U32(entry);
    for (int d = 0; d < difatSectors; ++d) {
        QByteArray sector;
        for (int slot = 0; slot < perSector - 1; ++slot) {
            const int fatIndex = 109 + d * (perSector - 1) + slot;
            sector += U32(fatIndex < fatSectors ? uint32_t(fatIndex) : kFree);
        }
        body += sector + U32(d + 1 < difatSectors ? difatStart + d + 1 : kEnd);
    }

    const auto entry = [](const QString& name, uint8_t type, uint32_t right, uint32_t child, uint32_t start, uint64_t size) {
        QByteArray e(128, '\0');
        for (int c = 0; c < name.size(); ++c)
            qToLittleEndian<quint16>(name[c].unicode(), e.data() + 2 * c);
        // The length is in bytes and includes the terminator: "Root Entry" gives (10 + 1) * 2 =
        // 22. The field has 64 bytes, so a name may have at most 31 characters.
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), e.data() + 0x40);
        e[0x42] = char(type);
        e[0x43] = 1;
        Put32(e, 0x44, kFree);
        Put32(e, 0x48, right);
        Put32(e, 0x4C, child);
        Put32(e, 0x74, start);
        qToLittleEndian<quint64>(size, e.data() + 0x78);
        return e;
    };
    // The root entry's start and size describe the mini stream, and its child is entry 1, the
    // first stream.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, kFree, streams.isEmpty() ? kFree : 1, miniStart, quint64(mini.size()));
    for (int i = 0; i < streams.size(); ++i) {
        // Stream i is entry i + 1, so its right sibling is entry i + 2; the streams form one chain
        // in list order.
        const uint32_t right = i + 1 < streams.size() ? uint32_t(i + 2) : kFree;
        directory += entry(streams[i].first, 2, right, kFree, placed[size_t(i)].start, quint64(streams[i].second.size()));
    }
    const auto padded = [sectorSize](QByteArray bytes) {
        return bytes + QByteArray(Ceil(bytes.size(), sectorSize) * sectorSize - bytes.size(), '\0');
    };
    body += padded(directory);
    QByteArray miniFatBytes;
    for (uint32_t link : miniFat)
        miniFatBytes += U32(link);
    body += padded(miniFatBytes) + padded(mini);
    for (const auto& stream : streams) {
        if (stream.second.size() >= kMiniCutoff)
            body += padded(stream.second);
    }
    return header + body;
}

// firstRow and firstColumn count from one. Empty texts leave no cell, and text that parses as a
// number is stored as one, so "007" becomes 7.
QByteArray GridWorkbook(const QList<QStringList>& grid, int firstRow, int firstColumn)
{
    QStringList strings;
    QByteArray cells;
    for (int r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < grid[r].size(); ++c) {
            const QString& text = grid[r][c];
            if (text.isEmpty())
                continue;
            bool number = false;
            const double value = text.toDouble(&number);
            const int row = firstRow - 1 + r;
            const int column = firstColumn - 1 + c;
            if (number) {
                cells += Number(row, column, value);
            } else {
                // The index is taken before the append, so it is the position the text is about to
                // get.
                cells += LabelSst(row, column, uint32_t(strings.size()));
                strings.append(text);
            }
        }
    }
    const QByteArray stream = WorkbookStream({Sheet{QStringLiteral("Sheet1"), cells}}, CodePage(1200) + SharedStrings(strings));
    return CompoundFile({{QStringLiteral("Workbook"), stream}});
}

} // namespace XlsWriter
