// ".fakeras" rasters for the globe tests: the file holds "WEST SOUTH EAST NORTH WIDTH HEIGHT",
// the extent in degrees and the size in pixels.
#include <fstream>

#include "ekrastersource.h"

using namespace EKC;

namespace {

class GlobeFakeRaster : public EKRasterSource
{
public:
    GlobeFakeRaster()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".fakeras";
    }

    unsigned char IsValid() override { return m_bOpened; }

    unsigned char OpenForRead(const EKString& strPath) override
    {
        std::ifstream in(strPath.Cstr());
        double w = 0, s = 0, e = 0, n = 0;
        uint64_t width = 0, height = 0;
        if (!(in >> w >> s >> e >> n >> width >> height))
            return false;
        SetLatLonBounds(EKRect2d(w, n, e, s));
        SetGeoBounds(EKRect2d(w, n, e, s));
        SetTotalPixelWidth(width);
        SetTotalPixelHeight(height);
        m_strDataPath = strPath;
        m_bOpened = true;
        return true;
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new GlobeFakeRaster();
}
