/*
 * Finds tiles of a pyramid file through its index, decodes them and samples pixels from them.
 * SetDataPath has to come first: it checks the header and computes where each level's entries lie,
 * and later reads rely on that layout. Rectangles go through SampleRect, which calls back through
 * Layout for positions and tiles; single points go through GetImageValue, which keeps decoded
 * tiles in m_tileCache. Both end in LoadImageData and LoadRawData, which turn level, row and
 * column into an index entry and then into the tile's bytes.
 */
#include "ekzrpimageaccessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ektilelayout.h"
#include "ektilesdata.h"
#include "ekutility.h"
#include "ekzrpgrid.h"

namespace EKC {

namespace {

// Has to equal EKZRPLayoutWriter::INDEX_POS, from which LevelRecords counts its offsets.
const uint64_t kIndexPos = 188;

double TileSize(int nLevel)
{
    return 360.0 / std::ldexp(1.0, nLevel);
}

// The tile of a fractional position; the east and north edges of the grid stay in the last one.
int TileIndex(double v, int nLevel)
{
    const int n = EKTileLayout::ToIndex(std::trunc(v));
    // The shift needs a level of at most 30, which both public entry points check. At level 2,
    // longitude 180 gives position 4.0, one past the last tile, and is moved to tile 3.
    const int nLast = (1 << nLevel) - 1;
    return n > nLast ? nLast : n;
}

} // namespace

// Presents the accessor to SampleRect as a tile source. It holds only a reference, so it must not
// outlive the accessor; GetImageData makes one per call.
class EKZRPImageAccessor::Layout : public EKTileLayout
{
public:
    explicit Layout(EKZRPImageAccessor& accessor) : m_accessor(accessor) {}

    bool Accept(double lon, double lat) const override { return m_accessor.IsInRestrictedRegion(lon, lat); }
    void Locate(double lon, double lat, int level, double& col, double& row) const override
    {
        m_accessor.GetColRow(col, row, lon, lat, level);
    }
    void TileOf(double col, double row, int level, int& nCol, int& nRow) const override
    {
        nCol = TileIndex(col, level);
        nRow = TileIndex(row, level);
    }
    int LowestLevel() const override { return m_accessor.LowestLevel(); }
    EKImageData* ReadTile(int level, int row, int col) override { return m_accessor.LoadImageData(level, row, col); }

private:
    EKZRPImageAccessor& m_accessor;
};

EKZRPImageAccessor::EKZRPImageAccessor()
{
    m_tileCache.SetMaxCacheSize(10);
}

void EKZRPImageAccessor::SetDataPath(const EKString& strPath)
{
    m_strDataPath = strPath;
    // The old state is dropped before the file is opened, so every early return leaves an accessor
    // that finds nothing. Cached tiles are looked up by level, row and column without the path, so
    // they would otherwise be taken for tiles of the new file.
    m_header.Init();
    m_levelIndexInfo.RemoveAll();
    m_strTileExt = EKString();
    m_tileCache.Release();
    // Matches no request, because GetImageValue refuses negative levels.
    m_nCurrentLevel = -1;
    EKFStream stream;
    if (!stream.Open(strPath, EKStreamRead, 8192))
        return;
    // Loaded into a local first, so a header that fails the checks never reaches m_header.
    EKZRPHeader header;
    // The work images of a rebuild are 2T × 2T, so T must allow that.
    if (!header.Load(stream) || !header.IsUsable() ||
        !EKImageData::IsSizeAllowed(2 * int64_t(header.GetTileSampleSize()), 2 * int64_t(header.GetTileSampleSize()),
                                    EKPF_BYTE_BGRA))
        return;
    m_header = header;
    m_strTileExt = EKUtility::GetExtFromTileFileType(m_header.GetTileFileType());
    // The records are already filled when the size check fails. They must be emptied, since
    // IsOpened and LoadRawData judge by their number.
    if (!LoadIndexLevelInfo(stream))
        m_levelIndexInfo.RemoveAll();
}

void EKZRPImageAccessor::GetColRow(double& dCol, double& dRow, double dLon, double dLat, int nLevel) const
{
    const double s = TileSize(nLevel);
    auto fraction = [s](double v) {
        double a = std::fabs(v + 180.0);
        if (a - 360.0 > 1e-16)
            a = std::fmod(v, 360.0);
        return a / s;
    };
    // The whole part is the tile, the rest the place inside it: at level 3 a tile is 45 degrees,
    // so longitude 100 gives 280 / 45 = 6.22, tile 6. Latitude uses the same origin and scale, so
    // latitude 45 gives row 5.0.
    dCol = fraction(dLon);
    dRow = fraction(dLat);
}

void EKZRPImageAccessor::GetTileRC(int& nRow, int& nCol, double& dCol, double& dRow, double dLon, double dLat,
                                   int nLevel) const
{
    GetColRow(dCol, dRow, dLon, dLat, nLevel);
    nCol = TileIndex(dCol, nLevel);
    nRow = TileIndex(dRow, nLevel);
}

void EKZRPImageAccessor::GetDestRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel) const
{
    EKZRPGrid::ItemRC(m_header, nRow, nCol, dLon, dLat, nLevel);
}

