// EKFStream: a buffered binary file stream.
#pragma once

#include <cstdio>
#include <memory>

#include "ekstream.h"

namespace EKC {

// A file opened with a direction (EKStreamDirection) and a buffer size.
class EKFStream : public EKStream
{
public:
    EKFStream() = default;
    ~EKFStream() override;

    EKFStream(const EKFStream&) = delete;
    EKFStream& operator=(const EKFStream&) = delete;

    // 1 creates or truncates for writing, 2 reads an existing file, 3 reads and writes,
    // keeping the content and creating a missing file. A stream already open is closed first.
    bool Open(const EKString& path, int direction, int bufferSize = 8192);

    uint64_t Save(const void* data, uint64_t size) override;
    uint64_t Load(void* data, uint64_t size) override;
    bool SetPosition(uint64_t position) override;
    uint64_t GetPosition() override;
    uint64_t GetLength() override;
    bool IsOpen() const override { return m_pFile != nullptr; }
    // The open file's descriptor, with what was written so far flushed to it, or -1; for
    // in-kernel copies, after which the caller sets the position again.
    int GetDescriptor();
    bool Close() override;

protected:
    // The file ready for the next read or write: stdio needs a seek between the two.
    FILE* FileFor(bool write);

private:
    FILE* m_pFile = nullptr;
    int m_nDirection = 0;
    int m_nLastOp = 0; // 0 none, 1 read, 2 write
    std::unique_ptr<char[]> m_buffer;
};

} // namespace EKC
