// EKZRPLayoutWriter: the one writer of ".zrp" pyramid files, written under a temporary name.
#pragma once

#include <cstdint>
#include <vector>

#include "ekarray.h"
#include "ekfstream.h"
#include "ekleveindexlinfo.h"
#include "ekstring.h"
#include "ekzrpheader.h"

namespace EKC {

// Lays out a pyramid file: the header at 0 (zero-padded to 180), the u64 index size S at 180,
// S / 12 index entries (u64 blob offset, u32 length, little-endian; length 0 = no data) from
// 188, then the blobs. The file is written beside its path under a temporary name; only Commit
// puts it at the path, so a failed or cancelled run leaves any older pyramid as it was.
// Discard, or destruction without a commit, removes the temporary file.
class EKZRPLayoutWriter
{
public:
    static const int INDEX_SIZE_POS = 180;
    static const int INDEX_POS = 188;
    static const int ENTRY_SIZE = 12;

    EKZRPLayoutWriter() = default;
    ~EKZRPLayoutWriter();

    EKZRPLayoutWriter(const EKZRPLayoutWriter&) = delete;
    EKZRPLayoutWriter& operator=(const EKZRPLayoutWriter&) = delete;

    // Creates the temporary file for path and saves the header; false when it cannot be made.
    bool Open(const EKString& strPath, const EKZRPHeader& header);
    // The file being written, which a reader may open after Flush.
    const EKString& GetTempPath() const { return m_strTempPath; }
    const EKString& GetPath() const { return m_strPath; }
    // The open stream, for callers that copy into it themselves.
    EKFStream& GetStream() { return m_stream; }
    bool Flush();

    // Writes S = 12 × nEntries at 180 and zero-fills the index (whole MiB beyond 1 MiB); the end
    // position becomes 188 + S.
    bool WriteIndex(uint64_t nEntries);
    // Where the next blob goes.
    uint64_t GetEndPos() const { return m_nEndPos; }

    // Position of the entry of item (level, row, column) in a file with these level records;
    // false when the level has no record or the item lies outside its rectangle.
    static bool EntryPos(const EKArray<EKLeveIndexlInfo>& records, int nLevel, int nRow, int nCol, uint64_t& nPos);

    bool WriteEntry(uint64_t nEntryPos, uint64_t nOffset, uint32_t nLength);
    // Appends the blob at the end position and points the entry at it.
    bool AppendBlob(uint64_t nEntryPos, const unsigned char* pData, uint32_t nLength);
    // Copies nLength bytes of another stream, from its current position, to the end position
    // in pieces of the caller's buffer (a file stream in the kernel, where the system can);
    // nOffset tells where they landed. Entries are the
    // caller's to patch.
    bool AppendRun(EKStream& from, uint64_t nLength, unsigned char* pBuffer, uint64_t nBufferSize, uint64_t& nOffset);
    // Writes over the entry's old blob when the new one is not longer, else appends it.
    bool ReplaceBlob(uint64_t nEntryPos, const unsigned char* pData, uint32_t nLength);
    // The item's blob; false for no data (outside its level's rectangle, or length 0).
    bool ReadItem(const EKArray<EKLeveIndexlInfo>& records, int nLevel, int nRow, int nCol,
                  std::vector<unsigned char>& data);

    // Closes the file and makes it the one at the path (synced, renamed over it). False, with
    // the temporary file removed and the path untouched, when that fails.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    bool ReadEntry(uint64_t nEntryPos, uint64_t& nOffset, uint32_t& nLength);
    bool WriteZeros(uint64_t nCount);

    EKString m_strPath;
    EKString m_strTempPath;
    EKFStream m_stream;
    uint64_t m_nEndPos = 0;
};

} // namespace EKC
