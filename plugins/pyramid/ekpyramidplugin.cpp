/*
 * Reads image and terrain tiles out of one pyramid file, whose index gives the offset and length
 * of each stored blob. OpenForRead loads the header and works out from its levels, bounds and grid
 * where each level's entries lie; until it succeeds, no fetch finds data. A tile fetch checks the
 * levels and bounds, computes the position of the index entry, then opens the file, reads the blob
 * and closes it. Images are decoded afresh on each call, while terrain comes from a cache of
 * decoded bags. One mutex covers the stream and that cache.
 */
#include "ekpyramidplugin.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Bytes of one index entry: an 8-byte blob offset followed by a 4-byte length.
const int kEntrySize = 12;
// Bags kept decoded before the cache starts over (each holds up to 16 terrain tiles).
const int kMaxCachedBags = 2048;

// An overflowing sum sticks at the maximum. A huge layout then fails the file-length check instead
// of wrapping round to a small index end that would pass.
uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

uint64_t EntryBytes(uint64_t entries)
{
    uint64_t bytes = 0;
    return __builtin_mul_overflow(entries, (uint64_t)kEntrySize, &bytes) ? std::numeric_limits<uint64_t>::max()
                                                                          : bytes;
}

// Items of a level record; the record's rectangle is never inverted for a usable header.
uint64_t ItemCount(const EKLeveIndexlInfo& info)
{
    if (info.rowMax < info.rowMin || info.colMax < info.colMin)
        return 0;
    // Both ends are inclusive, hence the + 1: rows 2 to 4 and columns 10 to 13 make 3 * 4 = 12
    // items. Widening first keeps the subtraction from overflowing int.
    return (uint64_t)((int64_t)info.rowMax - info.rowMin + 1) * (uint64_t)((int64_t)info.colMax - info.colMin + 1);
}

// Closes the stream when a blob read ends, whichever way it ends.
struct StreamCloser
{
    EKFStream& stream;
    ~StreamCloser() { stream.Close(); }
};

} // namespace

EKPyramidPlugin::EKPyramidPlugin() = default;

EKPyramidPlugin::~EKPyramidPlugin() = default;

EKString EKPyramidPlugin::GetPuginName()
{
    return "PyramidPlugin";
}

void EKPyramidPlugin::Release()
{
}

void EKPyramidPlugin::Close()
{
}

// True even before a file is opened; the open state is kept in m_bOpened.
unsigned char EKPyramidPlugin::IsValid()
{
    return true;
}

int EKPyramidPlugin::GetBeginLevel()
{
    return m_Header.GetBeginLevel();
}

int EKPyramidPlugin::GetEndLevel()
{
    return m_Header.GetEndLevel();
}

int EKPyramidPlugin::GetLatLonBeginLevel()
{
    return m_Header.GetBeginLevel();
}

int EKPyramidPlugin::GetLatLonEndLevel()
{
    return m_Header.GetEndLevel();
}

// Tests the level range only; single tiles of such a level may still have empty entries.
unsigned char EKPyramidPlugin::HasLevelData(int nLevel)
{
    return nLevel >= m_Header.GetBeginLevel() && nLevel <= m_Header.GetEndLevel();
}

EKString EKPyramidPlugin::GetProjectionRef()
{
    return EKString();
}

EKString EKPyramidPlugin::ExportProjectionRefToWkt()
{
    return EKString();
}

EKString EKPyramidPlugin::ExportProjectionRefToProj4()
{
    return EKString();
}

unsigned char EKPyramidPlugin::LoadProjectionFromESRIFile(const EKString&)
{
    return false;
}

unsigned char EKPyramidPlugin::ImportProjectionRefFromWkt(const char*)
{
    return false;
}

unsigned char EKPyramidPlugin::ImportProjectionRefFromESRI(const char*)
{
    return false;
}

unsigned char EKPyramidPlugin::ImportProjectionRefFromProj4(const char*)
{
    return false;
}

EKEGeoReferenceType EKPyramidPlugin::GetGeoReferenceType()
{
    return m_Header.GetGeoReferenceType();
}

