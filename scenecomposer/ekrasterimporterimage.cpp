// EKRasterImporter: the image import drivers. The multi-threaded ones build the finest level
// with import workers and every coarser level with pyramid workers, level after level through
// level range tile files in a temporary folder; the single-threaded one writes a pyramid file
// tile by tile. Every output is written under a working name and only committed by a run that
// succeeded.
#include "ekrasterimporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekimportblocks.h"
#include "ekimporttempfolder.h"
#include "ekimporttileencoder.h"
#include "ekimportworkerbatch.h"
#include "eklevelrangefilewriter.h"
#include "ekmath.h"
#include "ekpixeldatamultiband.h"
#include "ekprojmanager.h"
#include "ekquadtilecomposer.h"
#include "ekrasterbuildpyramidthread.h"
#include "ekrasterimportthread2.h"
#include "ekrasterimportthread3.h"
#include "ekrastersource.h"
#include "ekrirastertilecache.h"
#include "ekutility.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

const int kStreamBuffer = 8192;
// Edge samples when bounds are turned between the grids.
const int kGridEdgeSteps = 64;
// Must agree with the EKTFT_ZMQ type that the drivers write into the header, because encoding, the
// tile cache and reading back choose their format by this extension.
const char* const kTileExt = ".zmq";

// Rows grow from bottom to top and the edges are inclusive. Against an outer right edge of 99, an
// inner left edge of 100 is outside, while 99 still shares one column of pixels.
bool IsOutside(const EKRect2i& inner, const EKRect2i& outer)
{
    return inner.top < outer.bottom || inner.bottom > outer.top || inner.right < outer.left || inner.left > outer.right;
}

// The tiles of a level over the grid bounds.
EKSLevelRangeTileFile LevelTileRange(const EKRasterImporter& importer, const EKRect2d& gridBounds, int nLevel)
{
    EKSLevelRangeTileFile range;
    range.nLevel = nLevel;
    // The lower left corner gives the first row and column and the upper right corner the last,
    // both inclusive. strPath is left for the caller to fill in.
    importer.GetDestRC(range.nBeginRow, range.nBeginCol, gridBounds.left, gridBounds.bottom, nLevel);
    importer.GetDestRC(range.nEndRow, range.nEndCol, gridBounds.right, gridBounds.top, nLevel);
    return range;
}

int CeilDiv(int nCount, int nParts)
{
    // Rounds up so that the parts cover the whole count: 10 over 4 gives 3. The result is at least
    // 1 and fewer than one part counts as one, so a split never receives a step of zero.
    return std::max(1, int(std::ceil(float(nCount) / float(std::max(1, nParts)))));
}

} // namespace

// State that one multi-threaded run hands from stage to stage: PrepareImageRun fills it, a finest
// level import and BuildCoarserImageLevels use it, and EndImageRun tears it down.
struct EKRasterImporter::ImageRun
{
    int nBands = 0;
    enumPixelFormat ePixelFormat = EKPF_BYTE_BGR;
    EKRect2d latLonBounds;
    EKRect2d gridBounds;
    uint64_t nTotalTiles = 0;
    EKImportTempFolder tempFolder;
    // The file that receives the whole finest level. Block workers' files are merged into it or
    // the tile cache is saved to it, and the pyramid passes start from it.
    EKSLevelRangeTileFile finest;
    std::unique_ptr<unsigned char[]> mergeBuffer;
    // A worker, a merge or a read lost tiles: the run goes on and ends as failed.
    bool bLostTiles = false;
};

void EKRasterImporter::SendProgress(double dFraction)
{
    // The callback runs while m_mutex is held, so reports do not overlap, but a slow callback
    // holds up whatever else waits for that lock.
    std::lock_guard<EKMutex> lock(m_mutex);
    if (m_pProgressFunc)
        m_pProgressFunc(m_nCallbackUserData, dFraction, EKString());
}

