/*
 * Stores a grid of samples in one untyped buffer and converts to and from double on access, so the
 * resamplers and copies work with whichever format the grid has. The buffer travels with the
 * function that frees it, because it may come from CreateData or from a caller's array of another
 * type. Size and format must be set before CreateData, which derives the allocation from them. The
 * static resamplers read several grids at one shared position and answer an alpha beside the band
 * values, while the member ones read a single grid and use its no-data value.
 */
#include "ekterraindata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ekrasterfilter.h"
#include "ekrastersample.h"

namespace EKC {

namespace {

// CalcMinMax skips samples closer than this to the no-data value.
const double kNoDataTolerance = 1e-10;

// Indices of the four bilinear neighbours in a grid of width w.
void TapIndices(const EKBilinearTaps& taps, int w, int* pIndex)
{
    for (int k = 0; k < 4; ++k)
        pIndex[k] = taps.row[k] * w + taps.col[k];
}

// Whether sample nIndex matches the transparent value of every band.
bool IsTransparentSample(int nIndex, const EKArray<EKTerrainData*>& bands, const EKArray<double>& transparent,
                         double dTolerance)
{
    // Without bands the loop below would accept any sample, so that case answers false first. The
    // second test keeps transparent[b] in range.
    const int nBands = bands.GetSize();
    if (nBands == 0 || transparent.GetSize() < nBands)
        return false;
    for (int b = 0; b < nBands; ++b)
    {
        // The negated comparison makes a NaN difference count as a mismatch, and one mismatching
        // band is enough to keep the sample opaque.
        if (!(std::fabs(bands[b]->GetValue(nIndex) - transparent[b]) <= dTolerance))
            return false;
    }
    return true;
}

// The resamplers compute indices from band 0 alone, so every other band must have samples and the
// same size for those indices to fit it.
bool UsableBands(const EKArray<EKTerrainData*>& bands)
{
    if (bands.GetSize() == 0 || !bands[0] || bands[0]->GetWidth() <= 0 || bands[0]->GetHeight() <= 0)
        return false;
    for (int b = 0; b < bands.GetSize(); ++b)
    {
        if (!bands[b] || !bands[b]->HasData() || bands[b]->GetWidth() != bands[0]->GetWidth() ||
            bands[b]->GetHeight() != bands[0]->GetHeight())
            return false;
    }
    return true;
}

} // namespace

EKTerrainData::EKTerrainData(int nWidth, int nHeight, int nDataFormat)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_nDataFormat(nDataFormat)
{
}

// The in-class initializers run first, so m_pData is already null when the assignment calls
// Release.
EKTerrainData::EKTerrainData(const EKTerrainData& other)
{
    *this = other;
}

EKTerrainData& EKTerrainData::operator=(const EKTerrainData& other)
{
    // Without this test Release would free the very samples that are about to be copied.
    if (this == &other)
        return *this;
    Release();
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nDataFormat = other.m_nDataFormat;
    m_dNoDataValue = other.m_dNoDataValue;
    // CreateData sizes the buffer from the fields just copied, so they have to be assigned first.
    // A source without samples passes on only its size, format and no-data value.
    if (other.m_pData && CreateData())
        std::memcpy(m_pData, other.m_pData, size_t(m_nWidth) * m_nHeight * GetSampleBytes());
    return *this;
}

EKTerrainData::~EKTerrainData()
{
    Release();
}

int EKTerrainData::GetSampleBytes() const
{
    return EKRasterSample::Bytes(m_nDataFormat);
}

// delete[] needs the type used in new[], so this matches the unsigned char array made by
// CreateData.
void EKTerrainData::FreeBytes(void* p)
{
    delete[] static_cast<unsigned char*>(p);
}

void EKTerrainData::AdoptData(void* pData, FreeFunction pfnFree)
{
    // Adopting the pointer already held must not free it; only its free function is replaced.
    if (pData != m_pData)
        Release();
    m_pData = pData;
    m_pfnFree = pfnFree;
}

void EKTerrainData::Release()
{
    if (m_pData && m_pfnFree)
        m_pfnFree(m_pData);
    m_pData = nullptr;
    m_pfnFree = nullptr;
}

bool EKTerrainData::CreateData()
{
    // The old samples go first, so a false answer leaves the grid without any.
    Release();
    // Negative dimensions count as 0 and end in the empty case instead of wrapping to a huge
    // size_t.
    const size_t nBytes = size_t(std::max(0, m_nWidth)) * size_t(std::max(0, m_nHeight)) * GetSampleBytes();
    if (nBytes == 0)
        return false;
    AdoptData(new unsigned char[nBytes](), FreeBytes);
    return true;
}

bool EKTerrainData::CreateData(int nWidth, int nHeight, int nDataFormat)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nDataFormat = nDataFormat;
    return CreateData();
}

void EKTerrainData::ZeroAll()
{
    if (m_pData)
        std::memset(m_pData, 0, size_t(m_nWidth) * m_nHeight * GetSampleBytes());
}