// Clears all state of the previous file before touching the new one, so a failed open cannot go on
// serving old tiles.
unsigned char EKPyramidPlugin::OpenForRead(const EKString& strPath)
{
    std::lock_guard<EKMutex> lock(m_Mutex);
    m_bOpened = false;
    // Bags are keyed by level, row and column only: none may outlive the file they came from.
    m_TerrainBagCache.Release();
    m_nCachedBags = 0;
    m_LevelIndexInfo.RemoveAll();
    m_Header.Init();
    SetGeoBounds(EKRect2d());
    SetLatLonBounds(EKRect2d());
    SetBandCount(0);

    // Kept because each later read opens the file again by this path.
    m_strDataPath = strPath;
    if (!m_Stream.Open(strPath, EKStreamRead, 8192))
        return false;
    // Declared after the lock, so it is destroyed first and the stream closes while the mutex is
    // still held.
    StreamCloser closer{m_Stream};
    if (!m_Header.Load(m_Stream) || !m_Header.IsUsable())
    {
        // Levels and bounds from a refused header would size records and grid maths.
        m_Header.Init();
        return false;
    }
    const EKRect2d bounds = m_Header.GetBounds();
    SetGeoBounds(bounds);
    m_strTileExt = EKUtility::GetExtFromTileFileType(m_Header.GetTileFileType());
    // Needs the loaded header and the still open stream, since it reads on from the end of the
    // header.
    const bool bIndexOk = LoadIndexLevelInfo();
    SetLatLonBounds(bounds);
    SetBandCount(EKUtility::GetBandCountFromTileFileType(m_Header.GetTileFileType()));
    // With no records GetIndexPos answers 0 for each item, so a layout that failed the check is
    // never used for reading.
    if (!bIndexOk)
        m_LevelIndexInfo.RemoveAll();
    m_bOpened = bIndexOk;
    return bIndexOk;
}

void EKPyramidPlugin::GetBagRC(int& nBagRow, int& nBagCol, double dLon, double dLat, int nLevel)
{
    if (m_Header.GetGeoGridType() != EKGGT_SYSTEM)
        return;
    // The grid halves its tile size with each level: level 3 gives 360 / 8 = 45 degrees. Latitude
    // goes through the longitude function too, so rows and columns are counted the same way, and
    // the integer division then groups tiles into bags: tile row 9 with 4 bag rows lies in bag row
    // 2.
    const double dTileSize = 360.0 / std::ldexp(1.0, nLevel);
    nBagRow = EKMath::GetColFromLongitudeD(dLat, dTileSize) / m_Header.GetTileBagRows();
    nBagCol = EKMath::GetColFromLongitudeD(dLon, dTileSize) / m_Header.GetTileBagCols();
}

uint64_t EKPyramidPlugin::CalcLevelRecords(EKArray<EKLeveIndexlInfo>& records, uint64_t nFirstEntryPos,
                                           uint64_t& nIndexEnd)
{
    const int begin = m_Header.GetBeginLevel();
    const int end = m_Header.GetEndLevel();
    records.RemoveAll();
    // Records are indexed by the level itself, so slots below the begin level exist but are not
    // filled in.
    records.SetSize(end + 1);
    double west, south, east, north;
    m_Header.GetBounds(west, south, east, north);
    uint64_t nEntries = 0;
    nIndexEnd = nFirstEntryPos;
    for (int level = begin; level <= end; ++level)
    {
        EKLeveIndexlInfo& info = records[level];
        GetBagRC(info.rowMin, info.colMin, west, south, level);
        GetBagRC(info.rowMax, info.colMax, east, north, level);
        // Each level starts where the one before ended. With the first entry at 188 and 2 items on
        // the begin level, the next level starts at 188 + 2 * 12 = 212.
        info.offset = nIndexEnd;
        const uint64_t n = ItemCount(info);
        nEntries = SaturatingAdd(nEntries, n);
        nIndexEnd = SaturatingAdd(nIndexEnd, EntryBytes(n));
    }
    return nEntries;
}

unsigned char EKPyramidPlugin::LoadIndexLevelInfo()
{
    m_LevelIndexInfo.RemoveAll();
    m_LevelIndexInfo.SetSize(m_Header.GetEndLevel() + 1);
    const uint64_t nFileLength = m_Stream.GetLength();
    if (nFileLength < (uint64_t)EKZRPHeader::SAVED_SIZE)
        return false;
    if (!m_Stream.SetPosition(EKZRPHeader::SAVED_SIZE))
        return false;
    uint64_t nIndexSize = 0;
    m_Stream >> nIndexSize;
    if (m_Stream.IsFailed() || nIndexSize == 0)
        return false;
    uint64_t nIndexEnd = 0;
    // The stream now stands just past the stored index size, which is where the first entry lies.
    const uint64_t nEntries = CalcLevelRecords(m_LevelIndexInfo, m_Stream.GetPosition(), nIndexEnd);
    // The stored size must agree with the entry count implied by levels and bounds, and the file
    // must hold the whole index: 5 entries take 60 bytes, so the file needs at least 188 + 60 =
    // 248.
    return nIndexSize / kEntrySize == nEntries && nFileLength >= nIndexEnd;
}

