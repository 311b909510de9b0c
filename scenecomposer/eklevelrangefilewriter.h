// EKLevelRangeFileWriter: writes a level range tile file: a zeroed index, then blobs appended
// with their entries patched.
#pragma once

#include <cstdint>

#include "ekfstream.h"
#include "ekstring.h"

namespace EKC {

// The index of nEntries 12-byte entries is zero-filled at Open (in whole MiB when it is larger
// than 1 MiB, so the file is at least that long); the first blob still goes right after the
// index. The file stays on disk after Close.
class EKLevelRangeFileWriter
{
public:
    // Creates or opens the file (read and write, kept content) and writes the zero index.
    bool Open(const EKString& strPath, uint64_t nEntries);
    bool IsOpen() const { return m_stream.IsOpen(); }
    // Writes the blob at the end position and points entry nEntry at it.
    bool Append(uint64_t nEntry, const unsigned char* pBytes, unsigned int nLength);
    bool Close() { return m_stream.Close(); }

private:
    EKFStream m_stream;
    uint64_t m_nEndPos = 0;
};

} // namespace EKC
