// Value types and callbacks of the raster import: level range tile files, destinations and the
// caller's tile and meta-information callbacks.
#pragma once

#include <cstdint>

#include "ekstring.h"

namespace EKC {

// One temporary tile file of a multi-threaded import: the tiles (terrain: bags) of one level
// from the first to the last row and column. Its layout: an index of rows × columns entries
// (u64 offset, u32 length, little-endian; rows from the first row, columns from the first
// column) at offset 0, then the blobs in the order they were written.
struct EKSLevelRangeTileFile
{
    int nLevel = 0;
    int nBeginRow = 0;
    int nEndRow = 0;
    int nBeginCol = 0;
    int nEndCol = 0;
    EKString strPath;
};

// Whether a first or last level asked for lies strictly inside the computed range; the importers
// take it only then.
inline bool IsLevelStrictlyInside(int nLevel, int nLowest, int nHighest)
{
    return nLevel > nLowest && nLevel < nHighest;
}

// Where the raster importer writes its tiles.
enum EKERIStorageType : int
{
    EKERI_ZRP = 0,      // a ".zrp" pyramid file
    EKERI_MBTILES = 1,  // an MBTiles file
    EKERI_MONGODB = 2,  // documents in a MongoDB collection
    EKERI_CALLBACK = 3  // the caller's write-tile callback
};

// Receives one tile (without the ".zmq" prefix); the bytes are valid during the call only.
typedef void (*EKWriteTileToUserFunc)(int64_t nUserData, int nCol, int nRow, int nLevel, unsigned char* pBytes,
                                      int nLength);
// Receives the level range and the source's longitude/latitude bounds once per import.
typedef void (*EKWriteMetaInfoToUserFunc)(int64_t nUserData, int nBeginLevel, int nEndLevel, double dWest,
                                          double dNorth, double dEast, double dSouth);

} // namespace EKC
