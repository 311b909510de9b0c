/*
 * Keeps two separate stores under one mutex: a map of tiles being filled and a short list of
 * recently used ones. A worker gets its tile from FetchTile and writes pixels into it;
 * SaveDataToFile later picks the finished tiles, and FlushTile patches, restricts and encodes them
 * before the importer writes them out. SetTileRange has to precede FetchTile and stay unchanged
 * while the map holds tiles, because the keys are relative to the range.
 */
#include "ekrirastertilecache.h"

#include <atomic>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekprojmanager.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekrirastertile.h"

namespace EKC {

namespace {

// Edge samples of a Web Mercator rectangle turned into the source's coordinates, and for the
// restriction test.
const int kSourceSteps = 64;
const int kRestricSteps = 16;

} // namespace

// ---- entries ----

EKRIRasterTileCacheEntry::EKRIRasterTileCacheEntry(EKRIRasterTile* pTile) : m_pTile(pTile), m_dLastAccess(Now()) {}

EKRIRasterTileCacheEntry::~EKRIRasterTileCacheEntry() = default;

// The atomic increment gives concurrent callers different ticks, starting at 1; a double holds
// them exactly up to 2 to the power of 53.
double EKRIRasterTileCacheEntry::Now()
{
    static std::atomic<uint64_t> ticks{0};
    return double(++ticks);
}

bool EKRIRasterTileCacheEntry::IsSameTile(int nLevel, int nRow, int nCol) const
{
    return m_pTile && m_pTile->IsSameTile(nLevel, nRow, nCol);
}

double EKRIRasterTileCacheEntry::CompareAccessTime(const EKRIRasterTileCacheEntry* pOther) const
{
    if (!pOther || !m_pTile || !pOther->m_pTile)
        return -1.0;
    return m_dLastAccess - pOther->m_dLastAccess;
}

// ---- the cache ----

EKRIRasterTileCache::EKRIRasterTileCache() = default;

EKRIRasterTileCache::~EKRIRasterTileCache()
{
    Release();
}

// Both ends belong to the range, so columns 20 to 29 make rows of ten tiles.
void EKRIRasterTileCache::SetTileRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
{
    m_nBeginRow = nBeginRow;
    m_nEndRow = nEndRow;
    m_nBeginCol = nBeginCol;
    m_nEndCol = nEndCol;
}

EKRIRasterTile* EKRIRasterTileCache::FetchTile(int nLevel, int nRow, int nCol)
{
    if (nRow < m_nBeginRow || nRow > m_nEndRow || nCol < m_nBeginCol || nCol > m_nEndCol)
        return nullptr;
    // With rows from 10 and columns 20 to 29, row 12, column 25 gets key 2 * 10 + 5 = 25. The
    // product is formed in 64 bits, and a key too large for the map's int is refused instead of
    // wrapping onto another tile.
    const int64_t nKey64 =
        (int64_t(nRow) - m_nBeginRow) * (int64_t(m_nEndCol) - m_nBeginCol + 1) + (int64_t(nCol) - m_nBeginCol);
    if (nKey64 > INT32_MAX)
        return nullptr;
    const int nKey = int(nKey64);
    // Held until the new tile is in the map, so two workers asking for the same missing tile get
    // one object.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The level is not part of the key: a tile of another level left in the map would be returned
    // for the same position, so the map has to be emptied between levels.
    const auto it = m_tiles.find(nKey);
    if (it != m_tiles.end())
        return it->second.get();
    if (m_nTileType != 0)
        return nullptr;

    auto tile = std::make_unique<EKRIImageTile>(nLevel, nRow, nCol);
    EKRect2d sourceRect;
    EKRasterSource* pSource = m_pImporter ? m_pImporter->GetRasterSource() : nullptr;
    const bool bWebMercator = m_pImporter && m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;
    if (bWebMercator)
    {
        tile->SetTileBounds(EKMath::CalcWMTileBounds(nLevel, nRow, nCol, 1));
        // Straight tile edges can bend in the source's coordinates, so they are sampled along
        // their length instead of taking the corners alone.
        sourceRect = m_pImporter->GetProjectID() <= 0
                         ? EKMath::WMBounds2LatLonBounds(tile->GetTileBounds(), kSourceSteps)
                         : EKProjManager::Instance()->WebMecator2Pro(tile->GetTileBounds(), kSourceSteps);
    }
    else
    {
        tile->SetTileBounds(EKMath::CalcTileBounds(nLevel, nRow, nCol));
        if (pSource)
            pSource->LatLonToProBounds(tile->GetTileBounds(), sourceRect);
    }
    // Without a source the end line stays 0, and the tile is due as soon as nNextRow reaches 1.
    if (pSource)
        tile->SetEndScanLine(pSource->ComputePixelBounds(sourceRect).top);
    tile->CreateData(m_nTileSampleSize);
    EKRIRasterTile* pTile = tile.get();
    m_tiles.emplace(nKey, std::move(tile));
    return pTile;
}

void EKRIRasterTileCache::FlushTile(EKFStream& stream, const EKSLevelRangeTileFile& file, EKRIRasterTile* pTile)
{
    auto* pImageTile = dynamic_cast<EKRIImageTile*>(pTile);
    EKImageData* pImage = pImageTile ? pImageTile->GetImage() : nullptr;
    if (!pImage || !pImage->HasPixels() || pImageTile->GetPixelCount() <= 0)
        return;
    const int64_t nPixels = int64_t(pImage->GetWidth()) * pImage->GetHeight();
    // Has to run before the 24-bit conversion below, because it steps through the image four bytes
    // per pixel.
    if (pImageTile->GetPixelCount() < nPixels)
        pImageTile->FillEdgeHole();

    const int nRestricMode = m_pImporter ? m_pImporter->GetRestricMode() : 0;
    if (nRestricMode > 0)
    {
        // The restriction region is tested in longitude and latitude, so Web Mercator bounds are
        // converted first.
        const EKRect2d latLon = m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR
                                    ? EKMath::WMBounds2LatLonBounds(pTile->GetTileBounds(), kRestricSteps)
                                    : pTile->GetTileBounds();
        // Setting the count to 0 makes the test below drop a tile that lies wholly outside; mode 2
        // also clips the tiles that touch the region.
        if (!m_pImporter->IsBoundsIntersectRestricRegion(latLon))
            pImageTile->SetPixelCount(0);
        else if (nRestricMode == 2)
            m_pImporter->ClipImg32Tile(pImageTile, latLon, false);
    }
    if (pImageTile->GetPixelCount() <= 0)
        return;
    // Transparent only when marked so: a tile that is not complete keeps its fourth byte.
    if (!pImageTile->HasTransparent() && pImageTile->GetPixelCount() == nPixels)
        pImage->CheckConver32To24();
    unsigned char* pOut = nullptr;
    unsigned int nLength = 0;
    EKImgUtility::SaveImageToMemory(pImage->GetData(), pImage->GetWidth(), pImage->GetHeight(), pImage->GetBpp(), pOut,
                                    nLength, m_strTileFileExt, 0);
    // Takes the new[] buffer at once, so it is freed even when there is no importer to write it.
    std::unique_ptr<unsigned char[]> encoded(pOut);
    if (encoded && m_pImporter)
        m_pImporter->WriteTile2TempFile(stream, file, pTile->GetLevel(), pTile->GetRow(), pTile->GetCol(),
                                        encoded.get(), nLength);
}

void EKRIRasterTileCache::SaveDataToFile(EKFStream& stream, const EKSLevelRangeTileFile& file, int nNextRow)
{
    if (m_nTileType != 0)
        return;
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
    {
        EKRIRasterTile* pTile = it->second.get();
        if (nNextRow >= 0 && pTile->GetEndScanLine() >= nNextRow)
        {
            ++it;
            continue;
        }
        FlushTile(stream, file, pTile);
        // The tile goes even when FlushTile wrote nothing, and pointers handed out by FetchTile
        // for it end here. The iterator returned by erase carries the loop on.
        it = m_tiles.erase(it);
    }
}

// The recently used list is left alone; its entries go by eviction or with the cache itself.
void EKRIRasterTileCache::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tiles.clear();
}

