// EKRasterImporter: the terrain import drivers. Both write a pyramid of 33 × 33 elevation tiles in
// bags of 4 × 4 on the longitude/latitude grid: the single-threaded one bag by bag from the
// source and then level by level from the file itself, the multi-threaded one with persistent
// workers over strips of source rows and passes of pyramid workers for the coarser levels. The
// file is written under a working name and committed only by a run that succeeded.
#include "ekrasterimporter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ekimportblocks.h"
#include "ekimporttempfolder.h"
#include "ekimportworkerbatch.h"
#include "ekpixeldatamultiband.h"
#include "ekprojmanager.h"
#include "ekrasterbuildpyramidthread.h"
#include "ekrasterimportthread.h"
#include "ekrastersource.h"
#include "ekterrainbagwriter.h"
#include "ekterraindata.h"
#include "ekutility.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

// Imports elevation by cutting the finest level into bags and deriving each coarser level from the
// one below. Both drivers share one setup step, which fills the header, the bag-based index table
// and the finest range before the output is opened. The single-threaded path then fetches a sample
// grid per bag, cuts it into tiles and appends the blob together with its index position. The
// multi-threaded path lets workers fill range files in a temporary folder, which are merged into
// the output as the levels are built. Both end in the same finishing call, which is told whether
// the run succeeded.
const int kTerrainSamples = 33;
const int kBagTiles = 4;
// One bag of samples, neighbouring tiles sharing their edge samples: 4 × 32 + 1.
const int kBagSamples = kBagTiles * (kTerrainSamples - 1) + 1;
// Pacing of the wait for a strip's batch; joining the workers is what guarantees their end.
const uint64_t kPollNanoseconds = 2000000;

// The bounds of bag (bag row, bag column) of a level.
EKRect2d BagBounds(int nLevel, int nBagRow, int nBagCol)
{
    // Rows are counted from -180 just like columns, so the grid is square. At level 3 a tile is 45
    // degrees and a bag 180, which puts the south edge of bag row 1 at 4 × 45 - 180 = 0.
    const double s = 360.0 / double(uint64_t(1) << nLevel);
    const double west = kBagTiles * nBagCol * s - 180.0;
    const double south = kBagTiles * nBagRow * s - 180.0;
    return EKRect2d(west, south + kBagTiles * s, west + kBagTiles * s, south);
}

} // namespace

// What one run carries between its steps. It lives on the driver's stack, so leaving the driver
// early releases the buffer too.
struct EKRasterImporter::TerrainRun
{
    // Counts the bags of all levels; it sizes the index and is the total that progress is measured
    // against.
    uint64_t nTotalBags = 0;
    EKImportItemRange finest;
    EKImportTempFolder tempFolder;
    // Allocated only by the multi-threaded driver, for merging range files into the output.
    std::unique_ptr<unsigned char[]> mergeBuffer;
    // A worker or a read lost bags: the run goes on and ends as failed.
    bool bLostTiles = false;
};

EKImportItemRange EKRasterImporter::TerrainLevelRange(int nLevel) const
{
    const EKRect2d bounds = m_header.GetBounds();
    EKImportItemRange range;
    range.nLevel = nLevel;
    // Reads the grid type and bounds from the header, so both must be set before this is called.
    GetDestRC(range.nBeginRow, range.nBeginCol, bounds.left, bounds.bottom, nLevel);
    GetDestRC(range.nEndRow, range.nEndCol, bounds.right, bounds.top, nLevel);
    // Integer division turns tile numbers into bag numbers: tile columns 5 to 14 lie in bag
    // columns 1 to 3. The level range and the working range are the same here; the drivers narrow
    // the latter for each worker.
    range.SetTerrainImportParam(range.nBeginCol / kBagTiles, range.nEndCol / kBagTiles, range.nBeginRow / kBagTiles,
                                range.nEndRow / kBagTiles, range.nBeginRow / kBagTiles, range.nEndRow / kBagTiles,
                                range.nBeginCol / kBagTiles, range.nEndCol / kBagTiles, kBagTiles, kBagTiles);
    return range;
}

