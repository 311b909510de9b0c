// EKFontItem: one rasterised glyph and where it sits in its atlas page.
#pragma once

#include <cstdint>

namespace EKC {

class EKTexture;

// Metrics in whole pixels relative to the pen position and baseline (y up); the texture
// coordinates are the corners (left, top), (left, bottom), (right, top), (right, bottom).
struct EKFontItem
{
    int32_t m_nCharCode;
    float m_fAdvance;
    int32_t m_nWidth;
    int32_t m_nHeight;
    int16_t m_nMinX;
    int16_t m_nMinY;
    int16_t m_nMaxX;
    int16_t m_nMaxY;
    // The page's textures; not owned.
    EKTexture* m_pFillTexture = nullptr;
    EKTexture* m_pHaloTexture = nullptr;
    float m_TexCoords[8];
};

} // namespace EKC
