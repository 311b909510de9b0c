// EKETileFileType and its sister enums: the codes a pyramid header stores for its tiles and grid.
#pragma once

namespace EKC {

// How the tiles of a pyramid or cache are encoded. The enums are int-sized, so a value read
// from a file that is none of the listed ones is still a valid value.
enum EKETileFileType : int
{
    EKTFT_JPEG = 0,
    EKTFT_BMP = 1,
    EKTFT_PNG = 2,
    EKTFT_ZMQ = 3, // the pyramid's own image tiles (".zmq")
    EKTFT_ZBZ = 4  // terrain bags
};

// The coordinates a pyramid's bounds and tiles are given in.
enum EKEGeoReferenceType : int
{
    EKGRT_NONE = 0,
    EKGRT_LATLON = 1,
    EKGRT_PROJECTED = 2,
    EKGRT_WEBMERCATOR = 3
};

// The tile grid of a pyramid.
enum EKEGeoGridType : int
{
    EKGGT_SYSTEM = 0 // 360/2^L degrees, rows and columns from −180
};

// How a terrain bag stores its samples.
enum TerrainCompressType : int
{
    TCT_NONE = 0,
    TCT_ZLIB = 1
};

} // namespace EKC
