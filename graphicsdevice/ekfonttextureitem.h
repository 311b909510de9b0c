// EKFontTextureItem: one 256 x 256 atlas page of a font, with its shelf cursor.
#pragma once

#include <cstdint>

namespace EKC {

class EKTexture;

// Two luminance-alpha textures of the same layout, one for the glyph fills and one for their
// halos, filled shelf by shelf from the bottom. The page owns its textures.
class EKFontTextureItem
{
public:
    static constexpr int kPageSize = 256;

    EKFontTextureItem() = default;
    EKFontTextureItem(const EKFontTextureItem&) = delete;
    EKFontTextureItem& operator=(const EKFontTextureItem&) = delete;
    virtual ~EKFontTextureItem();

    // Deletes both textures and puts the cursor back to (0, 0).
    void Release();

    EKTexture* m_pFillTexture = nullptr;
    EKTexture* m_pHaloTexture = nullptr;
    int32_t m_nRowHeight = 0;
    int32_t m_nCursorX = 0;
    int32_t m_nCursorY = 0;
};

} // namespace EKC
