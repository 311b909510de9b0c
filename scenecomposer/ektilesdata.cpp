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
    const int n = m_nSampleSize;
    if (!m_pElevationData || n < 1)
        return 0.0f;
    // Tiles are square in degrees: one factor serves both axes.
    const double k = (n - 1) / (m_dNorth - m_dSouth);
    const float fy = (float)((m_dNorth - lat) * k);
    const float fx = (float)((lon - m_dWest) * k);
    const int y0 = SampleIndex(fy, 0, n);
    const int y1 = SampleIndex(fy, 1, n);
    const int x0 = SampleIndex(fx, 0, n);
    const int x1 = SampleIndex(fx, 1, n);
    const float ty = fy - (float)y0;
    const float tx = fx - (float)x0;
    const short* north = m_pElevationData + (size_t)y0 * n;
    const short* south = m_pElevationData + (size_t)y1 * n;
    const float left = south[x0] * ty + north[x0] * (1.0f - ty);
    const float right = south[x1] * ty + north[x1] * (1.0f - ty);
    return left * (1.0f - tx) + right * tx;
}

} // namespace EKC
