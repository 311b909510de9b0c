// EKTileSData, EKTileSImage, EKTileSTerrain: the tile records that tile sources hand around.
#pragma once

#include <cstddef>

#include "eksampleindex.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;

// Where a tile lies in a tile grid, which tile was asked for and the file it came from. The data
// may come from a coarser tile than the one asked for; the record is then still filed under the
// request.
class EKTileSData
{
public:
    EKTileSData() = default;
    virtual ~EKTileSData() = default;

    EKTileSData(const EKTileSData&) = delete;
    EKTileSData& operator=(const EKTileSData&) = delete;

    int GetLevel() const { return m_nLevel; }
    int GetRow() const { return m_nRow; }
    int GetCol() const { return m_nCol; }
    void SetLevel(int nLevel) { m_nLevel = nLevel; }
    void SetRow(int nRow) { m_nRow = nRow; }
    void SetCol(int nCol) { m_nCol = nCol; }

    double GetSouth() const { return m_dSouth; }
    double GetNorth() const { return m_dNorth; }
    double GetWest() const { return m_dWest; }
    double GetEast() const { return m_dEast; }
    void SetSouth(double d) { m_dSouth = d; }
    void SetNorth(double d) { m_dNorth = d; }
    void SetWest(double d) { m_dWest = d; }
    void SetEast(double d) { m_dEast = d; }

    int GetSampleSize() const { return m_nSampleSize; }
    void SetSampleSize(int nSize) { m_nSampleSize = nSize; }
    EKString GetTileName() const { return m_strTileName; }
    void SetTileName(EKString strName) { m_strTileName = std::move(strName); }

    bool IsInitialized() const { return m_bInitialized; }
    void SetInitialized(bool b) { m_bInitialized = b; }
    bool IsValid() const { return m_bValid; }
    void SetValid(bool b) { m_bValid = b; }

    bool IsEqual(int nLevel, int nRow, int nCol) const
    {
        return nLevel == m_nLevel && nRow == m_nRow && nCol == m_nCol;
    }
    bool IsRequestTile(int nLevel, int nRow, int nCol) const
    {
        return nLevel == m_nRequestLevel && nRow == m_nRequestRow && nCol == m_nRequestCol;
    }

protected:
    EKString m_strTileName;
    int m_nSampleSize = 0;
    double m_dSouth = 0.0;
    double m_dNorth = 0.0;
    double m_dWest = 0.0;
    double m_dEast = 0.0;
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nLevel = 0;
    bool m_bInitialized = false;
    bool m_bValid = false;

public:
    // The tile that was asked for: the cache key and its bounds. Producers and the cache use
    // these directly.
    int m_nRequestLevel = 0;
    int m_nRequestRow = 0;
    int m_nRequestCol = 0;
    double m_dRequestSouth = 0.0;
    double m_dRequestNorth = 0.0;
    double m_dRequestWest = 0.0;
    double m_dRequestEast = 0.0;
};

// A record holding an image.
class EKTileSImage : public EKTileSData
{
public:
    EKTileSImage() = default;
    EKTileSImage(int nLevel, int nRow, int nCol);
    ~EKTileSImage() override;

    EKImageData* GetImageData() const { return m_pImageData; }
    // Takes ownership of the new image and frees the previous one.
    void SetImageData(EKImageData* pImage);
    // The image's pixel at a relative position (see EKImageData::GetValue); false without image.
    bool GetValue(float x, float y, unsigned char* pOut, int nCount) const;

protected:
    EKImageData* m_pImageData = nullptr;
};

// A record holding a square grid of 16-bit heights, row 0 at the north edge, column 0 at the
// west edge, the outer rows and columns on the tile's edges.
class EKTileSTerrain : public EKTileSData
{
public:
    EKTileSTerrain() = default;
    ~EKTileSTerrain() override;

    short* GetElevationData() const { return m_pElevationData; }
    // Takes ownership of the new array and frees the previous one.
    void SetElevationData(short* pData);

    double GetMaxValue() const { return m_dMaxValue; }
    void SetMaxValue(double d) { m_dMaxValue = d; }
    double GetMinValue() const { return m_dMinValue; }
    void SetMinValue(double d) { m_dMinValue = d; }
    float GetScale() const { return (float)m_dScale; }
    void SetScale(float f) { m_dScale = f; }

    // Bilinear height at a point; points outside take the nearest edge samples with the weights
    // as computed. 0 without samples.
    float GetElevationAt(double lat, double lon) const;

protected:
    short* m_pElevationData = nullptr;
    double m_dMaxValue = 0.0;
    double m_dMinValue = 9999.0;
    double m_dScale = 1.0;
};

// Bilinear heights of one terrain record along one latitude at a time: the row indexes and
// weights are found once per latitude. GetElevationAt and the sources' sampling loops share it.
class EKTerrainRowSampler
{
public:
    EKTerrainRowSampler() = default;
    explicit EKTerrainRowSampler(const EKTileSTerrain& tile);

    // False when the record holds no samples; At then must not be called.
    bool HasData() const { return m_pData != nullptr; }
    void SetLatitude(double lat)
    {
        const float fy = (float)((m_dNorth - lat) * m_k);
        const int y0 = SampleIndex(fy, 0, m_n);
        const int y1 = SampleIndex(fy, 1, m_n);
        m_ty = fy - (float)y0;
        m_pNorthRow = m_pData + (size_t)y0 * m_n;
        m_pSouthRow = m_pData + (size_t)y1 * m_n;
    }
    // The column indexes and weight of a longitude; they depend on the record, not the row.
    struct Column
    {
        int x0 = 0;
        int x1 = 0;
        float tx = 0.0f;
    };
    Column ColumnAt(double lon) const
    {
        Column column;
        const float fx = (float)((lon - m_dWest) * m_k);
        column.x0 = SampleIndex(fx, 0, m_n);
        column.x1 = SampleIndex(fx, 1, m_n);
        column.tx = fx - (float)column.x0;
        return column;
    }
    float At(const Column& column) const
    {
        const float left = m_pSouthRow[column.x0] * m_ty + m_pNorthRow[column.x0] * (1.0f - m_ty);
        const float right = m_pSouthRow[column.x1] * m_ty + m_pNorthRow[column.x1] * (1.0f - m_ty);
        return left * (1.0f - column.tx) + right * column.tx;
    }
    // Points outside the tile take the nearest edge samples with the weights as computed.
    float At(double lon) const { return At(ColumnAt(lon)); }

private:
    const short* m_pData = nullptr;
    int m_n = 0;
    double m_k = 0.0;
    double m_dNorth = 0.0;
    double m_dWest = 0.0;
    const short* m_pNorthRow = nullptr;
    const short* m_pSouthRow = nullptr;
    float m_ty = 0.0f;
};

} // namespace EKC
