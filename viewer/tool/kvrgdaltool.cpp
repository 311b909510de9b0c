#include "tool/kvrgdaltool.h"

#include "ekgdalenv.h"

namespace KVR {

int KVRGDALTool::GetRasterCount(const QString& path)
{
    GDALDatasetH dataset = EKC::EKGdalEnv::Open(path.toLocal8Bit().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!dataset)
        return 0;
    const int count = GDALGetRasterCount(dataset);
    GDALClose(dataset);
    return count;
}

} // namespace KVR