bool EKRasterImporter::PrepareImageRun(ImageRun& run)
{
    EKRasterSource* pSource = m_pSource;
    run.nBands = pSource->GetBandCount();
    if (run.nBands < 1 || m_nMinLevel < 0 || m_nMaxLevel < m_nMinLevel)
        return false;
    // Four bands with ignored alpha become three and use BGR; four bands with alpha kept use BGRA.
    // One or two bands also use the BGR format.
    if (run.nBands > 3 && pSource->IsIgnoreAlpha())
        run.nBands = 3;
    run.ePixelFormat = run.nBands > 3 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;

    run.latLonBounds = pSource->GetLatLonBounds();
    // The project is selected before the bounds are converted, because Pro2WebMecator below is not
    // told which projection to use.
    EKProjManager::Instance()->SetProject(m_nProjectID);
    const EKEGeoReferenceType eGrid = m_header.GetGeoReferenceType();
    // Without a project the mercator bounds come from the latitude and longitude bounds; with one
    // they come from the source's own projected bounds. Edges are sampled because a straight edge
    // in one projection can be curved in another, and its corners alone would then miss part of
    // the area.
    if (eGrid == EKGRT_WEBMERCATOR)
        run.gridBounds = m_nProjectID < 1
                             ? EKMath::LatLonBounds2WMBounds(run.latLonBounds, kGridEdgeSteps)
                             : EKProjManager::Instance()->Pro2WebMecator(pSource->GetGeoBounds(), kGridEdgeSteps);
    else if (eGrid == EKGRT_LATLON)
        run.gridBounds = run.latLonBounds;
    else
        return false;
    if (m_nRestricMode > 0)
        CalcSrcRestricRect();

    m_header.SetBounds(run.latLonBounds);
    m_header.SetGeoGridType(EKEGeoGridType(0));
    m_header.SetBeginLevel(m_nMinLevel);
    m_header.SetEndLevel(m_nMaxLevel);
    m_header.SetTileFileType(EKTFT_ZMQ);
    m_header.SetTileBagInfo(1, 1);
    // The level index positions are counted from this place in the header. The total and the level
    // layout must be computed from the same bounds, levels and 1 by 1 bags, or the entries would
    // not fit the space reserved for them.
    const uint64_t nIndexSizePos = uint64_t(m_header.GetIndexSizePos());
    if (eGrid == EKGRT_WEBMERCATOR)
    {
        run.nTotalTiles = EKUtility::CalcWebMecatorTotalTiles(run.gridBounds, m_nMinLevel, m_nMaxLevel, 1, 1);
        EKUtility::CalcWebMecatorIndexLevelInfo(m_aLevelIndexInfo, run.gridBounds, m_nMinLevel, m_nMaxLevel,
                                                nIndexSizePos, 1, 1);
    }
    else
    {
        run.nTotalTiles = EKUtility::CalcKVLatLonGridTotalTiles(run.gridBounds, m_nMinLevel, m_nMaxLevel, 1, 1);
        EKUtility::CalcKVLatLonGridIndexLevelInfo(m_aLevelIndexInfo, run.gridBounds, m_nMinLevel, m_nMaxLevel,
                                                  nIndexSizePos, 1, 1);
    }
    InitSendProcess(double(run.nTotalTiles), EKString());

    // The destination is opened before any pixel is read, so an unwritable target fails at once. A
    // false return may leave a half-made file behind, which EndImageRun discards.
    switch (m_eStorageType)
    {
    case EKERI_ZRP:
        if (!m_pPyramidWriter->Open(m_strSavePath, m_header) || !m_pPyramidWriter->WriteIndex(run.nTotalTiles))
            return false;
        break;
    case EKERI_MBTILES:
        if (!WriteMBTBaseInfo(m_nMinLevel, m_nMaxLevel, run.latLonBounds) || !BeginMBTTiles())
            return false;
        break;
    case EKERI_CALLBACK:
        // The order is left, top, right, bottom, unlike the bounds row of an MBTiles file, which
        // puts bottom second.
        if (m_pWriteMetaFunc)
            m_pWriteMetaFunc(m_nCallbackUserData, m_nMinLevel, m_nMaxLevel, run.latLonBounds.left,
                             run.latLonBounds.top, run.latLonBounds.right, run.latLonBounds.bottom);
        break;
    default:
        break;
    }

    // Beside the output; MongoDB and callback runs have none, so beside the source, or in the
    // application's temporary folder when the source's folder cannot be written.
    const bool bBesideOutput = m_eStorageType == EKERI_ZRP || m_eStorageType == EKERI_MBTILES;
    if (!run.tempFolder.Create(bBesideOutput ? m_strSavePath : pSource->GetDataPath(),
                               bBesideOutput ? EKString() : EKFile::m_strAppTempPath))
        return false;

    const int L = m_nMaxLevel;
    EKSLevelRangeTileFile& finest = run.finest;
    finest = LevelTileRange(*this, run.gridBounds, L);
    finest.strPath = run.tempFolder.File(
        LevelRangeFileName("EndLevel", L, finest.nBeginRow, finest.nEndRow, finest.nBeginCol, finest.nEndCol));
    EKLevelRangeFileWriter finestFile;
    // Both factors are widened before the multiplication: 50000 rows by 50000 columns are 2.5
    // billion tiles, more than an int holds.
    const uint64_t nFinestTiles = uint64_t(finest.nEndRow - finest.nBeginRow + 1) *
                                  uint64_t(finest.nEndCol - finest.nBeginCol + 1);
    // The file has to exist before the import starts, because MergeSmallTempFileToBig refuses a
    // missing big file and ImportPixelLevel opens this one for reading and writing.
    if (!finestFile.Open(finest.strPath, nFinestTiles) || !finestFile.Close())
        return false;
    run.mergeBuffer.reset(new unsigned char[MERGE_BUFFER_SIZE]);
    return true;
}

