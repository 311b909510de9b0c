// EKTileStorage, EKTileContent: compact files that pack many named files into one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "ekstring.h"

namespace EKC {

// The bytes of one packed entry.
class EKTileContent
{
public:
    // Copies the bytes.
    void SetData(const void* data, uint64_t size);
    const uint8_t* GetData() const { return m_bytes.data(); }
    uint64_t GetSize() const { return m_bytes.size(); }
    std::vector<uint8_t>& GetBytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A compact file: "CPF1", u32 version 1; entries {string name, u64 length, bytes}; a directory
// {u32 count; per entry string name, u64 offset, u64 length}; a trailer {u64 directory offset,
// "CPFE"}. A later entry of the same name replaces an earlier one. Written under a temporary
// name beside the target and renamed by Close, so readers never see a partial file. Reading is
// safe from several threads.
class EKTileStorage
{
public:
    EKTileStorage() = default;
    // Closes (and so commits) what is open.
    ~EKTileStorage();
    EKTileStorage(const EKTileStorage&) = delete;
    EKTileStorage& operator=(const EKTileStorage&) = delete;

    // Starts a new file for path (replacing any at Close); options are reserved ("").
    bool Create(const EKString& path, const EKString& options);
    // Appends an entry; only while created.
    bool SaveData(const EKString& name, const EKTileContent& content);
    // Opens a finished file for reading; false for a missing, cut or damaged file.
    bool Open(const EKString& path);
    // Copies the entry's bytes into content; false for an unknown name or a read error.
    bool ReadData(const EKString& name, EKTileContent& content);
    bool HasData(const EKString& name);
    // Writing: writes the directory and trailer and renames the file to its path (false when
    // anything failed; then no file replaces the old one). Reading: closes the file.
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    struct Entry
    {
        uint64_t offset = 0;
        uint64_t length = 0;
    };

    bool WriteBytes(const void* data, size_t size);
    bool ReadDirectory();

    std::mutex m_mutex;
    FILE* m_pFile = nullptr;
    bool m_bWriting = false;
    bool m_bFailed = false;
    uint64_t m_nPosition = 0;
    EKString m_strPath;
    EKString m_strTempPath;
    std::map<EKString, Entry> m_entries;
};

} // namespace EKC
