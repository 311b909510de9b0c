// EKBatchRasterImporter: imports a list of raster sources one after the other, one importer each.
#pragma once

#include <cstdint>
#include <mutex>

#include "ekbuilderdataprocessor.h"
#include "ekfeaturelist.h"
#include "eklist.h"
#include "ekrasterimporttypes.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekzrpheader.h"

namespace EKC {

class EKFeature;
class EKRasterImporter;
class EKRasterSource;

// Configured before Import and reusable. Import consumes the caller's sources: every source
// imported successfully is deleted and its list element set to null; a source that was skipped,
// failed or was in hand at a cancel stays the caller's. Import runs on the caller's worker
// thread; SetEscape may come from any thread.
class EKBatchRasterImporter : public EKBuilderDataProcessor
{
public:
    EKBatchRasterImporter();
    // Copies every setting, the feature lists included; not the running importer.
    EKBatchRasterImporter(const EKBatchRasterImporter& other);
    EKBatchRasterImporter& operator=(const EKBatchRasterImporter& other);
    ~EKBatchRasterImporter() override;

    // Stores the list (not owned) and widens the level range over its sources; the import
    // kind in force decides the tile size (256 images, 33 terrain).
    void SetDataAccessorList(EKList<EKRasterSource*>* pSources);
    // One path a source, in order (not owned).
    void SetSavePathList(EKList<EKString>* pPaths) { m_pSavePathList = pPaths; }
    // 0 image tiles, 1 terrain tiles.
    void SetImportType(int nType) { m_nImportType = nType; }
    void SetStorageType(EKERIStorageType eType) { m_eStorageType = eType; }
    void SetGeoReferenceType(EKEGeoReferenceType eType) { m_eGeoReferenceType = eType; }
    void SetRestricMode(int nMode) { m_nRestricMode = nMode; }
    void SetMaxThreadNum(int nThreads) { m_nMaxThreadNum = nThreads; }
    void SetMutiThread(unsigned char bMulti) { m_bMutiThread = bMulti != 0; }
    void SetThreadCacheSize(float fMegabytes) { m_fThreadCacheSize = fMegabytes; }
    void SetNoValueFilterUsed(unsigned char bUsed) { m_bUseNoValueFilter = bUsed != 0; }
    // Taken only strictly inside the range SetDataAccessorList computed.
    void SetMinLevel(int nLevel);
    void SetMaxLevel(int nLevel);
    // The no-value colour (B, G, R, A), number and tolerance; switches the filter on.
    void SetFilterParament(const unsigned char* pBGRA, double dNoValue, double dThreshold);
    // The account texts are secrets: they reach the connection only.
    void SetDatabaseInfo(const EKString& strHost, int nPort, const EKString& strUser, const EKString& strPassword,
                         const EKString& strDBName, const EKString& strCollection);
    // Each stores its callback; the user value, shared by the three, is the last one given.
    void SetItemProgressInfoFunc(EKProgressInfoFunc pFunc, int64_t nUserData);
    void SetWriteTileToUserFunc(EKWriteTileToUserFunc pFunc, int64_t nUserData);
    void SetWriteMetaInfoToUserFunc(EKWriteMetaInfoToUserFunc pFunc, int64_t nUserData);
    // Replaces the restriction polygons with copies of the list's polygons, folders walked to
    // any depth; other features are ignored.
    void SetRestrictedRegions(EKFeatureList* pFeatures);
    // Appends a copy (an empty feature for null); the n-th goes with the n-th source, the last
    // one with every further source.
    void AddFieldFeature(EKFeature* pFeature);

    int GetMinLevel() const { return m_nMinLevel; }
    int GetMaxLevel() const { return m_nMaxLevel; }
    EKERIStorageType GetStorageType() const { return m_eStorageType; }
    EKEGeoReferenceType GetGeoReferenceType() const { return m_eGeoReferenceType; }
    EKFeatureList* GetFieldFeatures() { return &m_fieldFeatures; }
    // Sources of the last Import whose import failed.
    int GetFailedCount() const { return m_nFailedCount; }

    // Stores the flag and passes it to the running importer.
    void SetEscape(unsigned char bEscape) override;
    // Imports every source of the list; see the class comment.
    void Import();

private:
    void AddRestricFeatures(const EKFeatureList* pFeatures);
    // Sets the running importer under the lock, so SetEscape never reaches one that is gone.
    void SetCurrentImporter(EKRasterImporter* pImporter);
    // Sends the batch's own progress.
    void SendProgress(double dFraction, const EKString& strMessage);

    unsigned char m_aNoValueBGRA[4] = {0, 0, 0, 0};
    double m_dThreshold = 0.0;
    double m_dNoValue = -9999.0;
    EKString m_strDBHost = "127.0.0.1";
    int m_nDBPort = 27017;
    EKString m_strDBName;
    EKString m_strDBCollection;
    EKString m_strDBUser;
    EKString m_strDBPassword;
    EKFeatureList m_fieldFeatures;
    bool m_bUseNoValueFilter = false;
    bool m_bMutiThread = true;
    int m_nMaxThreadNum = 16;
    float m_fThreadCacheSize = 100.0f;
    EKList<EKRasterSource*>* m_pSourceList = nullptr;
    EKList<EKString>* m_pSavePathList = nullptr;
    int64_t m_nItemUserData = 0;
    EKProgressInfoFunc m_pItemProgressFunc = nullptr;
    EKWriteTileToUserFunc m_pWriteTileFunc = nullptr;
    EKWriteMetaInfoToUserFunc m_pWriteMetaFunc = nullptr;
    int m_nImportType = 0;
    EKERIStorageType m_eStorageType = EKERI_ZRP;
    EKEGeoReferenceType m_eGeoReferenceType = EKGRT_LATLON;
    // The importer running now; set and cleared under m_importerMutex.
    EKRasterImporter* m_pCurrentImporter = nullptr;
    std::mutex m_importerMutex;
    EKFeatureList m_restricFeatures;
    EKRect2d m_restricBounds;
    int m_nRestricMode = 0;
    int m_nMinLevel = -1;
    int m_nMaxLevel = -1;
    int m_nLowestLevel = -1;
    int m_nHighestLevel = -1;
    int m_nFailedCount = 0;
};

} // namespace EKC