bool EKRasterImporter::PrepareTerrainRun(TerrainRun& run)
{
    if (m_pSource->GetBandCount() < 1 || m_nMinLevel < 0 || m_nMaxLevel < m_nMinLevel)
        return false;
    const EKRect2d bounds = m_pSource->GetLatLonBounds();
    m_header.SetBounds(bounds);
    // Must come before the finest range is computed below, because GetDestRC picks its grid by
    // this type.
    m_header.SetGeoReferenceType(EKGRT_LATLON);
    m_header.SetGeoGridType(EKEGeoGridType(0));
    m_header.SetBeginLevel(m_nMinLevel);
    m_header.SetEndLevel(m_nMaxLevel);
    m_header.SetTileFileType(EKTFT_ZBZ);
    m_header.SetTileSampleSize(kTerrainSamples);
    m_header.SetTileBagInfo(kBagTiles, kBagTiles);
    if (m_nRestricMode > 0)
        CalcSrcRestricRect();
    run.nTotalBags = EKUtility::CalcKVLatLonGridTotalTiles(bounds, m_nMinLevel, m_nMaxLevel, kBagTiles, kBagTiles);
    // The table is laid out in bags, so in the terrain drivers GetIndexPos takes bag rows and
    // columns, not tile ones.
    EKUtility::CalcKVLatLonGridIndexLevelInfo(m_aLevelIndexInfo, bounds, m_nMinLevel, m_nMaxLevel,
                                              uint64_t(m_header.GetIndexSizePos()), kBagTiles, kBagTiles);
    run.finest = TerrainLevelRange(m_nMaxLevel);
    InitSendProcess(double(std::max<uint64_t>(1, run.nTotalBags)), EKString());
    // The index is written straight after opening, before any blob, because each blob is later
    // appended along with the position of its entry.
    return m_pPyramidWriter->Open(m_strSavePath, m_header) && m_pPyramidWriter->WriteIndex(run.nTotalBags);
}

unsigned char EKRasterImporter::ImportLatLonTerrainData()
{
    TerrainRun run;
    if (!PrepareTerrainRun(run))
    {
        DiscardOutput();
        return false;
    }
    // One grid holds a whole bag of 129 × 129 samples and is reused for each bag.
    EKTerrainData fetch(kBagSamples, kBagSamples, EKRDF_FLOAT32);
    EKTerrainBagWriter writer(kTerrainSamples, kBagTiles, kBagTiles);
    if (!fetch.CreateData() || !writer.IsValid())
    {
        DiscardOutput();
        return false;
    }

    const EKImportItemRange& finest = run.finest;
    const int L = finest.nLevel;
    const int T = kTerrainSamples;
    const double dTotal = double(std::max<uint64_t>(1, run.nTotalBags));
    EKZRPLayoutWriter& out = *m_pPyramidWriter;
    std::vector<unsigned char> blob;
    uint64_t nDone = 0;
    for (int i = finest.nLevelBeginBagRow; i <= finest.nLevelEndBagRow; ++i)
    {
        for (int b = finest.nLevelBeginBagCol; b <= finest.nLevelEndBagCol; ++b)
        {
            if (IsEscape())
            {
                DiscardOutput();
                return false;
            }
            // Counted before the skips below, so bags outside the region or without data still
            // move the progress on.
            SendProgress(double(nDone++) / dTotal);
            const EKRect2d bounds = BagBounds(L, i, b);
            if (m_nRestricMode >= 1 && !IsBoundsIntersectRestricRegion(bounds))
                continue;
            // A bag the source does not deliver is left out, which is not an error: the run goes
            // on without a blob for it.
            if (m_pSource->FetchTerrainData(&fetch, bounds, false) != EKGR_DELIVERED)
                continue;
            // A bag on the rim of the level may hold fewer than 4 × 4 tiles; the span limits the
            // loops to those in range.
            const EKBagTileSpan span = BagTileSpan(finest, i, b);
            writer.Begin();
            int nTile = 0;
            // Tiles are numbered without gaps, row by row. The tile at row 2, column 1 of the bag
            // starts at sample row 64, column 32, and its 33rd sample is also the first of the
            // next tile.
            for (int j = span.nFirstRow; j <= span.nLastRow; ++j)
                for (int w = span.nFirstCol; w <= span.nLastCol; ++w, ++nTile)
                    writer.SetTileFromGrid(nTile, fetch, (T - 1) * j, (T - 1) * w);
            if (!writer.Save(L, i, b, span, nTile, blob) ||
                !out.AppendBlob(GetIndexPos(L, i, b), blob.data(), uint32_t(blob.size())))
            {
                DiscardOutput();
                return false;
            }
        }
    }
    // The count of finished bags is handed on, so progress continues instead of starting again.
    return FinishOutput(BuildTerrainPyramid(m_nMinLevel, L - 1, nDone, run.nTotalBags));
}

