/*
 * Reads LAS points in two stages. Open measures the file and has ReadHeader check the header,
 * clamp the point count and leave the file at the first record; ReadBlock then reads forward from
 * there without seeking, decoding records into doubles and colour parts. Open must therefore
 * succeed before the first ReadBlock, and one reader serves one file.
 */
#include "eklasreader.h"

#include <cstring>

#include "ekfile.h"

namespace EKC {

namespace {

// Header sizes that LAS 1.0-1.2, 1.3 and 1.4 define.
constexpr uint16_t kHeaderSize12 = 227;
constexpr uint16_t kHeaderSize13 = 235;
// The largest of the three, so it also sizes the buffer in ReadHeader.
constexpr uint16_t kHeaderSize14 = 375;
// X, Y and Z as int32 open every record.
constexpr uint16_t kCoordinateBytes = 12;

// Fields may lie at odd offsets, such as the record length at 105, so the bytes are copied instead
// of read through a cast pointer. Nothing is swapped: the host must be little-endian.
template <typename T>
T ReadLE(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

uint16_t RequiredHeaderSize(uint8_t major, uint8_t minor)
{
    if (major != 1 || minor <= 2)
        return kHeaderSize12;
    return minor == 3 ? kHeaderSize13 : kHeaderSize14;
}

} // namespace

EKLasReader::~EKLasReader()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

// The colour follows the fixed fields: 20 bytes in format 2, 8 more for the GPS time in 3 and 5,
// and 30 in the newer 7, 8 and 10.
int EKLasReader::ColorOffset(uint8_t pointFormat)
{
    switch (pointFormat)
    {
    case 2: return 20;
    case 3:
    case 5: return 28;
    case 7:
    case 8:
    case 10: return 30;
    default: return -1;
    }
}

bool EKLasReader::Open(const EKString& path)
{
    m_strPath = path;
    m_pFile = std::fopen(path.Cstr(), "rb");
    if (m_pFile == nullptr)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s cannot be opened", path.Cstr());
        return false;
    }
    if (fseeko(m_pFile, 0, SEEK_END) != 0)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s cannot be read", path.Cstr());
        return false;
    }
    const off_t size = ftello(m_pFile);
    return size >= 0 && ReadHeader(uint64_t(size));
}

bool EKLasReader::ReadHeader(uint64_t fileSize)
{
    const char* path = m_strPath.Cstr();
    // Bytes past the end of a short file stay 0. A 10-byte file with the right signature thus
    // reads as version 0.0, which needs 227 bytes, and is refused below; a 300-byte LAS 1.2 file
    // passes that test.
    unsigned char raw[kHeaderSize14] = {};
    const size_t got = fileSize < kHeaderSize14 ? size_t(fileSize) : kHeaderSize14;
    if (fseeko(m_pFile, 0, SEEK_SET) != 0 || std::fread(raw, 1, got, m_pFile) != got || got < 4 ||
        std::memcmp(raw, "LASF", 4) != 0)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s is not a LAS file", path);
        return false;
    }
    EKLasHeader& h = m_Header;
    h.versionMajor = raw[24];
    h.versionMinor = raw[25];
    const uint16_t required = RequiredHeaderSize(h.versionMajor, h.versionMinor);
    h.headerSize = ReadLE<uint16_t>(raw + 94);
    if (got < required || h.headerSize < required)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s has a header shorter than LAS %d.%d needs", path,
                             h.versionMajor, h.versionMinor);
        return false;
    }
    h.pointOffset = ReadLE<uint32_t>(raw + 96);
    h.pointFormat = raw[104];
    h.recordLength = ReadLE<uint16_t>(raw + 105);
    h.declaredCount = ReadLE<uint32_t>(raw + 107);
    // The 32-bit field cannot hold larger counts. The 64-bit one is read only when the size check
    // above has proved that all 375 bytes are there.
    if (h.declaredCount == 0 && required >= kHeaderSize14)
        h.declaredCount = ReadLE<uint64_t>(raw + 247);
    for (int i = 0; i < 3; ++i)
    {
        h.scale[i] = ReadLE<double>(raw + 131 + 8 * i);
        h.offset[i] = ReadLE<double>(raw + 155 + 8 * i);
    }
    // Catches compressed points under a .las name, which the plug-in's test of the extension lets
    // through.
    if (h.pointFormat & 0x80)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s holds compressed points, which cannot be read", path);
        return false;
    }
    // Also keeps the division by the record length below from dividing by zero.
    if (h.recordLength < kCoordinateBytes)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s has %d-byte point records", path, int(h.recordLength));
        return false;
    }
    const int colorOffset = ColorOffset(h.pointFormat);
    // Format 3 needs 28 + 6 = 34 bytes; with a shorter record the colour is ignored, so that
    // ReadBlock stays inside each record.
    m_nColorOffset = colorOffset >= 0 && colorOffset + 6 <= h.recordLength ? colorOffset : -1;

    // A partial last record does not count: 1000 bytes with points at 227 and 34-byte records hold
    // 773 / 34 = 22. The comparison keeps the unsigned subtraction from wrapping.
    const uint64_t available = fileSize > h.pointOffset ? (fileSize - h.pointOffset) / h.recordLength : 0;
    m_nPointCount = h.declaredCount;
    if (m_nPointCount > available)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s declares %llu points but holds %llu", path,
                             static_cast<unsigned long long>(h.declaredCount),
                             static_cast<unsigned long long>(available));
        m_nPointCount = available;
    }
    return fseeko(m_pFile, off_t(h.pointOffset), SEEK_SET) == 0;
}

bool EKLasReader::ReadBlock(EKLasPointBlock& block, size_t maxPoints)
{
    const uint64_t left = m_nPointCount - m_nPointsRead;
    const size_t n = left < maxPoints ? size_t(left) : maxPoints;
    block.xyz.resize(n * 3);
    block.rgb.resize(n * 3);
    if (n == 0)
        return false;
    const size_t record = m_Header.recordLength;
    m_Buffer.resize(n * record);
    if (std::fread(m_Buffer.data(), record, n, m_pFile) != n)
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s ends inside its points", m_strPath.Cstr());
        block.xyz.clear();
        block.rgb.clear();
        // Makes later calls return false at once, without a second log line.
        m_nPointsRead = m_nPointCount;
        return false;
    }
    const double* scale = m_Header.scale;
    const double* offset = m_Header.offset;
    double* xyz = block.xyz.data();
    uint16_t* rgb = block.rgb.data();
    const unsigned char* p = m_Buffer.data();
    // Steps by the declared length, so extra bytes after the known fields are skipped.
    for (size_t i = 0; i < n; ++i, p += record)
    {
        xyz[3 * i] = ReadLE<int32_t>(p) * scale[0] + offset[0];
        xyz[3 * i + 1] = ReadLE<int32_t>(p + 4) * scale[1] + offset[1];
        xyz[3 * i + 2] = ReadLE<int32_t>(p + 8) * scale[2] + offset[2];
        // Zeros are written out because a reused block still holds the parts of the last one.
        if (m_nColorOffset >= 0)
        {
            rgb[3 * i] = ReadLE<uint16_t>(p + m_nColorOffset);
            rgb[3 * i + 1] = ReadLE<uint16_t>(p + m_nColorOffset + 2);
            rgb[3 * i + 2] = ReadLE<uint16_t>(p + m_nColorOffset + 4);
        }
        else
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = 0;
    }
    m_nPointsRead += n;
    return true;
}

} // namespace EKC
