/*
 * Fetches image and terrain tiles of an online source and hands them out in the engine's
 * geographic tile grid. OpenForRead loads the definition that steers all later calls: its grid
 * kind selects how an image is fetched, and its terrain kind selects between bags and packets.
 * System images are only decoded and scaled, while Web Mercator images are assembled from several
 * XYZ tiles and reprojected. The history dates are shared by all instances and looked up by path,
 * so they need neither an open source nor a particular one.
 */
#include "ekzrcsource.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekmath.h"
#include "ekrawdata.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ektilefetcher.h"
#include "ektilemosaic.h"

namespace EKC {

namespace {

const int kImageSize = 256;
const int kTerrainSize = 33;
const int kTimeoutSeconds = 10;
// Limits the downloads needed for one Web Mercator image.
const int kMaxXyzTiles = 8;
// The latitude at which the square Web Mercator map ends.
const double kMaxMercatorLat = 85.05112877980659;
const double kPi = 3.14159265358979323846;

// A static inside a function is built on first use, and by one thread only, so callers do not
// depend on the start-up order of globals; the map below is held the same way.
std::mutex& HistoryMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::map<std::string, EKString>& HistoryDates()
{
    static std::map<std::string, EKString> s_dates;
    return s_dates;
}

// Setter and getter both pass the path through here, so that they agree on the key.
EKString HistoryKey(const EKString& zrcPath)
{
    return EKFile::PreDealPath(zrcPath, 1);
}

// The XYZ row (from the north) of a latitude at level z.
int XyzRow(double lat, int z)
{
    const EKPoint2d m = EKMath::LatLon2WebMecator(0.0, lat * kPi / 180.0);
    // Subtracting from the last row turns a row counted from the south into one counted from the
    // north: at level 2, row 3 becomes 0.
    return int((int64_t(1) << z) - 1 - EKMath::GetWebMecatorRow(m.y, z));
}

int XyzCol(double lon, int z)
{
    const int64_t tiles = int64_t(1) << z;
    // Longitude 180 would fall one past the end, at level 3 column 8, and is held at column 7.
    return (int)std::clamp<int64_t>((int64_t)std::floor((lon + 180.0) / 360.0 * tiles), 0, tiles - 1);
}

} // namespace

EKZrcSource::EKZrcSource()
{
    m_aExtNames.SetSize(1);
    m_aExtNames[0] = ".zrc";
}

EKZrcSource::~EKZrcSource() = default;

EKString EKZrcSource::GetPuginName()
{
    return "ZrcSource";
}

bool EKZrcSource::IsZrcExt(const EKString& ext)
{
    return ext.CompareNoCase(".zrc") == 0;
}

unsigned char EKZrcSource::IsValid()
{
    return m_bOpened;
}

int EKZrcSource::GetBeginLevel()
{
    return m_pDefinition ? m_pDefinition->m_nLevelBegin : 0;
}

int EKZrcSource::GetEndLevel()
{
    return m_pDefinition ? m_pDefinition->m_nLevelEnd : 0;
}

int EKZrcSource::GetLatLonBeginLevel()
{
    return GetBeginLevel();
}

int EKZrcSource::GetLatLonEndLevel()
{
    return GetEndLevel();
}

unsigned char EKZrcSource::HasLevelData(int nLevel)
{
    return m_bOpened && nLevel >= GetBeginLevel() && nLevel <= GetEndLevel();
}

unsigned char EKZrcSource::ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int, int)
{
    nBeginLevel = GetBeginLevel();
    nEndLevel = GetEndLevel();
    return m_bOpened;
}

unsigned char EKZrcSource::Open(const EKString& strPath)
{
    return OpenForRead(strPath);
}

