// EKPixelDataMultiBand: a block of raster pixels with all bands of a pixel side by side.
#pragma once

#include <vector>

namespace EKC {

// width × height pixels of nBands samples each (pixel-interleaved), in one enumRasterDataFromat,
// rows in the order GDAL delivers them (top row first).
class EKPixelDataMultiBand
{
public:
    EKPixelDataMultiBand() = default;
    // Allocates zeroed samples.
    EKPixelDataMultiBand(int nWidth, int nHeight, int nBands, int nDataFormat);

    // Re-allocates zeroed samples; false for an empty block or unknown format.
    bool Create(int nWidth, int nHeight, int nBands, int nDataFormat);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBandCount() const { return m_nBands; }
    int GetDataFormat() const { return m_nDataFormat; }
    unsigned char* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const unsigned char* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t GetSize() const { return m_data.size(); }

    // Bytes of one sample of a data format (1, 2, 4 or 8; 0 when unknown).
    static int GetPerBandValueBytes1(int nDataFormat);
    int GetPerBandValueBytes() const { return GetPerBandValueBytes1(m_nDataFormat); }
    // Bytes of one pixel (all bands).
    int GetPixelBytes() const { return m_nBands * GetPerBandValueBytes(); }

    // A sample of band nBand (from 0) as a double; 0 outside the block.
    double GetBandValue(int nRow, int nCol, int nBand) const;
    // Copies the pixel's bytes (GetPixelBytes() of them); false outside the block.
    bool GetPixelBytes(int nRow, int nCol, unsigned char* pOut) const;
    // Bilinear value of band 0 at a fractional position, clamped to the block. With flag false
    // a neighbour of non-zero weight within 1e-10 of dNoData gives dNoData; with flag true the
    // samples are interpolated plainly.
    double GetBRasampleValue(double dRow, double dCol, double dNoData, bool flag) const;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBands = 0;
    int m_nDataFormat = 0;
    std::vector<unsigned char> m_data;
};

} // namespace EKC
