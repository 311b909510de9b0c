/*
 * Writes a raster of eight flat colour blocks and checks that image pyramids show those colours at
 * the right coordinates. MakeColourBlocks paints the raster and BlockColour gives the expected
 * colour of a coordinate, both from one table. ReadPyramid lists the tiles from the file's own
 * index and LoadTile decodes one. ForEachCheckedPixel joins the two and passes on the pixels far
 * from any edge, which CheckBlockColours compares with the table and SameBlockColours with a
 * second pyramid.
 */
#include "imageimportfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ekarray.h"
#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekleveindexlinfo.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "ekpyramidplugin.h"
#include "ekutility.h"
#include "gdalrasterfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace ScTest {

namespace {

// The extent, the size and the block size belong together: 10° over 2048 columns and 5° over 1024
// rows give square pixels, and a block of 2.5° is 512 of them, the number MakeColourBlocks divides
// by.
const double kWest = 100.0;
const double kSouth = 20.0;
const double kEast = 110.0;
const double kNorth = 25.0;
const int kWidth = 2048;
const int kHeight = 1024;
const double kBlockDegrees = 2.5;
// One JPEG MCU of tile pixels.
const int kEdgePixels = 16;
// Largest difference allowed in a channel. Any two blocks differ by at least 80 in some channel,
// so the colour of a wrong block cannot pass.
const int kTolerance = 10;

// R, G, B of the blocks, west to east, the southern row first.
const unsigned char kColours[2][4][3] = {
    {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}},
    {{200, 40, 200}, {40, 200, 200}, {120, 70, 20}, {230, 230, 230}},
};

// Index rectangles of the header's levels.
void LevelInfo(const EKZRPHeader& header, EKArray<EKLeveIndexlInfo>& records)
{
    // ReadPyramid finds the index entries by the offsets in these records, so the grid must be the
    // one the header names. The Web Mercator call needs its bounds converted from degrees first.
    if (header.GetGeoReferenceType() == EKGRT_WEBMERCATOR)
        EKUtility::CalcWebMecatorIndexLevelInfo(records, EKMath::LatLonBounds2WMBounds(header.GetBounds(), 64),
                                                header.GetBeginLevel(), header.GetEndLevel(), 180,
                                                header.GetTileBagRows(), header.GetTileBagCols());
    else
        EKUtility::CalcKVLatLonGridIndexLevelInfo(records, header.GetBounds(), header.GetBeginLevel(),
                                                  header.GetEndLevel(), 180, header.GetTileBagRows(),
                                                  header.GetTileBagCols());
}

// Whether the tile pixel at (lon, lat) lies far enough from every block and raster edge.
bool IsCheckedPixel(double dLon, double dLat, double dMargin)
{
    // Also keeps the fmod arguments below from going negative.
    if (dLon < kWest + dMargin || dLon > kEast - dMargin || dLat < kSouth + dMargin || dLat > kNorth - dMargin)
        return false;
    const double dx = std::fmod(dLon - kWest, kBlockDegrees);
    const double dy = std::fmod(dLat - kSouth, kBlockDegrees);
    // Measures to the nearer block edge on either side: longitude 104.9 lies 2.4° into its block
    // and so 0.1° from the next, and a margin of 0.2° rejects it.
    return std::min(dx, kBlockDegrees - dx) >= dMargin && std::min(dy, kBlockDegrees - dy) >= dMargin;
}