bool EKRasterImporter::BuildTerrainPyramid(int nBeginLevel, int nStartLevel, uint64_t nDone, uint64_t nTotal)
{
    EKTerrainBagWriter writer(kTerrainSamples, kBagTiles, kBagTiles);
    if (!writer.IsValid())
        return false;
    // Bags read back from an earlier run or level must not stand in for this file's.
    m_bagCache.Release();
    EKZRPLayoutWriter& out = *m_pPyramidWriter;
    const double dTotal = double(std::max<uint64_t>(1, nTotal));
    std::vector<unsigned char> blob;
    // The order must be from fine to coarse, as each level reads the bags of level a + 1 back from
    // the file being written. With a single level the loop does not run and the result is true.
    for (int a = nStartLevel; a >= nBeginLevel; --a)
    {
        const EKImportItemRange level = TerrainLevelRange(a);
        for (int v = level.nLevelBeginBagRow; v <= level.nLevelEndBagRow; ++v)
        {
            for (int r = level.nLevelBeginBagCol; r <= level.nLevelEndBagCol; ++r)
            {
                if (IsEscape())
                    return false;
                SendProgress(double(nDone++) / dTotal);
                if (m_nRestricMode > 0 && !IsBoundsIntersectRestricRegion(BagBounds(a, v, r)))
                    continue;
                const EKBagTileSpan span = BagTileSpan(level, v, r);
                // Fetches a tile of the finer level by its row and column, reading from the output
                // stream itself.
                const auto load = [&](int nRow, int nCol) {
                    return LoadTerrainData(out.GetStream(), a + 1, nRow, nCol);
                };
                writer.Begin();
                int nTile = 0;
                bool bAny = false;
                // AddParentTile stands before the || so that it runs for each tile; the other way
                // round, the first tile with data would keep the rest from being added.
                for (int j = span.nFirstRow; j <= span.nLastRow; ++j)
                    for (int w = span.nFirstCol; w <= span.nLastCol; ++w, ++nTile)
                        bAny = writer.AddParentTile(nTile, kBagTiles * v + j, kBagTiles * r + w, load) || bAny;
                // A bag with no data in its tiles is not written, but a bag that cannot be saved
                // ends the build.
                if (bAny && (!writer.Save(a, v, r, span, nTile, blob) ||
                             !out.AppendBlob(GetIndexPos(a, v, r), blob.data(), uint32_t(blob.size()))))
                    return false;
            }
        }
        // The finer level's bags are not read again.
        m_bagCache.Release();
    }
    return true;
}

