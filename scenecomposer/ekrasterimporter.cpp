/*
 * Holds the importer's configuration, its entry points and its progress bookkeeping.
 * SetRasterSource derives the level range, the other setters refine it or store options, and
 * ImportImage or ImportToZRPTerrain then checks the setup and hands over to a driver. Workers
 * report back through IncSendProcessMsg and ThreadSendFinishMsg, whose counters are guarded by
 * m_mutex. The restriction polygons are flattened into plain arrays up front so that region tests
 * need not walk the feature list.
 */
#include "ekrasterimporter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeopolygon3d.h"
#include "ekimgutility.h"
#include "ekimportblocks.h"
#include "ekprojmanager.h"
#include "ekrastersource.h"
#include "ekrirastertilecache.h"
#include "eksqlite3db.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

// Levels are estimated for at least this many tiles across the source's extent.
const int kLevelTilesAcross = 5;

// The save path with its extension replaced by ext unless it already is ext in any case.
EKString ForceExt(const EKString& strPath, const char* pszExt)
{
    // "map.ZRP" passes unchanged for ".zrp", while "map.tif" becomes "map.zrp".
    if (EKFile::GetExt(strPath).CompareNoCase(pszExt) == 0)
        return strPath;
    return EKFile::ChangeExt(strPath, pszExt);
}

} // namespace

EKRasterImporter::EKRasterImporter()
    : m_pPyramidWriter(std::make_unique<EKZRPLayoutWriter>()), m_pTileCache(std::make_unique<EKRIRasterTileCache>())
{
    // The cache keeps a pointer back to this importer, so the importer must stay at one address;
    // copying is deleted in the class.
    m_pTileCache->SetRasterImporter(this);
}

// Defined here because the unique_ptr members point to types the header only forward-declares. The
// body runs before those members are destroyed, so the writer and the database still exist when
// the output is discarded.
EKRasterImporter::~EKRasterImporter()
{
    // A run that was not committed leaves nothing behind.
    DiscardOutput();
}

void EKRasterImporter::SetRasterSource(EKRasterSource* pSource)
{
    m_pSource = pSource;
    if (!pSource)
        return;
    int nBegin = 0;
    int nEnd = 0;
    // Any import type other than 0, including the initial -1, gets the terrain size of 33.
    pSource->ComputeTQLatLonLevel(nBegin, nEnd, m_nImportType == 0 ? 256 : 33, kLevelTilesAcross);
    // Both the working range and its limits are overwritten, so SetMinLevel and SetMaxLevel take
    // effect only when called after this.
    m_nMinLevel = m_nLowestLevel = nBegin;
    m_nMaxLevel = m_nHighestLevel = nEnd;
    if (!pSource->IsLatLonData())
        m_nProjectID = EKProjManager::Instance()->AddProject(pSource->ExportProjectionRefToProj4());
}

void EKRasterImporter::SetMinLevel(int nLevel)
{
    // With a source range of 3 to 10, levels 4 to 9 are accepted. Passing 3 or 10 changes nothing:
    // the previous minimum stays, even if it was set to 5 before.
    if (IsLevelStrictlyInside(nLevel, m_nLowestLevel, m_nHighestLevel))
        m_nMinLevel = nLevel;
}

void EKRasterImporter::SetMaxLevel(int nLevel)
{
    if (IsLevelStrictlyInside(nLevel, m_nLowestLevel, m_nHighestLevel))
        m_nMaxLevel = nLevel;
}

void EKRasterImporter::SetRestricFeatureList(EKFeatureList* pFeatures)
{
    m_pRestricFeatures = pFeatures;
    if (!pFeatures)
        return;
    m_restricPolygons.clear();
    if (pFeatures->IsEmpty())
    {
        m_pRestricFeatures = nullptr;
        return;
    }
    // Looks at the list's direct entries and does not descend into folders. EKRasterClip passes a
    // list that EKRestrictPolygons::Collect has already flattened.
    for (auto pos = pFeatures->GetHeadPosition(); !pFeatures->IsEOF(pos);)
    {
        // GetNext also advances pos, so it has to run before the continue below; otherwise a
        // non-polygon feature would loop forever.
        const EKFeature* pFeature = pFeatures->GetNext(pos);
        const EKGeometry* pGeometry = pFeature ? pFeature->GetGeometry() : nullptr;
        if (!pGeometry || pGeometry->GetType() != EKGeometry::GEO_POLYGON)
            continue;
        const auto* pPolygon = static_cast<const EKGeoPolygon3D*>(pGeometry);
        RestricPolygon polygon;
        polygon.bounds = pPolygon->GetGeoBounds();
        // All rings go into one run of vertices, and parts tells where each ends: rings of 5 and 4
        // points give indices 0 to 4 and 5 to 8 with parts {5, 4}. The two vertex arrays share
        // this indexing, and heights are dropped to 0.
        for (int part = 0; part < pPolygon->GetSubCount(); ++part)
        {
            const EKPoint3d* pPoints = pPolygon->GetPoints(part);
            const int n = pPolygon->GetSubPntCount(part);
            for (int i = 0; i < n; ++i)
            {
                polygon.points.push_back(EKPoint3d(pPoints[i].x, pPoints[i].y, 0.0));
                polygon.outline.push_back(EKPoint2d(pPoints[i].x, pPoints[i].y));
            }
            polygon.parts.push_back(n);
        }
        // A polygon without any vertex is left out, so each stored entry has at least one point.
        if (!polygon.points.empty())
            m_restricPolygons.push_back(std::move(polygon));
    }
}