// Calls check(lon, lat, pixel) for every checked pixel of every tile of the level; false when a
// tile does not decode or check says so.
template <class Check>
bool ForEachCheckedPixel(const QString& path, int nLevel, Check check)
{
    PyramidTiles tiles;
    if (!ReadPyramid(path, tiles))
        return false;
    EKPyramidPlugin pyramid;
    if (!pyramid.OpenForRead(Ek(path)))
        return false;
    const int T = tiles.header.GetTileSampleSize();
    for (const TileKey& key : tiles.keys)
    {
        if (std::get<0>(key) != nLevel)
            continue;
        const std::unique_ptr<EKImageData> image = LoadTile(pyramid, key);
        if (!image || image->GetWidth() != T || image->GetHeight() != T)
            return false;
        const EKRect2d bounds = EKMath::CalcTileBounds(nLevel, std::get<1>(key), std::get<2>(key));
        const double dPixel = bounds.Width() / T;
        for (int j = 0; j < T; ++j)
        {
            for (int i = 0; i < T; ++i)
            {
                // Samples at pixel centres. Latitude grows with j, so row 0 of the decoded image
                // is the southern one.
                const double dLon = bounds.left + (i + 0.5) * dPixel;
                const double dLat = bounds.bottom + (j + 0.5) * dPixel;
                // The margin is fixed in tile pixels and so grows in degrees at coarse levels.
                // Above 0.078125° per pixel, 16 pixels exceed half a block (1.25°) and no pixel is
                // checked.
                if (!IsCheckedPixel(dLon, dLat, kEdgePixels * dPixel))
                    continue;
                const unsigned char* pPixel =
                    image->GetData() + size_t(j) * image->GetWidthBytes() + size_t(i) * image->GetPixelSize();
                if (!check(key, i, j, dLon, dLat, pPixel))
                    return false;
            }
        }
    }
    // Also reached when the level has no tiles or no checked pixel, so true alone does not prove
    // that anything was compared.
    return true;
}

} // namespace

bool MakeColourBlocks(const QString& path, int nBands)
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = kWidth;
    spec.nHeight = kHeight;
    spec.nBands = nBands;
    spec.eType = GDT_Byte;
    spec.strSrs = "EPSG:4326";
    // GDAL's order: west edge, pixel width, 0, north edge, 0, pixel height. The height is negative
    // because row 0 is the northern one.
    const double transform[6] = {kWest, (kEast - kWest) / kWidth, 0.0, kNorth, 0.0, -(kNorth - kSouth) / kHeight};
    std::copy(transform, transform + 6, spec.transform);
    spec.value = [](int nBand, int nCol, int nRow) -> double {
        // Bands count from 1 and the fourth is opaque alpha. The table has three channels, so
        // nBands must not exceed 4.
        if (nBand == 4)
            return 255;
        // Raster rows run from the north but the table starts in the south, hence the 1 minus.
        // Column 1300, row 100 gives kColours[1][2], that is 120, 70, 20.
        const unsigned char* pRgb = kColours[1 - nRow / 512][nCol / 512];
        return pRgb[nBand - 1];
    };
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

// Longitude 106, latitude 21 gives column 2, row 0: 40, 40, 200. Coordinates outside the raster
// take the nearest block.
void BlockColour(double dLon, double dLat, unsigned char rgb[3])
{
    const int nCol = std::clamp(int((dLon - kWest) / kBlockDegrees), 0, 3);
    const int nRow = std::clamp(int((dLat - kSouth) / kBlockDegrees), 0, 1);
    std::copy(kColours[nRow][nCol], kColours[nRow][nCol] + 3, rgb);
}

std::unique_ptr<EKRasterSource> OpenGdalRaster(const QString& path)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".tif"));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return nullptr;
    // The cast is valid only after the IsRasterSourcePlugin check above; release hands the same
    // object over, so it keeps one owner.
    std::unique_ptr<EKRasterSource> source(static_cast<EKRasterSource*>(plugin.release()));
    if (!source->OpenForRead(Ek(path)))
        return nullptr;
    return source;
}

