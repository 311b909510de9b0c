/*
 * Holds an elevation grid in memory and answers height queries by blending the four surrounding
 * samples. Bounds, width, height and array are set separately and must agree before GetValue is
 * called.
 */
#include "ekterraindataset.h"

#include <cstddef>

#include "eksampleindex.h"

namespace EKC {

EKTerrainDataset::~EKTerrainDataset()
{
    delete[] m_pData;
}

void EKTerrainDataset::SetData(float* pData)
{
    // Setting the same array again must not free it. Arrays passed in have to come from new[].
    if (pData == m_pData)
        return;
    delete[] m_pData;
    m_pData = pData;
}

float EKTerrainDataset::GetValue(double x, double y) const
{
    if (!m_pData || m_nWidth < 1 || m_nHeight < 1)
        return 0.0f;
    if (x > m_bounds.right || x < m_bounds.left || y < m_bounds.bottom || y > m_bounds.top)
        return 0.0f;
    // A grid of one column or row may have bounds without width or height.
    const double width = m_bounds.Width();
    const double height = m_bounds.Height();
    // Maps the position to fractional grid coordinates: 5 columns over 0 to 4 degrees put x = 2.5
    // halfway between columns 2 and 3. Rows are measured down from the top edge.
    const double fx = width > 0.0 ? (x - m_bounds.left) / width * (m_nWidth - 1) : 0.0;
    const double fy = height > 0.0 ? (m_bounds.top - y) / height * (m_nHeight - 1) : 0.0;
    const int x0 = SampleIndex(fx, 0, m_nWidth);
    const int x1 = SampleIndex(fx, 1, m_nWidth);
    const int y0 = SampleIndex(fy, 0, m_nHeight);
    const int y1 = SampleIndex(fy, 1, m_nHeight);
    const float tx = (float)(fx - x0);
    const float ty = (float)(fy - y0);
    const float* north = m_pData + (size_t)y0 * m_nWidth;
    const float* south = m_pData + (size_t)y1 * m_nWidth;
    const float top = (north[x1] - north[x0]) * tx + north[x0];
    const float bottom = (south[x1] - south[x0]) * tx + south[x0];
    return (bottom - top) * ty + top;
}

} // namespace EKC
