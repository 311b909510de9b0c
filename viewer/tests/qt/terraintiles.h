// Ranges, tiles and a fake terrain server for the quick terrain download's tests.
#pragma once

#include "ekgdalenv.h"
#include "ekgeopolygon3d.h"
#include "loopbackhttpserver.h"
#include "terrainpacket.h"
#include "thread/calcgeotilerange.h"
#include "tool/kvronlinesettings.h"

#include <QString>
#include <QVector>

#include <gdal.h>

#include <cmath>
#include <memory>
#include <vector>

namespace TerrainTiles {

// A rectangle from (west, south) to (east, north) in degrees.
inline std::unique_ptr<EKC::EKGeoPolygon3D> Box(double west, double south, double east, double north)
{
    const EKC::EKPoint3d points[] = {
        {west, south, 0.0}, {east, south, 0.0}, {east, north, 0.0}, {west, north, 0.0}, {west, south, 0.0}};
    auto polygon = std::make_unique<EKC::EKGeoPolygon3D>();
    polygon->Make(points, 5);
    return polygon;
}

// The box over rows rowMin … rowMin + rows − 1 and columns colMin … colMin + cols − 1 at the
// level, its edges a quarter tile inside.
inline std::unique_ptr<EKC::EKGeoPolygon3D> TileBox(int level, int rowMin, int colMin, int rows, int cols)
{
    const double u = KVR::GeoTileSize(level);
    return Box(colMin * u - 180.0 + u / 4, rowMin * u - 180.0 + u / 4, (colMin + cols) * u - 180.0 - u / 4,
               (rowMin + rows) * u - 180.0 - u / 4);
}

// A packet with the same mesh in all 20 places, so every tile of the bag finds it.
inline QByteArray EveryTilePacket(const TestSupport::PacketMesh& mesh)
{
    return TestSupport::MakeTerrainPacket(QVector<TestSupport::PacketMesh>(20, mesh));
}

// 100.5 m, stored as a float in Earth radii the way servers send it.
inline float HeightInRadii(double metres)
{
    return float(metres / 6378137.0);
}

// Serves one packet for every bag of the terrain server below the base's path.
inline void ServeTerrain(TestSupport::LoopbackHttpServer& server, const QByteArray& packet, const QByteArray& prefix = "")
{
    TestSupport::HttpResponse response;
    response.body = packet;
    server.AddRoute("GET", prefix + "/terrain/", response);
}

// Points the three terrain bases at the given addresses (empty: unset).
inline void SetTerrainBases(const QString& base1, const QString& base2, const QString& base3)
{
    KVR::KVROnlineSettings::SetValueForTest(QStringLiteral("OnlineMaps/GoogleEarthServer"), base1);
    KVR::KVROnlineSettings::SetValueForTest(QStringLiteral("OnlineMaps/GoogleEarthServer2"), base2);
    KVR::KVROnlineSettings::SetValueForTest(QStringLiteral("OnlineMaps/GoogleEarthServer3"), base3);
}

// A raster as read back: size, bands, type, geotransform, projection and band 1 as doubles.
struct Raster
{
    bool opened = false;
    int width = 0;
    int height = 0;
    int bands = 0;
    GDALDataType type = GDT_Unknown;
    bool hasTransform = false;
    double transform[6] = {};
    QString projection;
    std::vector<double> values;

    double At(int x, int y) const { return values[size_t(y) * width + x]; }
};

inline Raster ReadRaster(const QString& path)
{
    Raster raster;
    GDALDatasetH dataset = EKC::EKGdalEnv::Open(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!dataset)
        return raster;
    raster.opened = true;
    raster.width = GDALGetRasterXSize(dataset);
    raster.height = GDALGetRasterYSize(dataset);
    raster.bands = GDALGetRasterCount(dataset);
    raster.hasTransform = GDALGetGeoTransform(dataset, raster.transform) == CE_None;
    raster.projection = QString::fromUtf8(GDALGetProjectionRef(dataset));
    if (raster.bands > 0) {
        GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
        raster.type = GDALGetRasterDataType(band);
        raster.values.resize(size_t(raster.width) * raster.height);
        if (GDALRasterIO(band, GF_Read, 0, 0, raster.width, raster.height, raster.values.data(), raster.width,
                         raster.height, GDT_Float64, 0, 0) != CE_None)
            raster.values.clear();
    }
    GDALClose(dataset);
    return raster;
}

// Writes a 16 × 16 tile of one value as the download does (no world file), georeferenced when
// a transform is given.
inline bool WriteTile(const QString& path, int level, double value, const double* transform = nullptr)
{
    EKC::EKGdalEnv::Init();
    const GDALDataType type = level <= 17 ? GDT_Int16 : GDT_Float32;
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(), 16, 16, 1, type, nullptr);
    if (!dataset)
        return false;
    if (transform)
        GDALSetGeoTransform(dataset, const_cast<double*>(transform));
    std::vector<double> values(256, value);
    const bool ok = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, 16, 16, values.data(), 16, 16,
                                 GDT_Float64, 0, 0) == CE_None;
    GDALClose(dataset);
    return ok;
}

} // namespace TerrainTiles