uint64_t EKPyramidPlugin::CaclTotalTiles()
{
    EKArray<EKLeveIndexlInfo> records;
    uint64_t nIndexEnd = 0;
    return CalcLevelRecords(records, 0, nIndexEnd);
}

void EKPyramidPlugin::CalcIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records)
{
    uint64_t nIndexEnd = 0;
    CalcLevelRecords(records, (uint64_t)(int64_t)m_Header.GetIndexSizePos() + 8, nIndexEnd);
}

bool EKPyramidPlugin::HasLevelRecord(int nLevel) const
{
    // The header's range is not enough: after a failed index check the header keeps its levels
    // while the record array is empty.
    return nLevel >= m_Header.GetBeginLevel() && nLevel <= m_Header.GetEndLevel() && nLevel >= 0 &&
           nLevel < m_LevelIndexInfo.GetSize();
}

uint64_t EKPyramidPlugin::GetIndexPos(int nLevel, int nRow, int nCol)
{
    if (!HasLevelRecord(nLevel))
        return 0;
    const EKLeveIndexlInfo& info = m_LevelIndexInfo[nLevel];
    if (nRow < info.rowMin || nRow > info.rowMax || nCol < info.colMin || nCol > info.colMax)
        return 0;
    // Row-major position inside the level's rectangle. With rows 2 to 4 and columns 10 to 13, item
    // (3, 12) is 1 * 4 + 2 = 6, so its entry lies 72 bytes after the level's offset. Position 0 is
    // free to mean "none" because the header occupies the start of the file.
    const uint64_t nItem = (uint64_t)((int64_t)nRow - info.rowMin) * (uint64_t)((int64_t)info.colMax - info.colMin + 1) +
                           (uint64_t)((int64_t)nCol - info.colMin);
    return info.offset + nItem * kEntrySize;
}

unsigned char EKPyramidPlugin::LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize)
{
    pBytes = nullptr;
    nSize = 0;
    // Code that already holds the mutex must call ReadRawData instead, as locking it twice in one
    // thread would deadlock.
    std::lock_guard<EKMutex> lock(m_Mutex);
    return ReadRawData(nLevel, nRow, nCol, pBytes, nSize);
}

bool EKPyramidPlugin::ReadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize)
{
    pBytes = nullptr;
    nSize = 0;
    const uint64_t nEntryPos = GetIndexPos(nLevel, nRow, nCol);
    if (nEntryPos == 0)
        return false;
    if (!m_Stream.Open(m_strDataPath, EKStreamRead, 8192))
        return false;
    StreamCloser closer{m_Stream};
    uint64_t nOffset = 0;
    uint32_t nLength = 0;
    if (!m_Stream.SetPosition(nEntryPos))
        return false;
    m_Stream >> nOffset >> nLength;
    if (m_Stream.IsFailed() || nLength == 0)
        return false;
    // A damaged entry must not make us allocate what the file cannot hold.
    const uint64_t nFileLength = m_Stream.GetLength();
    // Length is compared first so that the subtraction cannot wrap, and offset + length is never
    // formed because it could overflow. In a 1000-byte file a 200-byte blob may start at 800 at
    // the latest.
    if (nLength > nFileLength || nOffset > nFileLength - nLength)
        return false;
    // A failed allocation gives null instead of an exception, and a short read frees the buffer on
    // return. Only a complete blob is released to the caller.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[nLength]);
    if (!bytes || !m_Stream.SetPosition(nOffset) || m_Stream.Load(bytes.get(), nLength) != nLength)
        return false;
    pBytes = bytes.release();
    nSize = nLength;
    return true;
}

bool EKPyramidPlugin::IsTileInFile(int nLevel, int nRow, int nCol)
{
    if (nLevel < m_Header.GetBeginLevel() || nLevel > m_Header.GetEndLevel())
        return false;
    // Works on tile rows and columns, not bag indices, and looks at the header's figures only, so
    // a tile that passes may still have no blob.
    return GetLatLonBounds().IsIntersect(EKMath::CalcTileBounds(nLevel, nRow, nCol), 1e-16);
}

