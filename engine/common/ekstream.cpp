/*
 * Turns numbers and strings into bytes and back on top of the Save and Load that a concrete stream
 * supplies. Numbers pass through PutUnsigned and GetUnsigned, so the byte order does not depend on
 * the host. A short transfer sets m_bFailed and nothing here clears it, so a caller can chain
 * operators and test IsFailed once at the end.
 */
#include "ekstream.h"

#include <cstring>
#include <string>

namespace EKC {

EKStream& EKStream::PutUnsigned(uint64_t value, int bytes)
{
    unsigned char buf[8];
    // bytes may be at most 8, the size of buf. With bytes 2, 0x1234 is stored as 0x34, 0x12.
    for (int i = 0; i < bytes; ++i)
        buf[i] = (unsigned char)(value >> (8 * i));
    if (Save(buf, (uint64_t)bytes) != (uint64_t)bytes)
        m_bFailed = true;
    return *this;
}

uint64_t EKStream::GetUnsigned(int bytes)
{
    unsigned char buf[8];
    if (Load(buf, (uint64_t)bytes) != (uint64_t)bytes)
    {
        m_bFailed = true;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= (uint64_t)buf[i] << (8 * i);
    return value;
}

EKStream& EKStream::operator<<(float v)
{
    uint32_t bits;
    // Copies the bit pattern, since a numeric conversion would drop the fraction: 1.0f goes out as
    // 0x3F800000.
    std::memcpy(&bits, &v, sizeof(bits));
    return PutUnsigned(bits, 4);
}

EKStream& EKStream::operator<<(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return PutUnsigned(bits, 8);
}

EKStream& EKStream::operator<<(const EKString& v)
{
    PutUnsigned((uint32_t)v.GetLength(), 4);
    if (v.GetLength() > 0 && Save(v.Cstr(), (uint64_t)v.GetLength()) != (uint64_t)v.GetLength())
        m_bFailed = true;
    return *this;
}

EKStream& EKStream::operator>>(bool& v)
{
    v = GetUnsigned(1) != 0;
    return *this;
}

EKStream& EKStream::operator>>(float& v)
{
    const uint32_t bits = (uint32_t)GetUnsigned(4);
    std::memcpy(&v, &bits, sizeof(v));
    return *this;
}

EKStream& EKStream::operator>>(double& v)
{
    const uint64_t bits = GetUnsigned(8);
    std::memcpy(&v, &bits, sizeof(v));
    return *this;
}

EKStream& EKStream::operator>>(EKString& v)
{
    v.Empty();
    const uint64_t length = GetUnsigned(4);
    // The failure may also stem from an earlier operation; the text then stays empty and its bytes
    // are left unread.
    if (m_bFailed || length == 0)
        return *this;
    // A damaged length must not make us allocate more than the stream can still give.
    const uint64_t position = GetPosition();
    const uint64_t total = GetLength();
    // The position is tested first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (position > total || length > total - position)
    {
        m_bFailed = true;
        return *this;
    }
    std::string bytes((size_t)length, '\0');
    if (Load(&bytes[0], length) != length)
    {
        m_bFailed = true;
        return *this;
    }
    v = EKString(std::move(bytes));
    return *this;
}

} // namespace EKC