double EKTerrainData::GetValue(int nIndex) const
{
    // The product is taken in 64 bits because 50000 × 50000 samples already exceed the range of a
    // 32-bit int.
    if (!m_pData || nIndex < 0 || int64_t(nIndex) >= int64_t(m_nWidth) * m_nHeight)
        return 0.0;
    return EKRasterSample::Read(static_cast<const unsigned char*>(m_pData) + size_t(nIndex) * GetSampleBytes(),
                                m_nDataFormat);
}

double EKTerrainData::GetValue(int nRow, int nCol) const
{
    // The column needs its own check: in a grid 10 wide, (0, 10) would otherwise become index 10,
    // which is sample (1, 0).
    if (nRow < 0 || nCol < 0 || nRow >= m_nHeight || nCol >= m_nWidth)
        return 0.0;
    return GetValue(nRow * m_nWidth + nCol);
}

void EKTerrainData::SetValue(int nIndex, double dValue)
{
    if (!m_pData || nIndex < 0 || int64_t(nIndex) >= int64_t(m_nWidth) * m_nHeight)
        return;
    EKRasterSample::Write(static_cast<unsigned char*>(m_pData) + size_t(nIndex) * GetSampleBytes(), m_nDataFormat,
                          dValue);
}

void EKTerrainData::SetValue(int nRow, int nCol, double dValue)
{
    if (nRow < 0 || nCol < 0 || nRow >= m_nHeight || nCol >= m_nWidth)
        return;
    SetValue(nRow * m_nWidth + nCol, dValue);
}

double EKTerrainData::GetBRasampleValue(double dRow, double dCol, unsigned char flag) const
{
    // A grid without samples answers the no-data value here, whereas GetValue answers 0.
    if (!m_pData || m_nWidth <= 0 || m_nHeight <= 0)
        return m_dNoDataValue;
    const EKBilinearTaps taps(dRow, dCol, m_nWidth, m_nHeight);
    return taps.Blend([&](int k) { return GetValue(taps.row[k] * m_nWidth + taps.col[k]); }, m_dNoDataValue,
                      flag == 0);
}

int EKTerrainData::GetBRasampleValue(double dRow, double dCol, const EKArray<EKTerrainData*>& bands,
                                     const EKArray<double>& transparentValues, bool bIgnoreTransparency,
                                     double dTolerance, double* pValues)
{
    if (!pValues || !UsableBands(bands))
        return 0;
    const EKBilinearTaps taps(dRow, dCol, bands[0]->GetWidth(), bands[0]->GetHeight());
    int index[4];
    TapIndices(taps, bands[0]->GetWidth(), index);
    // Transparency is judged separately below, so the blend runs without no-data handling, and
    // pValues is filled even when the alpha turns out to be 0.
    for (int b = 0; b < bands.GetSize(); ++b)
        pValues[b] = taps.Blend([&](int k) { return bands[b]->GetValue(index[k]); }, 0.0, false);
    if (bIgnoreTransparency)
        return 255;
    for (int k = 0; k < 4; ++k)
    {
        // A position exactly on a sample gives its neighbours no weight, so a transparent
        // neighbour there does not hide it.
        if (taps.weight[k] > 0.0 && IsTransparentSample(index[k], bands, transparentValues, dTolerance))
            return 0;
    }
    return 255;
}

int EKTerrainData::GetValue(double dRow, double dCol, const EKArray<EKTerrainData*>& bands,
                            const EKArray<double>& transparentValues, bool bIgnoreTransparency,
                            double dTolerance, double* pValues)
{
    if (!pValues || !UsableBands(bands))
        return 0;
    const int w = bands[0]->GetWidth(), h = bands[0]->GetHeight();
    // Rounds halves away from zero and then clamps: with h = 4, row 2.5 gives 3 and row 3.7 gives
    // 4, clamped to 3. NaN and infinity have no usable rounding and fall back to 0.
    const int nRow = std::isfinite(dRow) ? std::max(0, std::min(h - 1, int(std::lround(dRow)))) : 0;
    const int nCol = std::isfinite(dCol) ? std::max(0, std::min(w - 1, int(std::lround(dCol)))) : 0;
    const int nIndex = nRow * w + nCol;
    for (int b = 0; b < bands.GetSize(); ++b)
        pValues[b] = bands[b]->GetValue(nIndex);
    if (!bIgnoreTransparency && IsTransparentSample(nIndex, bands, transparentValues, dTolerance))
        return 0;
    return 255;
}

EKTerrainData* EKTerrainData::GetBResampleTerrain(int nWidth, int nHeight, int nFilterType) const
{
    return GetBResampleTerrain(nWidth, nHeight, m_nDataFormat, nFilterType, 0);
}

