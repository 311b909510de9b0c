// EKStream: the engine's binary stream interface with little-endian number and string forms.
#pragma once

#include <cstdint>

#include "ekstring.h"

namespace EKC {

// How a stream is opened: 1 write (a file is created or truncated), 2 read, 3 read and write
// (the content is kept; a missing file is created).
enum EKStreamDirection
{
    EKStreamWrite = 1,
    EKStreamRead = 2,
    EKStreamReadWrite = 3
};

// A positioned byte stream. Numbers are written and read little-endian; a string is its u32
// byte length followed by its bytes. A short read zeroes the value and marks the stream failed.
class EKStream
{
public:
    virtual ~EKStream() = default;

    // Bytes written or read, which may be fewer than asked.
    virtual uint64_t Save(const void* data, uint64_t size) = 0;
    virtual uint64_t Load(void* data, uint64_t size) = 0;
    // Moves to an offset from the start.
    virtual bool SetPosition(uint64_t position) = 0;
    virtual uint64_t GetPosition() = 0;
    // Bytes the stream holds, whatever the position.
    virtual uint64_t GetLength() = 0;
    virtual bool IsOpen() const = 0;
    // False when buffered data could not be written out.
    virtual bool Close() = 0;

    // Same as GetLength: the total number of bytes held, before and after reading.
    uint64_t GetSpace() { return GetLength(); }

    // True once a read or write came up short; Open clears it.
    bool IsFailed() const { return m_bFailed; }

    EKStream& operator<<(bool v) { return PutUnsigned(v ? 1 : 0, 1); }
    EKStream& operator<<(char v) { return PutUnsigned((uint8_t)v, 1); }
    EKStream& operator<<(signed char v) { return PutUnsigned((uint8_t)v, 1); }
    EKStream& operator<<(unsigned char v) { return PutUnsigned(v, 1); }
    EKStream& operator<<(short v) { return PutUnsigned((uint16_t)v, 2); }
    EKStream& operator<<(unsigned short v) { return PutUnsigned(v, 2); }
    EKStream& operator<<(int v) { return PutUnsigned((uint32_t)v, 4); }
    EKStream& operator<<(unsigned int v) { return PutUnsigned(v, 4); }
    EKStream& operator<<(long v) { return PutUnsigned((uint64_t)v, 8); }
    EKStream& operator<<(unsigned long v) { return PutUnsigned(v, 8); }
    EKStream& operator<<(long long v) { return PutUnsigned((uint64_t)v, 8); }
    EKStream& operator<<(unsigned long long v) { return PutUnsigned(v, 8); }
    EKStream& operator<<(float v);
    EKStream& operator<<(double v);
    EKStream& operator<<(const EKString& v);
    // Text goes out in the string form (never as a pointer converted to bool).
    EKStream& operator<<(const char* v) { return *this << EKString(v); }

    EKStream& operator>>(bool& v);
    EKStream& operator>>(char& v) { v = (char)GetUnsigned(1); return *this; }
    EKStream& operator>>(signed char& v) { v = (signed char)GetUnsigned(1); return *this; }
    EKStream& operator>>(unsigned char& v) { v = (unsigned char)GetUnsigned(1); return *this; }
    EKStream& operator>>(short& v) { v = (short)GetUnsigned(2); return *this; }
    EKStream& operator>>(unsigned short& v) { v = (unsigned short)GetUnsigned(2); return *this; }
    EKStream& operator>>(int& v) { v = (int)GetUnsigned(4); return *this; }
    EKStream& operator>>(unsigned int& v) { v = (unsigned int)GetUnsigned(4); return *this; }
    EKStream& operator>>(long& v) { v = (long)GetUnsigned(8); return *this; }
    EKStream& operator>>(unsigned long& v) { v = (unsigned long)GetUnsigned(8); return *this; }
    EKStream& operator>>(long long& v) { v = (long long)GetUnsigned(8); return *this; }
    EKStream& operator>>(unsigned long long& v) { v = GetUnsigned(8); return *this; }
    EKStream& operator>>(float& v);
    EKStream& operator>>(double& v);
    EKStream& operator>>(EKString& v);

protected:
    EKStream& PutUnsigned(uint64_t value, int bytes);
    uint64_t GetUnsigned(int bytes);

    bool m_bFailed = false;
};

} // namespace EKC