unsigned char EKRasterImporter::ImportLatLonTerrainDataMultiThread()
{
    TerrainRun run;
    EKArray<EKSLevelRangeTileFile> files;
    bool bDone = PrepareTerrainRun(run) && run.tempFolder.Create(m_strSavePath, EKString());
    if (bDone)
    {
        // Sets the shared projection before the source is read and before workers start.
        EKProjManager::Instance()->SetProject(m_nProjectID);
        run.mergeBuffer.reset(new unsigned char[MERGE_BUFFER_SIZE]);
        bDone = ImportTerrainStrips(run, files);
    }
    if (bDone)
    {
        m_nPyramidGrid = TerrainPyramidGrid(m_nMaxThreadNum);
        // Makes the workers for one level, each taking one block of bag rows and bag columns. They
        // keep pointers to this importer and to the file list, so both must outlive them.
        auto makeWorkers = [&](int nLevel, EKArray<EKSLevelRangeTileFile>* pFiles,
                               std::vector<std::unique_ptr<EKRasterBuildPyramidThread>>& workers) {
            const EKImportItemRange level = TerrainLevelRange(nLevel);
            for (const auto& rows : TerrainLevelBlocks(level.nLevelBeginBagRow, level.nLevelEndBagRow, m_nPyramidGrid))
            {
                for (const auto& cols :
                     TerrainLevelBlocks(level.nLevelBeginBagCol, level.nLevelEndBagCol, m_nPyramidGrid))
                {
                    auto worker = std::make_unique<EKRasterBuildPyramidThread>();
                    worker->SetImageBuilder(false);
                    worker->SetProcessRange(nLevel, level.nBeginRow, level.nEndRow, level.nBeginCol, level.nEndCol);
                    worker->SetTerrainImportParam(level.nLevelBeginBagCol, level.nLevelEndBagCol,
                                                  level.nLevelBeginBagRow, level.nLevelEndBagRow, rows.first,
                                                  rows.second, cols.first, cols.second, kBagTiles, kBagTiles);
                    worker->SetParentLevelFiles(pFiles);
                    worker->SetRasterImporter(this);
                    // The name carries the level and the block's range, so workers in one folder
                    // do not share a file.
                    worker->SetSavePath(run.tempFolder.File(
                        LevelRangeFileName("", nLevel, rows.first, rows.second, cols.first, cols.second)));
                    workers.push_back(std::move(worker));
                }
            }
        };
        // The files of the finest level go in as input, so the passes begin one level above it.
        bDone = RunPyramidPasses(files, run.finest.nLevel - 1, run.mergeBuffer.get(), makeWorkers, run.bLostTiles);
    }
    // Reached by failed and cancelled runs as well, so the temporary files go in either case.
    run.tempFolder.Remove();
    run.mergeBuffer.reset();
    // Lost bags fail the run only here, after the remaining work has been done.
    return FinishOutput(bDone && !run.bLostTiles && !m_bDestinationFailed);
}

