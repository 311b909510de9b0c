// EKRasterImporter: cuts one raster source into image or terrain tiles over a range of levels
// and writes them to a pyramid file, an MBTiles file, MongoDB or the caller's callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekimportitemrange.h"
#include "ekleveindexlinfo.h"
#include "ekmutex.h"
#include "ekpixelformat.h"
#include "ekpoint.h"
#include "ekrasterimporttypes.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekterrainbagmemcache.h"
#include "ekzrpheader.h"

namespace EKC {

class EKFeature;
class EKFeatureList;
class EKFStream;
class EKImageData;
class EKRasterSource;
class EKRIImageTile;
class EKRIRasterTile;
class EKRIRasterTileCache;
class EKSQLite3DB;
class EKSQLite3Statement;
class EKTerrainData;
class EKZRPLayoutWriter;
class EKTerrainTileBag;
class EKRasterBuildPyramidThread;

// Makes the pyramid workers of one level pass over the finer level's files.
typedef std::function<void(int nLevel, EKArray<EKSLevelRangeTileFile>* pFiles,
                           std::vector<std::unique_ptr<EKRasterBuildPyramidThread>>& workers)>
    EKPyramidWorkerMaker;

// Created, configured and run once per source. The import kind must be set before the source:
// the source's level range is estimated for the kind's tile size. Workers of the drivers call
// the progress pair, the restriction tests and FetchTileFromCache concurrently; everything
// else runs on the caller's thread.
class EKRasterImporter : public EKBuilderDataProcessor
{
public:
    // The one buffer of a multi-threaded run that serves every merge and every copy into the
    // destination.
    static const uint64_t MERGE_BUFFER_SIZE = 10485760;

    EKRasterImporter();
    ~EKRasterImporter() override;

    EKRasterImporter(const EKRasterImporter&) = delete;
    EKRasterImporter& operator=(const EKRasterImporter&) = delete;