bool EKRasterImporter::ImportBlockLevel(ImageRun& run)
{
    // The level is cut into strips of tile rows, each strip into chunks of columns, and each chunk
    // into blocks for the workers. A chunk's pixels are read once and shared by its workers, so
    // the thread cache size, through the plan, governs how much is loaded at a time.
    EKRasterSource* pSource = m_pSource;
    const EKSLevelRangeTileFile& finest = run.finest;
    const int L = finest.nLevel;
    const int T = m_header.GetTileSampleSize();
    const uint64_t nTileBytes = uint64_t(EKPixelDataMultiBand::GetPerBandValueBytes1(pSource->GetRasterDataFormat())) *
                                uint64_t(T) * uint64_t(T) * uint64_t(run.nBands);
    const EKImageStripPlan plan =
        PlanImageStrips(nTileBytes, m_fThreadCacheSize, finest.nEndCol - finest.nBeginCol + 1);
    const int G = ImportBlockGrid(m_nMaxThreadNum);
    const int nWidth = int(pSource->GetTotalPixelWidth());
    const int nHeight = int(pSource->GetTotalPixelHeight());
    // The arguments are left, top, right and bottom. Top is the highest row number, as IsOutside
    // expects.
    const EKRect2i raster(0, nHeight - 1, nWidth - 1, 0);

    for (int nStrip = finest.nBeginRow; nStrip <= finest.nEndRow; nStrip += plan.nStripRows)
    {
        // The last strip is cut short: rows 10 to 25 in strips of 7 give 10 to 16, 17 to 23 and 24
        // to 25. The chunks below follow the same rule.
        const int nStripEnd = std::min(finest.nEndRow, nStrip + plan.nStripRows - 1);
        for (int nChunk = finest.nBeginCol; nChunk <= finest.nEndCol; nChunk += plan.nChunkTiles)
        {
            const int nChunkEnd = std::min(finest.nEndCol, nChunk + plan.nChunkTiles - 1);
            EKRect2i window;
            ComputePixelBounds(window, pSource, L, nStrip, nStripEnd, nChunk, nChunkEnd);
            if (IsOutside(window, raster))
            {
                // Tiles that are passed over still count as progress, since the total was fixed in
                // PrepareImageRun and would otherwise not be reached.
                IncSendProcessMsg(double(nStripEnd - nStrip + 1) * (nChunkEnd - nChunk + 1));
                continue;
            }
            // Tiles at the rim of the raster reach past its pixels, so the window is cut to rows
            // and columns that exist before reading. The workers get this cut window as the origin
            // of the pixel block.
            window.left = std::max(window.left, 0);
            window.bottom = std::max(window.bottom, 0);
            window.right = std::min(window.right, nWidth - 1);
            window.top = std::min(window.top, nHeight - 1);
            std::unique_ptr<EKPixelDataMultiBand> pixels(
                pSource->ReadColors(window.bottom, window.top, window.left, window.right, false));
            if (!pixels)
            {
                // A failed read costs this chunk only. The other chunks are still imported, but
                // the flag makes EndImageRun discard the output.
                run.bLostTiles = true;
                IncSendProcessMsg(double(nStripEnd - nStrip + 1) * (nChunkEnd - nChunk + 1));
                continue;
            }

            std::vector<std::unique_ptr<EKRasterImportThread2>> workers;
            for (const auto& rows : SplitQuarterRule(nStrip, nStripEnd, CeilDiv(nStripEnd - nStrip + 1, G)))
            {
                for (const auto& cols : SplitQuarterRule(nChunk, nChunkEnd, CeilDiv(nChunkEnd - nChunk + 1, G)))
                {
                    EKRect2i block;
                    ComputePixelBounds(block, pSource, L, rows.first, rows.second, cols.first, cols.second);
                    // Tested against the cut window and not the raster, because these are the
                    // pixels that were actually loaded.
                    if (IsOutside(block, window))
                    {
                        IncSendProcessMsg(double(rows.second - rows.first + 1) * (cols.second - cols.first + 1));
                        continue;
                    }
                    auto worker = std::make_unique<EKRasterImportThread2>();
                    worker->SetProcessRange(L, rows.first, rows.second, cols.first, cols.second);
                    worker->SetRasterSource(pSource);
                    // A bare pointer: the worker does not own the pixels, and they must outlive
                    // it.
                    worker->SetPixelDataMultiBand(pixels.get());
                    worker->SetSrcPixelRange(window.bottom, window.top, window.left, window.right);
                    worker->SetProjectID(m_nProjectID);
                    worker->SetRasterImporter(this);
                    worker->SetImportImage(true);
                    // Each worker writes a file of its own, named after its range, so the threads
                    // do not share an output file.
                    worker->SetSavePath(run.tempFolder.File(
                        LevelRangeFileName("", L, rows.first, rows.second, cols.first, cols.second)));
                    workers.push_back(std::move(worker));
                }
            }
            RunImportWorkers(*this, workers);
            for (const auto& worker : workers)
            {
                EKSLevelRangeTileFile record;
                worker->GetLevelRangeTileFile(record);
                // Merges run one after another on this thread, because each one appends at the
                // current end of the finest file. A failed worker's file is not merged, and after
                // an escape merging is skipped since the result will be discarded.
                if (worker->HasFailed() ||
                    (!IsEscape() && !MergeSmallTempFileToBig(finest, record, run.mergeBuffer.get(), MERGE_BUFFER_SIZE)))
                    run.bLostTiles = true;
            }
            // The workers go before the pixels they point to, and the pixels are freed before the
            // next chunk is read, so two chunks are not held at once.
            workers.clear();
            pixels.reset();
            if (IsEscape())
                return false;
        }
    }
    return true;
}

