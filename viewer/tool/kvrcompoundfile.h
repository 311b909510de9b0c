#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace KVR {

// A read-only view of an OLE2 compound file, the container of 97-2003 office documents: a
// 512-byte header, sectors of 512 (version 3) or 4096 (version 4) bytes chained by the sector
// allocation table (FAT, itself listed by the header's 109 DIFAT slots and a DIFAT sector
// chain), a directory of 128-byte entries, and a mini stream of 64-byte sectors (chained by
// the mini FAT) that holds every stream shorter than 4096 bytes. Every index, count and size
// comes from the file, so each is checked against the file's size before it is used, and a
// chain that comes back to a sector it passed is refused.
class KVRCompoundFile
{
public:
    // Reads the header, the allocation tables and the directory of the size bytes at data,
    // which must stay valid while this object is used. False with a reason when they do not
    // hold together.
    bool Open(const uchar* data, qint64 size, QString& error);
    // Reads the stream named name (any case) directly below the root storage.
    bool ReadStream(const QString& name, QByteArray& stream, QString& error) const;

private:
    struct Entry
    {
        QString name;
        int type = 0;
        uint32_t left = 0;
        uint32_t right = 0;
        uint32_t child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    // The first count sectors of the chain from start in table (all of it when count is the
    // largest uint64_t), each below limit and none twice.
    bool Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit, uint64_t count,
               std::vector<uint32_t>& sectors, QString& error) const;
    // Copies size bytes of the sectors (mini sectors when mini) into out.
    bool Gather(const std::vector<uint32_t>& sectors, uint64_t size, bool mini, QByteArray& out, QString& error) const;
    bool ReadFat(QString& error);
    bool ReadDirectory(QString& error);
    bool ReadMiniStream(QString& error);
    const uchar* Sector(uint32_t sector) const;
    uint32_t Word(qint64 offset) const;

    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_version = 3;
    uint32_t m_sectorSize = 512;
    uint32_t m_miniCutoff = 4096;
    uint64_t m_sectorCount = 0; // whole or partial sectors after the header
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace KVR
