// Elevation files and contour shapefiles made and read through GDAL for the contour dialogs.
#pragma once

#include "gdalrasterfixtures.h"

#include <gdal.h>
#include <ogr_api.h>

#include <QString>
#include <QStringList>

#include <cmath>

namespace ContourTest {

// A square GeoTIFF near 116°E, 39°N of size × size pixels of 0.0005°: a cone of 200 m
// at the centre falling to 0 at its rim.
inline bool WriteConeDem(const QString& path, int size)
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = size;
    spec.nHeight = size;
    const double step = 0.0005;
    const double transform[6] = {116.0, step, 0.0, 39.0 + size * step, 0.0, -step};
    std::copy(transform, transform + 6, spec.transform);
    spec.strSrs = "EPSG:4326";
    spec.value = [size](int, int column, int row) {
        const double half = size / 2.0;
        const double r = std::hypot(column + 0.5 - half, row + 0.5 - half) / half;
        return std::max(0.0, 200.0 * (1.0 - r));
    };
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

// What a line file holds: its features, their "LAYER" values and all their vertices.
struct LineFile
{
    int features = -1;
    QStringList layerValues;
    long long vertices = 0;
};

inline LineFile ReadLineFile(const QString& path)
{
    LineFile file;
    GDALDatasetH dataset = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                      nullptr, nullptr);
    if (!dataset)
        return file;
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    file.features = 0;
    OGR_L_ResetReading(layer);
    const int field = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "LAYER");
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        ++file.features;
        if (field >= 0)
            file.layerValues << QString::fromUtf8(OGR_F_GetFieldAsString(feature, field));
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature))
            file.vertices += OGR_G_GetPointCount(geometry);
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    return file;
}

} // namespace ContourTest