    // ---- configuration ----
    // Stores the source (not owned), takes its level range (tile size 256 for image imports,
    // 33 otherwise, k = 5) and registers a projected source's projection.
    void SetRasterSource(EKRasterSource* pSource);
    // Only values strictly inside the source's own range are taken.
    void SetMinLevel(int nLevel);
    void SetMaxLevel(int nLevel);
    // 0 image tiles, 1 terrain tiles.
    void SetImportType(int nType) { m_nImportType = nType; }
    void SetStorageType(EKERIStorageType eType) { m_eStorageType = eType; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // 0 none; 1 tiles outside the region are skipped; 2 also clears pixels outside it.
    void SetRestricMode(int nMode) { m_nRestricMode = nMode; }
    void SetRestricBounds(const EKRect2d& bounds) { m_restricBounds = bounds; }
    // Not owned; its polygon features are copied, so set it once they are final.
    void SetRestricFeatureList(EKFeatureList* pFeatures);
    void SetMaxThreadNum(int nThreads) { m_nMaxThreadNum = nThreads; }
    void SetMutiThread(unsigned char bMulti) { m_bMutiThread = bMulti != 0; }
    void SetThreadCacheSize(float fMegabytes) { m_fThreadCacheSize = fMegabytes; }
    // Not owned; its attribute fields go into every MongoDB tile document.
    void SetFieldFeature(EKFeature* pFeature) { m_pFieldFeature = pFeature; }
    // The open MongoDB connection, not owned.
    void SetDataBaseCnn(void* pConnection) { m_pDBConnection = pConnection; }
    void SetDatabaseInfo(const EKString& strHost, int nPort, const EKString& strUser, const EKString& strPassword,
                         const EKString& strDBName, const EKString& strCollection);
    // The no-value colour (B, G, R, A), number and tolerance; switches the filter on.
    void SetFilterParament(const unsigned char* pBGRA, double dNoValue, double dThreshold);

    void SetVersion(int nVersion) { m_header.SetVersion(nVersion); }
    void SetTileSampleSize(int nSize) { m_header.SetTileSampleSize(nSize); }
    void SetTileFileType(EKETileFileType eType) { m_header.SetTileFileType(eType); }
    void SetTileBagInfo(int nBagRows, int nBagCols) { m_header.SetTileBagInfo(nBagRows, nBagCols); }
    void SetGeoReferenceType(EKEGeoReferenceType eType) { m_header.SetGeoReferenceType(eType); }
    void SetGeoGridType(EKEGeoGridType eType) { m_header.SetGeoGridType(eType); }
    void SetL0TileInfo(double v0, double v1, double v2, double v3, double v4, double v5)
    {
        m_header.SetL0TileInfo(v0, v1, v2, v3, v4, v5);
    }
    // The pyramid header the index layout is computed from.
    EKZRPHeader& GetHeader() { return m_header; }

    // Each also makes nUserData the first argument of the progress, write-tile and meta-info
    // callbacks.
    void SetWriteTileToUserFunc(EKWriteTileToUserFunc pFunc, int64_t nUserData);
    void SetWriteMetaInfoToUserFunc(EKWriteMetaInfoToUserFunc pFunc, int64_t nUserData);

    // ---- getters ----
    int GetMinLevel() const { return m_nMinLevel; }
    int GetMaxLevel() const { return m_nMaxLevel; }
    EKEGeoReferenceType GetGeoReferenceType() const { return m_header.GetGeoReferenceType(); }
    int GetTileSampleSize() const { return m_header.GetTileSampleSize(); }
    const EKString& GetTileFileExt() const { return m_strTileFileExt; }
    EKERIStorageType GetStorageType() const { return m_eStorageType; }
    int GetRestricMode() const { return m_nRestricMode; }
    int GetProjectID() const { return m_nProjectID; }
    EKRasterSource* GetRasterSource() const { return m_pSource; }
    bool IsUseNoValueFilter() const { return m_bUseNoValueFilter; }
    const unsigned char* GetNoValueBGRA() const { return m_aNoValueBGRA; }
    double GetThreshhold() const { return m_dThreshold; }
    const EKString& GetSavePath() const { return m_strSavePath; }
    const EKArray<EKLeveIndexlInfo>& GetLevelIndexInfo() const { return m_aLevelIndexInfo; }

    // ---- running ----
    // False without an opened source, or for MongoDB without a connection; the save path's
    // extension is forced to ".zrp" (storage 0) or ".mbtiles" (storage 1) first.
    unsigned char ImportImage();
    unsigned char ImportToZRPTerrain();

    // ---- tile and index arithmetic shared by the drivers and workers ----
    // Tile of (x, y) at a level on the header's grid; other grid kinds leave the outputs alone.
    void GetDestRC(int& nRow, int& nCol, double x, double y, int nLevel) const;
    // Bag of (x, y) on the longitude/latitude grid.
    void GetDestBagRC(int& nBagRow, int& nBagCol, double x, double y, int nLevel) const;
    // The index layout of the header's levels and bounds; the first entry at index-size position
    // + 8.
    void CalcIndexLevelInfo();
    // File position of the entry of (level, row, column); the level must have a record.
    uint64_t GetIndexPos(int nLevel, int nRow, int nCol) const;
    uint64_t CaclTotalTiles() const;
    // Source pixels covering the tiles (level, first row … last row, first column … last
    // column); left alone without a source or on another grid kind.
    void ComputePixelBounds(EKRect2i& pixelBounds, EKRasterSource* pSource, int nLevel, int nBeginRow, int nEndRow,
                            int nBeginCol, int nEndCol) const;
    // The restriction bounds in the source's coordinates.
    void CalcSrcRestricRect();
    bool IsPointInSrcRestricRect(double x, double y) const;

    // ---- restriction region (the bounds and the restriction polygons) ----
    bool IsPointInRestricRegion(double x, double y) const;
    bool IsBoundsInRestricRegion(const EKRect2d& rect) const;
    bool IsBoundsIntersectRestricRegion(const EKRect2d& rect) const;
    // Clears (alpha 0) the pixels of a 32-bit tile that are not retained; 1 when a retained
    // pixel has colour.
    int ClipImg32Tile(EKRIImageTile* pTile, const EKRect2d& rect, unsigned char bComplement) const;
    // Retained pixels into the RGBA and RGB buffers: 0 nothing retained, 4 something
    // transparent, else 3 (4 when the header's tile file type is neither 0 nor 3).
    int GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const EKImageData* pImage,
                                const EKRect2d& rect, unsigned char bComplement) const;
    // The same, then encoded into a new[] buffer (null when nothing is retained); answers 0.
    int GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const EKImageData* pImage,
                                const EKRect2d& rect, unsigned char*& pOut, unsigned int& nOutLength,
                                const EKString& strExt, unsigned char bComplement) const;
    // 1 when the rect lies wholly in the region (use the tile unchanged); 0 when the bytes do
    // not decode; else the clipped tile is encoded as above.
    int GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const unsigned char* pBytes,
                                unsigned int nLength, const EKString& strSrcExt, const EKRect2d& rect,
                                unsigned char*& pOut, unsigned int& nOutLength, const EKString& strOutExt) const;
    // Zeroes the samples of a saved bag outside the region; 2 with the re-saved bag in a new[]
    // buffer when a sample inside is not 0, else 0.
    int GetRegionValidTerrainData(EKTerrainTileBag* pBag, const EKRect2d& rect, unsigned char*& pOut,
                                  unsigned int& nOutLength) const;

    // ---- progress of the workers ----
    void InitSendProcess(double dTotal, const EKString& strMessage);
    // Adds to the done amount and calls the progress callback, both under m_mutex, so the
    // callback is never entered by two threads at once.
    void IncSendProcessMsg(double dAmount);
    // A worker's last act: one fewer pending thread.
    void ThreadSendFinishMsg();
    int GetPendingThreads() const { return m_nPendingThreads.load(); }
    void SetPendingThreads(int nThreads);

    // The import tile cache's tile of that address (see EKRIRasterTileCache::FetchTile).
    EKRIRasterTile* FetchTileFromCache(int nLevel, int nRow, int nCol, int nUnused = 0);
    // The import tile cache, configured by the drivers before a level is imported.
    EKRIRasterTileCache& GetTileCache() { return *m_pTileCache; }

    // ---- destinations ----
    // Appends a blob to a level range tile file and points the entry of (row, column) at it.
    unsigned char WriteTile2TempFile(EKFStream& stream, const EKSLevelRangeTileFile& file, int nLevel, int nRow,
                                     int nCol, const unsigned char* pBytes, unsigned int nLength);
    // Appends the blobs of a small level range tile file to a big one whose range holds the
    // small one's, rebasing the offsets, and deletes the small file. False when either file
    // cannot be opened or a write fails.
    unsigned char MergeSmallTempFileToBig(const EKSLevelRangeTileFile& big, const EKSLevelRangeTileFile& small,
                                          unsigned char* pBuffer, uint64_t nBufferSize);
    // Moves the tiles of level range tile files into the destination of the storage type (the
    // pyramid writer's file for storage 0) and deletes each file once moved. A file that cannot
    // be opened is skipped and counted as failed; on cancel the files not yet moved stay. False
    // when cancelled or when writing the pyramid failed.
    unsigned char WriteTempParentLevelTile(const EKArray<EKSLevelRangeTileFile>& files, unsigned char* pBuffer,
                                           uint64_t nBufferSize);

    // The pyramid file of storage 0 (and of terrain imports): the drivers open it at the save
    // path, which it writes under a working name until CommitOutput.
    EKZRPLayoutWriter& GetPyramidWriter() { return *m_pPyramidWriter; }

    // Creates the MBTiles database at the working path of the save path (the save path itself
    // stays untouched until CommitOutput), its tables and metadata rows. False when the file
    // cannot be created or a statement fails.
    unsigned char WriteMBTBaseInfo(int nBeginLevel, int nEndLevel, const EKRect2d& latLonBounds);
    // What a storage-1 run does after WriteMBTBaseInfo: the tile insert prepared and the
    // transaction begun (synchronous writes are off from the start). False when any of it fails (tiles are then refused).
    unsigned char BeginMBTTiles();
    // Inserts one tile row; false, counted as failed, without a prepared insert or when it fails.
    unsigned char WriteTileToMBT(int nCol, int nRow, int nLevel, const unsigned char* pBytes, unsigned int nLength);
    // Inserts one tile document through the caller's MongoDB client (acknowledged). A failure
    // is written to the standard output and counted; ten in a row fail the destination.
    void WriteTileToDataBase(int nCol, int nRow, int nLevel, const unsigned char* pBytes, unsigned int nLength);

    // Ends a successful run: closes what is open and puts the working file at the save path
    // (the pyramid through its writer, the MBTiles database after its commit). False on failure,
    // with the save path as it was.
    unsigned char CommitOutput();
    // Ends any other run: closes what is open and removes the working file.
    void DiscardOutput();

    // Tiles a destination refused or lost since the last import entry.
    uint64_t GetFailedTileCount() const { return m_nFailedTiles; }
    // True once the destination failed for good (ten MongoDB inserts in a row).
    bool IsDestinationFailed() const { return m_bDestinationFailed; }

    // ---- reading back a pyramid or level range file ----
    // The blob of (level, row, column) in new[] bytes the caller frees. False, leaving the
    // outputs alone, for a position outside the level's range; false with null bytes and 0 for
    // an empty entry or a blob that cannot be read.
    unsigned char LoadRawData(EKFStream& stream, int nLevel, int nRow, int nCol, unsigned char*& pBytes,
                              unsigned int& nLength);
    // A new decoded image or null.
    EKImageData* LoadImageData(EKFStream& stream, int nLevel, int nRow, int nCol, const EKString& strExt);
    // A new 33 × 33 tile out of its bag (bags are decoded once and kept), or null.
    EKTerrainData* LoadTerrainData(EKFStream& stream, int nLevel, int nRow, int nCol);

