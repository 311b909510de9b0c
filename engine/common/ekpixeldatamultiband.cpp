/*
 * Stores a block of raster samples in one byte vector and reads them as doubles through
 * EKRasterSample. Create sets the dimensions and the format together with the storage, and the
 * accessors compute their offsets from those fields, checking the position first.
 */
#include "ekpixeldatamultiband.h"

#include <algorithm>
#include <cstring>

#include "ekrastersample.h"

namespace EKC {

EKPixelDataMultiBand::EKPixelDataMultiBand(int nWidth, int nHeight, int nBands, int nDataFormat)
{
    Create(nWidth, nHeight, nBands, nDataFormat);
}

bool EKPixelDataMultiBand::Create(int nWidth, int nHeight, int nBands, int nDataFormat)
{
    m_nWidth = std::max(0, nWidth);
    m_nHeight = std::max(0, nHeight);
    m_nBands = std::max(0, nBands);
    m_nDataFormat = nDataFormat;
    // The first cast makes the whole product size_t. A zero dimension or a format of 0 bytes
    // leaves the vector empty, which the return value reports.
    m_data.assign(size_t(m_nWidth) * m_nHeight * size_t(GetPixelBytes()), 0);
    return !m_data.empty();
}

int EKPixelDataMultiBand::GetPerBandValueBytes1(int nDataFormat)
{
    return EKRasterSample::Bytes(nDataFormat);
}

double EKPixelDataMultiBand::GetBandValue(int nRow, int nCol, int nBand) const
{
    if (nRow < 0 || nCol < 0 || nBand < 0 || nRow >= m_nHeight || nCol >= m_nWidth || nBand >= m_nBands ||
        m_data.empty())
        return 0.0;
    // With width 10 and 3 bands of 2 bytes, row 1, column 2, band 1 lies at (10 + 2) * 6 + 2 = 74.
    const size_t nAt = (size_t(nRow) * m_nWidth + nCol) * GetPixelBytes() + size_t(nBand) * GetPerBandValueBytes();
    return EKRasterSample::Read(m_data.data() + nAt, m_nDataFormat);
}

bool EKPixelDataMultiBand::GetPixelBytes(int nRow, int nCol, unsigned char* pOut) const
{
    if (!pOut || nRow < 0 || nCol < 0 || nRow >= m_nHeight || nCol >= m_nWidth || m_data.empty())
        return false;
    const size_t nPixel = size_t(GetPixelBytes());
    std::memcpy(pOut, m_data.data() + (size_t(nRow) * m_nWidth + nCol) * nPixel, nPixel);
    return true;
}

double EKPixelDataMultiBand::GetBRasampleValue(double dRow, double dCol, double dNoData, bool flag) const
{
    // GetBandValue would give 0.0 for an empty block, which could pass for a real sample.
    if (m_data.empty() || m_nBands <= 0)
        return dNoData;
    const EKBilinearTaps taps(dRow, dCol, m_nWidth, m_nHeight);
    return taps.Blend([&](int k) { return GetBandValue(taps.row[k], taps.col[k], 0); }, dNoData, !flag);
}

} // namespace EKC