bool ReadPyramid(const QString& path, PyramidTiles& out)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    EKFStream stream;
    // 188 bytes are the least that hold the 8-byte index size read at offset 180. When this fails,
    // out may be partly filled.
    if (bytes.size() < 188 || !stream.Open(Ek(path), EKStreamRead) || !out.header.Load(stream))
        return false;
    out.nIndexSize = GetU64(bytes, 180);
    EKArray<EKLeveIndexlInfo> records;
    LevelInfo(out.header, records);
    out.keys.clear();
    for (int nLevel = out.header.GetBeginLevel(); nLevel <= out.header.GetEndLevel(); ++nLevel)
    {
        // The records are indexed by the level number itself, not by its distance from the first
        // level.
        const EKLeveIndexlInfo& info = records[nLevel];
        for (int r = info.rowMin; r <= info.rowMax; ++r)
        {
            for (int c = info.colMin; c <= info.colMax; ++c)
            {
                // Entries are 12 bytes each, row by row. In a level 4 columns wide, the tile 2
                // rows and 1 column past the minimum is at (2 × 4 + 1) × 12 = 108 bytes after the
                // level's offset. An entry beyond the end of the file fails the whole read.
                const uint64_t nPos = info.offset + (uint64_t(r - info.rowMin) * (info.colMax - info.colMin + 1) +
                                                     uint64_t(c - info.colMin)) * 12;
                if (nPos + 12 > bytes.size())
                    return false;
                // A zero here means that the tile is absent, so its key is left out.
                if (GetU32(bytes, size_t(nPos + 8)) != 0)
                    out.keys.insert(TileKey(nLevel, r, c));
            }
        }
    }
    return true;
}

std::unique_ptr<EKImageData> LoadTile(EKRasterSource& pyramid, const TileKey& key)
{
    unsigned char* pBytes = nullptr;
    unsigned int nLength = 0;
    if (!pyramid.LoadRawData(std::get<0>(key), std::get<1>(key), std::get<2>(key), pBytes, nLength))
        return nullptr;
    // Takes over the raw bytes so that they are freed on return, whatever the decoding gives.
    const std::unique_ptr<unsigned char[]> bytes(pBytes);
    return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(bytes.get(), nLength, ".zmq", 1, 0));
}

bool CheckBlockColours(const QString& pyramidPath, int nLevel, uint64_t& nChecked)
{
    nChecked = 0;
    return ForEachCheckedPixel(pyramidPath, nLevel,
                               [&](const TileKey&, int, int, double dLon, double dLat, const unsigned char* pBgr) {
                                   unsigned char rgb[3];
                                   BlockColour(dLon, dLat, rgb);
                                   for (int k = 0; k < 3; ++k)
                                   {
                                       // Tile pixels are stored blue first, so red (k = 0) is at
                                       // index 2.
                                       if (std::abs(int(pBgr[2 - k]) - int(rgb[k])) > kTolerance)
                                       {
                                           ADD_FAILURE() << "pixel at " << dLon << ", " << dLat << " channel " << k
                                                         << " is " << int(pBgr[2 - k]) << ", block " << int(rgb[k]);
                                           return false;
                                       }
                                   }
                                   // Callers should test this count as well as the result: true
                                   // with a count of 0 means no pixel was compared.
                                   ++nChecked;
                                   return true;
                               });
}

// Walks the tiles of the first pyramid, so a tile found only in the second goes unnoticed.
bool SameBlockColours(const QString& first, const QString& second, int nLevel)
{
    EKPyramidPlugin other;
    if (!other.OpenForRead(Ek(second)))
        return false;
    // Level -1 matches no tile, so the first pixel loads one. Pixels come tile by tile, so each
    // tile of the second pyramid is decoded only once.
    TileKey current(-1, 0, 0);
    std::unique_ptr<EKImageData> image;
    return ForEachCheckedPixel(
        first, nLevel, [&](const TileKey& key, int i, int j, double, double, const unsigned char* pPixel) {
            if (key != current)
            {
                current = key;
                image = LoadTile(other, key);
            }
            if (!image || image->GetWidth() <= i || image->GetHeight() <= j)
            {
                ADD_FAILURE() << "tile missing in " << second.toStdString();
                return false;
            }
            // Uses this image's own row and pixel sizes, as the two pyramids may differ in them.
            // Only the first three channels are compared, leaving out any alpha.
            const unsigned char* pOther =
                image->GetData() + size_t(j) * image->GetWidthBytes() + size_t(i) * image->GetPixelSize();
            for (int k = 0; k < 3; ++k)
            {
                if (std::abs(int(pPixel[k]) - int(pOther[k])) > kTolerance)
                {
                    ADD_FAILURE() << "tiles differ at pixel " << i << ", " << j;
                    return false;
                }
            }
            return true;
        });
}

} // namespace ScTest
