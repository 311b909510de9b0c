/*
 * Writes one-value GeoTIFF tiles whose outer samples lie exactly on the degree lines, as
 * SrtmTileTransform works out.
 */
#include "srtmtiles.h"

#include "ekgdalenv.h"

#include <ogr_srs_api.h>

#include <algorithm>
#include <vector>

void SrtmTileTransform(int south, int west, double transform[6])
{
    // With 11 samples the step is 0.1 degree. The origin is a pixel's corner, not its centre,
    // hence the half step: south 39, west 116 gives a left edge of 115.95 and a top edge of 40.05.
    const double step = 1.0 / (kSrtmTestTileSide - 1);
    const double values[6] = {west - step / 2, step, 0, south + 1 + step / 2, 0, -step};
    std::copy(values, values + 6, transform);
}

bool WriteSrtmTile(const QString& path, int south, int west, GInt16 value)
{
    const int side = kSrtmTestTileSide;
    EKC::EKGdalEnv::Init();
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(), side, side, 1, GDT_Int16, nullptr);
    if (!dataset)
        return false;
    double transform[6];
    SrtmTileTransform(south, west, transform);
    GDALSetGeoTransform(dataset, transform);
    GDALSetProjection(dataset, SRS_WKT_WGS84_LAT_LONG);
    std::vector<GInt16> values(size_t(side) * side, value);
    const CPLErr written = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, side, side, values.data(),
                                        side, side, GDT_Int16, 0, 0);
    GDALClose(dataset);
    return written == CE_None;
}
