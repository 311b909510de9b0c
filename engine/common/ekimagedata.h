// EKImageData: a picture in memory, rows from the bottom (south) up, each row padded to 4 bytes.
#pragma once

#include <cstdint>

#include "ekpixelformat.h"

namespace EKC {

// Pixels of one image. Row 0 is the bottom row; format 20 holds bytes B, G, R and 21 B, G, R, A;
// every row is GetWidthBytes() long (padded to a multiple of 4 bytes), GetSize() = rows × that.
// DXT formats hold 4 × 4 blocks, block rows from the bottom too.
class EKImageData
{
public:
    EKImageData() = default;
    EKImageData(int nWidth, int nHeight, enumPixelFormat eFormat);
    EKImageData(const EKImageData& other);
    EKImageData& operator=(const EKImageData& other);
    ~EKImageData();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    enumPixelFormat GetPixelFormat() const { return m_ePixelFormat; }
    // Only describe the image; the pixels (if any) are not touched.
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    void SetHeight(int nHeight) { m_nHeight = nHeight; }
    void SetPixelFormat(enumPixelFormat eFormat) { m_ePixelFormat = eFormat; }

    unsigned char* GetData() { return m_pData; }
    const unsigned char* GetData() const { return m_pData; }
    bool HasPixels() const { return m_pData != nullptr; }

    // Bytes of one row, padded to 4 (for DXT: one row of 4 × 4 blocks).
    int GetWidthBytes() const;
    // Bytes of one pixel (0 for DXT1, whose pixels take half a byte).
    int GetPixelSize() const;
    // Bits of one pixel.
    int GetBpp() const;
    // Bytes of the whole image; 0 when IsSizeAllowed refuses the size (so it never wraps).
    unsigned int GetSize() const;

    // The one size rule for every image: sides above 0, a format with a layout, at most 2^28
    // pixels and at most 1 GiB of padded pixel bytes. Decoders ask it from the header alone,
    // before they allocate anything.
    static bool IsSizeAllowed(int64_t nWidth, int64_t nHeight, enumPixelFormat eFormat);

    // Allocates GetSize() bytes (zeroed) for the current width, height and format; false, with
    // nothing allocated, when IsSizeAllowed refuses the size.
    bool CreateData();
    bool CreateData(int nWidth, int nHeight, enumPixelFormat eFormat);
    void ZeroAll();

    // Takes data without copying. With bOwn the image frees it (delete[]) later; without it the
    // image only borrows the pixels and DetachData must hand them back before they go.
    void SetDataDirectly(unsigned char* pData, int nWidth, int nHeight, enumPixelFormat eFormat,
                         bool bOwn = true);
    // Gives up the pixels without freeing them; the image keeps its size and format.
    unsigned char* DetachData();
    // Replaces the pixels by a copy of tightly packed rows (width × pixel bytes each), padding
    // every row to 4 bytes.
    bool SetDataCopyAlign4Width(const unsigned char* pData, int nWidth, int nHeight,
                                enumPixelFormat eFormat);

    // Frees the pixels; width, height and format stay.
    void ReleaseBuffer();
    // Frees the pixels and forgets width, height and format.
    void Release();

    // Writes nPixelSize bytes (at most the image's pixel size) at row nRow, column nCol.
    void SetValue(int nRow, int nCol, const unsigned char* pPixel, int nPixelSize);
    // Reads the pixel nearest to a relative position (0..1 from the west and south edges) into
    // nCount bytes (at most the pixel size); false without pixels.
    bool GetValue(double x, double y, unsigned char* pOut, int nCount) const;

    // Reverses the row order. DXT images flip by blocks, which is exact when the height is a
    // multiple of 4 or at most 4; other DXT heights answer false.
    bool Flip();

    // 4-byte formats (13, 14, 17, 18, 21, 22) lose their fourth byte (21 → 20, 22 → 19, …).
    bool Conver32To24();
    // Conver32To24 when every alpha byte of a 21/22/13/14 image is 255.
    bool CheckConver32To24();
    // True when a format with alpha holds an alpha byte below 255.
    bool CheckHasTransparent() const;
    // Whether the pixel at byte offset nOffset has the colour bytes B, G, R of pNoValueBGRA.
    bool IsNoValue(unsigned int nOffset, const unsigned char* pNoValueBGRA) const;
    // Makes every pixel whose B, G and R lie within fTolerance of the no-value colour
    // transparent (a 3-byte image becomes 21 or 22 first), then CheckConver32To24.
    void FilterNoValueAndCheckConvert32To24(const unsigned char* pNoValueBGRA, float fTolerance);

    // A new image of nWidth × nHeight (edges aligned, filter EKRasterFilter::Type). With
    // bWeightByAlpha a 4-byte image averages colours by their alpha, so transparent pixels do
    // not bleed into opaque ones. The has-data flag is carried over.
    EKImageData* GetScaleImage(int nWidth, int nHeight, bool bWeightByAlpha, int nFilterType) const;
    // Nearest-pixel scaling (for 4-byte images with transparent parts).
    EKImageData* GetScaleImageNear4(int nWidth, int nHeight) const;
    // Scales in place.
    bool Scale(int nWidth, int nHeight, int nFilterType);

    bool IsCompressedDXTData() const;
    // A new decompressed copy of a DXT image: format 19 for DXT1 without alpha, else 22; rows
    // keep their order. Null for other formats.
    EKImageData* GetUnCompressDXTData() const;
    // Writes the image as 24-bit B, G, R rows padded to 4 bytes, bottom row first, into pOut
    // (GetAlignWidth4Bytes(width × 24) × height bytes); false for unknown formats.
    bool GenBGRData(unsigned char* pOut) const;

    // Set to 1 by whoever filled the image with real data (decoders, tile fetches).
    unsigned char m_bHasData = 0;

private:
    void FreeData();
    void CopyFrom(const EKImageData& other);
    // Becomes other without copying its pixels; other is left without pixels.
    void TakeOver(EKImageData& other);

    int m_nWidth = 0;
    int m_nHeight = 0;
    enumPixelFormat m_ePixelFormat = EKPF_UNKNOWN;
    unsigned char* m_pData = nullptr;
    bool m_bOwnData = true;
};

} // namespace EKC
