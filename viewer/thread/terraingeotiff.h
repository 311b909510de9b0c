// GeoTIFF pieces shared by the terrain tiles and their mosaics.
#pragma once

#include <gdal.h>

#include "ekstring.h"

namespace KVR {

// Sample type, georeferencing text and world files of the 16 × 16 terrain tiles.
class TerrainGeoTiff
{
public:
    static constexpr int TILE_PIXELS = 16;

    // 16-bit integers up to level 17, 32-bit floats above.
    static GDALDataType DataTypeForLevel(int nLevel);
    // WGS 84 geographic coordinates.
    static const char* Wgs84Wkt();
    // Six lines of fixed notation with 14 decimals (p, 0, 0, −p, west, north), the last
    // without a line end.
    static EKC::EKString WorldFileText(double dPixelSize, double dWest, double dNorth);
    // The file opens read-only as a 16 × 16 raster of one band.
    static bool IsCompleteTile(const EKC::EKString& strPath);
    // The open dataset is such a tile.
    static bool IsTileDataset(GDALDatasetH hDataset);
};

} // namespace KVR
