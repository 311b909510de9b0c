/*
 * Paints rectangles, gradients, stretched pictures, frames and glyph bits into a block of memory
 * held by the canvas. Solid shapes come down to FillRect, which clips them: effects split into
 * gradients, gradients into bands, a frame into four strips. Pictures and glyphs write their
 * pixels themselves and do their own clipping. Callers count y downwards while memory starts with
 * the bottom row, so rows are found through RowFromTop. Nothing blends, so the order of calls
 * decides what shows.
 */
#include "eklabelcanvasgl.h"

#include <algorithm>
#include <vector>

#include "ekcolor3.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "eksystemfontglyphgl.h"

namespace EKC {

namespace {

// Tied to the shifts by 6 in BandColour and FillGradient, which divide by 64; change them
// together.
const int kBands = 64;

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

// The weights add up to 64, so a channel stays within 255 and cannot spill into its neighbour.
// From 0 to 255, band 32 gives 8160 >> 6 = 127 and the last band, 63, gives 251, so the end colour
// is approached but not reached.
uint32_t BandColour(uint32_t from, uint32_t to, uint32_t band)
{
    uint32_t colour = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        colour |= ((Channel(to, shift) * band + Channel(from, shift) * (kBands - band)) >> 6) << shift;
    return colour;
}

void PutPixel(unsigned char* pixel, uint32_t colour)
{
    pixel[0] = static_cast<unsigned char>(Channel(colour, 16));
    pixel[1] = static_cast<unsigned char>(Channel(colour, 8));
    pixel[2] = static_cast<unsigned char>(Channel(colour, 0));
}

} // namespace

// The row size is computed from the clamped width, so the members must stay declared in this
// order. A width of 3 needs 9 bytes and takes 12. The trailing () zeroes the pixels, which makes
// the picture black.
EKLabelCanvasGL::EKLabelCanvasGL(int width, int height)
    : m_nWidth(std::max(width, 0)),
      m_nHeight(std::max(height, 0)),
      m_nRowBytes(EKImgUtility::GetAlignWidth4Bytes(m_nWidth * 24)),
      m_pData(new unsigned char[size_t(m_nRowBytes) * size_t(m_nHeight)]())
{
}

uint32_t EKLabelCanvasGL::ToCOLORREF(const EKColor3& colour)
{
    // Going through int keeps small negative values defined, and the mask wraps instead of
    // saturating: 0.5 gives 127, 2.0 gives 510 & 255 = 254.
    const auto byte = [](float value) { return uint32_t(int(value * 255.0f)) & 0xFFu; };
    return byte(colour.r) | (byte(colour.g) << 8) | (byte(colour.b) << 16);
}

void EKLabelCanvasGL::FillRect(const EKRect2i& rect, uint32_t colour)
{
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, m_nWidth);
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, m_nHeight);
    if (left >= right || top >= bottom)
        return;
    unsigned char pattern[3];
    PutPixel(pattern, colour);
    for (int y = top; y < bottom; ++y)
    {
        unsigned char* pixel = RowFromTop(y) + size_t(left) * 3;
        for (int x = left; x < right; ++x, pixel += 3)
            std::copy(pattern, pattern + 3, pixel);
    }
}

void EKLabelCanvasGL::FillGradient(const EKRect2i& rect, uint32_t from, uint32_t to, bool horizontal)
{
    const int origin = horizontal ? rect.left : rect.top;
    const int extent = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    for (int band = 0; band < kBands; ++band)
    {
        // Each band ends where the next one starts, so no gap or overlap arises. An extent of 100
        // gives 0 to 1, then 1 to 3, and the last band ends at exactly 100.
        const int start = origin + ((band * extent) >> 6);
        const int end = origin + (((band + 1) * extent) >> 6);
        // Extents below 64 leave some bands empty; with 10 pixels the first band painted is band
        // 6.
        if (start == end)
            continue;
        const uint32_t colour = BandColour(from, to, uint32_t(band));
        if (horizontal)
            FillRect(EKRect2i(start, rect.top, end, rect.bottom), colour);
        else
            FillRect(EKRect2i(rect.left, start, rect.right, end), colour);
    }
}

