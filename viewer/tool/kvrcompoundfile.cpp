/*
 * Opens a compound file held in memory and copies named streams out of it. Open builds its tables
 * in a fixed order: the FAT first, because the directory is found by following a FAT chain, then
 * the directory, whose root entry locates the mini stream. Chain turns a start sector into a list
 * of checked sector numbers and Gather copies their bytes; the directory, the mini FAT, the mini
 * stream and the named streams go through this pair.
 */
#include "tool/kvrcompoundfile.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace KVR {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr qint64 kHeaderSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr qint64 kEntrySize = 128;
constexpr int kHeaderDifatSlots = 109;
constexpr int kStreamEntry = 2;
constexpr int kRootEntry = 5;
// A stream becomes one QByteArray.
constexpr uint64_t kMaxStreamSize = uint64_t(std::numeric_limits<int>::max()) - 64;
// A chain length that follows the chain to its end.
constexpr uint64_t kWholeChain = std::numeric_limits<uint64_t>::max();

const uchar kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

} // namespace

// Reads without a bounds check: the caller must know that offset + 4 lies within the data.
uint32_t KVRCompoundFile::Word(qint64 offset) const
{
    return qFromLittleEndian<quint32>(m_data + offset);
}

// The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 3 begins
// at byte 2048.
const uchar* KVRCompoundFile::Sector(uint32_t sector) const
{
    return m_data + (qint64(sector) + 1) * m_sectorSize;
}

