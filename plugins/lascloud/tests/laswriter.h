// A small LAS writer for tests, fuzz seeds and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LasTest {

struct Point
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

struct Layout
{
    int minor = 2;          // LAS 1.minor; 4 writes the 375-byte header
    uint8_t format = 2;     // point data format (2, 3 or 7 carry colour)
    bool legacyZero = false; // LAS 1.4: legacy count 0, the real one in the 64-bit field
    int64_t declared = -1;  // count written to the header; -1 for the number of points
    double scale = 0.01;
    double offset[3] = {0.0, 0.0, 0.0};
};

// Record length of a point format this writer knows (2: 26, 3: 34, 7: 36, else 20).
uint16_t RecordLength(uint8_t format);
// The whole file as bytes.
std::string MakeLas(const std::vector<Point>& points, const Layout& layout);
// Writes MakeLas to path; false on failure.
bool WriteLas(const std::string& path, const std::vector<Point>& points, const Layout& layout);

} // namespace LasTest
