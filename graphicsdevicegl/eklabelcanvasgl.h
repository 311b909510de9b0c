// EKLabelCanvasGL: a 24-bit BGR picture painted on the CPU, the surface of label pictures.
#pragma once

#include <cstdint>
#include <memory>

#include "ekrect.h"

namespace EKC {

class EKColor3;
class EKImageData;
struct EKMonoGlyphGL;

// Rows run from the bottom up, three bytes per pixel in blue, green, red order, each row padded
// to a multiple of 4 bytes; it starts black. Painting takes window-style rectangles (y down
// from the top row, right and bottom exclusive) clipped to the picture, and colours packed
// 0x00BBGGRR.
class EKLabelCanvasGL
{
public:
    EKLabelCanvasGL(int width, int height);

    // Red, green and blue times 255, truncated, low 8 bits each; alpha is ignored.
    static uint32_t ToCOLORREF(const EKColor3& colour);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetRowBytes() const { return m_nRowBytes; }
    const unsigned char* GetData() const { return m_pData.get(); }
    // Hands the pixels over (allocated with new[]); the canvas holds none afterwards.
    unsigned char* Release() { return m_pData.release(); }

    void FillRect(const EKRect2i& rect, uint32_t colour);
    // 64 bands from `from` towards `to` across the extent e (width or height): band i has the
    // channels (to · i + from · (64 − i)) >> 6 and spans (i · e) >> 6 to ((i + 1) · e) >> 6.
    void FillGradient(const EKRect2i& rect, uint32_t from, uint32_t to, bool horizontal);
    // Background effects: 1 and 2 one gradient left to right and top to bottom, 3 and 4 there
    // and back, 5 and 6 begin to middle then middle to end, halves split at the integer middle;
    // any other value the solid begin colour.
    void FillEffect(int effect, const EKRect2i& rect, uint32_t begin, uint32_t middle, uint32_t end);
    // The picture stretched onto the rectangle (nearest pixel); nothing for a picture without
    // pixels, without size or in a format that has no BGR form.
    void DrawImage(const EKImageData& image, const EKRect2i& rect);
    // A frame `thickness` pixels wide inside all four edges.
    void DrawFrame(int thickness, uint32_t colour);
    // The glyph's set pixels with the pen at x on the row just below the baseline (y down).
    void DrawGlyph(const EKMonoGlyphGL& glyph, int x, int baseline, uint32_t colour);

private:
    unsigned char* RowFromTop(int y) { return m_pData.get() + size_t(m_nHeight - 1 - y) * size_t(m_nRowBytes); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRowBytes = 0;
    std::unique_ptr<unsigned char[]> m_pData;
};

} // namespace EKC
