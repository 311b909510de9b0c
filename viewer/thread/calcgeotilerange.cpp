/*
 * Converts between geographic bounds, tile indices counted from the south-west, the rows used for
 * stored tiles, and text keys. A download takes a range from the bounds, passes tiles on as keys,
 * and turns each parsed row into its stored row.
 */
#include "thread/calcgeotilerange.h"

#include "ekgeometry.h"
#include "ekrect.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace KVR {

namespace {

int TileIndex(double dValue, double dLimit, double dTileSize)
{
    // At level 2 tiles are 90 degrees wide: a right edge of 180 is clamped to 179.999 and gives
    // column 3, where 180 itself would give 4, one past the last.
    const double dClamped = std::min(std::max(dValue, -dLimit), dLimit);
    return (int)std::floor((dClamped + 180.0) / dTileSize);
}

} // namespace

double GeoTileSize(int nLevel)
{
    return 360.0 / std::ldexp(1.0, nLevel);
}

void CalcGeoTileRange(const EKC::EKGeometry* pGeometry, int nLevel, int& nRowMin, int& nColMin, int& nRowMax,
                      int& nColMax)
{
    nRowMin = nColMin = nRowMax = nColMax = 0;
    if (!pGeometry)
        return;
    const EKC::EKRect2d bounds = pGeometry->GetGeoBounds();
    const double u = GeoTileSize(nLevel);
    // Just inside the edges, so the last column and the polar rows stay on the globe.
    nColMin = TileIndex(bounds.left, 179.999, u);
    nColMax = TileIndex(bounds.right, 179.999, u);
    nRowMin = TileIndex(bounds.bottom, 89.999, u);
    nRowMax = TileIndex(bounds.top, 89.999, u);
    if (nColMin > nColMax)
        std::swap(nColMin, nColMax);
    if (nRowMin > nRowMax)
        std::swap(nRowMin, nRowMax);
}

qint64 GeoTileCount(int nRowMin, int nColMin, int nRowMax, int nColMax)
{
    // Widened before subtracting, so large ranges do not overflow int.
    return (qint64(nColMax) - nColMin + 1) * (qint64(nRowMax) - nRowMin + 1);
}

int GeoTileStoredRow(int nLevel, int nRow)
{
    // At level 3 this is 8 - 2 - row - 1: the northernmost row 5 becomes 0 and the southernmost
    // row 2 becomes 3.
    return (1 << nLevel) - (1 << (nLevel - 2)) - nRow - 1;
}

QString GeoTileKey(int nRow, int nCol)
{
    return QString::number(nRow) + QLatin1Char('_') + QString::number(nCol);
}

bool ParseGeoTileKey(const QString& strKey, int& nRow, int& nCol)
{
    const QStringList parts = strKey.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return false;
    bool bRow = false;
    bool bCol = false;
    nRow = parts[0].toInt(&bRow);
    nCol = parts[1].toInt(&bCol);
    return bRow && bCol;
}

} // namespace KVR