bool KVRCompoundFile::Open(const uchar* data, qint64 size, QString& error)
{
    m_data = data;
    m_size = size;
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniStream.clear();
    if (!data || size < kHeaderSize || !std::equal(kSignature, kSignature + 8, data)) {
        error = QStringLiteral("不是97-2003工作簿（复合文档的文件头不符）");
        return false;
    }
    const uint16_t byteOrder = qFromLittleEndian<quint16>(data + 0x1C);
    const uint16_t sectorShift = qFromLittleEndian<quint16>(data + 0x1E);
    const uint16_t miniShift = qFromLittleEndian<quint16>(data + 0x20);
    m_version = qFromLittleEndian<quint16>(data + 0x1A);
    // The shifts are powers of two: 9 gives 512-byte sectors, 12 gives 4096, and 6 gives the 64
    // bytes fixed in kMiniSectorSize.
    if (byteOrder != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || miniShift != 6) {
        error = QStringLiteral("复合文档的文件头损坏");
        return false;
    }
    m_sectorSize = 1u << sectorShift;
    m_miniCutoff = Word(0x38);
    // Keeps the unsigned subtraction below from wrapping: with 4096-byte sectors the 512 bytes
    // checked so far are not enough.
    if (size < qint64(m_sectorSize)) {
        error = QStringLiteral("复合文档不完整");
        return false;
    }
    // The header fills sector -1; a last sector cut short still counts and is checked on use.
    m_sectorCount = (uint64_t(size) - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
    return ReadFat(error) && ReadDirectory(error) && ReadMiniStream(error);
}

// Collects the numbers of the FAT sectors first, then copies their words in list order, so that
// m_fat[n] holds the successor of sector n.
bool KVRCompoundFile::ReadFat(QString& error)
{
    const uint64_t fatSectors = Word(0x2C);
    // Bounding the stated count by the file's own sectors keeps the allocations below in
    // proportion to the file.
    if (fatSectors == 0 || fatSectors > m_sectorCount) {
        error = QStringLiteral("复合文档的分配表大小不符");
        return false;
    }
    std::vector<uint32_t> fatList;
    fatList.reserve(size_t(fatSectors));
    for (int i = 0; i < kHeaderDifatSlots && fatList.size() < fatSectors; ++i)
        fatList.push_back(Word(0x4C + 4 * i));

    // Further FAT sectors are listed by the DIFAT chain: each of its sectors holds slots and,
    // in its last word, the next DIFAT sector.
    const uint32_t slotsPerSector = m_sectorSize / 4 - 1;
    std::vector<bool> seen(size_t(m_sectorCount), false);
    uint32_t difat = Word(0x44);
    while (fatList.size() < fatSectors) {
        // Sector n ends at byte (n + 2) * m_sectorSize, so this demands a whole sector inside the
        // file before its words are read.
        if (difat >= m_sectorCount || seen[difat] || (qint64(difat) + 2) * m_sectorSize > m_size) {
            error = QStringLiteral("复合文档的分配表目录（DIFAT）损坏");
            return false;
        }
        seen[difat] = true;
        const qint64 at = (qint64(difat) + 1) * m_sectorSize;
        for (uint32_t i = 0; i < slotsPerSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(Word(at + 4 * qint64(i)));
        difat = Word(at + 4 * qint64(slotsPerSector));
    }

    const uint32_t perSector = m_sectorSize / 4;
    // With 512-byte sectors each FAT sector holds 128 words, so list position i describes sectors
    // i * 128 to i * 128 + 127.
    m_fat.resize(size_t(fatSectors) * perSector);
    for (size_t i = 0; i < fatList.size(); ++i) {
        const uint32_t sector = fatList[i];
        if (sector >= m_sectorCount || (qint64(sector) + 2) * m_sectorSize > m_size) {
            error = QStringLiteral("复合文档的分配表扇区超出文件");
            return false;
        }
        const uchar* words = Sector(sector);
        for (uint32_t w = 0; w < perSector; ++w)
            m_fat[i * perSector + w] = qFromLittleEndian<quint32>(words + 4 * w);
    }
    return true;
}

// With a count the walk stops after that many sectors and ignores what follows. For the table {2,
// end, 1} and start 0, the whole chain is 0, 2, 1; a count of 2 gives 0, 2, and a count of 4 fails
// as too short.
bool KVRCompoundFile::Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit, uint64_t count,
                            std::vector<uint32_t>& sectors, QString& error) const
{
    sectors.clear();
    // The table may describe fewer sectors than the file has; the smaller bound keeps
    // table[sector] in range.
    limit = std::min<uint64_t>(limit, table.size());
    std::vector<bool> seen(size_t(limit), false);
    uint32_t sector = start;
    while (sectors.size() < count) {
        if (sector == kEndOfChain && count == kWholeChain)
            return true;
        if (sector >= limit) {
            error = sector == kEndOfChain ? QStringLiteral("复合文档的扇区链短于其数据")
                                          : QStringLiteral("复合文档的扇区链指向文件之外");
            return false;
        }
        if (seen[sector]) {
            error = QStringLiteral("复合文档的扇区链成环");
            return false;
        }
        seen[sector] = true;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return true;
}

// Copies unit by unit, the last one in part: 1200 bytes from 512-byte sectors are 512 + 512 + 176.
// Mini sectors come out of m_miniStream, which must have been read before.
bool KVRCompoundFile::Gather(const std::vector<uint32_t>& sectors, uint64_t size, bool mini, QByteArray& out,
                             QString& error) const
{
    const uint32_t unit = mini ? kMiniSectorSize : m_sectorSize;
    if (size > kMaxStreamSize || size > uint64_t(sectors.size()) * unit) {
        error = QStringLiteral("复合文档的数据流大小不符");
        return false;
    }
    out.resize(int(size));
    char* to = out.data();
    uint64_t done = 0;
    for (uint32_t sector : sectors) {
        if (done == size)
            break;
        const uint64_t want = std::min<uint64_t>(unit, size - done);
        const uchar* from = nullptr;
        if (mini) {
            const uint64_t at = uint64_t(sector) * kMiniSectorSize;
            if (at + want <= uint64_t(m_miniStream.size()))
                from = reinterpret_cast<const uchar*>(m_miniStream.constData()) + at;
        } else {
            const uint64_t at = (uint64_t(sector) + 1) * m_sectorSize;
            // Only the wanted bytes must exist, so a last sector cut short is accepted if the
            // stream ends before the cut.
            if (at + want <= uint64_t(m_size))
                from = m_data + at;
        }
        if (!from) {
            out.clear();
            error = QStringLiteral("复合文档的数据流超出文件");
            return false;
        }
        std::copy(from, from + want, to + done);
        done += want;
    }
    return true;
}

bool KVRCompoundFile::ReadDirectory(QString& error)
{
    std::vector<uint32_t> sectors;
    QByteArray bytes;
    if (!Chain(m_fat, Word(0x30), m_sectorCount, kWholeChain, sectors, error) ||
        !Gather(sectors, uint64_t(sectors.size()) * m_sectorSize, false, bytes, error)) {
        error = QStringLiteral("复合文档的目录无法读取：") + error;
        return false;
    }
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 count = bytes.size() / kEntrySize;
    m_entries.resize(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const uchar* e = data + i * kEntrySize;
        Entry& entry = m_entries[size_t(i)];
        // The stored length is in bytes and includes the closing null: a four-letter name has 10,
        // and 10 / 2 - 1 = 4. It is clamped to the 64-byte name field, and a length of 0 gives an
        // empty name.
        const int nameBytes = std::min<int>(qFromLittleEndian<quint16>(e + 0x40), 64);
        const int nameChars = std::max(nameBytes / 2 - 1, 0);
        entry.name.resize(nameChars);
        for (int c = 0; c < nameChars; ++c)
            entry.name[c] = QChar(qFromLittleEndian<quint16>(e + 2 * c));
        entry.type = e[0x42];
        entry.left = qFromLittleEndian<quint32>(e + 0x44);
        entry.right = qFromLittleEndian<quint32>(e + 0x48);
        entry.child = qFromLittleEndian<quint32>(e + 0x4C);
        entry.start = qFromLittleEndian<quint32>(e + 0x74);
        // Version 3 files may leave garbage in the size's high word.
        entry.size = m_version >= 4 ? qFromLittleEndian<quint64>(e + 0x78) : qFromLittleEndian<quint32>(e + 0x78);
    }
    if (m_entries.empty() || m_entries[0].type != kRootEntry) {
        error = QStringLiteral("复合文档缺少根目录");
        return false;
    }
    return true;
}

bool KVRCompoundFile::ReadMiniStream(QString& error)
{
    // Without a mini FAT no stream can live in the mini stream.
    const Entry& root = m_entries[0];
    // Leaving both mini tables empty is no failure here: ReadStream then gets 0 units and refuses
    // a non-empty small stream.
    const uint64_t miniFatSectors = Word(0x40);
    if (root.size == 0 || miniFatSectors == 0)
        return true;
    std::vector<uint32_t> sectors;
    QByteArray bytes;
    if (miniFatSectors > m_sectorCount ||
        !Chain(m_fat, Word(0x3C), m_sectorCount, miniFatSectors, sectors, error) ||
        !Gather(sectors, miniFatSectors * m_sectorSize, false, bytes, error) ||
        !Chain(m_fat, root.start, m_sectorCount, (root.size + m_sectorSize - 1) / m_sectorSize, sectors, error) ||
        !Gather(sectors, root.size, false, m_miniStream, error)) {
        error = QStringLiteral("复合文档的小数据流无法读取：") + error;
        return false;
    }
    // bytes still holds the mini FAT; the second chain replaced only sectors.
    m_miniFat.resize(size_t(bytes.size() / 4));
    for (size_t i = 0; i < m_miniFat.size(); ++i)
        m_miniFat[i] = qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
    return true;
}

// Visits the siblings through a stack without relying on their sort order. Child links below the
// root's own are not followed, so a stream inside a sub-storage is not found.
bool KVRCompoundFile::ReadStream(const QString& name, QByteArray& stream, QString& error) const
{
    stream.clear();
    if (m_entries.empty()) {
        error = QStringLiteral("复合文档未打开");
        return false;
    }
    // The root's children form a tree through their left and right links.
    std::vector<bool> seen(m_entries.size(), false);
    std::vector<uint32_t> pending{m_entries[0].child};
    const Entry* found = nullptr;
    while (!pending.empty() && !found) {
        const uint32_t index = pending.back();
        pending.pop_back();
        // A bad or repeated link is skipped rather than refused, so a damaged tree cannot loop and
        // its other branches are still searched.
        if (index >= m_entries.size() || seen[index])
            continue;
        seen[index] = true;
        const Entry& entry = m_entries[index];
        if (entry.type == kStreamEntry && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            found = &entry;
        if (entry.left != kNoStream)
            pending.push_back(entry.left);
        if (entry.right != kNoStream)
            pending.push_back(entry.right);
    }
    if (!found) {
        error = QStringLiteral("复合文档中没有数据流 ") + name;
        return false;
    }
    if (found->size == 0)
        return true;
    // Size alone decides where a stream lives: with a cutoff of 4096, 4095 bytes take 64 mini
    // sectors, while 4096 bytes take 8 sectors of 512.
    const bool mini = found->size < m_miniCutoff;
    const uint32_t unit = mini ? kMiniSectorSize : m_sectorSize;
    const uint64_t units = mini ? uint64_t(m_miniStream.size()) / kMiniSectorSize : m_sectorCount;
    std::vector<uint32_t> sectors;
    // Testing the size first keeps the rounding up in the Chain call from overflowing on a huge
    // stored size.
    if (found->size > units * unit)
        error = QStringLiteral("复合文档的数据流大于文件");
    if (found->size > units * unit ||
        !Chain(mini ? m_miniFat : m_fat, found->start, units, (found->size + unit - 1) / unit, sectors, error) ||
        !Gather(sectors, found->size, mini, stream, error)) {
        error = QStringLiteral("数据流 %1 无法读取：%2").arg(name, error);
        return false;
    }
    return true;
}

} // namespace KVR
