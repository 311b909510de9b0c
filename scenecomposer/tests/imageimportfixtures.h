// The GeoTIFF of the image import tests and the checks of what an import made of it.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "ekimagedata.h"
#include "ekrasterimporttypes.h"
#include "ekrastersource.h"
#include "ekzrpheader.h"

namespace ScTest {

// 2048 × 1024 pixels over (100, 20)–(110, 25), EPSG:4326, 4 × 2 solid blocks of 512 × 512
// pixels; with 4 bands the alpha is 255 everywhere.
bool MakeColourBlocks(const QString& path, int nBands = 3);
// The colour (R, G, B) of the block holding (longitude, latitude).
void BlockColour(double dLon, double dLat, unsigned char rgb[3]);

// The raster opened through the GDAL raster plug-in; null when it cannot be.
std::unique_ptr<EKC::EKRasterSource> OpenGdalRaster(const QString& path);

// A (level, row, column) address.
typedef std::tuple<int, int, int> TileKey;

// The tiles of a pyramid file read with the pyramid plug-in: header, and per tile of one level
// its decoded pixels.
struct PyramidTiles
{
    EKC::EKZRPHeader header;
    uint64_t nIndexSize = 0;
    // Tiles with data per level.
    std::set<TileKey> keys;
};
bool ReadPyramid(const QString& path, PyramidTiles& out);
// The tile read with the pyramid plug-in and decoded; null when it has none or it does not decode.
std::unique_ptr<EKC::EKImageData> LoadTile(EKC::EKRasterSource& pyramid, const TileKey& key);

// Checks every tile of the level against the block colours on pixels at least 16 tile pixels
// from a block edge and from the raster's edge: each channel within 10. Counts the checked
// pixels; false (with a gtest failure) at the first wrong one.
bool CheckBlockColours(const QString& pyramidPath, int nLevel, uint64_t& nChecked);

// The decoded tiles of two pyramids agree within 10 a channel on the pixels CheckBlockColours
// looks at.
bool SameBlockColours(const QString& first, const QString& second, int nLevel);

} // namespace ScTest