bool EKZRPImageAccessor::LoadIndexLevelInfo(EKFStream& stream)
{
    const uint64_t nEntries = EKZRPGrid::LevelRecords(m_header, m_levelIndexInfo);
    // Five entries, for example, need a stored size of 60 and a file of at least 248 bytes.
    const uint64_t nIndexEnd = kIndexPos + nEntries * uint64_t(m_nIndexEntrySize);
    uint64_t nIndexSize = 0;
    if (!stream.SetPosition(EKZRPHeader::SAVED_SIZE))
        return false;
    stream >> nIndexSize;
    return !stream.IsFailed() && nIndexSize == nIndexEnd - kIndexPos && stream.GetLength() >= nIndexEnd;
}

int EKZRPImageAccessor::LowestLevel() const
{
    // Level 0 is never sampled, even if the file has it; GetImageValue likewise treats a record of
    // level 0 as no data.
    return std::max(1, m_header.GetBeginLevel());
}

bool EKZRPImageAccessor::IsInRestrictedRegion(double dLon, double dLat) const
{
    const EKRect2d& r = m_restrictedRegion;
    return !m_bUseRestrictedRegion || (r.left <= dLon && dLon <= r.right && r.bottom <= dLat && dLat <= r.top);
}

// On success the caller owns pBytes and frees it with delete[]; on failure it is null and nSize is
// 0.
bool EKZRPImageAccessor::LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, uint32_t& nSize)
{
    pBytes = nullptr;
    nSize = 0;
    // Levels below the first have all-zero records, which would let row 0, column 0 through the
    // rectangle test, so they are refused here.
    if (nLevel < m_header.GetBeginLevel() || nLevel >= m_levelIndexInfo.GetSize())
        return false;
    const EKLeveIndexlInfo& info = m_levelIndexInfo[nLevel];
    if (nRow < info.rowMin || nRow > info.rowMax || nCol < info.colMin || nCol > info.colMax)
        return false;
    EKFStream stream;
    if (!stream.Open(m_strDataPath, EKStreamRead, 8192))
        return false;
    // Entries run row by row. With columns 3 to 6 and first row 2, row 3, column 5 is entry 1 * 4
    // + 2 = 6, 72 bytes past the level's offset. The 64-bit casts keep the products from
    // overflowing an int.
    const uint64_t nEntry = info.offset + (uint64_t(int64_t(nRow) - info.rowMin) * uint64_t(int64_t(info.colMax) - info.colMin + 1) +
                                           uint64_t(int64_t(nCol) - info.colMin)) *
                                              uint64_t(m_nIndexEntrySize);
    uint64_t nOffset = 0;
    uint32_t nLength = 0;
    if (!stream.SetPosition(nEntry))
        return false;
    // Eight bytes of offset and four of length make up the 12-byte entry.
    stream >> nOffset >> nLength;
    // The offset is compared with the file length before it is subtracted from it, so the unsigned
    // difference cannot wrap around.
    const uint64_t nFileLength = stream.GetLength();
    // A damaged entry must not size an allocation or point past the end.
    if (stream.IsFailed() || nLength == 0 || nOffset > nFileLength || nLength > nFileLength - nOffset)
        return false;
    std::unique_ptr<unsigned char[]> pData(new (std::nothrow) unsigned char[nLength]);
    if (!pData || !stream.SetPosition(nOffset) || stream.Load(pData.get(), nLength) != nLength)
        return false;
    pBytes = pData.release();
    nSize = nLength;
    return true;
}