EKTerrainData* EKTerrainData::GetBResampleTerrain(int nWidth, int nHeight, int nDataFormat, int nFilterType,
                                                  unsigned char flag) const
{
    if (!m_pData || m_nWidth <= 0 || m_nHeight <= 0)
        return nullptr;
    // The unique_ptr frees the result if its allocation fails; release() at the end passes
    // ownership to the caller.
    auto pOut = std::make_unique<EKTerrainData>(nWidth, nHeight, nDataFormat);
    if (!pOut->CreateData())
        return nullptr;
    pOut->m_dNoDataValue = m_dNoDataValue;
    // Steps are measured between corner samples: shrinking 5 rows to 3 gives 4 / 2 = 2, so rows 0,
    // 2 and 4 are read. A single output row would divide by zero, so its step is 0 and it reads
    // row 0.
    const double sy = nHeight > 1 ? double(m_nHeight - 1) / (nHeight - 1) : 0.0;
    const double sx = nWidth > 1 ? double(m_nWidth - 1) / (nWidth - 1) : 0.0;
    for (int i = 0; i < nHeight; ++i)
    {
        for (int j = 0; j < nWidth; ++j)
        {
            const double r = i * sy, c = j * sx;
            const double v = nFilterType == EKRasterFilter::NEAREST
                                 ? GetValue(int(std::lround(r)), int(std::lround(c)))
                                 : GetBRasampleValue(r, c, flag);
            pOut->SetValue(i * nWidth + j, v);
        }
    }
    return pOut.release();
}

bool EKTerrainData::CalcMinMax(double& dMin, double& dMax) const
{
    dMin = dMax = 0.0;
    bool bFound = false;
    const int nCount = m_pData ? m_nWidth * m_nHeight : 0;
    for (int i = 0; i < nCount; ++i)
    {
        const double v = GetValue(i);
        if (!std::isfinite(v) || std::fabs(v - m_dNoDataValue) < kNoDataTolerance)
            continue;
        // The first accepted sample seeds both ends. Starting from 0 would report a minimum of 0
        // for samples 5 and 9.
        if (!bFound)
        {
            dMin = dMax = v;
            bFound = true;
        }
        dMin = std::min(dMin, v);
        dMax = std::max(dMax, v);
    }
    return bFound;
}

void EKTerrainData::CopyRasterData(int nRowOffset, int nColOffset, const EKTerrainData* pSrc)
{
    if (!pSrc || !pSrc->m_pData || !m_pData)
        return;
    // Clips to the source rows that land inside this grid. With offset -2, 6 source rows and 3
    // rows here, r0 is 2 and r1 is min(6, 5) = 5, so source rows 2 to 4 fill rows 0 to 2.
    const int r0 = std::max(0, -nRowOffset), r1 = std::min(pSrc->m_nHeight, m_nHeight - nRowOffset);
    const int c0 = std::max(0, -nColOffset), c1 = std::min(pSrc->m_nWidth, m_nWidth - nColOffset);
    if (r0 >= r1 || c0 >= c1)
        return;
    const int nBytes = GetSampleBytes();
    const bool bSameFormat = pSrc->m_nDataFormat == m_nDataFormat;
    for (int r = r0; r < r1; ++r)
    {
        const int nDst = (r + nRowOffset) * m_nWidth + c0 + nColOffset;
        const int nSrc = r * pSrc->m_nWidth + c0;
        // Equal formats let a whole clipped row be copied as bytes; otherwise each sample goes
        // through double.
        if (bSameFormat)
        {
            std::memcpy(static_cast<unsigned char*>(m_pData) + size_t(nDst) * nBytes,
                        static_cast<const unsigned char*>(pSrc->m_pData) + size_t(nSrc) * nBytes,
                        size_t(c1 - c0) * nBytes);
            continue;
        }
        for (int c = 0; c < c1 - c0; ++c)
            SetValue(nDst + c, pSrc->GetValue(nSrc + c));
    }
}

void EKTerrainData::CopyRasterData(int nIndex, const EKTerrainData* pSrc)
{
    if (!pSrc || !pSrc->m_pData || !m_pData || nIndex < 0)
        return;
    const int64_t nTotal = int64_t(m_nWidth) * m_nHeight;
    // A start index past the end makes the count negative, which the next test catches. With 16
    // samples here, index 12 and 10 source samples, only 4 are copied.
    const int64_t nCount = std::min<int64_t>(int64_t(pSrc->m_nWidth) * pSrc->m_nHeight, nTotal - nIndex);
    if (nCount <= 0)
        return;
    if (pSrc->m_nDataFormat == m_nDataFormat)
    {
        const int nBytes = GetSampleBytes();
        std::memcpy(static_cast<unsigned char*>(m_pData) + size_t(nIndex) * nBytes, pSrc->m_pData,
                    size_t(nCount) * nBytes);
        return;
    }
    for (int64_t i = 0; i < nCount; ++i)
        SetValue(int(nIndex + i), pSrc->GetValue(int(i)));
}

void EKTerrainData::Flip()
{
    if (!m_pData)
        return;
    const size_t nRow = size_t(m_nWidth) * GetSampleBytes();
    unsigned char* p = static_cast<unsigned char*>(m_pData);
    // Swapping stops at half the height, since going further would undo the earlier swaps. Of 5
    // rows, 0 trades with 4 and 1 with 3, while row 2 stays.
    for (int r = 0; r < m_nHeight / 2; ++r)
        std::swap_ranges(p + r * nRow, p + (r + 1) * nRow, p + (m_nHeight - 1 - r) * nRow);
}

} // namespace EKC