bool EKRasterImporter::ImportPixelLevel(ImageRun& run)
{
    // Here the source pixels are divided, not the tiles. A tile may get pixels from several
    // workers and strips, so unfinished tiles stay in the shared cache until no later strip can
    // reach them.
    EKRasterSource* pSource = m_pSource;
    const EKSLevelRangeTileFile& finest = run.finest;
    const int T = m_header.GetTileSampleSize();
    EKRIRasterTileCache& cache = GetTileCache();
    // Drops what an earlier run may have left before the new tile size and range are set; old
    // tiles would otherwise mix with this level.
    cache.Release();
    cache.SetTileSampleSize(T);
    cache.SetTileFileExt(kTileExt);
    cache.SetTileType(0);
    cache.SetTileRange(finest.nBeginRow, finest.nEndRow, finest.nBeginCol, finest.nEndCol);

    const int nWidth = int(pSource->GetTotalPixelWidth());
    const int nHeight = int(pSource->GetTotalPixelHeight());
    if (nWidth < 1 || nHeight < 1)
        return false;
    const int nThreads = std::max(1, m_nMaxThreadNum);
    const int S = PlanPixelStripRows(EKPixelDataMultiBand::GetPerBandValueBytes1(pSource->GetRasterDataFormat()),
                                     nWidth, nHeight, run.nBands, m_fThreadCacheSize);
    const int nLevelTiles = int((finest.nEndRow - finest.nBeginRow + 1) * (finest.nEndCol - finest.nBeginCol + 1));

    bool bDone = true;
    for (const auto& strip : SplitHalfRule(0, nHeight - 1, S))
    {
        std::unique_ptr<EKPixelDataMultiBand> pixels(pSource->ReadColors(strip.first, strip.second, 0, nWidth - 1, false));
        if (!pixels)
        {
            bDone = false;
            break;
        }
        const int nStripRows = strip.second - strip.first + 1;
        EKImportRanges rowBlocks;
        EKImportRanges colBlocks;
        // The strip is cut along its longer side. With 8 threads, a strip of 100 rows and 4000
        // columns gives column blocks of 4000 / 8 = 500, while one of 4000 rows and 100 columns
        // gives row blocks of 500.
        if (nWidth < nStripRows)
        {
            rowBlocks = SplitHalfRule(strip.first, strip.second, CeilDiv(nStripRows, nThreads));
            colBlocks.emplace_back(0, nWidth - 1);
        }
        else
        {
            rowBlocks = SplitHalfRule(strip.first, strip.second, S);
            colBlocks = SplitHalfRule(0, nWidth - 1, CeilDiv(nWidth, nThreads));
        }

        std::vector<std::unique_ptr<EKRasterImportThread3>> workers;
        for (const auto& rows : rowBlocks)
        {
            for (const auto& cols : colBlocks)
            {
                auto worker = std::make_unique<EKRasterImportThread3>();
                worker->SetProcessPixelRange(finest.nLevel, rows.first, rows.second, cols.first, cols.second);
                worker->SetPixelDataMultiBand(pixels.get());
                worker->SetSrcPixelRange(strip.first, strip.second, 0, nWidth - 1, nHeight, nWidth);
                worker->SetProjectID(m_nProjectID);
                worker->SetLevelTotalTiles(nLevelTiles);
                worker->SetRasterSource(pSource);
                worker->SetRasterImporter(this);
                worker->SetImportImage(true);
                workers.push_back(std::move(worker));
            }
        }
        RunImportWorkers(*this, workers);
        workers.clear();
        pixels.reset();
        // Leaves the loop instead of returning, so that the cache is still released below.
        if (IsEscape())
        {
            bDone = false;
            break;
        }

        // Tiles that no later strip reaches are finished.
        EKFStream file;
        if (!file.Open(finest.strPath, EKStreamReadWrite, kStreamBuffer))
        {
            bDone = false;
            break;
        }
        // The last argument is the first pixel row still to come. In a raster of 1000 rows, a
        // strip ending at row 399 passes 400, and the final strip ending at 999 passes -1 because
        // nothing follows.
        cache.SaveDataToFile(file, finest, strip.second == nHeight - 1 ? -1 : strip.second + 1);
        // A write error may show up only at the close. The import goes on, but the run is marked
        // as having lost tiles.
        if (!file.Close() || file.IsFailed())
            run.bLostTiles = true;
    }
    cache.Release();
    return bDone;
}

