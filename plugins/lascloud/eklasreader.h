// EKLasReader: a bounded reader of the points of LAS 1.0 to 1.4 files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ekstring.h"

namespace EKC {

// What the reader takes from the public header block (offsets from the file's start):
// "LASF" at 0, version major/minor u8 at 24/25, header size u16 at 94, offset to points u32 at
// 96, point format u8 at 104, record length u16 at 105, legacy point count u32 at 107 (in LAS
// 1.4 the u64 at 247 when that is 0), scales 3 x f64 at 131, offsets 3 x f64 at 155.
// All fields are little-endian.
struct EKLasHeader
{
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    uint16_t headerSize = 0;
    uint32_t pointOffset = 0;
    uint8_t pointFormat = 0;
    uint16_t recordLength = 0;
    // Points the header declares.
    uint64_t declaredCount = 0;
    double scale[3] = {1.0, 1.0, 1.0};
    double offset[3] = {0.0, 0.0, 0.0};
};

// One block of points: coordinates (int32 x scale + offset) and RGB parts (0 without colour).
struct EKLasPointBlock
{
    std::vector<double> xyz;
    std::vector<uint16_t> rgb;
    size_t Count() const { return xyz.size() / 3; }
};

// Reads the header, checks it against the file's size, then hands the points out in blocks.
// The number of points is the header's, clamped to the records the file holds; nothing is
// allocated from header values beyond one block.
class EKLasReader
{
public:
    EKLasReader() = default;
    ~EKLasReader();

    EKLasReader(const EKLasReader&) = delete;
    EKLasReader& operator=(const EKLasReader&) = delete;

    // False, with one log line, when the file cannot be opened, has no "LASF" signature, is
    // shorter than its version's header, has compressed points (format bit 7) or records too
    // short for coordinates.
    bool Open(const EKString& path);
    const EKLasHeader& GetHeader() const { return m_Header; }
    // Points that will be read: the declared count, at most what the file holds.
    uint64_t GetPointCount() const { return m_nPointCount; }
    // Byte offset of the RGB parts in a record of the header's format, or -1 without colour.
    static int ColorOffset(uint8_t pointFormat);

    // Fills block with the next points (at most maxPoints); false when none are left or the
    // file ends early.
    bool ReadBlock(EKLasPointBlock& block, size_t maxPoints);

private:
    bool ReadHeader(uint64_t fileSize);

    std::FILE* m_pFile = nullptr;
    EKString m_strPath;
    EKLasHeader m_Header;
    uint64_t m_nPointCount = 0;
    uint64_t m_nPointsRead = 0;
    int m_nColorOffset = -1;
    std::vector<unsigned char> m_Buffer;
};

} // namespace EKC
