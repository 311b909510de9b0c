// EKTerrainData: a grid of samples (heights or one raster band), row 0 at the south.
#pragma once

#include <type_traits>

#include "ekarray.h"
#include "ekpixelformat.h"

namespace EKC {

// width × height samples of one enumRasterDataFromat, sample (row, col) at index
// row × width + col; row 0 is the southern edge unless a caller says otherwise. The no-data value
// makes the bilinear resampler answer no-data where a void is near.
class EKTerrainData
{
public:
    EKTerrainData() = default;
    EKTerrainData(int nWidth, int nHeight, int nDataFormat);
    EKTerrainData(const EKTerrainData& other);
    EKTerrainData& operator=(const EKTerrainData& other);
    ~EKTerrainData();

    int GetWidth() const { return m_nWidth; }
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetHeight(int nHeight) { m_nHeight = nHeight; }
    int GetDataFormat() const { return m_nDataFormat; }
    void SetDataFormat(int nDataFormat) { m_nDataFormat = nDataFormat; }
    double GetNoDataValue() const { return m_dNoDataValue; }
    void SetNoDataValue(double dValue) { m_dNoDataValue = dValue; }
    // Bytes of one sample of the grid's format.
    int GetSampleBytes() const;

    // Allocates width × height zeroed samples; false for an empty grid or unknown format.
    bool CreateData();
    bool CreateData(int nWidth, int nHeight, int nDataFormat);
    void ZeroAll();
    // Takes over a new[] buffer of width × height samples of the grid's format.
    template <class T>
    void SetData(T* pData)
    {
        static_assert(std::is_arithmetic<T>::value, "samples are numbers");
        AdoptData(pData, [](void* p) { delete[] static_cast<T*>(p); });
    }
    void* GetData() { return m_pData; }
    const void* GetData() const { return m_pData; }
    bool HasData() const { return m_pData != nullptr; }
    // Frees the samples (size and format stay).
    void Release();

    // A sample as a double; 0 outside the grid or without samples.
    double GetValue(int nIndex) const;
    double GetValue(int nRow, int nCol) const;
    // Stores a sample converted to the grid's format (integers truncated towards zero and
    // clamped to their range).
    void SetValue(int nIndex, double dValue);
    void SetValue(int nRow, int nCol, double dValue);

    // Bilinear value at a fractional (row, col), clamped to the grid. With flag 0 a neighbour of
    // non-zero weight within 1e-10 of the no-data value makes the answer the no-data value; any
    // other flag interpolates plainly.
    double GetBRasampleValue(double dRow, double dCol, unsigned char flag = 0) const;

    // Resamplers over band buffers (one grid per band, same size). pValues receives one value per
    // band; the answer is the alpha: 0 when the ignore flag is off and the sample (nearest) or a
    // neighbour of non-zero weight (bilinear) matches every band's transparent value within the
    // tolerance, else 255. Bands without a transparent value never match.
    static int GetBRasampleValue(double dRow, double dCol, const EKArray<EKTerrainData*>& bands,
                                 const EKArray<double>& transparentValues, bool bIgnoreTransparency,
                                 double dTolerance, double* pValues);
    static int GetValue(double dRow, double dCol, const EKArray<EKTerrainData*>& bands,
                        const EKArray<double>& transparentValues, bool bIgnoreTransparency,
                        double dTolerance, double* pValues);

    // A new grid of nWidth × nHeight samples over the same extent (corner samples on the
    // corners), by EKRasterFilter::Type (0 nearest, 1 bilinear with flag 0). The second form
    // also chooses the data format of the result and the bilinear flag.
    EKTerrainData* GetBResampleTerrain(int nWidth, int nHeight, int nFilterType) const;
    EKTerrainData* GetBResampleTerrain(int nWidth, int nHeight, int nDataFormat, int nFilterType,
                                       unsigned char flag) const;

    // Smallest and largest finite sample that is not the no-data value; false (both 0) when
    // there is none.
    bool CalcMinMax(double& dMin, double& dMax) const;
    // Copies src into this grid with its sample (0, 0) at (nRowOffset, nColOffset); samples that
    // fall outside are dropped; formats are converted.
    void CopyRasterData(int nRowOffset, int nColOffset, const EKTerrainData* pSrc);
    // Copies src's samples, in order, into this grid's samples from linear index nIndex on;
    // samples past the end are dropped; formats are converted.
    void CopyRasterData(int nIndex, const EKTerrainData* pSrc);
    // Reverses the row order.
    void Flip();

    // No-data value of the samples; public because callers reset it directly.
    double m_dNoDataValue = -9999.0;

private:
    typedef void (*FreeFunction)(void*);
    void AdoptData(void* pData, FreeFunction pfnFree);
    static void FreeBytes(void* p);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDataFormat = EKRDF_UNKNOWN;
    void* m_pData = nullptr;
    FreeFunction m_pfnFree = nullptr;
};

} // namespace EKC