bool EKRasterImporter::BuildCoarserImageLevels(ImageRun& run)
{
    const int T = m_header.GetTileSampleSize();
    const int G = ImportBlockGrid(m_nMaxThreadNum);
    EKArray<EKSLevelRangeTileFile> files;
    // The list starts with the finest level alone, and RunPyramidPasses is started one level below
    // it. At that point the workers' input is the file that the import has just filled.
    files.Add(run.finest);
    auto makeWorkers = [&](int nLevel, EKArray<EKSLevelRangeTileFile>* pFiles,
                           std::vector<std::unique_ptr<EKRasterBuildPyramidThread>>& workers) {
        // The range is taken from the same grid bounds as the index layout and not by halving the
        // finer range, so the workers' tiles belong to entries that the layout provides.
        const EKSLevelRangeTileFile level = LevelTileRange(*this, run.gridBounds, nLevel);
        for (const auto& rows :
             SplitQuarterRule(level.nBeginRow, level.nEndRow, CeilDiv(level.nEndRow - level.nBeginRow + 1, G)))
        {
            for (const auto& cols :
                 SplitQuarterRule(level.nBeginCol, level.nEndCol, CeilDiv(level.nEndCol - level.nBeginCol + 1, G)))
            {
                auto worker = std::make_unique<EKRasterBuildPyramidThread>();
                worker->SetProcessRange(nLevel, rows.first, rows.second, cols.first, cols.second);
                worker->SetTileInfo(T, run.ePixelFormat, kTileExt);
                // These are the files of the next finer level, from which the worker composes its
                // tiles. The worker receives only the pointer, so the list must stay alive and
                // unchanged while it runs.
                worker->SetParentLevelFiles(pFiles);
                worker->SetRasterImporter(this);
                worker->SetSavePath(run.tempFolder.File(
                    LevelRangeFileName("", nLevel, rows.first, rows.second, cols.first, cols.second)));
                workers.push_back(std::move(worker));
            }
        }
    };
    return RunPyramidPasses(files, run.finest.nLevel - 1, run.mergeBuffer.get(), makeWorkers, run.bLostTiles);
}

