/*
 * Starts the four contour classes as white lines of width 1, with yellow for the selection, and
 * answers height queries from override, terrain or zero.
 */
#include "ekggrid.h"

namespace EKC {

int EKGGrid::ms_nMaxRenderLevel = 22;

EKGGrid::EKGGrid()
    : m_SelectedContourColor(1.0f, 1.0f, 0.0f, 1.0f)
{
    for (int i = 0; i < CONTOUR_CLASS_COUNT; ++i) {
        m_aContourColor[i] = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
        m_aContourWidth[i] = 1.0f;
    }
}

double EKGGrid::GetHeight(double lon, double lat)
{
    if (m_HeightProvider)
        return m_HeightProvider(lon, lat);
    return m_TerrainHeights ? m_TerrainHeights(lon, lat) : 0.0;
}

} // namespace EKC