size_t EKRIRasterTileCache::GetTileCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tiles.size();
}

void EKRIRasterTileCache::AddToCache(EKRIRasterTile* pTile)
{
    AddToCache(new EKRIRasterTileCacheEntry(pTile));
}

void EKRIRasterTileCache::AddToCache(EKRIRasterTileCacheEntry* pEntry)
{
    if (!pEntry)
        return;
    // Owning the entry before taking the lock means it is deleted if anything below throws.
    std::unique_ptr<EKRIRasterTileCacheEntry> entry(pEntry);
    std::lock_guard<std::mutex> lock(m_mutex);
    // One entry at most goes per call, so lowering the capacity does not shrink a longer list, and
    // a capacity of 0 still leaves one entry.
    if (!m_entries.empty() && m_entries.size() >= size_t(std::max(0, m_nCacheSize)))
        m_entries.pop_back();
    auto pos = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if ((*it)->CompareAccessTime(entry.get()) < 0)
        {
            pos = std::next(it);
            break;
        }
    }
    EKRIRasterTileCacheEntry* pAdded = entry.get();
    m_entries.insert(pos, std::move(entry));
    pAdded->SetLastAccess(EKRIRasterTileCacheEntry::Now());
}

EKRIRasterTile* EKRIRasterTileCache::GetRasterTile(int nLevel, int nRow, int nCol)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (!(*it)->IsSameTile(nLevel, nRow, nCol))
            continue;
        (*it)->SetLastAccess(EKRIRasterTileCacheEntry::Now());
        // Splicing relinks the node without copying or allocating, so the entry and its tile stay
        // where they are in memory. The list keeps ownership of the tile returned, and a later
        // AddToCache may delete it.
        if (it != m_entries.begin())
            m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front()->GetRasterTile();
    }
    return nullptr;
}

} // namespace EKC