unsigned char EKRasterImporter::EndImageRun(ImageRun& run, bool bSucceeded)
{
    // Reached after every outcome of the stages, even when PrepareImageRun stopped halfway. The
    // working files are no longer needed, as the destination has its own working copy.
    run.tempFolder.Remove();
    run.mergeBuffer.reset();
    return FinishOutput(bSucceeded && !run.bLostTiles && !m_bDestinationFailed);
}

unsigned char EKRasterImporter::FinishOutput(bool bSucceeded)
{
    // One failed tile is enough to reject the whole output, and an escape counts as a failure even
    // if it arrives after the last stage finished.
    if (!bSucceeded || IsEscape() || m_nFailedTiles > 0)
    {
        DiscardOutput();
        return false;
    }
    if (!CommitOutput())
        return false;
    // Completion is reported only after the commit, so a caller that sees 1.0 can expect the
    // output under its final name.
    SendProgress(1.0);
    return true;
}

unsigned char EKRasterImporter::ImportImgDataMultiThread2()
{
    ImageRun run;
    // The chain stops at the first stage that fails, and EndImageRun still cleans up. This variant
    // has workers fill blocks of tiles in separate files, which are then merged.
    const bool bDone = PrepareImageRun(run) && ImportBlockLevel(run) && BuildCoarserImageLevels(run);
    return EndImageRun(run, bDone);
}

