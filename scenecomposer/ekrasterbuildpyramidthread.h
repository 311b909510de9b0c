// EKRasterBuildPyramidThread: builds one block of a coarser pyramid level from the finer one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekfstream.h"
#include "ekpixelformat.h"
#include "ekimportitemrange.h"
#include "ekrasterimporttypes.h"
#include "ekstring.h"
#include "ekterrainbagmemcache.h"
#include "ekthread.h"

namespace EKC {

class EKImageData;
class EKRasterImporter;
class EKTerrainData;

// A worker of one level pass of a multi-threaded import: reads the four children of every tile
// (image mode) or of every tile of every bag (terrain mode) from the finer level's level range
// tile files and writes its block into a level range tile file of its own. Configured, started
// once, joined; run always ends with the importer's ThreadSendFinishMsg.
class EKRasterBuildPyramidThread : public EKThread
{
public:
    EKRasterBuildPyramidThread();
    // Joins: run uses the members.
    ~EKRasterBuildPyramidThread() override;

    // true image tiles (the default), false terrain bags.
    void SetImageBuilder(bool bImage) { m_bImageBuilder = bImage; }
    // Image mode: the block's tiles; terrain mode: the tile range of the whole level.
    void SetProcessRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
    {
        m_range.SetProcessRange(nLevel, nBeginRow, nEndRow, nBeginCol, nEndCol);
    }
    void SetTerrainImportParam(int nLevelBeginBagCol, int nLevelEndBagCol, int nLevelBeginBagRow, int nLevelEndBagRow,
                               int nBlockBeginBagRow, int nBlockEndBagRow, int nBlockBeginBagCol, int nBlockEndBagCol,
                               int nBagTileCols, int nBagTileRows)
    {
        m_range.SetTerrainImportParam(nLevelBeginBagCol, nLevelEndBagCol, nLevelBeginBagRow, nLevelEndBagRow, nBlockBeginBagRow, nBlockEndBagRow, nBlockBeginBagCol, nBlockEndBagCol, nBagTileCols, nBagTileRows);
    }
    void SetTileInfo(int nTileSize, enumPixelFormat ePixelFormat, const EKString& strTileExt);
    // The finer level's files (not owned; only read, also by the other workers of the pass).
    void SetParentLevelFiles(EKArray<EKSLevelRangeTileFile>* pFiles) { m_pParentFiles = pFiles; }
    // Not owned: settings, cancel flag, progress and the pending counter.
    void SetRasterImporter(EKRasterImporter* pImporter) { m_pImporter = pImporter; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }

    const EKString& GetSavePath() const { return m_strSavePath; }
    // The record of the worker's file: its level and its block (terrain: bag rows and columns).
    void GetLevelRangeTileFile(EKSLevelRangeTileFile& file) const
    {
        file = m_range.LevelRangeTileFile(m_bImageBuilder, m_strSavePath);
    }
    // What Process answered; false until run ended.
    bool GetResult() const { return m_bResult.load(); }

    void run() override;
    // False when the file cannot be written or the run was cancelled.
    bool Process();

    // The blob of (row, column) of the finer level (terrain: a bag) in new[] bytes; false when
    // no parent file holds it or its entry is empty.
    bool LoadRawData(int nRow, int nCol, unsigned char*& pBytes, unsigned int& nLength);
    // A new decoded tile of the finer level, or null.
    EKImageData* LoadImageData(int nRow, int nCol);
    // A new terrain tile of the finer level out of its bag, or null.
    EKTerrainData* LoadTerrainData(int nLevel, int nRow, int nCol);

private:
    // One parent file, opened on first use and kept open for the worker's life.
    struct ParentFile
    {
        EKFStream stream;
        uint64_t nLength = 0;
        bool bTried = false;
    };

    bool ProcessImage();
    bool ProcessTerrain();
    // Counts done tiles or bags, passing them on in batches.
    void CountDone(int nCount = 1);
    void FlushDone();

    bool m_bImageBuilder = true;
    int m_nTileSize = 256;
    enumPixelFormat m_ePixelFormat = EKPF_BYTE_BGR;
    EKString m_strTileExt = ".zmq";
    EKImportItemRange m_range;
    EKString m_strSavePath;
    EKArray<EKSLevelRangeTileFile>* m_pParentFiles = nullptr;
    EKRasterImporter* m_pImporter = nullptr;
    std::vector<std::unique_ptr<ParentFile>> m_parentStreams;
    EKTerrainBagMemCache m_bagCache;
    int m_nDoneCount = 0;
    std::atomic<bool> m_bResult{false};
};

} // namespace EKC
