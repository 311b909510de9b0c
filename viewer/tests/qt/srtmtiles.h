// Small SRTM tiles for the merge and download tests: GeoTIFF content under ".hgt" names.
#pragma once

#include <QString>

#include <gdal.h>

// Tiles of 11 × 11 samples: the merge drops the repeated last row and column, leaving 10 × 10.
constexpr int kSrtmTestTileSide = 11;

// The geotransform of the test tile whose south-west corner is (south, west).
void SrtmTileTransform(int south, int west, double transform[6]);
// Writes the tile with every sample set to value; false on any GDAL error.
bool WriteSrtmTile(const QString& path, int south, int west, GInt16 value);
