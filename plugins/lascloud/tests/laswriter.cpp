/*
 * Builds a LAS file in memory and writes it to disk, so tests can produce both good input and
 * headers that lie. MakeLas fills one zeroed buffer at fixed byte positions, the header first and
 * then one fixed-length record per point, and WriteLas saves that buffer. Record length and colour
 * position both follow from the point format, so the two switches have to stay in step.
 */
#include "laswriter.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace LasTest {

namespace {

template <typename T>
void Put(std::string& bytes, size_t at, T value)
{
    // Copies in the host's byte order without a bounds check, so the buffer must already reach at
    // + sizeof(T).
    std::memcpy(&bytes[at], &value, sizeof(T));
}

int ColorOffset(uint8_t format)
{
    switch (format)
    {
    case 2: return 20;
    case 3: return 28;
    case 7: return 30;
    default: return -1;
    }
}

} // namespace

uint16_t RecordLength(uint8_t format)
{
    switch (format)
    {
    case 2: return 26;
    case 3: return 34;
    case 7: return 36;
    default: return 20;
    }
}

std::string MakeLas(const std::vector<Point>& points, const Layout& layout)
{
    const uint16_t headerSize = layout.minor >= 4 ? 375 : (layout.minor == 3 ? 235 : 227);
    const uint16_t record = RecordLength(layout.format);
    // A negative count stands for the real number of points; others go in as given, even when
    // fewer or more records follow.
    const uint64_t declared = layout.declared < 0 ? points.size() : uint64_t(layout.declared);
    std::string bytes(headerSize + points.size() * record, '\0');
    std::memcpy(&bytes[0], "LASF", 4);
    bytes[24] = 1;
    bytes[25] = char(layout.minor);
    Put<uint16_t>(bytes, 94, headerSize);
    Put<uint32_t>(bytes, 96, headerSize);
    bytes[104] = char(layout.format);
    Put<uint16_t>(bytes, 105, record);
    Put<uint32_t>(bytes, 107, layout.legacyZero ? 0u : uint32_t(declared));
    if (layout.minor >= 4)
        Put<uint64_t>(bytes, 247, declared);
    for (int i = 0; i < 3; ++i)
    {
        Put<double>(bytes, 131 + 8 * i, layout.scale);
        Put<double>(bytes, 155 + 8 * i, layout.offset[i]);
    }
    const int colour = ColorOffset(layout.format);
    size_t at = headerSize;
    for (const Point& p : points)
    {
        const double coords[3] = {p.x, p.y, p.z};
        // Stored as a rounded integer: x 500010 with offset 400000 and scale 0.01 becomes
        // 10001000.
        for (int i = 0; i < 3; ++i)
            Put<int32_t>(bytes, at + 4 * i, int32_t(std::lround((coords[i] - layout.offset[i]) / layout.scale)));
        if (colour >= 0)
        {
            Put<uint16_t>(bytes, at + colour, p.red);
            Put<uint16_t>(bytes, at + colour + 2, p.green);
            Put<uint16_t>(bytes, at + colour + 4, p.blue);
        }
        at += record;
    }
    return bytes;
}

bool WriteLas(const std::string& path, const std::vector<Point>& points, const Layout& layout)
{
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = MakeLas(points, layout);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace LasTest