unsigned char EKZrcSource::OpenForRead(const EKString& strPath)
{
    Close();
    m_pDefinition = EKZrcDefinition::Get(strPath);
    if (!m_pDefinition)
    {
        EKFile::WriteLogInfo("EKZrcSource: %s is no online source definition", strPath.Cstr());
        return false;
    }
    const EKZrcDefinition& def = *m_pDefinition;
    // A Web Mercator source has no imagery beyond the map's edge, so the bounds are cut there even
    // if the definition claims more.
    double south = def.m_dSouth, north = def.m_dNorth;
    if (def.GetGridKind() == EKZrcDefinition::EKZG_WEB_MERCATOR)
    {
        south = std::max(south, -kMaxMercatorLat);
        north = std::min(north, kMaxMercatorLat);
    }
    m_LatLonBBox.SetValue(def.m_dWest, def.m_dEast, south, north, 0.0, 0.0);
    m_GeoBBox = m_LatLonBBox;
    m_strDataPath = strPath;
    m_strName = def.m_strName.IsEmpty() ? EKFile::GetTitle(strPath) : def.m_strName;
    m_eGeoReferenceType = EKGRT_LATLON;
    m_ePixelFormat = EKPF_BYTE_BGRA;
    m_bOpened = true;
    return true;
}

void EKZrcSource::Close()
{
    m_bOpened = false;
    m_pDefinition.reset();
}

// The date belongs to the path, not to an instance: each open system-grid source on it uses the
// new date from its next image on. The lock allows this while other threads are fetching.
void EKZrcSource::SetHistoryDate(const EKString& zrcPath, const EKString& date)
{
    std::lock_guard<std::mutex> lock(HistoryMutex());
    HistoryDates()[HistoryKey(zrcPath).Str()] = date;
}

EKString EKZrcSource::GetHistoryDate(const EKString& zrcPath)
{
    std::lock_guard<std::mutex> lock(HistoryMutex());
    const auto found = HistoryDates().find(HistoryKey(zrcPath).Str());
    // Returned by value, so the caller's text does not depend on the map after the lock is gone.
    return found == HistoryDates().end() ? EKString() : found->second;
}

GetchResult EKZrcSource::FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol)
{
    pOutImage = nullptr;
    // The definition's last level is deliberately not tested here, unlike for terrain:
    // FetchWebMercatorImage serves finer tiles from the last level that exists.
    if (!m_bOpened || IsTerrain() || nLevel < GetBeginLevel() || nLevel > 30 || nRow < 0 || nCol < 0)
        return EKGR_NOTHING;
    switch (m_pDefinition->GetGridKind())
    {
    case EKZrcDefinition::EKZG_SYSTEM:
        return FetchSystemImage(pOutImage, nLevel, nRow, nCol);
    case EKZrcDefinition::EKZG_WEB_MERCATOR:
        return FetchWebMercatorImage(pOutImage, nLevel, nRow, nCol);
    default:
        return EKGR_NOTHING;
    }
}

GetchResult EKZrcSource::FetchSystemImage(EKImageData*& pOutImage, int nLevel, int nRow, int nCol)
{
    EKRawData* pBytes = nullptr;
    if (!EKTileFetcher::FetchSystemTile(pBytes, *m_pDefinition, nLevel, nRow, nCol, GetHistoryDate(m_strDataPath),
                                        kTimeoutSeconds))
        return EKGR_NOTHING;
    std::unique_ptr<EKRawData> bytes(pBytes);
    EKTileMosaic mosaic;
    // The tile fills the unit square and the mapping below returns its input, so Render does no
    // reprojection, only decoding and scaling to 256 × 256.
    if (!mosaic.AddTile(*bytes, EKRect2d(0.0, 1.0, 1.0, 0.0)))
        return EKGR_NOTHING;
    // Decoded as BGRA whatever the tile's encoding and size.
    pOutImage = mosaic
                    .Render(kImageSize, kImageSize,
                            [](double fx, double fy, double& x, double& y) {
                                x = fx;
                                y = fy;
                                return true;
                            })
                    .release();
    return pOutImage ? EKGR_DELIVERED : EKGR_NOTHING;
}