unsigned char EKRasterImporter::ImportImgDataMultiThread3()
{
    ImageRun run;
    // Same stages as ImportImgDataMultiThread2, but the finest level is built from blocks of
    // source pixels through the tile cache. It suits the same destinations because both variants
    // end with one finest file.
    const bool bDone = PrepareImageRun(run) && ImportPixelLevel(run) && BuildCoarserImageLevels(run);
    return EndImageRun(run, bDone);
}

unsigned char EKRasterImporter::ImportLatLonImgData()
{
    // This driver writes pyramid files only; any other destination would get one under its name.
    EKRasterSource* pSource = m_pSource;
    int nBands = pSource->GetBandCount();
    if (m_eStorageType != EKERI_ZRP || nBands < 1 || m_nMinLevel < 0 || m_nMaxLevel < m_nMinLevel)
        return false;
    if (nBands > 3 && pSource->IsIgnoreAlpha())
        nBands = 3;
    const enumPixelFormat ePixelFormat = nBands > 3 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    const int T = m_header.GetTileSampleSize();
    const int L = m_nMaxLevel;

    const EKRect2d bounds = pSource->GetLatLonBounds();
    m_header.SetBounds(bounds);
    m_header.SetGeoReferenceType(EKGRT_LATLON);
    m_header.SetGeoGridType(EKEGeoGridType(0));
    m_header.SetBeginLevel(m_nMinLevel);
    m_header.SetEndLevel(L);
    m_header.SetTileFileType(EKTFT_ZMQ);
    m_header.SetTileBagInfo(1, 1);
    const uint64_t nTotal = EKUtility::CalcKVLatLonGridTotalTiles(bounds, m_nMinLevel, L, 1, 1);
    EKUtility::CalcKVLatLonGridIndexLevelInfo(m_aLevelIndexInfo, bounds, m_nMinLevel, L,
                                              uint64_t(m_header.GetIndexSizePos()), 1, 1);
    EKZRPLayoutWriter& out = *m_pPyramidWriter;
    // One canvas serves all tiles of the finest level, which saves an allocation per tile.
    EKImageData canvas;
    if (!out.Open(m_strSavePath, m_header) || !out.WriteIndex(nTotal) || !canvas.CreateData(T, T, ePixelFormat))
    {
        DiscardOutput();
        return false;
    }

    const EKSLevelRangeTileFile finest = LevelTileRange(*this, bounds, L);
    // At least 1, so the progress fractions below do not divide by zero.
    const double dTotal = double(std::max<uint64_t>(1, nTotal));
    uint64_t nDone = 0;
    bool bWritten = true;
    for (int r = finest.nBeginRow; r <= finest.nEndRow && bWritten; ++r)
    {
        // nDone advances in the loop header, so tiles skipped with continue count as progress too.
        // bWritten in both conditions ends the two loops after a failed write.
        for (int c = finest.nBeginCol; c <= finest.nEndCol && bWritten; ++c, ++nDone)
        {
            if (IsEscape())
            {
                DiscardOutput();
                return false;
            }
            SendProgress(double(nDone) / dTotal);
            const EKRect2d tileBounds = EKMath::CalcTileBounds(L, r, c);
            if (m_nRestricMode >= 1 && !IsBoundsIntersectRestricRegion(tileBounds))
                continue;
            EKImageData* pFetched = nullptr;
            if (pSource->FetchImageData(&canvas, pFetched, tileBounds, nullptr, false) != EKGR_DELIVERED)
            {
                // The source may have allocated an image even though it did not deliver, so it is
                // freed here. The tile's index entry is left untouched and the run does not fail.
                delete pFetched;
                continue;
            }
            std::unique_ptr<EKImageData> image(pFetched);
            // No image of its own means that the source drew on the canvas. A copy is encoded,
            // which leaves the canvas itself free for the next tile.
            if (!image)
                image = std::make_unique<EKImageData>(canvas);
            unsigned int nLength = 0;
            const std::unique_ptr<unsigned char[]> encoded =
                EncodeImportTile(*this, *image, tileBounds, tileBounds, m_pRegionRGBA.get(), m_pRegionRGB.get(),
                                 kTileExt, nLength);
            // An empty encoding is passed over without an error; only a failed append stops the
            // import.
            if (encoded && nLength > 0)
                bWritten = out.AppendBlob(GetIndexPos(L, r, c), encoded.get(), nLength);
        }
    }

    // The coarser levels are built only if the finest one was written completely, since they are
    // composed from its stored tiles. nDone is passed on so that progress continues where the
    // finest level stopped.
    return FinishOutput(bWritten && BuildImgPyramid(m_nMinLevel, L - 1, T, ePixelFormat, nDone, nTotal, kTileExt));
}

