// EKRasterImporter: tile addresses, the index layout, pixel bounds and level range tile files.
#include "ekrasterimporter.h"

#include <algorithm>
#include <cmath>

#include "ekfstream.h"
#include "ekmath.h"
#include "ekprojmanager.h"
#include "ekrastersource.h"
#include "ektileindexentry.h"

namespace EKC {

namespace {

// Turns map coordinates into tile addresses and tile addresses into places in the index. The
// header's georeference type picks the grid, its bounds give each level's first and last row and
// column, and the level table built from them lets an entry be found by arithmetic alone. That
// table must be filled before an index position is asked for, and again when the bounds or levels
// change. The remaining code maps tile ranges back to source pixels, projects the restriction
// rectangle into source coordinates and adds tiles to the range files.
const int kEntrySize = 12;
// Edge samples when the restriction bounds are projected.
const int kRestricEdgeSteps = 64;
const double kDegToRad = 0.017453292519943295;

double TileDegrees(int nLevel)
{
    // Each level halves the tile side: 360 degrees at level 0, 45 at level 3.
    return 360.0 / std::ldexp(1.0, nLevel);
}

uint64_t LevelItems(const EKLeveIndexlInfo& info)
{
    // Both ends are inclusive, so rows 2 to 4 and columns 10 to 14 give 3 × 5 = 15 items. Widening
    // before the subtraction keeps a large span from overflowing int.
    return uint64_t(int64_t(info.rowMax) - info.rowMin + 1) * uint64_t(int64_t(info.colMax) - info.colMin + 1);
}

} // namespace

void EKRasterImporter::GetDestRC(int& nRow, int& nCol, double x, double y, int nLevel) const
{
    // A type without a case here leaves nRow and nCol as the caller passed them.
    switch (m_header.GetGeoReferenceType())
    {
    case EKGRT_LATLON:
        nCol = EKMath::GetColFromLongitudeD(x, TileDegrees(nLevel));
        nRow = EKMath::GetColFromLongitudeD(y, TileDegrees(nLevel));
        break;
    case EKGRT_WEBMERCATOR:
        nRow = EKMath::GetWebMecatorRow(y, nLevel);
        nCol = EKMath::GetWebMecatorCol(x, nLevel);
        break;
    default:
        break;
    }
}

void EKRasterImporter::GetDestBagRC(int& nBagRow, int& nBagCol, double x, double y, int nLevel) const
{
    // A bag size of zero counts as 1, which keeps the divisions below defined. With 4 columns to a
    // bag, tile column 13 falls in bag column 3.
    const int nBagRows = std::max(1, m_header.GetTileBagRows());
    const int nBagCols = std::max(1, m_header.GetTileBagCols());
    nBagCol = EKMath::GetColFromLongitudeD(x, TileDegrees(nLevel)) / nBagCols;
    nBagRow = EKMath::GetColFromLongitudeD(y, TileDegrees(nLevel)) / nBagRows;
}

void EKRasterImporter::CalcIndexLevelInfo()
{
    m_aLevelIndexInfo.RemoveAll();
    const int nBegin = m_header.GetBeginLevel();
    const int nEnd = m_header.GetEndLevel();
    if (nEnd < 0)
        return;
    // Slots are addressed by level number, so levels below the begin level still take up a slot.
    m_aLevelIndexInfo.SetSize(nEnd + 1);
    const EKRect2d bounds = m_header.GetBounds();
    // Entries start 8 bytes past the index size position and each level's block follows the one
    // before it; a level of 15 items moves the offset on by 180 bytes.
    uint64_t nOffset = uint64_t(m_header.GetIndexSizePos()) + 8;
    for (int nLevel = std::max(0, nBegin); nLevel <= nEnd; ++nLevel)
    {
        EKLeveIndexlInfo& info = m_aLevelIndexInfo[nLevel];
        GetDestRC(info.rowMin, info.colMin, bounds.left, bounds.bottom, nLevel);
        GetDestRC(info.rowMax, info.colMax, bounds.right, bounds.top, nLevel);
        info.offset = nOffset;
        nOffset += LevelItems(info) * kEntrySize;
    }
}

uint64_t EKRasterImporter::GetIndexPos(int nLevel, int nRow, int nCol) const
{
    // Entries run row by row from the level's minimum corner. With columns 10 to 14 and first row
    // 4, row 5, column 12 is item 2 + 1 × 5 = 7, which is 84 bytes past the level's offset. The
    // level and the address must lie within the table's ranges.
    const EKLeveIndexlInfo& info = m_aLevelIndexInfo[nLevel];
    const int64_t nCols = int64_t(info.colMax) - info.colMin + 1;
    return info.offset +
           uint64_t((int64_t(nCol) - info.colMin) + (int64_t(nRow) - info.rowMin) * nCols) * kEntrySize;
}

uint64_t EKRasterImporter::CaclTotalTiles() const
{
    const EKRect2d bounds = m_header.GetBounds();
    uint64_t nTotal = 0;
    for (int nLevel = std::max(0, m_header.GetBeginLevel()); nLevel <= m_header.GetEndLevel(); ++nLevel)
    {
        // A local range is used, so the count does not depend on the level table having been
        // filled.
        EKLeveIndexlInfo info;
        GetDestRC(info.rowMin, info.colMin, bounds.left, bounds.bottom, nLevel);
        GetDestRC(info.rowMax, info.colMax, bounds.right, bounds.top, nLevel);
        nTotal += LevelItems(info);
    }
    return nTotal;
}

void EKRasterImporter::ComputePixelBounds(EKRect2i& pixelBounds, EKRasterSource* pSource, int nLevel, int nBeginRow,
                                          int nEndRow, int nBeginCol, int nEndCol) const
{
    // Without a source, or with a type that has no case below, pixelBounds keeps the caller's
    // value.
    if (!pSource)
        return;
    EKRect2d converted;
    switch (m_header.GetGeoReferenceType())
    {
    case EKGRT_LATLON:
    {
        // The first and last tile are opposite corners of the block, so their union spans the
        // tiles between them.
        EKRect2d tiles = EKMath::CalcTileBounds(nLevel, nBeginRow, nBeginCol);
        tiles.Union(EKMath::CalcTileBounds(nLevel, nEndRow, nEndCol));
        pSource->LatLonToProBounds(tiles, converted);
        break;
    }
    case EKGRT_WEBMERCATOR:
    {
        EKRect2d tiles = EKMath::CalcWMTileBounds(nLevel, nBeginRow, nBeginCol, 1);
        tiles.Union(EKMath::CalcWMTileBounds(nLevel, nEndRow, nEndCol, 1));
        // The drivers make the source's projection the current one before they ask.
        converted = m_nProjectID <= 0 ? EKMath::WMBounds2LatLonBounds(tiles, kRestricEdgeSteps)
                                      : EKProjManager::Instance()->WebMecator2Pro(tiles, kRestricEdgeSteps);
        break;
    }
    default:
        return;
    }
    pixelBounds = pSource->ComputePixelBounds(converted);
}

void EKRasterImporter::CalcSrcRestricRect()
{
    if (m_nProjectID <= 0)
    {
        m_srcRestricRect = m_restricBounds;
        return;
    }
    const EKRect2d& b = m_restricBounds;
    // The box starts inside out, so the first finite point sets all four sides.
    EKRect2d out(1e100, -1e100, -1e100, 1e100);
    auto add = [&](double lon, double lat) {
        const EKPoint2d p = EKProjManager::Instance()->Forward(m_nProjectID, EKPoint2d(lon * kDegToRad, lat * kDegToRad));
        // A point the projection cannot take would stretch the box to infinity.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        out.left = std::min(out.left, p.x);
        out.right = std::max(out.right, p.x);
        out.bottom = std::min(out.bottom, p.y);
        out.top = std::max(out.top, p.y);
    };
    const double dx = b.Width() / kRestricEdgeSteps;
    const double dy = b.Height() / kRestricEdgeSteps;
    for (int i = 0; i < kRestricEdgeSteps; ++i)
    {
        add(b.left + i * dx, b.top);
        add(b.left + i * dx, b.bottom);
        add(b.left, b.bottom + i * dy);
        add(b.right, b.bottom + i * dy);
    }
    m_srcRestricRect = out;
}

bool EKRasterImporter::IsPointInSrcRestricRect(double x, double y) const
{
    return m_srcRestricRect.PtInRect(x, y, 1e-10);
}

unsigned char EKRasterImporter::WriteTile2TempFile(EKFStream& stream, const EKSLevelRangeTileFile& file, int,
                                                   int nRow, int nCol, const unsigned char* pBytes,
                                                   unsigned int nLength)
{
    // An address outside the file's range would overwrite another entry or a blob.
    if (nRow < file.nBeginRow || nRow > file.nEndRow || nCol < file.nBeginCol || nCol > file.nEndCol ||
        (!pBytes && nLength > 0))
        return false;
    // The blob goes to the end of the file as it stands now, so the entry table must already have
    // its full size or the blob would land inside it.
    const uint64_t nOffset = stream.GetLength();
    if (!stream.SetPosition(EKTileIndexEntry::LevelRangePos(file, nRow, nCol)))
        return false;
    stream << uint64_t(nOffset) << uint32_t(nLength);
    if (!stream.SetPosition(nOffset))
        return false;
    // The two entry writes above are not checked one by one; asking the stream for failure here
    // covers them along with the blob.
    const bool bWritten = stream.Save(pBytes, nLength) == nLength;
    return bWritten && !stream.IsFailed();
}

} // namespace EKC
