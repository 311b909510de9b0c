// The pyramids the reader's tests share, written by ZrpWriter into a test's temporary folder.
#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <string>

#include "ekimagedata.h"
#include "ekmath.h"
#include "ekpyramidplugin.h"
#include "ekterraindata.h"
#include "zrpwriter.h"

namespace PyramidTest {

// Terrain heights are stored at this scale, so they come back within 1/kScale.
const float kScale = 4.0f;

inline std::string PathIn(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(name).toStdString();
}

// Colour of image tile (level, row, col), different for every tile of a fixture.
inline void TileColour(int level, int row, int col, unsigned char rgb[3])
{
    rgb[0] = (unsigned char)(40 * level);
    rgb[1] = (unsigned char)row;
    rgb[2] = (unsigned char)col;
}

// Height of a terrain sample; tiles and samples differ, all within 16 bits at kScale.
inline double TileHeight(int, int tileRow, int tileCol, int sampleRow, int sampleCol)
{
    return tileRow * 40.0 + tileCol * 1.25 + sampleRow * 0.5 + sampleCol * 0.3;
}

// 24-bit PNG tiles over 100–112°E, 20–32°N, levels 4 to 7.
inline ZrpWriter ImagePyramid()
{
    return ZrpWriter(EKC::EKTFT_PNG, 1, 1, EKC::EKRect2d(100.0, 32.0, 112.0, 20.0), 4, 7);
}

inline Bytes ImageBlob(int level, int row, int col)
{
    unsigned char rgb[3];
    TileColour(level, row, col, rgb);
    return PngTile(rgb[0], rgb[1], rgb[2]);
}

// Bags of 4 × 4 terrain tiles over the globe at the given levels.
inline ZrpWriter TerrainPyramid(int beginLevel, int endLevel)
{
    return ZrpWriter(EKC::EKTFT_ZBZ, 4, 4, EKC::EKRect2d(-180.0, 90.0, 180.0, -90.0), beginLevel, endLevel);
}

inline Bytes TerrainBlob(int level, int bagRow, int bagCol)
{
    return TerrainBag(level, bagRow, bagCol, 4, 4, kScale, TileHeight);
}

// The first colour of a decoded tile as R, G, B (decoders give B, G, R[, A]).
inline void FirstColour(const EKC::EKImageData& image, unsigned char rgb[3])
{
    const unsigned char* p = image.GetData();
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

// Largest difference between a fetched grid and TileHeight of tile (level, row, col).
inline double MaxHeightError(const EKC::EKTerrainData& grid, int level, int row, int col)
{
    double worst = 0.0;
    for (int sr = 0; sr < 33; ++sr)
        for (int sc = 0; sc < 33; ++sc)
            worst = std::max(worst, std::fabs(grid.GetValue(sr, sc) - TileHeight(level, row, col, sr, sc)));
    return worst;
}

} // namespace PyramidTest