GetchResult EKZrcSource::FetchWebMercatorImage(EKImageData*& pOutImage, int nLevel, int nRow, int nCol)
{
    const EKZrcDefinition& def = *m_pDefinition;
    const EKRect2d tile = EKMath::CalcTileBounds(nLevel, nRow, nCol);
    const double south = std::max(tile.bottom, -kMaxMercatorLat), north = std::min(tile.top, kMaxMercatorLat);
    // Nothing can be drawn for a tile wholly beyond the Mercator edge or starting at or past
    // longitude 180. Covers is asked with a level capped at the last one, since nLevel may be
    // finer.
    if (south >= north || tile.left >= 180.0 || !def.Covers(std::min(nLevel, def.m_nLevelEnd), tile.left, south, tile.right, north))
        return EKGR_NOTHING;
    // The finest level at which a few XYZ tiles cover the geographic tile.
    int z = std::min(nLevel, def.m_nLevelEnd);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Mercator stretches towards the poles, so a geographic tile there can span many XYZ rows. One
    // column by nine rows exceeds the limit of 8; the next coarser level has about half the rows
    // and passes.
    for (; z >= def.m_nLevelBegin; --z)
    {
        x0 = XyzCol(tile.left, z);
        x1 = XyzCol(std::nextafter(tile.right, tile.left), z);
        y0 = XyzRow(std::nextafter(north, south), z);
        y1 = XyzRow(south, z);
        if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxXyzTiles)
            break;
    }
    // The loop ran out of levels without finding one within the limit.
    if (z < def.m_nLevelBegin)
        return EKGR_NOTHING;
    EKTileMosaic mosaic;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            EKRawData* pBytes = nullptr;
            // A tile that cannot be fetched leaves a gap while the others are still used; only an
            // empty mosaic makes the whole request fail.
            if (!EKTileFetcher::FetchXyzTile(pBytes, def, z, x, y, kTimeoutSeconds))
                continue;
            std::unique_ptr<EKRawData> bytes(pBytes);
            mosaic.AddTile(*bytes, EKMath::CalcWMTileBounds(z, y, x, 0));
        }
    if (mosaic.IsEmpty())
        return EKGR_NOTHING;
    pOutImage = mosaic
                    .Render(kImageSize, kImageSize,
                            [&](double fx, double fy, double& x, double& y) {
                                // Runs from output position to source position: a fraction of the
                                // tile becomes a latitude and longitude, then Mercator coordinates
                                // in which the mosaic's tiles were laid. Rows evenly spaced in
                                // latitude are not so in Mercator, so plain scaling would misplace
                                // them.
                                const double lat = tile.bottom + fy * tile.Height();
                                // Beyond the Mercator edge there is no source point, which false
                                // reports.
                                if (std::fabs(lat) > kMaxMercatorLat)
                                    return false;
                                const EKPoint2d m = EKMath::LatLon2WebMecator((tile.left + fx * tile.Width()) * kPi / 180.0,
                                                                             lat * kPi / 180.0);
                                x = m.x;
                                y = m.y;
                                return true;
                            })
                    .release();
    return pOutImage ? EKGR_DELIVERED : EKGR_NOTHING;
}

