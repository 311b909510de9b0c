// EKSImgUnit: one texture image of a model node, held as a file path or as pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "ekstring.h"

namespace EKC {

// Either a path (to an image file) or pixels: packed rows without padding, bottom row first,
// format 20 (B, G, R) or 21 (B, G, R, A), with the extension (".jpg", ".png") to encode them as.
class EKSImgUnit
{
public:
    // True when the pixel buffer holds exactly width × height pixels of the format.
    bool HasPixels() const
    {
        return m_nWidth > 0 && m_nHeight > 0 && !m_pixels.empty() &&
               m_pixels.size() == (uint64_t)m_nWidth * (uint64_t)m_nHeight * (uint64_t)GetPixelBytes();
    }
    // Bytes a pixel of the unit's format (4 for 21, else 3).
    int GetPixelBytes() const { return m_nFormat == 21 ? 4 : 3; }
    uint64_t GetSize() const { return m_pixels.size(); }

    // Resamples the pixels to nWidth × nHeight with a filter of EKRasterFilter::Type; false
    // without pixels or for an empty size.
    bool Scale(int nWidth, int nHeight, int nFilter);
    // Sets pixels from rows nStride bytes apart (bottom row first); false when the sizes do
    // not fit.
    bool SetPixels(const uint8_t* pRows, int nWidth, int nHeight, int nFormat, int nStride);
    // True when a format-21 image has an alpha below 255.
    bool HasTransparency() const;
    // Encodes the pixels: PNG when the extension is ".png" or alpha is used, else JPEG at
    // nQuality (1..100); ext receives ".png" or ".jpg".
    bool Encode(int nQuality, std::vector<uint8_t>& out, EKString& ext) const;
    // Pixels from an encoded image (any format the engine reads); ext may name the encoding.
    // The path and extension are kept.
    bool Decode(const uint8_t* pBytes, uint64_t nLength, const EKString& ext);

    EKString m_strPath;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFormat = 20;
    EKString m_strExt;
    std::vector<uint8_t> m_pixels;
};

} // namespace EKC
