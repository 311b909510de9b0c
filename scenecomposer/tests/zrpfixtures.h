// Image and terrain pyramids for the accessor, rebuild and clip tests, and ways to spoil them.
#pragma once

#include <cstring>
#include <string>

#include "ekzrpheader.h"
#include "pyramidfixtures.h"
#include "zrpwriter.h"

namespace ScTest {

// The writer with the longitude/latitude grid kind (it defaults to Web Mercator) and small
// tiles, so the work images stay small.
inline PyramidTest::ZrpWriter LatLonWriter(EKC::EKETileFileType type, const EKC::EKRect2d& bounds, int beginLevel,
                                           int endLevel, int tileSize = 32)
{
    PyramidTest::ZrpWriter writer(type, 1, 1, bounds, beginLevel, endLevel);
    writer.Header().SetGeoReferenceType(EKC::EKGRT_LATLON);
    writer.Header().SetTileSampleSize(tileSize);
    return writer;
}

// A tile of one colour (r = 40 × level, g = row, b = col) in the writer's encoding.
inline PyramidTest::Bytes ColourTile(EKC::EKETileFileType type, int level, int row, int col, int size = 32)
{
    unsigned char rgb[3];
    PyramidTest::TileColour(level, row, col, rgb);
    if (type == EKC::EKTFT_PNG)
        return PyramidTest::PngTile(rgb[0], rgb[1], rgb[2], size);
    return PyramidTest::ZmqTile(size, [&](int, int, unsigned char bgra[4]) {
        bgra[0] = rgb[2];
        bgra[1] = rgb[1];
        bgra[2] = rgb[0];
        bgra[3] = 255;
    });
}

// Header fields as EKZRPHeader::Save places them.
enum HeaderOffset
{
    kSampleSizeAt = 8,
    kBagRowsAt = 16,
    kWestAt = 80,
    kBeginLevelAt = 112,
    kEndLevelAt = 116
};

inline void PatchI32(PyramidTest::Bytes& bytes, size_t pos, int32_t v)
{
    std::memcpy(bytes.data() + pos, &v, 4);
}

inline void PatchF64(PyramidTest::Bytes& bytes, size_t pos, double v)
{
    std::memcpy(bytes.data() + pos, &v, 8);
}

} // namespace ScTest
