/*
 * Packs named byte blocks into one file and finds them again through a directory kept in memory.
 * Writing goes Create, SaveData per entry, Close: m_entries notes where each block landed, and
 * Close writes that map after the blocks. Reading goes Open, then HasData or ReadData:
 * ReadDirectory starts at the fixed-size trailer, finds the directory and fills the same map.
 * m_bWriting keeps the two modes apart, and the mutex keeps each seek together with its read or
 * write.
 */
#include "ektilestorage.h"

#include <cstring>

#include "ekbytestream.h"
#include "ekfile.h"

namespace EKC {

namespace {

const char MAGIC[4] = {'C', 'P', 'F', '1'};
const char END_MAGIC[4] = {'C', 'P', 'F', 'E'};
const uint32_t VERSION = 1;
// Four magic bytes and the 32-bit version.
const uint64_t HEADER_SIZE = 8;
// The 64-bit directory offset and four magic bytes.
const uint64_t TRAILER_SIZE = 12;
// Smallest directory record: empty name, offset and length.
const uint64_t MIN_RECORD = 4 + 8 + 8;

} // namespace

void EKTileContent::SetData(const void* data, uint64_t size)
{
    if (data == nullptr || size == 0)
        m_bytes.clear();
    else
        m_bytes.assign((const uint8_t*)data, (const uint8_t*)data + size);
}

EKTileStorage::~EKTileStorage()
{
    Close();
}

bool EKTileStorage::WriteBytes(const void* data, size_t size)
{
    // The failure flag stays set until the next Create, so one short write stops later SaveData
    // calls and makes Close discard the file.
    if (size > 0 && std::fwrite(data, 1, size, m_pFile) != size)
        m_bFailed = true;
    m_nPosition += size;
    return !m_bFailed;
}

bool EKTileStorage::Create(const EKString& path, const EKString&)
{
    // Close locks m_mutex itself and the mutex is not recursive, so this call must come before the
    // lock.
    Close();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strPath = path;
    m_strTempPath = EKFile::TemporaryPathFor(path);
    m_pFile = std::fopen(m_strTempPath.Cstr(), "wb");
    if (m_pFile == nullptr)
    {
        EKFile::WriteLogInfo("Compact file: cannot create %s", path.Cstr());
        return false;
    }
    m_bWriting = true;
    m_bFailed = false;
    m_nPosition = 0;
    EKByteWriter header;
    header.PutBytes(MAGIC, 4);
    header.PutU32(VERSION);
    return WriteBytes(header.GetBytes().data(), header.GetSize());
}

bool EKTileStorage::SaveData(const EKString& name, const EKTileContent& content)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFile == nullptr || !m_bWriting || m_bFailed)
        return false;
    EKByteWriter head;
    head.PutString(name);
    head.PutU64(content.GetSize());
    if (!WriteBytes(head.GetBytes().data(), head.GetSize()))
        return false;
    Entry entry;
    // Taken after the name and length are written, so it points at the content itself. For a first
    // entry with an empty name that is 8 + 4 + 8 = 20.
    entry.offset = m_nPosition;
    entry.length = content.GetSize();
    if (!WriteBytes(content.GetData(), (size_t)content.GetSize()))
        return false;
    // Recorded only once the bytes are written. Saving a name again redirects it to the new bytes;
    // the old ones stay in the file with nothing pointing at them.
    m_entries[name] = entry;
    return true;
}

bool EKTileStorage::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing open counts as success, so closing twice or destroying a closed storage does
    // nothing.
    if (m_pFile == nullptr)
        return true;
    bool ok = true;
    if (m_bWriting)
    {
        EKByteWriter tail;
        tail.PutU32((uint32_t)m_entries.size());
        for (const auto& e : m_entries)
        {
            tail.PutString(e.first);
            tail.PutU64(e.second.offset);
            tail.PutU64(e.second.length);
        }
        // The tail has not been written yet, so m_nPosition is still the end of the last entry,
        // which is where the directory starts.
        tail.PutU64(m_nPosition);
        tail.PutBytes(END_MAGIC, 4);
        WriteBytes(tail.GetBytes().data(), tail.GetSize());
        // fclose stands first so that it runs even after a failed write. Its result matters too,
        // as buffered bytes may reach the disk only now.
        ok = std::fclose(m_pFile) == 0 && !m_bFailed;
        m_pFile = nullptr;
        if (ok)
            ok = EKFile::CommitReplacing(m_strTempPath, m_strPath);
        else
            EKFile::Delete(m_strTempPath);
        if (!ok)
            EKFile::WriteLogInfo("Compact file: %s not written", m_strPath.Cstr());
    }
    else
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_bWriting = false;
    m_entries.clear();
    return ok;
}

