// EKRasterImportThread: the persistent strip worker of a multi-threaded import; one pass per
// strip over its own columns of image tiles or terrain bags.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ekhalfrastercache.h"
#include "eklevelrangefilewriter.h"
#include "ekimportitemrange.h"
#include "ekrasterimporttypes.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekthread.h"

namespace EKC {

class EKHalfTileRasterData;
class EKImageData;
class EKPixelDataMultiBand;
class EKRasterImporter;
class EKRasterSource;
class EKTerrainBagWriter;
class EKTerrainData;

// For every strip the importer sets the strip and calls Active (Start for the first); the worker
// samples each of its items the strip touches, writes the complete ones to its level range tile
// file at once and keeps the others in its half-tile cache for the next strip. Between passes it
// polls its flags every 10 ms; Exit (or the importer's cancel while idle) ends run.
class EKRasterImportThread : public EKThread
{
public:
    EKRasterImportThread();
    // Ends run and joins, then ClearThread.
    ~EKRasterImportThread() override;

    // true image tiles (the default), false terrain bags.
    void SetImportImage(bool bImage) { m_bImportImage = bImage; }
    void SetProcessRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
    {
        m_range.SetProcessRange(nLevel, nBeginRow, nEndRow, nBeginCol, nEndCol);
    }
    void SetTerrainImportParam(int nLevelBeginBagCol, int nLevelEndBagCol, int nLevelBeginBagRow, int nLevelEndBagRow,
                               int nBeginBagRow, int nEndBagRow, int nBeginBagCol, int nEndBagCol, int nBagTileCols,
                               int nBagTileRows)
    {
        m_range.SetTerrainImportParam(nLevelBeginBagCol, nLevelEndBagCol, nLevelBeginBagRow, nLevelEndBagRow, nBeginBagRow, nEndBagRow, nBeginBagCol, nEndBagCol, nBagTileCols, nBagTileRows);
    }
    // Not owned; derives the source's pixels per unit.
    void SetRasterSource(EKRasterSource* pSource);
    // The current strip (not owned), replaced by the importer between passes.
    void SetPixelDataMultiBand(EKPixelDataMultiBand* pPixels) { m_pPixels = pPixels; }
    void SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol);
    // Folder of the spilled half tiles (ending in a separator).
    void SetTempDir(const EKString& strDir);
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // Above 0: the source is in that projection, made current by the importer.
    void SetProjectID(int nID) { m_nProjectID = nID; }
    void SetRasterImporter(EKRasterImporter* pImporter) { m_pImporter = pImporter; }

    // One more pass.
    void Active();
    // Ends the worker: at once when idle, after the pass when busy.
    void Exit();
    void GetLevelRangeTileFile(EKSLevelRangeTileFile& file) const
    {
        file = m_range.LevelRangeTileFile(m_bImportImage, m_strSavePath);
    }
    // Set for good by a file that could not be opened or a spilled item that could not be read.
    bool HasFailed() const { return m_bFailed.load(); }

    void run() override;
    void Process();
    // One pass; false when the file cannot be opened or the import was cancelled.
    bool ImportImage();
    bool ImportTerrain();
    // Frees the buffers, drops the pending items and closes the file.
    void ClearThread();

private:
    struct Item;

    bool Pass();
    bool OpenAtFirstPass();
    // Samples one item from the strip; false when it lies outside the source or the strip
    // cannot give it anything more (see the walk).
    bool FetchItem(Item& item);
    bool WriteImage(Item& item, uint64_t nEntry);
    bool WriteTerrain(Item& item, uint64_t nEntry);
    EKRect2d ItemBounds(int nRow, int nCol, EKRect2d& latLon) const;
    int BandsUsed() const;

    EKRasterSource* m_pSource = nullptr;
    EKRasterImporter* m_pImporter = nullptr;
    EKPixelDataMultiBand* m_pPixels = nullptr;
    double m_dPixelsPerX = 0.0;
    double m_dPixelsPerY = 0.0;
    bool m_bImportImage = true;
    int m_nSrcBeginRow = 0;
    int m_nSrcEndRow = 0;
    int m_nSrcBeginCol = 0;
    int m_nSrcEndCol = 0;
    EKImportItemRange m_range;
    EKString m_strSavePath;
    int m_nProjectID = 0;

    // Run state.
    bool m_bFirstOpen = true;
    EKLevelRangeFileWriter m_out;
    std::vector<unsigned char> m_done;
    int m_nNextStartRow = 0;
    EKHalfRasterCache m_halfCache;
    std::unique_ptr<EKImageData> m_pTemplate;
    std::unique_ptr<unsigned char[]> m_pClipRGB;
    std::unique_ptr<unsigned char[]> m_pClipRGBA;
    std::unique_ptr<EKTerrainData> m_pGrid;
    std::unique_ptr<EKTerrainBagWriter> m_pBagWriter;

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::atomic<bool> m_bActive{true};
    std::atomic<bool> m_bRunning{true};
    std::atomic<bool> m_bFailed{false};
};

} // namespace EKC
