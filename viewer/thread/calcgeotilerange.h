// The geographic tile grid of the terrain quadtree: tile ranges, stored rows and tile keys.
#pragma once

#include <QString>
#include <QtGlobal>

namespace EKC {
class EKGeometry;
}

namespace KVR {

// At level L tiles are 360/2^L degrees both ways; columns count from longitude −180 and rows
// from latitude −180 (the south), so only rows 2^(L−2) … 3·2^(L−2) − 1 lie on the globe.
double GeoTileSize(int nLevel);

// Inclusive rows and columns the geometry's bounds cover at the level, clamped to the globe;
// all four 0 for a null geometry.
void CalcGeoTileRange(const EKC::EKGeometry* pGeometry, int nLevel, int& nRowMin, int& nColMin, int& nRowMax,
                      int& nColMax);
// Tiles of an inclusive range, in 64 bits.
qint64 GeoTileCount(int nRowMin, int nColMin, int nRowMax, int nColMax);

// The row a tile is filed under, counted from the north pole (levels 2 and up).
int GeoTileStoredRow(int nLevel, int nRow);

// "<row>_<col>" and back; false for a key that is not two decimal numbers.
QString GeoTileKey(int nRow, int nCol);
bool ParseGeoTileKey(const QString& strKey, int& nRow, int& nCol);

} // namespace KVR
