/*
 * Manages the image or height array that a tile record owns and prepares bilinear height lookups.
 * A single height query builds a row sampler, sets its latitude and then asks for the longitude,
 * in that order, because the latitude selects the rows being blended.
 */
#include "ektilesdata.h"

#include "ekimagedata.h"
#include "eksampleindex.h"

namespace EKC {

EKTileSImage::EKTileSImage(int nLevel, int nRow, int nCol)
{
    m_nLevel = m_nRequestLevel = nLevel;
    m_nRow = m_nRequestRow = nRow;
    m_nCol = m_nRequestCol = nCol;
}

EKTileSImage::~EKTileSImage()
{
    delete m_pImageData;
}

void EKTileSImage::SetImageData(EKImageData* pImage)
{
    // Setting the same image again must not free it, or the record would keep a dangling pointer.
    if (pImage == m_pImageData)
        return;
    delete m_pImageData;
    m_pImageData = pImage;
}

bool EKTileSImage::GetValue(float x, float y, unsigned char* pOut, int nCount) const
{
    if (!m_pImageData)
        return false;
    return m_pImageData->GetValue(x, y, pOut, nCount);
}

EKTileSTerrain::~EKTileSTerrain()
{
    delete[] m_pElevationData;
}

void EKTileSTerrain::SetElevationData(short* pData)
{
    if (pData == m_pElevationData)
        return;
    delete[] m_pElevationData;
    m_pElevationData = pData;
}

float EKTileSTerrain::GetElevationAt(double lat, double lon) const
{
    EKTerrainRowSampler sampler(*this);
    if (!sampler.HasData())
        return 0.0f;
    sampler.SetLatitude(lat);
    return sampler.At(lon);
}

EKTerrainRowSampler::EKTerrainRowSampler(const EKTileSTerrain& tile)
{
    m_n = tile.GetSampleSize();
    // Leaves the data pointer null, which HasData reports as no samples.
    if (!tile.GetElevationData() || m_n < 1)
        return;
    m_pData = tile.GetElevationData();
    // Tiles are square in degrees: one factor serves both axes.
    m_k = (m_n - 1) / (tile.GetNorth() - tile.GetSouth());
    // Positions count from the north-west corner: with 5 samples over 10 degrees the factor is
    // 0.4, so 5 degrees south of the edge is row 2.
    m_dNorth = tile.GetNorth();
    m_dWest = tile.GetWest();
}

} // namespace EKC