// Checks level, grid and coverage before any download, then lets one of the two fetchers deliver a
// grid. Whatever its size, the caller gets 33 × 33 samples in data format 4, and owns them.
GetchResult EKZrcSource::FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    pOutTerrain = nullptr;
    if (!m_bOpened || !IsTerrain() || !HasLevelData(nLevel) || nLevel > 30 || nRow < 0 || nCol < 0 ||
        (int64_t)nRow >= (int64_t(1) << nLevel) || (int64_t)nCol >= (int64_t(1) << nLevel))
        return EKGR_NOTHING;
    const EKRect2d tile = EKMath::CalcTileBounds(nLevel, nRow, nCol);
    if (!m_pDefinition->Covers(nLevel, tile.left, tile.bottom, tile.right, tile.top))
        return EKGR_NOTHING;
    const GetchResult result = m_pDefinition->IsBagTerrain() ? FetchBagTerrain(pOutTerrain, nLevel, nRow, nCol)
                                                              : FetchPacketTerrain(pOutTerrain, nLevel, nRow, nCol);
    if (result != EKGR_DELIVERED || !pOutTerrain)
        return EKGR_NOTHING;
    if (pOutTerrain->GetWidth() != kTerrainSize || pOutTerrain->GetHeight() != kTerrainSize ||
        pOutTerrain->GetDataFormat() != 4)
    {
        // Takes over the fetched grid so that it is freed once the resampled copy exists.
        std::unique_ptr<EKTerrainData> grid(pOutTerrain);
        pOutTerrain = grid->GetBResampleTerrain(kTerrainSize, kTerrainSize, 4, 1, 1);
    }
    return pOutTerrain ? EKGR_DELIVERED : EKGR_NOTHING;
}

GetchResult EKZrcSource::FetchBagTerrain(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    const int rows = m_pDefinition->m_nBagSubRows, cols = m_pDefinition->m_nBagSubCols;
    EKRawData* pBytes = nullptr;
    // The quotient names the bag and the remainder below the tile in it: with 4 × 4 blocks, row
    // 1201 is row 1 of bag row 300.
    if (!EKTileFetcher::FetchTerrainBag(pBytes, *m_pDefinition, nLevel, nRow / rows, nCol / cols, kTimeoutSeconds))
        return EKGR_NOTHING;
    std::unique_ptr<EKRawData> bytes(pBytes);
    EKTerrainTileBag bag;
    if (!bag.Load(bytes->GetData(), bytes->GetSize()))
        return EKGR_NOTHING;
    pOutTerrain = bag.GetTerrainData(nRow % rows, nCol % cols);
    return pOutTerrain ? EKGR_DELIVERED : EKGR_NOTHING;
}

GetchResult EKZrcSource::FetchPacketTerrain(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    int bagLevel = 0, bagRow = 0, bagCol = 0;
    // One packet serves several tiles, so it is looked up under its own level, row and column
    // rather than the tile's.
    EKGeFetcher::CalcTerrainBagLRC(nLevel, nRow, nCol, &bagLevel, &bagRow, &bagCol);
    EKGeTerrainTileBag* pBag = m_packetBags.GetTerrainTileBag(bagLevel, bagRow, bagCol);
    if (!pBag)
    {
        EKRawData* pBytes = nullptr;
        if (EKTileFetcher::FetchTerrainPacket(pBytes, *m_pDefinition, bagLevel, bagRow, bagCol) != EKNE_OK)
            return EKGR_NOTHING;
        std::unique_ptr<EKRawData> bytes(pBytes);
        auto bag = std::make_unique<EKGeTerrainTileBag>(bagLevel, bagRow, bagCol);
        bag->ParsePacket(bytes->GetData(), bytes->GetSize());
        // The plain pointer is taken before release gives the bag to the cache; from then on the
        // cache owns it and this method must not delete it.
        pBag = bag.get();
        m_packetBags.AddToCache(bag.release());
    }
    EKGeTerrainMesh* pMesh = pBag->GetTile(nLevel, nRow, nCol);
    // An empty mesh has no surface to sample, so it counts as no data.
    if (!pMesh || pMesh->GetVertexCount() == 0)
        return EKGR_NOTHING;
    pMesh->SetTile(nRow, nCol);
    // The grid is built once and stays with the mesh, so asking for the tile again while its bag
    // is cached needs just the resampling.
    if (!pMesh->GetHeightGrid())
        pMesh->BuildHeightGrid();
    // Delivers a resampled grid for the caller to own; the mesh keeps the original.
    pOutTerrain = pMesh->GetHeightGrid()->GetBResampleTerrain(kTerrainSize, kTerrainSize, 4, 1, 1);
    return pOutTerrain ? EKGR_DELIVERED : EKGR_NOTHING;
}

} // namespace EKC