GetchResult EKPyramidPlugin::FetchImageData(EKImageData*, EKImageData*&, const EKRect2d&, int*, unsigned char)
{
    return EKGR_NOTHING;
}

GetchResult EKPyramidPlugin::FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol)
{
    pOutImage = nullptr;
    if (!IsTileInFile(nLevel, nRow, nCol) || m_Header.GetGeoGridType() != EKGGT_SYSTEM)
        return EKGR_NOTHING;
    pOutImage = LoadImageData(nLevel, nRow, nCol, m_strTileExt);
    return pOutImage ? EKGR_DELIVERED : EKGR_NOTHING;
}

EKImageData* EKPyramidPlugin::LoadImageData(int nLevel, int nRow, int nCol, const EKString& strExt)
{
    unsigned char* pBytes = nullptr;
    unsigned int nSize = 0;
    if (!LoadRawData(nLevel, nRow, nCol, pBytes, nSize))
        return nullptr;
    // The lock was held only for the read, so several threads can decode images at once. The
    // buffer is freed whether or not decoding succeeds.
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    return EKImgUtility::LoadImageData(bytes.get(), nSize, strExt, 1, 0);
}

GetchResult EKPyramidPlugin::FetchTerrainData(EKTerrainData*, const EKRect2d&, unsigned char)
{
    return EKGR_NOTHING;
}

GetchResult EKPyramidPlugin::FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    pOutTerrain = nullptr;
    if (!IsTileInFile(nLevel, nRow, nCol) || m_Header.GetGeoGridType() != EKGGT_SYSTEM)
        return EKGR_NOTHING;
    pOutTerrain = LoadTerrainData(nLevel, nRow, nCol);
    return pOutTerrain ? EKGR_DELIVERED : EKGR_NOTHING;
}

EKTerrainData* EKPyramidPlugin::LoadTerrainData(int nLevel, int nRow, int nCol)
{
    const int nBagRows = m_Header.GetTileBagRows();
    const int nBagCols = m_Header.GetTileBagCols();
    // Quotient and remainder split the tile number: with 4 bag rows, tile row 9 is row 1 inside
    // bag row 2. The index and the cache go by the bag, the tile lookup by the remainder.
    const int nBagRow = nRow / nBagRows;
    const int nBagCol = nCol / nBagCols;
    const int nInRow = nRow % nBagRows;
    const int nInCol = nCol % nBagCols;

    // One lock over lookup, read, decode and insertion: a bag is decoded once, and no bag is
    // read while the cache is emptied.
    std::lock_guard<EKMutex> lock(m_Mutex);
    if (const EKTerrainTileBag* pCached = m_TerrainBagCache.GetTerrainTileBag(nLevel, nBagRow, nBagCol))
        return pCached->GetTerrainData(nInRow, nInCol);

    unsigned char* pBytes = nullptr;
    unsigned int nSize = 0;
    if (!ReadRawData(nLevel, nBagRow, nBagCol, pBytes, nSize))
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    // The stored key is not trusted: the bag is filed under the one asked for.
    auto bag = std::make_unique<EKTerrainTileBag>(nLevel, nBagRow, nBagCol);
    bag->Load(bytes.get(), nSize);
    // Taken before the bag is handed to the cache, because the local pointer is empty after that.
    // A bag without this tile is cached all the same, so asking again does not read the file.
    EKTerrainData* pTile = bag->GetTerrainData(nInRow, nInCol);
    if (pTile)
        bag->ReleaseCompressedData();
    // Grids handed out are copies, so dropping every bag never invalidates a caller's tile.
    if (m_nCachedBags >= kMaxCachedBags)
    {
        // The whole cache goes at once rather than the oldest bag. The bag just loaded is not in
        // it yet and so survives.
        m_TerrainBagCache.Release();
        m_nCachedBags = 0;
    }
    m_TerrainBagCache.AddToCache(bag.release());
    ++m_nCachedBags;
    return pTile;
}

GetchResult EKPyramidPlugin::QucikFetchImageData(EKImageData*, EKImageData*&, const EKRect2d&, int*, unsigned char)
{
    return EKGR_NOTHING;
}

} // namespace EKC

// C linkage keeps the symbol name unmangled so that it can be looked up by name in the built
// module. The caller owns the new instance.
extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new EKC::EKPyramidPlugin;
}
