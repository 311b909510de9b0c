/*
 * Imports a list of raster sources one at a time, with a new EKRasterImporter for each, as image
 * or terrain tiles. SetDataAccessorList derives one level range from all the sources, which
 * SetMinLevel and SetMaxLevel can then narrow; the other settings are stored until Import passes
 * them to each importer. Import walks the sources beside the save paths and field features, and
 * uses up the sources that succeed. A cancel from another thread reaches the running importer
 * through m_pCurrentImporter, guarded by m_importerMutex.
 */
#include "ekbatchrasterimporter.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekmongoclient.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"

namespace EKC {

namespace {

// Levels are estimated for at least this many tiles across a source's extent.
const int kLevelTilesAcross = 5;

} // namespace

EKBatchRasterImporter::EKBatchRasterImporter() = default;

// The members start from their defaults and the assignment then fills them, so a setting added to
// the class needs copying in operator= alone.
EKBatchRasterImporter::EKBatchRasterImporter(const EKBatchRasterImporter& other) : EKBuilderDataProcessor(other)
{
    *this = other;
}

EKBatchRasterImporter& EKBatchRasterImporter::operator=(const EKBatchRasterImporter& other)
{
    if (this == &other)
        return *this;
    EKBuilderDataProcessor::operator=(other);
    std::memcpy(m_aNoValueBGRA, other.m_aNoValueBGRA, sizeof(m_aNoValueBGRA));
    m_dThreshold = other.m_dThreshold;
    m_dNoValue = other.m_dNoValue;
    m_strDBHost = other.m_strDBHost;
    m_nDBPort = other.m_nDBPort;
    m_strDBName = other.m_strDBName;
    m_strDBCollection = other.m_strDBCollection;
    m_strDBUser = other.m_strDBUser;
    m_strDBPassword = other.m_strDBPassword;
    m_fieldFeatures = other.m_fieldFeatures;
    m_bUseNoValueFilter = other.m_bUseNoValueFilter;
    m_bMutiThread = other.m_bMutiThread;
    m_nMaxThreadNum = other.m_nMaxThreadNum;
    m_fThreadCacheSize = other.m_fThreadCacheSize;
    m_pSourceList = other.m_pSourceList;
    m_pSavePathList = other.m_pSavePathList;
    m_nItemUserData = other.m_nItemUserData;
    m_pItemProgressFunc = other.m_pItemProgressFunc;
    m_pWriteTileFunc = other.m_pWriteTileFunc;
    m_pWriteMetaFunc = other.m_pWriteMetaFunc;
    m_nImportType = other.m_nImportType;
    m_eStorageType = other.m_eStorageType;
    m_eGeoReferenceType = other.m_eGeoReferenceType;
    m_restricFeatures = other.m_restricFeatures;
    m_restricBounds = other.m_restricBounds;
    m_nRestricMode = other.m_nRestricMode;
    m_nMinLevel = other.m_nMinLevel;
    m_nMaxLevel = other.m_nMaxLevel;
    m_nLowestLevel = other.m_nLowestLevel;
    m_nHighestLevel = other.m_nHighestLevel;
    m_nFailedCount = other.m_nFailedCount;
    return *this;
}

EKBatchRasterImporter::~EKBatchRasterImporter() = default;

void EKBatchRasterImporter::SetDataAccessorList(EKList<EKRasterSource*>* pSources)
{
    m_pSourceList = pSources;
    if (pSources)
    {
        for (auto pos = pSources->GetHeadPosition(); !pSources->IsEOF(pos);)
        {
            EKRasterSource* pSource = pSources->GetNext(pos);
            if (!pSource)
                continue;
            int nBegin = 0;
            int nEnd = 0;
            // The tile size follows m_nImportType at this moment, so SetImportType must be called
            // earlier; changing the type afterwards does not recompute the levels.
            pSource->ComputeTQLatLonLevel(nBegin, nEnd, m_nImportType == 0 ? 256 : 33, kLevelTilesAcross);
            // A minimum of -1 marks a range that is still unset. Sources with levels 3 to 9 and 5
            // to 12 give 3 to 12. The range is not reset between calls, so a second list can widen
            // it but not narrow it.
            if (m_nMinLevel == -1 || nBegin < m_nMinLevel)
                m_nMinLevel = nBegin;
            if (nEnd > m_nMaxLevel)
                m_nMaxLevel = nEnd;
        }
    }
    // These keep the computed limits, against which SetMinLevel and SetMaxLevel test a request, so
    // narrowing one end does not move the limits for later calls.
    m_nLowestLevel = m_nMinLevel;
    m_nHighestLevel = m_nMaxLevel;
}

// Needs the range from SetDataAccessorList. With 3 to 12, a request for 4 is taken and one for 3
// is ignored without notice. The level is not compared with the current maximum; Import does
// nothing when the minimum ends up above it.
void EKBatchRasterImporter::SetMinLevel(int nLevel)
{
    if (IsLevelStrictlyInside(nLevel, m_nLowestLevel, m_nHighestLevel))
        m_nMinLevel = nLevel;
}

void EKBatchRasterImporter::SetMaxLevel(int nLevel)
{
    if (IsLevelStrictlyInside(nLevel, m_nLowestLevel, m_nHighestLevel))
        m_nMaxLevel = nLevel;
}

void EKBatchRasterImporter::SetFilterParament(const unsigned char* pBGRA, double dNoValue, double dThreshold)
{
    // Null keeps the stored colour, while the number and the tolerance are replaced all the same.
    // Otherwise pBGRA must point to at least four bytes.
    if (pBGRA)
        std::memcpy(m_aNoValueBGRA, pBGRA, sizeof(m_aNoValueBGRA));
    m_dNoValue = dNoValue;
    m_dThreshold = dThreshold;
    m_bUseNoValueFilter = true;
}

void EKBatchRasterImporter::SetDatabaseInfo(const EKString& strHost, int nPort, const EKString& strUser,
                                            const EKString& strPassword, const EKString& strDBName,
                                            const EKString& strCollection)
{
    m_strDBHost = strHost;
    m_nDBPort = nPort;
    m_strDBUser = strUser;
    m_strDBPassword = strPassword;
    m_strDBName = strDBName;
    m_strDBCollection = strCollection;
}

void EKBatchRasterImporter::SetItemProgressInfoFunc(EKProgressInfoFunc pFunc, int64_t nUserData)
{
    m_pItemProgressFunc = pFunc;
    m_nItemUserData = nUserData;
}

void EKBatchRasterImporter::SetWriteTileToUserFunc(EKWriteTileToUserFunc pFunc, int64_t nUserData)
{
    m_pWriteTileFunc = pFunc;
    m_nItemUserData = nUserData;
}

void EKBatchRasterImporter::SetWriteMetaInfoToUserFunc(EKWriteMetaInfoToUserFunc pFunc, int64_t nUserData)
{
    m_pWriteMetaFunc = pFunc;
    m_nItemUserData = nUserData;
}

void EKBatchRasterImporter::SetRestrictedRegions(EKFeatureList* pFeatures)
{
    // Polygons and bounds are cleared together, because the bounds are the union of the stored
    // polygons' bounds. A null list therefore leaves both empty.
    m_restricFeatures.Release(false);
    m_restricBounds.SetEmpty();
    AddRestricFeatures(pFeatures);
}

void EKBatchRasterImporter::AddRestricFeatures(const EKFeatureList* pFeatures)
{
    if (!pFeatures)
        return;
    for (auto pos = pFeatures->GetHeadPosition(); !pFeatures->IsEOF(pos);)
    {
        const EKFeature* pFeature = pFeatures->GetNext(pos);
        if (!pFeature)
            continue;
        if (pFeature->GetType() == EKFeature::TYPE_FOLDER)
        {
            AddRestricFeatures(static_cast<const EKFeatureFolder*>(pFeature)->GetFeatureList());
            continue;
        }
        const EKGeometry* pGeometry = pFeature->GetGeometry();
        if (!pGeometry || pGeometry->GetType() != EKGeometry::GEO_POLYGON)
            continue;
        m_restricFeatures.Add(pFeature->Clone(), true);
        m_restricBounds.Union(pGeometry->GetGeoBounds());
    }
}

void EKBatchRasterImporter::AddFieldFeature(EKFeature* pFeature)
{
    // The placeholder for null holds its position in the list; without it, the features added
    // later would move to an earlier source.
    m_fieldFeatures.Add(pFeature ? pFeature->Clone() : new EKFeature, true);
}

void EKBatchRasterImporter::SetEscape(unsigned char bEscape)
{
    std::lock_guard<std::mutex> lock(m_importerMutex);
    EKBuilderDataProcessor::SetEscape(bEscape);
    if (m_pCurrentImporter)
        m_pCurrentImporter->SetEscape(bEscape);
}

void EKBatchRasterImporter::SetCurrentImporter(EKRasterImporter* pImporter)
{
    std::lock_guard<std::mutex> lock(m_importerMutex);
    m_pCurrentImporter = pImporter;
}

void EKBatchRasterImporter::SendProgress(double dFraction, const EKString& strMessage)
{
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, dFraction, strMessage);
}

