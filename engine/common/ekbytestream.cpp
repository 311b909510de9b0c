/*
 * Moves numbers, strings and arrays between memory and a little-endian byte buffer. The writer
 * appends to m_bytes; its float forms go through the integer ones, while arrays are copied whole.
 * The reader keeps a position that never passes m_nSize and checks the bytes left before it
 * touches the buffer. Its failed flag is sticky: nothing here clears it, and later reads yield
 * zeroes, empty strings or false.
 */
#include "ekbytestream.h"

#include <cstring>

namespace EKC {

// Arrays are copied as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the array copies assume a little-endian host");

namespace {

// Shifts out the lowest byte first, whatever the host order: 0x0102 over 4 bytes becomes 02 01 00
// 00.
template <class T>
void PutLittle(std::vector<uint8_t>& out, T v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t((uint64_t)v >> (8 * i)));
}

uint64_t GetLittle(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

} // namespace

void EKByteWriter::PutU32(uint32_t v) { PutLittle(m_bytes, v, 4); }
void EKByteWriter::PutU64(uint64_t v) { PutLittle(m_bytes, v, 8); }

void EKByteWriter::PutF32(float v)
{
    uint32_t bits;
    // Copying the bits keeps the exact pattern, NaN payloads included, where a cast would convert
    // the value.
    std::memcpy(&bits, &v, 4);
    PutU32(bits);
}

void EKByteWriter::PutF64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU64(bits);
}

void EKByteWriter::PutString(const EKString& v)
{
    const std::string& s = v.Str();
    PutU32((uint32_t)s.size());
    PutBytes(s.data(), s.size());
}

void EKByteWriter::PutBytes(const void* data, size_t size)
{
    if (size > 0)
        m_bytes.insert(m_bytes.end(), (const uint8_t*)data, (const uint8_t*)data + size);
}

void EKByteWriter::PutF32s(const float* values, size_t count) { PutArray(values, count); }
void EKByteWriter::PutU32s(const uint32_t* values, size_t count) { PutArray(values, count); }
void EKByteWriter::PutU16s(const uint16_t* values, size_t count) { PutArray(values, count); }

template <class T>
void EKByteWriter::PutArray(const T* values, size_t count)
{
    if (count == 0)
        return;
    const size_t start = m_bytes.size();
    m_bytes.resize(start + count * sizeof(T));
    std::memcpy(m_bytes.data() + start, values, count * sizeof(T));
}

void EKByteWriter::PatchU64(size_t offset, uint64_t v)
{
    // Bytes that would fall past the end of the buffer are dropped; patching never grows it.
    for (int i = 0; i < 8 && offset + i < m_bytes.size(); ++i)
        m_bytes[offset + i] = uint8_t(v >> (8 * i));
}

bool EKByteReader::Need(uint64_t size)
{
    // The subtraction cannot wrap because the position stays at or below the size. Adding size to
    // the position instead could overflow for a huge 64-bit size.
    if (m_bFailed || size > m_nSize - m_nPosition)
    {
        m_bFailed = true;
        return false;
    }
    return true;
}

uint8_t EKByteReader::GetU8()
{
    if (!Need(1))
        return 0;
    return m_pData[m_nPosition++];
}

uint32_t EKByteReader::GetU32()
{
    if (!Need(4))
        return 0;
    const uint32_t v = (uint32_t)GetLittle(m_pData + m_nPosition, 4);
    m_nPosition += 4;
    return v;
}

uint64_t EKByteReader::GetU64()
{
    if (!Need(8))
        return 0;
    const uint64_t v = GetLittle(m_pData + m_nPosition, 8);
    m_nPosition += 8;
    return v;
}

float EKByteReader::GetF32()
{
    const uint32_t bits = GetU32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double EKByteReader::GetF64()
{
    const uint64_t bits = GetU64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

EKString EKByteReader::GetString()
{
    const uint32_t length = GetU32();
    // A zero length is a valid empty string and leaves the reader unfailed. After a failed length
    // read the 0 from GetU32 ends here too.
    if (length == 0 || !Need(length))
        return EKString();
    std::string s((const char*)m_pData + m_nPosition, length);
    m_nPosition += length;
    return EKString(std::move(s));
}

bool EKByteReader::GetBytes(void* out, uint64_t size)
{
    // On failure out is left untouched and the position stays where it was.
    if (!Need(size))
        return false;
    if (size > 0)
        std::memcpy(out, m_pData + m_nPosition, (size_t)size);
    m_nPosition += size;
    return true;
}

uint32_t EKByteReader::GetCount(uint64_t elementSize)
{
    // Only the count itself is consumed; the elements are still to be read. With 40 bytes left, a
    // count of 12 elements of 4 bytes needs 48 and fails.
    const uint32_t count = GetU32();
    // 32-bit count × small element size cannot overflow 64 bits.
    if (m_bFailed || (uint64_t)count * elementSize > m_nSize - m_nPosition)
    {
        m_bFailed = true;
        return 0;
    }
    return count;
}

bool EKByteReader::GetF32s(std::vector<float>& out, uint64_t count) { return GetArray(out, count); }
bool EKByteReader::GetU32s(std::vector<uint32_t>& out, uint64_t count) { return GetArray(out, count); }
bool EKByteReader::GetU16s(std::vector<uint16_t>& out, uint64_t count) { return GetArray(out, count); }

template <class T>
bool EKByteReader::GetArray(std::vector<T>& out, uint64_t count)
{
    // Cleared before the check, so a failed read leaves an empty vector rather than old contents.
    out.clear();
    // Divided, not multiplied: a 64-bit count must not wrap the check.
    if (m_bFailed || count > (m_nSize - m_nPosition) / sizeof(T))
    {
        m_bFailed = true;
        return false;
    }
    out.resize((size_t)count);
    const uint8_t* p = m_pData + m_nPosition;
    if (count > 0)
        std::memcpy(out.data(), p, (size_t)count * sizeof(T));
    m_nPosition += count * sizeof(T);
    return true;
}

bool EKByteReader::SetPosition(uint64_t position)
{
    // The end itself is a valid position, with nothing left to read. A refused move keeps the old
    // position.
    if (position > m_nSize)
    {
        m_bFailed = true;
        return false;
    }
    m_nPosition = position;
    return true;
}

} // namespace EKC