bool EKTileStorage::Open(const EKString& path)
{
    Close();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strPath = path;
    m_pFile = std::fopen(path.Cstr(), "rb");
    if (m_pFile == nullptr)
    {
        EKFile::WriteLogInfo("Compact file: cannot open %s", path.Cstr());
        return false;
    }
    if (!ReadDirectory())
    {
        EKFile::WriteLogInfo("Compact file: %s is damaged", path.Cstr());
        std::fclose(m_pFile);
        m_pFile = nullptr;
        m_entries.clear();
        return false;
    }
    return true;
}

bool EKTileStorage::ReadDirectory()
{
    if (std::fseek(m_pFile, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(m_pFile);
    // The shortest file has no entries: 8 bytes of header, a 4-byte count and 12 of trailer, 24 in
    // all.
    if (end < 0 || (uint64_t)end < HEADER_SIZE + 4 + TRAILER_SIZE)
        return false;
    const uint64_t size = (uint64_t)end;
    uint8_t header[HEADER_SIZE];
    uint8_t trailer[TRAILER_SIZE];
    if (std::fseek(m_pFile, 0, SEEK_SET) != 0 || std::fread(header, 1, HEADER_SIZE, m_pFile) != HEADER_SIZE ||
        std::fseek(m_pFile, (long)(size - TRAILER_SIZE), SEEK_SET) != 0 ||
        std::fread(trailer, 1, TRAILER_SIZE, m_pFile) != TRAILER_SIZE)
        return false;
    EKByteReader head(header, HEADER_SIZE);
    uint8_t magic[4];
    head.GetBytes(magic, 4);
    if (std::memcmp(magic, MAGIC, 4) != 0 || head.GetU32() != VERSION ||
        std::memcmp(trailer + 8, END_MAGIC, 4) != 0)
        return false;
    EKByteReader tail(trailer, 8);
    const uint64_t directory = tail.GetU64();
    // Leaves room for the count before the trailer; in a 24-byte file only offset 8 passes. The
    // test also keeps the size computed next from wrapping.
    if (directory < HEADER_SIZE || directory > size - TRAILER_SIZE - 4)
        return false;
    std::vector<uint8_t> bytes((size_t)(size - TRAILER_SIZE - directory));
    if (std::fseek(m_pFile, (long)directory, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
        return false;
    EKByteReader in(bytes.data(), bytes.size());
    const uint32_t count = in.GetCount(MIN_RECORD);
    for (uint32_t i = 0; i < count && !in.IsFailed(); ++i)
    {
        const EKString name = in.GetString();
        Entry entry;
        // Both values come from the file. The length is compared with directory - offset because a
        // sum could wrap in 64 bits, and the offset is tested first so that the difference cannot.
        // An offset equal to directory is allowed, as an empty last entry has one.
        entry.offset = in.GetU64();
        entry.length = in.GetU64();
        // Entries lie between the header and the directory.
        if (entry.offset < HEADER_SIZE || entry.offset > directory || entry.length > directory - entry.offset)
            return false;
        m_entries[name] = entry;
    }
    // The records must fill the directory exactly; leftover bytes mean the count does not match.
    return !in.IsFailed() && in.GetRemaining() == 0;
}

bool EKTileStorage::HasData(const EKString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries saved to a file still being written are not reported until it is closed and opened
    // again.
    return m_pFile != nullptr && !m_bWriting && m_entries.count(name) > 0;
}

bool EKTileStorage::ReadData(const EKString& name, EKTileContent& content)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFile == nullptr || m_bWriting)
        return false;
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    std::vector<uint8_t>& bytes = content.GetBytes();
    bytes.resize((size_t)it->second.length);
    if (std::fseek(m_pFile, (long)it->second.offset, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
    {
        // A failed read leaves content empty rather than partly filled.
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace EKC