void EKLabelCanvasGL::FillEffect(int effect, const EKRect2i& rect, uint32_t begin, uint32_t middle, uint32_t end)
{
    // With an odd size the second half gets the extra pixel: a width of 5 splits into 2 and 3.
    const int midX = rect.left + (rect.right - rect.left) / 2;
    const int midY = rect.top + (rect.bottom - rect.top) / 2;
    const EKRect2i leftHalf(rect.left, rect.top, midX, rect.bottom);
    const EKRect2i rightHalf(midX, rect.top, rect.right, rect.bottom);
    const EKRect2i topHalf(rect.left, rect.top, rect.right, midY);
    const EKRect2i bottomHalf(rect.left, midY, rect.right, rect.bottom);
    switch (effect)
    {
    case 1:
        FillGradient(rect, begin, end, true);
        break;
    case 2:
        FillGradient(rect, begin, end, false);
        break;
    case 3:
        FillGradient(leftHalf, begin, end, true);
        FillGradient(rightHalf, end, begin, true);
        break;
    case 4:
        FillGradient(topHalf, begin, end, false);
        FillGradient(bottomHalf, end, begin, false);
        break;
    case 5:
        FillGradient(leftHalf, begin, middle, true);
        FillGradient(rightHalf, middle, end, true);
        break;
    case 6:
        FillGradient(topHalf, begin, middle, false);
        FillGradient(bottomHalf, middle, end, false);
        break;
    default:
        FillRect(rect, begin);
        break;
    }
}

void EKLabelCanvasGL::DrawImage(const EKImageData& image, const EKRect2i& rect)
{
    const int sourceWidth = image.GetWidth();
    const int sourceHeight = image.GetHeight();
    if (!image.HasPixels() || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // Source rows are padded by the same rule as the canvas rows.
    const int sourceRowBytes = EKImgUtility::GetAlignWidth4Bytes(sourceWidth * 24);
    std::vector<unsigned char> source(size_t(sourceRowBytes) * size_t(sourceHeight));
    if (!image.GenBGRData(source.data()))
        return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    // Only the loop bounds are clipped. The scale below still uses the full rectangle, so a
    // picture hanging over the edge is cropped, not squeezed, and the source indices stay in
    // range.
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, m_nHeight);
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, m_nWidth);
    for (int y = top; y < bottom; ++y)
    {
        // Both pictures keep their bottom row first; the stretch maps top to top.
        const int sourceY = int(int64_t(y - rect.top) * sourceHeight / height);
        const unsigned char* sourceRow = source.data() + size_t(sourceHeight - 1 - sourceY) * size_t(sourceRowBytes);
        unsigned char* pixel = RowFromTop(y) + size_t(left) * 3;
        for (int x = left; x < right; ++x, pixel += 3)
        {
            // Widened to 64 bits so the product cannot overflow. Stretching 50 pixels onto 100
            // takes offset 99 to source column 49.
            const int sourceX = int(int64_t(x - rect.left) * sourceWidth / width);
            std::copy(sourceRow + size_t(sourceX) * 3, sourceRow + size_t(sourceX) * 3 + 3, pixel);
        }
    }
}

// The strips overlap in the corners, which is harmless with one colour; a thickness of 0 or less
// paints nothing.
void EKLabelCanvasGL::DrawFrame(int thickness, uint32_t colour)
{
    FillRect(EKRect2i(0, 0, m_nWidth, thickness), colour);
    FillRect(EKRect2i(0, m_nHeight - thickness, m_nWidth, m_nHeight), colour);
    FillRect(EKRect2i(0, 0, thickness, m_nHeight), colour);
    FillRect(EKRect2i(m_nWidth - thickness, 0, m_nWidth, m_nHeight), colour);
}

void EKLabelCanvasGL::DrawGlyph(const EKMonoGlyphGL& glyph, int x, int baseline, uint32_t colour)
{
    for (int row = 0; row < glyph.height; ++row)
    {
        // Glyph rows count upwards from glyph.bottom. With the baseline at 12, bottom 0 puts row 0
        // at y 11, and bottom -2 puts it at 13, below the baseline.
        const int y = baseline - 1 - (glyph.bottom + row);
        if (y < 0 || y >= m_nHeight)
            continue;
        unsigned char* line = RowFromTop(y);
        for (int column = 0; column < glyph.width; ++column)
        {
            const int px = x + glyph.left + column;
            if (px >= 0 && px < m_nWidth && glyph.IsSet(column, row))
                PutPixel(line + size_t(px) * 3, colour);
        }
    }
}

} // namespace EKC
