// EKByteWriter, EKByteReader: little-endian records in memory for the engine's own file forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ekstring.h"

namespace EKC {

// Appends numbers (little-endian), strings (u32 byte length + bytes) and arrays to a growing buffer.
class EKByteWriter
{
public:
    void PutU8(uint8_t v) { m_bytes.push_back(v); }
    void PutI32(int32_t v) { PutU32((uint32_t)v); }
    void PutU32(uint32_t v);
    void PutU64(uint64_t v);
    void PutF32(float v);
    void PutF64(double v);
    void PutString(const EKString& v);
    void PutBytes(const void* data, size_t size);
    // x, y and z of a point or vector as three f64.
    template <class V>
    void PutXYZ(const V& v)
    {
        PutF64(v.x);
        PutF64(v.y);
        PutF64(v.z);
    }
    // Elements in the byte order of the file, without a count.
    void PutF32s(const float* values, size_t count);
    void PutU32s(const uint32_t* values, size_t count);
    void PutU16s(const uint16_t* values, size_t count);
    // Overwrites 8 bytes written earlier (offsets known only later).
    void PatchU64(size_t offset, uint64_t v);

    size_t GetSize() const { return m_bytes.size(); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    std::vector<uint8_t>& GetBytes() { return m_bytes; }

private:
    template <class T>
    void PutArray(const T* values, size_t count);

    std::vector<uint8_t> m_bytes;
};

// Reads what EKByteWriter writes from a caller's buffer. Every read checks the bytes left; the
// first short read marks the reader failed and every later read gives zeroes, so a parser can
// read a whole record and check IsFailed once.
class EKByteReader
{
public:
    EKByteReader(const void* data, uint64_t size) : m_pData((const uint8_t*)data), m_nSize(size) {}

    uint8_t GetU8();
    int32_t GetI32() { return (int32_t)GetU32(); }
    uint32_t GetU32();
    uint64_t GetU64();
    float GetF32();
    double GetF64();
    // A string whose length runs past the end fails without allocating.
    EKString GetString();
    // A point or vector written by PutXYZ.
    template <class V>
    V GetXYZ()
    {
        V v;
        v.x = GetF64();
        v.y = GetF64();
        v.z = GetF64();
        return v;
    }
    bool GetBytes(void* out, uint64_t size);
    // A u32 count of elements of elementSize bytes each; fails (and gives 0) when they cannot
    // all be in the bytes left, so callers may allocate count elements safely.
    uint32_t GetCount(uint64_t elementSize);
    // count elements into out (resized); the same bounds check as GetCount.
    bool GetF32s(std::vector<float>& out, uint64_t count);
    bool GetU32s(std::vector<uint32_t>& out, uint64_t count);
    bool GetU16s(std::vector<uint16_t>& out, uint64_t count);

    bool IsFailed() const { return m_bFailed; }
    void SetFailed() { m_bFailed = true; }
    uint64_t GetPosition() const { return m_nPosition; }
    bool SetPosition(uint64_t position);
    uint64_t GetRemaining() const { return m_nSize - m_nPosition; }
    const uint8_t* GetCurrent() const { return m_pData + m_nPosition; }

private:
    // True when size more bytes are there; else marks the reader failed.
    bool Need(uint64_t size);
    template <class T>
    bool GetArray(std::vector<T>& out, uint64_t count);

    const uint8_t* m_pData;
    uint64_t m_nSize;
    uint64_t m_nPosition = 0;
    bool m_bFailed = false;
};

} // namespace EKC
