/*
 * Fetches terrain in bags that each cover several tiles, and turns one tile's mesh into a small
 * GeoTIFF with a world file. A request first looks in the bag cache, then asks the servers in
 * turn, parses the packet and caches the bag, so that neighbouring tiles need no further download.
 * The mesh is then resampled to a grid and written under a temporary name. The save path must be
 * set before tiles are fetched, and the cache is used without a lock, so one context serves one
 * thread.
 */
#include "thread/tilefetchcontext.h"

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeterrainbagmemcache.h"
#include "ekgeterrainmesh.h"
#include "ekgeterraintilebag.h"
#include "ekrawdata.h"
#include "ekterraindata.h"
#include "thread/calcgeotilerange.h"
#include "thread/terraingeotiff.h"
#include "tool/kvronlinesettings.h"

#include <cpl_error.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace EKC;

namespace KVR {

namespace {

const int kRetryPauseMs = 200;

EKString Utf8(const QString& text)
{
    return EKString(text.toUtf8().constData());
}

} // namespace

TileFetchContext::TileFetchContext()
    : m_strServerUrl1(Utf8(KVROnlineSettings::GoogleEarthServerBaseUrl()))
    , m_strServerUrl2(Utf8(KVROnlineSettings::GoogleEarthServerBaseUrl2()))
    , m_strServerUrl3(Utf8(KVROnlineSettings::GoogleEarthServerBaseUrl3()))
    , m_pTerrainBagCache(new EKGeTerrainBagMemCache())
{
}

// Defined here because the header only forward-declares the cache class, which unique_ptr must see
// whole to delete.
TileFetchContext::~TileFetchContext() = default;

EKString TileFetchContext::TilePath(int nLevel, int nCol, int nStoredRow, const char* szExt) const
{
    EKString path;
    path.Format("%s/%d/%d/%d%s", m_strSavePath.Cstr(), nLevel, nCol, nStoredRow, szExt);
    return path;
}

// Asks the bases in order until one answers with data or with a definite "no data"; other results
// are retried. With 3 retries and all bases set, that is at most 4 + 3 + 3 = 10 requests with 9
// pauses of 200 ms.
NetError TileFetchContext::FetchBag(int nBagLevel, int nBagRow, int nBagCol, EKRawData& data) const
{
    EKGeFetcher fetcher;
    NetError result = EKNE_UNREACHABLE;
    bool bRequested = false;
    // An unset base costs nothing, so missing spare bases add no doomed requests or pauses.
    auto tryBase = [&](const EKString& base, int nRequests) {
        if (base.IsEmpty())
            return;
        fetcher.SetServerUrl(base);
        for (int i = 0; i < nRequests; ++i) {
            // This also stops the later bases, since the result of the previous base is still held
            // when they are tried.
            if (bRequested && (result == EKNE_OK || result == EKNE_NO_DATA))
                return;
            if (bRequested)
                std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
            result = fetcher.FetchTerrainRawData(nBagLevel, nBagRow, nBagCol, data);
            bRequested = true;
        }
    };
    tryBase(m_strServerUrl1, 1 + m_nRetryCount);
    tryBase(m_strServerUrl2, m_nRetryCount);
    tryBase(m_strServerUrl3, m_nRetryCount);
    return bRequested ? result : EKNE_UNREACHABLE;
}

NetError TileFetchContext::FetchGeTerrainTile(int nLevel, int nRow, int nCol)
{
    EKString folder;
    folder.Format("%s/%d/%d/", m_strSavePath.Cstr(), nLevel, nCol);
    // The folder is made before any request, so an unwritable disk costs no download.
    if (!EKFile::MkDirEx(m_strSavePath) || !EKFile::MkDirEx(folder))
        return EKNE_FAILED;

    int nBagLevel = 0, nBagRow = 0, nBagCol = 0;
    // The bag address, not the tile address, is the key for both cache and server.
    EKGeFetcher::CalcTerrainBagLRC(nLevel, nRow, nCol, &nBagLevel, &nBagRow, &nBagCol);
    EKGeTerrainMesh* pMesh = nullptr;
    if (EKGeTerrainTileBag* pCached = m_pTerrainBagCache->GetTerrainTileBag(nBagLevel, nBagRow, nBagCol)) {
        pMesh = pCached->GetTile(nLevel, nRow, nCol);
    } else {
        EKRawData data;
        const NetError result = FetchBag(nBagLevel, nBagRow, nBagCol, data);
        if (result != EKNE_OK)
            return result;
        std::unique_ptr<EKGeTerrainTileBag> pBag(new EKGeTerrainTileBag(nBagLevel, nBagRow, nBagCol));
        // A packet cut short or holding no mesh is a failed bag, not one without terrain.
        if (!pBag->ParsePacket(data.GetData(), data.GetSize()) || pBag->GetMeshCount() == 0) {
            EKFile::WriteLogInfo("terrain bag %d/%d/%d: damaged packet of %u bytes", nBagLevel, nBagRow, nBagCol,
                                 data.GetSize());
            return EKNE_FAILED;
        }
        pMesh = pBag->GetTile(nLevel, nRow, nCol);
        // The cache takes ownership here. The mesh pointer was fetched before the release and
        // points into the bag, which must therefore stay alive until the tile is written.
        m_pTerrainBagCache->AddToCache(pBag.release());
    }
    if (!pMesh)
        return EKNE_OK;

    pMesh->SetTile(nRow, nCol);
    // The grid is built once per mesh; a cached mesh that already has one reuses it.
    if (!pMesh->GetHeightGrid() && pMesh->GetVertexCount() > 0)
        pMesh->BuildHeightGrid();
    std::unique_ptr<EKTerrainData> pResampled;
    // 17 samples per side cover the tile including the edge it shares with its neighbours;
    // WriteTile keeps 16. Without a grid the pointer stays null and a tile without samples is
    // written.
    if (pMesh->GetHeightGrid())
        pResampled.reset(pMesh->GetHeightGrid()->GetBResampleTerrain(17, 17, 4, 1, 0));
    return WriteTile(nLevel, nRow, nCol, pResampled.get()) ? EKNE_OK : EKNE_FAILED;
}

bool TileFetchContext::WriteTile(int nLevel, int nRow, int nCol, EKTerrainData* pGrid) const
{
    const int n = TerrainGeoTiff::TILE_PIXELS;
    const int nStoredRow = GeoTileStoredRow(nLevel, nRow);
    const EKString tifPath = TilePath(nLevel, nCol, nStoredRow, ".tif");
    const EKString tfwPath = TilePath(nLevel, nCol, nStoredRow, ".tfw");
    const EKString tempTif = EKFile::TemporaryPathFor(tifPath);
    const GDALDataType type = TerrainGeoTiff::DataTypeForLevel(nLevel);
    const double u = GeoTileSize(nLevel);
    const double dWest = nCol * u - 180.0;
    // Rows count from the south, so the north edge is that of the next row. With a tile size of
    // 90, column 1 and row 2 give west -90, north 90 and a pixel size of 5.625.
    const double dNorth = (nRow + 1) * u - 180.0;
    const double p = u / n;

    EKGdalEnv::Init();
    GDALDriverH hDriver = GDALGetDriverByName("GTiff");
    if (!hDriver)
        return false;
    // Old errors are cleared so that the check after closing sees only those of this tile.
    CPLErrorReset();
    GDALDatasetH hDataset = GDALCreate(hDriver, tempTif.Cstr(), n, n, 1, type, nullptr);
    if (!hDataset) {
        EKFile::Delete(tempTif);
        return false;
    }
    double transform[6] = {dWest, p, 0.0, dNorth, 0.0, -p};
    bool bOk = GDALSetGeoTransform(hDataset, transform) == CE_None
               && GDALSetProjection(hDataset, TerrainGeoTiff::Wgs84Wkt()) == CE_None;
    if (bOk && pGrid && pGrid->HasData()) {
        // The grid's first row is the southern one; the file's is the northern one. The 17th row
        // and column (the next tile's edge) are dropped.
        pGrid->Flip();
        std::vector<float> values((size_t)n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double v = pGrid->GetValue(y, x);
                // Integer tiles are clamped, then cut towards zero, as GDAL would otherwise round:
                // 123.9 becomes 123, -5.7 becomes -5 and 40000 becomes 32767.
                values[(size_t)y * n + x] =
                    type == GDT_Int16 ? (float)std::trunc(std::min(std::max(v, -32768.0), 32767.0)) : (float)v;
            }
        bOk = GDALRasterIO(GDALGetRasterBand(hDataset, 1), GF_Write, 0, 0, n, n, values.data(), n, n, GDT_Float32,
                           0, 0) == CE_None;
    }
    // Closing flushes buffered samples, so a full disk may show up only now, through the last
    // error type. It must also precede the rename, which needs the finished file.
    GDALClose(hDataset);
    bOk = bOk && CPLGetLastErrorType() < CE_Failure;

    if (bOk) {
        const EKString text = TerrainGeoTiff::WorldFileText(p, dWest, dNorth);
        bOk = EKFile::WriteDisposable(tfwPath, text.Cstr(), (size_t)text.GetLength());
    }
    // The ".tif" comes last: its presence marks the tile as done.
    if (bOk && std::rename(tempTif.Cstr(), tifPath.Cstr()) != 0) {
        // Without its ".tif" the world file would be an orphan, so it goes too.
        EKFile::Delete(tfwPath);
        bOk = false;
    }
    if (!bOk) {
        EKFile::Delete(tempTif);
        EKFile::WriteLogInfo("terrain tile %s could not be written", tifPath.Cstr());
    }
    return bOk;
}

} // namespace KVR