void EKRasterImporter::SetDatabaseInfo(const EKString& strHost, int nPort, const EKString& strUser,
                                       const EKString& strPassword, const EKString& strDBName,
                                       const EKString& strCollection)
{
    m_strDBHost = strHost;
    m_nDBPort = nPort;
    m_strDBUser = strUser;
    m_strDBPassword = strPassword;
    m_strDBName = strDBName;
    m_strDBCollection = strCollection;
    // MongoDB addresses a collection as database.collection, so "maps" and "tiles" give
    // "maps.tiles".
    m_strNamespace = std::string(strDBName.Cstr()) + "." + strCollection.Cstr();
}

void EKRasterImporter::SetFilterParament(const unsigned char* pBGRA, double dNoValue, double dThreshold)
{
    // A null colour keeps the one set earlier, but the number, the tolerance and the filter switch
    // are still updated.
    if (pBGRA)
        std::memcpy(m_aNoValueBGRA, pBGRA, 4);
    m_dNoValue = dNoValue;
    m_dThreshold = dThreshold;
    m_bUseNoValueFilter = true;
}

void EKRasterImporter::SetWriteTileToUserFunc(EKWriteTileToUserFunc pFunc, int64_t nUserData)
{
    m_pWriteTileFunc = pFunc;
    // One field serves all callbacks, so the later of this call and SetWriteMetaInfoToUserFunc
    // decides the value that each of them receives.
    m_nCallbackUserData = nUserData;
}

void EKRasterImporter::SetWriteMetaInfoToUserFunc(EKWriteMetaInfoToUserFunc pFunc, int64_t nUserData)
{
    m_pWriteMetaFunc = pFunc;
    m_nCallbackUserData = nUserData;
}

unsigned char EKRasterImporter::ImportImage()
{
    // Comes before the checks, so a run refused below does not report the failures of an earlier
    // one.
    ResetFailures();
    if (!m_pSource || !m_pSource->IsOpened())
        return false;
    switch (m_eStorageType)
    {
    case EKERI_ZRP:
        m_strSavePath = ForceExt(m_strSavePath, ".zrp");
        break;
    case EKERI_MBTILES:
        m_strSavePath = ForceExt(m_strSavePath, ".mbtiles");
        break;
    case EKERI_MONGODB:
        if (!m_pDBConnection)
            return false;
        break;
    default:
        break;
    }

    // Allocated once per run for the header's sample size, so that size must be set before the
    // import. A size of 33 gives 99 bytes of RGB per row, padded to 100, hence 3300 bytes, and
    // 4356 for RGBA.
    if (m_nRestricMode == 2)
    {
        // Rows padded to 4 bytes, as GetRegionValidImageData fills them.
        const size_t nSide = size_t(std::max(0, GetTileSampleSize()));
        m_pRegionRGB.reset(new unsigned char[size_t(EKImgUtility::GetAlignWidth4Bytes(int(nSide) * 24)) * nSide]);
        m_pRegionRGBA.reset(new unsigned char[nSide * nSide * 4]);
    }

    // The thread switch, restriction mode, band count and no-value filter together pick the
    // driver, so they must be final by now.
    switch (ChooseImageDriver(m_bMutiThread, m_nRestricMode, m_pSource->GetBandCount(), m_bUseNoValueFilter))
    {
    case EKIID_SINGLE:
        return ImportLatLonImgData();
    case EKIID_BLOCKS:
        return ImportImgDataMultiThread2();
    default:
        return ImportImgDataMultiThread3();
    }
}

unsigned char EKRasterImporter::ImportToZRPTerrain()
{
    ResetFailures();
    if (!m_pSource || !m_pSource->IsOpened())
        return false;
    // The terrain drivers have no MBTiles writer: such a run would end with nothing written.
    if (m_eStorageType == EKERI_MBTILES)
    {
        EKFile::WriteLogInfo("terrain import: MBTiles output is not supported");
        return false;
    }
    return m_bMutiThread ? ImportLatLonTerrainDataMultiThread() : ImportLatLonTerrainData();
}

void EKRasterImporter::InitSendProcess(double dTotal, const EKString& strMessage)
{
    // Total, done amount and text change under one lock, so a worker never reports against a mix
    // of old and new values.
    std::lock_guard<EKMutex> lock(m_mutex);
    m_dProgressTotal = dTotal;
    m_dProgressDone = 0.0;
    m_strProgressMsg = strMessage;
}

void EKRasterImporter::IncSendProcessMsg(double dAmount)
{
    std::lock_guard<EKMutex> lock(m_mutex);
    m_dProgressDone += dAmount;
    // InitSendProcess must have set the total first, as it is the divisor: 50 done of 200 reports
    // 0.25. The lock is held during the callback, so a slow one also delays workers waiting to
    // report or to finish.
    if (m_pProgressFunc)
        m_pProgressFunc(m_nCallbackUserData, m_dProgressDone / m_dProgressTotal, m_strProgressMsg);
}

void EKRasterImporter::ThreadSendFinishMsg()
{
    std::lock_guard<EKMutex> lock(m_mutex);
    --m_nPendingThreads;
}

void EKRasterImporter::SetPendingThreads(int nThreads)
{
    // Set the count before the workers start; a later store would overwrite decrements already
    // made by ThreadSendFinishMsg, and the count would not return to 0.
    std::lock_guard<EKMutex> lock(m_mutex);
    m_nPendingThreads = nThreads;
}

EKRIRasterTile* EKRasterImporter::FetchTileFromCache(int nLevel, int nRow, int nCol, int)
{
    // The fourth argument is ignored; the tile is looked up by level, row and column alone.
    return m_pTileCache->FetchTile(nLevel, nRow, nCol);
}

} // namespace EKC