EKImageData* EKZRPImageAccessor::LoadImageData(int nLevel, int nRow, int nCol)
{
    unsigned char* pBytes = nullptr;
    uint32_t nSize = 0;
    if (!LoadRawData(nLevel, nRow, nCol, pBytes, nSize))
        return nullptr;
    // Frees the raw bytes once the image has been decoded.
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    return EKImgUtility::LoadImageData(bytes.get(), nSize, m_strTileExt, 1, 0);
}

bool EKZRPImageAccessor::GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest,
                                      double dEast, int nCount, bool bFallback)
{
    // Tile numbers beyond level 30 do not fit an int; nothing is stored there.
    if (nLevel < 0 || nLevel > 30)
        return false;
    Layout layout(*this);
    return SampleRect(layout, pImage, nLevel, dNorth, dSouth, dWest, dEast, nCount, bFallback);
}

bool EKZRPImageAccessor::GetImageData(EKImageData*, int, int, int, int, bool)
{
    return true;
}

// bHasData is set to 1 but never to 0, so the caller clears it beforehand. nValue is left alone
// for a point outside the globe or a level out of range, and is 0 for the later failures.
bool EKZRPImageAccessor::GetImageValue(int nLevel, double dLon, double dLat, uint32_t& nValue,
                                       unsigned char& bHasData, bool)
{
    if (dLat < -90.0 || dLat > 90.0 || dLon < -180.0 || dLon > 180.0 || nLevel < 0 || nLevel > 30)
        return false;
    nValue = 0;
    if (!IsInRestrictedRegion(dLon, dLat))
        return false;
    int nRow = 0, nCol = 0;
    double dCol = 0.0, dRow = 0.0;
    GetTileRC(nRow, nCol, dCol, dRow, dLon, dLat, nLevel);
    const bool bCurrent = nLevel == m_nCurrentLevel && nRow == m_nCurrentRow && nCol == m_nCurrentCol;
    if (!bCurrent && nLevel < LowestLevel())
        return false;
    auto* pRecord = static_cast<EKTileSImage*>(m_tileCache.AccessTileData(nLevel, nRow, nCol));
    if (!pRecord)
    {
        pRecord = new EKTileSImage(nLevel, nRow, nCol);
        // A null image is stored too, so a missing tile is not looked up in the file again while
        // its record stays cached.
        pRecord->SetImageData(LoadImageData(nLevel, nRow, nCol));
        m_tileCache.AddToCache(new EKTileSDataCacheEntry(pRecord));
    }
    m_nCurrentLevel = nLevel;
    m_nCurrentRow = nRow;
    m_nCurrentCol = nCol;
    if (!pRecord->GetImageData() || pRecord->GetLevel() == 0)
        return false;
    unsigned char pixel[4] = {0, 0, 0, 0};
    if (pRecord->GetLevel() == nLevel)
    {
        // Subtracting the tile number instead of truncating keeps the east edge right: position
        // 4.0 in tile 3 gives 1.0, the far side of that tile.
        pRecord->GetValue(float(dCol - nCol), float(dRow - nRow), pixel, 4);
        bHasData = 1;
    }
    else
    {
        // The record is of another level, so the position is computed anew on that level's grid,
        // and bHasData stays as it was.
        GetColRow(dCol, dRow, dLon, dLat, pRecord->GetLevel());
        pRecord->GetValue(float(dCol - std::trunc(dCol)), float(dRow - std::trunc(dRow)), pixel, 4);
    }
    // Copies the bytes in memory order; those GetValue does not fill stay 0.
    std::memcpy(&nValue, pixel, 4);
    return true;
}

} // namespace EKC
