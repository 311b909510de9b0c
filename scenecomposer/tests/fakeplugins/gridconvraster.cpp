// ".fakedem" rasters for the grid conversion tests: the file holds "WEST SOUTH EAST NORTH" in
// degrees, optionally followed by "nothing" for a raster that delivers no heights. Every height
// is 100 × latitude + longitude at the sample, so a test can tell where each one was taken;
// rows run from the north when the row flag is set, as the GDAL raster plug-in's do.
#include <fstream>
#include <string>

#include "ekrastersource.h"
#include "ekterraindata.h"

using namespace EKC;

namespace {

class GridConvRaster : public EKRasterSource
{
public:
    GridConvRaster()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".fakedem";
    }

    unsigned char OpenForRead(const EKString& strPath) override
    {
        std::ifstream in(strPath.Cstr());
        double w = 0, s = 0, e = 0, n = 0;
        if (!(in >> w >> s >> e >> n))
            return false;
        std::string mode;
        in >> mode;
        m_bDeliver = mode != "nothing";
        SetLatLonBounds(EKRect2d(w, n, e, s));
        SetGeoBounds(EKRect2d(w, n, e, s));
        m_strDataPath = strPath;
        m_bOpened = true;
        return true;
    }

    GetchResult FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag) override
    {
        if (!m_bOpened || !m_bDeliver || pTerrain == nullptr || !pTerrain->HasData())
            return EKGR_NOTHING;
        const int width = pTerrain->GetWidth(), height = pTerrain->GetHeight();
        const double dx = width > 1 ? rect.Width() / (width - 1) : 0.0;
        const double dy = height > 1 ? rect.Height() / (height - 1) : 0.0;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const double lat = bRowFlag != 0 ? rect.top - row * dy : rect.bottom + row * dy;
                const double lon = rect.left + col * dx;
                pTerrain->SetValue(row, col, 100.0 * lat + lon);
            }
        return EKGR_DELIVERED;
    }

    using EKRasterSource::FetchTerrainData;

private:
    bool m_bDeliver = true;
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new GridConvRaster();
}