// Reads the source strip by strip and has the same workers process each one. The workers are made
// on the first strip, woken again for later ones and joined at the end, and their range files are
// returned in files. False means a failed read or a cancelled run; lost bags are reported through
// run.bLostTiles.
bool EKRasterImporter::ImportTerrainStrips(TerrainRun& run, EKArray<EKSLevelRangeTileFile>& files)
{
    EKRasterSource* pSource = m_pSource;
    const EKImportItemRange& finest = run.finest;
    const int L = finest.nLevel;
    const int nWidth = int(pSource->GetTotalPixelWidth());
    const int nHeight = int(pSource->GetTotalPixelHeight());
    const int nBands = pSource->GetBandCount();
    const int eFormat = pSource->GetRasterDataFormat();
    if (nWidth < 1 || nHeight < 1)
        return false;
    // The strip height is planned from the sample size, the raster's dimensions and the cache
    // limit.
    const int S = PlanPixelStripRows(EKPixelDataMultiBand::GetPerBandValueBytes1(eFormat), nWidth, nHeight, nBands,
                                     m_fThreadCacheSize);

    // Declared before the workers: a worker may read the strip until it has been joined.
    auto pixels = std::make_unique<EKPixelDataMultiBand>(nWidth, S, nBands, eFormat);
    std::unique_ptr<EKPixelDataMultiBand> oddStrip;
    std::vector<std::unique_ptr<EKRasterImportThread>> workers;
    bool bRead = true;
    for (const auto& strip : SplitHalfRule(0, nHeight - 1, S))
    {
        const int nRows = strip.second - strip.first + 1;
        EKPixelDataMultiBand* pStrip = pixels.get();
        // A strip of another height gets a buffer of its own, so the shared one can keep its size.
        if (nRows != S)
        {
            oddStrip = std::make_unique<EKPixelDataMultiBand>(nWidth, nRows, nBands, eFormat);
            pStrip = oddStrip.get();
        }
        // A failed read leaves the loop but not the function, because running workers still have
        // to be told to exit and be joined.
        if (!pSource->ReadPixels(*pStrip, strip.first, strip.second, 0, nWidth - 1, false))
        {
            bRead = false;
            break;
        }

        const bool bFirst = workers.empty();
        if (bFirst)
        {
            // Workers divide the bag columns among themselves, and each covers the full range of
            // bag rows. A strip may therefore concern all of them.
            for (const auto& block : TerrainImportBlocks(finest.nLevelBeginBagCol, finest.nLevelEndBagCol,
                                                         m_nMaxThreadNum))
            {
                auto worker = std::make_unique<EKRasterImportThread>();
                worker->SetImportImage(false);
                worker->SetProcessRange(L, finest.nBeginRow, finest.nEndRow, finest.nBeginCol, finest.nEndCol);
                worker->SetTerrainImportParam(finest.nLevelBeginBagCol, finest.nLevelEndBagCol,
                                              finest.nLevelBeginBagRow, finest.nLevelEndBagRow,
                                              finest.nLevelBeginBagRow, finest.nLevelEndBagRow, block.first,
                                              block.second, kBagTiles, kBagTiles);
                worker->SetRasterSource(pSource);
                worker->SetTempDir(run.tempFolder.GetPath());
                worker->SetProjectID(m_nProjectID);
                worker->SetRasterImporter(this);
                worker->SetSavePath(run.tempFolder.File(LevelRangeFileName(
                    "", L, finest.nLevelBeginBagRow, finest.nLevelEndBagRow, block.first, block.second)));
                workers.push_back(std::move(worker));
            }
        }
        // The count must be set before the first worker runs; a worker that finished earlier would
        // report against the old number and the wait below would go wrong.
        SetPendingThreads(int(workers.size()));
        for (const auto& worker : workers)
        {
            // Buffer and range are handed over before the worker is started or woken, since it may
            // read them at once.
            worker->SetPixelDataMultiBand(pStrip);
            worker->SetSrcPixelRange(strip.first, strip.second, 0, nWidth - 1);
            if (!bFirst)
                worker->Active();
            else if (!worker->start(0))
            {
                // A worker that did not start cannot report its end, so this is done for it;
                // otherwise the wait would go on until the run is cancelled.
                run.bLostTiles = true;
                ThreadSendFinishMsg();
            }
        }
        // A cancelled pass ends at the workers' next bag; they are joined below either way.
        while (GetPendingThreads() > 0 && !IsEscape())
            EKThread::sleep(kPollNanoseconds);
        if (IsEscape())
            break;
    }

    files.RemoveAll();
    for (const auto& worker : workers)
    {
        EKSLevelRangeTileFile record;
        worker->GetLevelRangeTileFile(record);
        files.Add(record);
        // All workers are told to exit before the first join, so they wind down side by side.
        worker->Exit();
    }
    for (const auto& worker : workers)
    {
        worker->join();
        // The failure flag is read after the join, when the worker can no longer change it.
        if (worker->HasFailed())
            run.bLostTiles = true;
    }
    workers.clear();
    return bRead && !IsEscape();
}

} // namespace EKC