void EKBatchRasterImporter::Import()
{
    m_nFailedCount = 0;
    // The path list must be set even for a storage type that takes no paths from it. An empty
    // source list passes this test, skips the loop and goes on to the final message, so dSources
    // is not used as a divisor when it is zero.
    if (!m_pSourceList || !m_pSavePathList || m_nMinLevel > m_nMaxLevel)
        return;
    const bool bMongo = m_eStorageType == EKERI_MONGODB;
    const bool bNeedsPath = m_eStorageType == EKERI_ZRP || m_eStorageType == EKERI_MBTILES;
    auto pathPos = m_pSavePathList->GetHeadPosition();
    auto fieldPos = m_fieldFeatures.GetHeadPosition();
    EKFeature* pFieldFeature = nullptr;
    EKColor3 noValue;
    // The bytes are stored as B, G, R, A and handed over as R, G, B, A: 10, 20, 30, 255 goes in as
    // 30, 20, 10, 255.
    noValue.SetValue4i(m_aNoValueBGRA[2], m_aNoValueBGRA[1], m_aNoValueBGRA[0], m_aNoValueBGRA[3]);
    const double dSources = double(m_pSourceList->GetCount());
    int nImported = 0;

    for (auto pos = m_pSourceList->GetHeadPosition(); !m_pSourceList->IsEOF(pos);)
    {
        // A reference to the list element, so that setting it to null below changes the caller's
        // list.
        EKRasterSource*& rSource = m_pSourceList->GetNext(pos);
        // Advanced before the null test, so a consumed element still uses up its feature and later
        // sources keep theirs. Past the end, pFieldFeature stays at the last one.
        if (!m_fieldFeatures.IsEOF(fieldPos))
            pFieldFeature = m_fieldFeatures.GetNext(fieldPos);
        // An element an earlier run consumed.
        if (!rSource)
            continue;
        rSource->SetFilterColorUsed(m_bUseNoValueFilter);
        rSource->SetFilterColor(noValue);
        EKString strPath;
        if (bNeedsPath)
        {
            if (m_pSavePathList->IsEOF(pathPos))
                continue;
            strPath = m_pSavePathList->GetNext(pathPos);
        }

        // Declared first, so the importer is gone before its connection closes.
        EKMongoClient client;
        auto importer = std::make_unique<EKRasterImporter>();
        importer->SetImportType(m_nImportType);
        importer->SetGetProgressInfoFunc(m_pItemProgressFunc, m_nItemUserData);
        importer->SetWriteTileToUserFunc(m_pWriteTileFunc, m_nItemUserData);
        importer->SetWriteMetaInfoToUserFunc(m_pWriteMetaFunc, m_nItemUserData);
        importer->SetRasterSource(rSource);
        importer->SetSavePath(strPath);
        importer->SetRestricMode(m_nRestricMode);
        importer->SetRestricFeatureList(&m_restricFeatures);
        importer->SetRestricBounds(m_restricBounds);
        importer->SetMaxThreadNum(m_nMaxThreadNum);
        importer->SetMutiThread(m_bMutiThread);
        importer->SetThreadCacheSize(m_fThreadCacheSize);
        importer->SetStorageType(m_eStorageType);
        importer->SetGeoReferenceType(m_eGeoReferenceType);
        importer->SetDatabaseInfo(m_strDBHost, m_nDBPort, m_strDBUser, m_strDBPassword, m_strDBName,
                                  m_strDBCollection);
        importer->SetFieldFeature(pFieldFeature);
        importer->SetMinLevel(m_nMinLevel);
        importer->SetMaxLevel(m_nMaxLevel);
        if (bMongo)
        {
            std::string strReason;
            // Each source gets its own connection, but all use the same account settings. A
            // failure to connect therefore ends the whole batch, without a final message.
            if (!client.Open(EKMongoClient::MakeUri(m_strDBHost, m_nDBPort, m_strDBUser, m_strDBPassword, m_strDBName),
                             strReason))
            {
                std::cout << "caught " << strReason << std::endl;
                return;
            }
            importer->SetDataBaseCnn(client.Get());
        }
        if (m_bUseNoValueFilter)
            importer->SetFilterParament(m_aNoValueBGRA, m_dNoValue, m_dThreshold);

        // Published before the flag is read, so a cancel is either seen by the test below or
        // passed on to this importer by SetEscape.
        SetCurrentImporter(importer.get());
        if (IsEscape())
        {
            SetCurrentImporter(nullptr);
            return;
        }
        SendProgress(double(nImported) / dSources, EKString().Format("正在导入第%d个数据...", nImported + 1));
        const bool bDone = m_nImportType == 0 ? importer->ImportImage() : importer->ImportToZRPTerrain();
        SetCurrentImporter(nullptr);
        // Tested before the result, so a source in hand at a cancel is neither counted as failed
        // nor deleted, even if its importer returned true.
        if (IsEscape())
            return;
        if (!bDone)
        {
            ++m_nFailedCount;
            continue;
        }
        // The importer was given a pointer to the source, so it goes first. The null set
        // afterwards makes a later Import pass over the element and leaves the caller no dangling
        // pointer.
        importer.reset();
        delete rSource;
        rSource = nullptr;
        ++nImported;
    }

    // Catches a cancel that arrives while the last elements are being passed over, where the loop
    // makes no test.
    if (IsEscape())
        return;
    if (m_nFailedCount == 0)
        SendProgress(1.0, "所有数据处理完成！");
    else
        SendProgress(1.0, EKString().Format("数据处理完成，其中%d个数据导入失败！", m_nFailedCount));
}

} // namespace EKC
