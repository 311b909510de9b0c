// Web Mercator tile geometry of the managed download: ranges, resolution and the area polygon
// against single tiles.
#include "model/kvrdownloadtilemodel.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ekgeometry.h"
#include "ekgeopolygon3d.h"
#include "ekmath.h"

namespace KVR {

namespace {

// At this latitude the Mercator y equals half the world's width, which makes the map square.
// Nearer the poles y grows without limit.
const double kMaxLatitude = 85.05112877980659;
// Kept just under 180 so that the column stays below 2^level: at level 1 the east edge gives
// floor(1.99999) = 1 and not 2.
const double kMaxLongitude = 179.999;
const double kWorldHalf = 20037508.342789244;
const double kWorldSize = 40075016.68557849;

// f is half the number of tiles across the level. Longitude 90 at level 3, with f = 4, gives 270 /
// 180 * 4 = column 6.
int TileColumn(double longitude, double f)
{
    const double lon = std::clamp(longitude, -kMaxLongitude, kMaxLongitude);
    return int(std::floor((lon + 180.0) / 180.0 * f));
}

// The logarithm is the Mercator y of the latitude, and rows count down from the north. The equator
// at level 3, with f = 4, gives row 4.
int TileRow(double latitude, double f)
{
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
    return std::abs(int(std::floor((1.0 - std::log(1.0 / std::cos(lat) + std::tan(lat)) / M_PI) * f)));
}

} // namespace

// Takes the middle of the bounding box, not the centroid; a missing geometry counts as lying on
// the equator.
double KVRDownloadTileModel::GetGeometryCenterLatitude(EKC::EKGeometry* pGeometry)
{
    return pGeometry ? pGeometry->GetGeoBounds().CenterPoint().y : 0.0;
}

// Converts ring 0 only. pPoints must have room for GetSubPntCount(0) points, and it stays
// untouched when an argument is null or no vertices come back.
void KVRDownloadTileModel::PolygonToWebMercator(EKC::EKGeoPolygon3D* pPolygon, EKC::EKPoint2d* pPoints)
{
    if (!pPolygon || !pPoints)
        return;
    // The array is generated for this call and freed here.
    const std::unique_ptr<EKC::EKPoint2d[]> vertices(pPolygon->GenPoint2ds(0));
    if (!vertices)
        return;
    const int count = pPolygon->GetSubPntCount(0);
    for (int i = 0; i < count; ++i)
        pPoints[i] = EKC::EKMath::LatLon2WebMecator(EKC::EKMath::Degree2Radian(vertices[i].x),
                                                    EKC::EKMath::Degree2Radian(vertices[i].y));
}

// Metres on the ground per pixel of a 256 pixel tile. At level 0 this is about 156543 on the
// equator and half of that at latitude 60.
double KVRDownloadTileModel::CalcGroundResolution(double dLatitude, int nLevel)
{
    return std::cos(dLatitude * M_PI / 180.0) * 2.0 * M_PI * 6378137.0 / (256.0 * std::ldexp(1.0, nLevel));
}

void KVRDownloadTileModel::CalcDownloadTileRange(EKC::EKGeometry* pGeometry, int nLevel, int& nMinRow, int& nMinCol,
                                                 int& nMaxRow, int& nMaxCol)
{
    // Without a geometry the result stays all zeros, which reads the same as a range of the single
    // tile 0, 0. Callers have to rule out null themselves.
    nMinRow = nMinCol = nMaxRow = nMaxCol = 0;
    if (!pGeometry)
        return;
    const EKC::EKRect2d bounds = pGeometry->GetGeoBounds();
    const double f = nLevel >= 1 ? std::ldexp(1.0, nLevel - 1) : 1.0;
    // Rows count from the north, so the top edge gives the smallest row.
    nMinRow = TileRow(bounds.top, f);
    nMaxRow = TileRow(bounds.bottom, f);
    nMinCol = TileColumn(bounds.left, f);
    nMaxCol = TileColumn(bounds.right, f);
}

// An unlisted option leaves dTileSize as it was, so the caller has to set it beforehand.
void KVRDownloadTileModel::GetTileSizeEstimate(int nCompressionOption, double& dTileSize)
{
    switch (nCompressionOption) {
    case 24: case 32: case 50: case 60: case 70: case 80: case 90: case 100:
        dTileSize = 15.0;
        break;
    default:
        break;
    }
}

// pRing needs room for five points; the fifth repeats the first to close the ring. Note that
// CalcWMTileBounds takes the row before the column.
void KVRDownloadTileModel::CalcTileRing(int nLevel, int nCol, int nRow, EKC::EKPoint2d* pRing)
{
    const EKC::EKRect2d bounds = EKC::EKMath::CalcWMTileBounds(nLevel, nRow, nCol, 0);
    pRing[0] = EKC::EKPoint2d(bounds.left, bounds.top);
    pRing[1] = EKC::EKPoint2d(bounds.left, bounds.bottom);
    pRing[2] = EKC::EKPoint2d(bounds.right, bounds.bottom);
    pRing[3] = EKC::EKPoint2d(bounds.right, bounds.top);
    pRing[4] = pRing[0];
}

// Returns 1 for an overlap, 2 for the tile within the polygon, 3 for the polygon within the tile
// and 0 otherwise. The order counts: 2 and 3 are reached only when the overlap test says no.
// pPoints must be in Web Mercator like the tile ring.
int KVRDownloadTileModel::ClassifyTileAgainstPolygon(int nLevel, int nCol, int nRow, const EKC::EKPoint2d* pPoints,
                                                     int nPointCount)
{
    EKC::EKPoint2d ring[5];
    CalcTileRing(nLevel, nCol, nRow, ring);
    if (EKC::EKMath::IsTwoPolygonOverlap(ring, 5, pPoints, nPointCount))
        return 1;
    if (EKC::EKMath::IsPolygonWithinPolygon(ring, 5, pPoints, nPointCount))
        return 2;
    if (EKC::EKMath::IsPolygonWithinPolygon(pPoints, nPointCount, ring, 5))
        return 3;
    return 0;
}

QImage KVRDownloadTileModel::RenderTilePolygonMask(int nCol, int nRow, int nLevel, const EKC::EKPoint2d* pPoints,
                                                   int nPointCount, int nSize)
{
    const double tile = kWorldSize / std::ldexp(1.0, nLevel);
    const double x0 = nCol * tile - kWorldHalf;
    const double y0 = kWorldHalf - nRow * tile;
    // With nSize - 1 the tile's far edge falls on the last pixel: for 256 pixels it maps to 255.
    const double k = (nSize - 1) / tile;
    QPolygonF polygon;
    for (int i = 0; i < nPointCount && pPoints; ++i) {
        const QPointF point((pPoints[i].x - x0) * k, (y0 - pPoints[i].y) * k);
        // This looks for an equal vertex, not for a point inside the shape. It drops repeats
        // including the closing point, as drawPolygon closes the outline itself.
        if (!polygon.contains(point))
            polygon << point;
    }
    QImage mask(nSize, nSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Without points the mask stays entirely black.
    mask.fill(Qt::black);
    QPainter painter(&mask);
    // Without smoothing each pixel is either black or white, with no greys along the edge.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setPen(QPen(Qt::white));
    painter.drawPolygon(polygon, Qt::OddEvenFill);
    return mask;
}

} // namespace KVR
