// EKByteOrder: little-endian reads and writes on byte buffers, for the file-format codecs.
#pragma once

#include <cstdint>
#include <vector>

namespace EKC {

// Little-endian integers at a byte pointer; the callers check the bounds.
class EKByteOrder
{
public:
    static uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t GetU32(const uint8_t* p)
    {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }

    static void PutU16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    static void PutU32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
};

} // namespace EKC