private:
    // The import drivers.
    unsigned char ImportLatLonImgData();
    unsigned char ImportImgDataMultiThread2();
    unsigned char ImportImgDataMultiThread3();

    // One run of a multi-threaded image driver (ekrasterimporterimage.cpp).
    struct ImageRun;
    // Bands, bounds, header, index, destination, temporary folder and the finest level's file.
    bool PrepareImageRun(ImageRun& run);
    // The finest level from blocks of whole tiles (EKRasterImportThread2).
    bool ImportBlockLevel(ImageRun& run);
    // The finest level from pixels pushed into the tile cache (EKRasterImportThread3).
    bool ImportPixelLevel(ImageRun& run);
    // Every coarser level by passes of pyramid workers, each level written into the destination.
    bool BuildCoarserImageLevels(ImageRun& run);
    // Commits the output when the run succeeded and nothing was lost, else discards it; removes
    // the temporary folder either way.
    unsigned char EndImageRun(ImageRun& run, bool bSucceeded);
    // Commits the output of a run that succeeded, was not cancelled and lost no tile, and sends
    // the final progress; discards it otherwise.
    unsigned char FinishOutput(bool bSucceeded);
    // Single-threaded coarser levels from nStartLevel down to nBeginLevel, read back from and
    // written into the pyramid writer's file; nDone of nTotal tiles were reported before. False
    // when a write fails.
    bool BuildImgPyramid(int nBeginLevel, int nStartLevel, int nTileSize, enumPixelFormat ePixelFormat,
                         uint64_t nDone, uint64_t nTotal, const EKString& strExt);
    // The progress callback outside the workers' batches.
    void SendProgress(double dFraction);
    // Builds the levels from nStartLevel down to the minimum by passes of pyramid workers that
    // makeWorkers creates for a level over the finer level's files; each finer level is written
    // into the destination once its pass has read it. files holds the finest level's files on
    // entry. False on cancel or a destination failure; a worker without result sets bLostTiles.
    bool RunPyramidPasses(EKArray<EKSLevelRangeTileFile>& files, int nStartLevel, unsigned char* pBuffer,
                          const EKPyramidWorkerMaker& makeWorkers, bool& bLostTiles);

    // The terrain import drivers (ekrasterimporterterrain.cpp).
    unsigned char ImportLatLonTerrainData();
    unsigned char ImportLatLonTerrainDataMultiThread();
    // One run of a terrain driver.
    struct TerrainRun;
    // Bands, levels, header, index and the pyramid file on the longitude/latitude grid.
    bool PrepareTerrainRun(TerrainRun& run);
    // The tiles and bags of a level over the header's bounds.
    EKImportItemRange TerrainLevelRange(int nLevel) const;
    // The finest level by persistent workers over strips of source rows, into level range files.
    bool ImportTerrainStrips(TerrainRun& run, EKArray<EKSLevelRangeTileFile>& files);
    // Single-threaded coarser levels from nStartLevel down to nBeginLevel, children read back
    // from the pyramid file being written; nDone of nTotal bags were reported before. False when
    // a write fails or the run was cancelled.
    bool BuildTerrainPyramid(int nBeginLevel, int nStartLevel, uint64_t nDone, uint64_t nTotal);

    // One restriction polygon: its bounds, its rings' vertices and each ring's count.
    struct RestricPolygon
    {
        EKRect2d bounds;
        std::vector<EKPoint3d> points;
        std::vector<EKPoint2d> outline;
        std::vector<int> parts;
    };

    // Whether the pixel sampled at (x, y) of a tile is kept (the complement inverts the test).
    bool IsSampleRetained(double x, double y, bool bComplement) const;
    // Whether the rectangle's corners, edges or the polygon's vertices meet.
    static bool IsBoundsIntersectPolygon(const RestricPolygon& polygon, const EKRect2d& rect);
    // Whether a restriction list with features is set.
    bool HasRestricFeatures() const;
    // Zeroes the failure bookkeeping at the start of an import.
    void ResetFailures();
    // Hands one blob of a level range tile file to the storage-1, 2 or 3 destination.
    void WriteTileToDestination(int nCol, int nRow, int nLevel, const unsigned char* pBytes, unsigned int nLength);
    // Moves one level range tile file into the pyramid writer; false on cancel or a write error.
    bool CopyTempFileToPyramid(EKFStream& file, const EKSLevelRangeTileFile& record, unsigned char* pBuffer,
                               uint64_t nBufferSize);
    // Releases the MBTiles statement and database, committing first when asked.
    bool CloseMBT(bool bCommit);

    unsigned char m_aNoValueBGRA[4] = {0, 0, 0, 0};
    double m_dNoValue = -9999.0;
    double m_dThreshold = 0.0;
    EKString m_strDBHost;
    int m_nDBPort = 0;
    EKString m_strDBName;
    EKString m_strDBUser;
    EKString m_strDBPassword;
    EKString m_strDBCollection;
    std::string m_strNamespace = "KVImageTileDB.tiles";
    // The caller's mongoc_client_t (not owned).
    void* m_pDBConnection = nullptr;
    // The MBTiles database of a storage-1 run, at m_strMBTWorkingPath until CommitOutput.
    std::unique_ptr<EKSQLite3DB> m_pMBTDatabase;
    EKString m_strMBTWorkingPath;
    std::unique_ptr<EKSQLite3Statement> m_pMBTStatement;
    std::unique_ptr<EKZRPLayoutWriter> m_pPyramidWriter;
    uint64_t m_nFailedTiles = 0;
    int m_nConsecutiveDBFailures = 0;
    bool m_bDestinationFailed = false;
    EKFeature* m_pFieldFeature = nullptr;
    EKZRPHeader m_header;
    EKString m_strSavePath;
    EKString m_strTileFileExt = ".zmq";
    bool m_bUseNoValueFilter = false;
    std::unique_ptr<unsigned char[]> m_pRegionRGB;
    std::unique_ptr<unsigned char[]> m_pRegionRGBA;
    EKArray<EKLeveIndexlInfo> m_aLevelIndexInfo;
    EKRasterSource* m_pSource = nullptr;
    EKTerrainBagMemCache m_bagCache;
    EKFeatureList* m_pRestricFeatures = nullptr;
    // The polygons of the restriction list, copied once: the region is tested per pixel.
    std::vector<RestricPolygon> m_restricPolygons;
    EKRect2d m_restricBounds;
    EKRect2d m_srcRestricRect;
    int m_nRestricMode = 0;
    EKERIStorageType m_eStorageType = EKERI_ZRP;
    mutable EKMutex m_mutex;
    double m_dProgressDone = 0.0;
    double m_dProgressTotal = 0.0;
    EKString m_strProgressMsg;
    // Read by the driver while it polls, changed by the workers under m_mutex.
    std::atomic<int> m_nPendingThreads{0};
    bool m_bMutiThread = true;
    int m_nMaxThreadNum = 16;
    float m_fThreadCacheSize = 100.0f;
    int m_nPyramidGrid = 4;
    int m_nWorkerColumns = 16;
    int m_nProjectID = 0;
    int64_t m_nCallbackUserData = 0;
    EKWriteTileToUserFunc m_pWriteTileFunc = nullptr;
    EKWriteMetaInfoToUserFunc m_pWriteMetaFunc = nullptr;
    // The tiles of the finest level while the pixel-push workers fill them.
    std::unique_ptr<EKRIRasterTileCache> m_pTileCache;
    int m_nMinLevel = -1;
    int m_nMaxLevel = -1;
    int m_nLowestLevel = 0;
    int m_nHighestLevel = 0;
    int m_nImportType = -1;
};

} // namespace EKC