bool EKRasterImporter::BuildImgPyramid(int nBeginLevel, int nStartLevel, int nTileSize, enumPixelFormat ePixelFormat,
                                       uint64_t nDone, uint64_t nTotal, const EKString& strExt)
{
    EKQuadTileComposer composer;
    // With a single level, for example 12 to 12, the start level is 11 and there is nothing to
    // build, which counts as success.
    if (nStartLevel < nBeginLevel)
        return true;
    if (!composer.Init(nTileSize, ePixelFormat))
        return false;
    EKZRPLayoutWriter& out = *m_pPyramidWriter;
    const EKRect2d bounds = m_header.GetBounds();
    const double dTotal = double(std::max<uint64_t>(1, nTotal));
    // Goes from fine to coarse because each level reads the tiles of level a + 1 back from the
    // same file; those must have been appended already.
    for (int a = nStartLevel; a >= nBeginLevel; --a)
    {
        const EKSLevelRangeTileFile level = LevelTileRange(*this, bounds, a);
        for (int r = level.nBeginRow; r <= level.nEndRow; ++r)
        {
            for (int c = level.nBeginCol; c <= level.nEndCol; ++c)
            {
                SendProgress(double(nDone++) / dTotal);
                const EKRect2d tileBounds = EKMath::CalcTileBounds(a, r, c);
                if (m_nRestricMode > 0 && !IsBoundsIntersectRestricRegion(tileBounds))
                    continue;
                // South-west, south-east, north-west, north-east.
                std::unique_ptr<EKImageData> children[4];
                // Each tile covers two rows and two columns of the finer level. Row 5, column 7
                // takes (10, 14), (10, 15), (11, 14) and (11, 15). A child that was not stored
                // stays null.
                for (int q = 0; q < 4; ++q)
                    children[q].reset(LoadImageData(out.GetStream(), a + 1, 2 * r + q / 2, 2 * c + q % 2, strExt));
                const EKImageData* pComposite = composer.Compose(children);
                if (!pComposite)
                    continue;
                // The composite is brought back to the size of one tile before encoding, so coarse
                // tiles have the same dimensions as those of the finest level.
                std::unique_ptr<EKImageData> scaled(pComposite->GetScaleImage(nTileSize, nTileSize, true, 1));
                if (!scaled)
                    continue;
                unsigned int nLength = 0;
                const std::unique_ptr<unsigned char[]> encoded =
                    EncodeImportTile(*this, *scaled, tileBounds, tileBounds, m_pRegionRGBA.get(), m_pRegionRGB.get(),
                                     strExt, nLength);
                // A tile without a composite or an encoding leaves its entry unwritten, and the
                // next coarser level then sees a null child. A failed append ends the build, and
                // FinishOutput discards the file.
                if (encoded && nLength > 0 && !out.AppendBlob(GetIndexPos(a, r, c), encoded.get(), nLength))
                    return false;
            }
        }
    }
    return true;
}

} // namespace EKC
