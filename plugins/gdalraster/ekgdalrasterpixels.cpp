// Pixel-block side of EKGdalRasterPlugin: strips of samples and colours, scanlines.
#include <cmath>
#include <memory>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterscanline.h"

namespace EKC {

namespace {

// First GDAL row of an inclusive row range: GDAL rows as they are, or rows counted from the far edge.
int FirstGdalRow(bool bGdalRows, int nFirstRow, int nLastRow, int nHeight)
{
    return bGdalRows ? nFirstRow : nHeight - 1 - nLastRow;
}

// Whether the inclusive rows and columns are in order and inside the dataset.
bool IsInside(GDALDataset& dataset, int nFirstRow, int nLastRow, int nFirstCol, int nLastCol)
{
    return nFirstRow <= nLastRow && nFirstCol <= nLastCol && nFirstRow >= 0 && nFirstCol >= 0 &&
           nLastRow < dataset.GetRasterYSize() && nLastCol < dataset.GetRasterXSize();
}

} // namespace

unsigned char EKGdalRasterPlugin::ReadPixels(EKPixelDataMultiBand& pixels, int nFirstRow, int nLastRow, int nFirstCol,
                                             int nLastCol, unsigned char bFlag)
{
    if (!m_pDataset || !m_pCurBand || !IsInside(*m_pDataset, nFirstRow, nLastRow, nFirstCol, nLastCol))
        return false;
    const int nWidth = nLastCol - nFirstCol + 1, nHeight = nLastRow - nFirstRow + 1;
    const int n = pixels.GetBandCount();
    const GDALDataType eType = m_pCurBand->GetRasterDataType();
    if (pixels.GetWidth() < nWidth || pixels.GetHeight() < nHeight || n <= 0 || n > m_pDataset->GetRasterCount() ||
        pixels.GetDataFormat() != DataFormatOf(eType) || !pixels.GetData())
        return false;
    const int nBytes = pixels.GetPerBandValueBytes();
    const int nRow0 = FirstGdalRow((m_dPixelSizeY < 0) != (bFlag == 0), nFirstRow, nLastRow,
                                   m_pDataset->GetRasterYSize());
    const CPLErr err = m_pDataset->RasterIO(GF_Read, nFirstCol, nRow0, nWidth, nHeight, pixels.GetData(), nWidth,
                                            nHeight, eType, n, nullptr, GSpacing(n) * nBytes,
                                            GSpacing(n) * nWidth * nBytes, nBytes, nullptr);
    return err == CE_None;
}

EKPixelDataMultiBand* EKGdalRasterPlugin::ReadColors(int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                                                     unsigned char bFlag)
{
    if (!m_pDataset || !m_pCurBand || !IsInside(*m_pDataset, nFirstRow, nLastRow, nFirstCol, nLastCol))
        return nullptr;
    CheckInitColorInfo();
    const int n = (m_nBandCount > 3 && m_bIgnoreAlpha) ? 3 : m_nBandCount;
    const int nWidth = nLastCol - nFirstCol + 1, nHeight = nLastRow - nFirstRow + 1;
    if (n <= 0 || n > m_pDataset->GetRasterCount())
        return nullptr;
    auto pBlock = std::make_unique<EKPixelDataMultiBand>();
    try
    {
        if (!pBlock->Create(nWidth, nHeight, n, EKRDF_UINT8))
            return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    const int nRow0 = FirstGdalRow((m_dPixelSizeY < 0) != (bFlag == 0), nFirstRow, nLastRow,
                                   m_pDataset->GetRasterYSize());
    const GDALDataType eType = m_pCurBand->GetRasterDataType();
    if (eType == GDT_Byte)
    {
        const CPLErr err = m_pDataset->RasterIO(GF_Read, nFirstCol, nRow0, nWidth, nHeight, pBlock->GetData(), nWidth,
                                                nHeight, GDT_Byte, n, nullptr, n, GSpacing(n) * nWidth, 1, nullptr);
        return err == CE_None ? pBlock.release() : nullptr;
    }

    std::vector<std::unique_ptr<EKTerrainData>> buffers;
    for (int b = 1; b <= n; ++b)
    {
        std::unique_ptr<EKTerrainData> pBuffer = CreateBandRasterData(nWidth, nHeight);
        GDALRasterBand* pBand = m_pDataset->GetRasterBand(b);
        if (!pBuffer || !pBand ||
            pBand->RasterIO(GF_Read, nFirstCol, nRow0, nWidth, nHeight, pBuffer->GetData(), nWidth, nHeight, eType, 0,
                            0, nullptr) != CE_None)
            return nullptr;
        buffers.push_back(std::move(pBuffer));
    }

    const bool bStretch = m_bMinMaxKnown && (m_nStretchType == 1 || m_nStretchType == 2);
    // Filter component of each band as the band order names it; none outside 0..3.
    std::vector<double> filter(size_t(n), -1.0);
    for (int j = 0; j < n && j < 4; ++j)
        if (m_nBindOrder[j] >= 0 && m_nBindOrder[j] < 4)
            filter[size_t(j)] = m_dFilterColor[m_nBindOrder[j]];
    unsigned char* pOut = pBlock->GetData();
    for (int r = 0; r < nHeight; ++r)
    {
        for (int c = 0; c < nWidth; ++c)
        {
            unsigned char* px = pOut + (size_t(r) * nWidth + c) * n;
            int nRawMatches = 0, nStretchedMatches = 0;
            for (int j = 0; j < n; ++j)
            {
                double v = buffers[size_t(j)]->GetValue(r, c);
                if (m_bFilterColorUsed && std::fabs(v - filter[size_t(j)]) <= 1e-10)
                    ++nRawMatches;
                if (bStretch)
                {
                    v = StretchValue(v, j);
                    if (m_bFilterColorUsed && std::fabs(v - filter[size_t(j)]) <= 1e-10)
                        ++nStretchedMatches;
                }
                px[j] = (unsigned char)int64_t(v);
            }
            // A pixel that became the filter colour only through the stretch must not turn transparent.
            if (nStretchedMatches == n && nRawMatches != n)
                for (int i = 0; i < n; ++i)
                    px[i] = filter[size_t(i)] >= 255.0 ? 254 : (unsigned char)(int(filter[size_t(i)]) + 1);
        }
    }
    return pBlock.release();
}

unsigned char EKGdalRasterPlugin::BeginRead(int nBand)
{
    if (!m_pDataset || nBand < 1 || nBand > m_pDataset->GetRasterCount())
        return false;
    m_pCurBand = m_pDataset->GetRasterBand(nBand);
    return m_pCurBand != nullptr;
}

unsigned char EKGdalRasterPlugin::ReadScanline(EKRasterScanline& scanline, int nRow, int /*nParam*/)
{
    if (!m_pDataset || !m_pCurBand || nRow < 0 || nRow >= m_pDataset->GetRasterYSize())
        return false;
    const int W = m_pDataset->GetRasterXSize();
    const GDALDataType eType = m_pCurBand->GetRasterDataType();
    const int nBytes = W * GDALGetDataTypeSizeBytes(eType);
    if (scanline.GetSize() < nBytes)
        scanline.SetSize(nBytes);
    return m_pCurBand->RasterIO(GF_Read, 0, nRow, W, 1, scanline.GetData(), W, 1, eType, 0, 0, nullptr) == CE_None;
}

} // namespace EKC
