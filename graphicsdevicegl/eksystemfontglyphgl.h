// EKMonoGlyphGL and EKOutlineGlyphGL: one character of a system font, as bitmap or as outline.
#pragma once

#include <vector>

namespace EKC {

// A one-bit glyph as glBitmap takes it: rows from the bottom up, each (width + 7) / 8 bytes,
// leftmost pixel in the high bit. Relative to the pen on the baseline the bitmap spans x from
// left to left + width and y (up) from bottom to bottom + height; advance moves the pen.
struct EKMonoGlyphGL
{
    int width = 0;
    int height = 0;
    int left = 0;
    int bottom = 0;
    int advance = 0;
    std::vector<unsigned char> bits;

    int Pitch() const { return (width + 7) / 8; }
    bool IsSet(int column, int rowFromBottom) const
    {
        return (bits[size_t(rowFromBottom) * size_t(Pitch()) + size_t(column >> 3)] & (0x80 >> (column & 7))) != 0;
    }
};

// A glyph outline flattened to closed polygons, in em units (one em = 1.0), y up. points holds
// x, y pairs; contour k runs from point contourEnds[k - 1] (0 for the first) to the point
// before contourEnds[k], closing back to its first. clockwiseFill tells that the filled side
// lies right of the contour direction.
struct EKOutlineGlyphGL
{
    std::vector<double> points;
    std::vector<size_t> contourEnds;
    double advance = 0.0;
    bool clockwiseFill = true;

    void Clear()
    {
        points.clear();
        contourEnds.clear();
        advance = 0.0;
    }
};

} // namespace EKC
