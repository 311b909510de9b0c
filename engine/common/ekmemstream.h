// EKMemStream: a binary stream over a caller's buffer.
#pragma once

#include "ekstream.h"

namespace EKC {

// Reads and writes inside a fixed buffer that the caller owns and keeps alive while open.
class EKMemStream : public EKStream
{
public:
    EKMemStream() = default;

    // Direction 1 starts empty (length 0) and writes up to size bytes; 2 and 3 hold all size
    // bytes of the buffer (2 read only).
    bool Open(void* buffer, uint64_t size, int direction);

    uint64_t Save(const void* data, uint64_t size) override;
    uint64_t Load(void* data, uint64_t size) override;
    // Within the buffer (reading: within the length).
    bool SetPosition(uint64_t position) override;
    uint64_t GetPosition() override { return m_nPosition; }
    uint64_t GetLength() override { return m_nLength; }
    bool IsOpen() const override { return m_pBuffer != nullptr; }
    bool Close() override;

private:
    unsigned char* m_pBuffer = nullptr;
    uint64_t m_nCapacity = 0;
    uint64_t m_nLength = 0;
    uint64_t m_nPosition = 0;
    int m_nDirection = 0;
};

} // namespace EKC
