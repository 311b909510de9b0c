/*
 * Resamples a source raster into output tiles, images or bags of terrain tiles, one strip of
 * source rows per pass on a worker thread. Each pass walks the item grid, samples the part of an
 * item that the current strip covers, and either writes the finished item to the output or parks
 * it in the half-tile cache for a later strip. The controller sets range, source, strip and
 * pixels, waits for the finish message, loads the next strip and raises the active flag again. A
 * per-item done table and a next-start row carry progress from one pass to the next.
 */
#include "ekrasterimportthread.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekhalftilerasterdata.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekimportgeometry.h"
#include "ekimporttileencoder.h"
#include "ekmath.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekterraindata.h"
#include "ekterrainbagwriter.h"
#include "ektileindexentry.h"

namespace EKC {

namespace {

// Edge points of an item's bounds turned into the source's coordinates.
const int kBoundsSteps = 64;
// The idle poll, in nanoseconds.
const uint64_t kPollNanoseconds = 10000000;
// The count must exceed this value before a message goes out, so 25 finished items are reported as
// 11, 11 and, at the end of the pass, 3.
const int kProgressBatch = 10;
const double kMinHeight = -12000.0;
const double kMaxHeight = 10000.0;

} // namespace

// One item of a pass: its half tile (found in the cache or new) and the data sampled into, which
// is the worker's template until the item must wait for a later strip.
struct EKRasterImportThread::Item
{
    int nRow = 0;
    int nCol = 0;
    // In the output's own system. For Web Mercator images this differs from latLon; for geographic
    // images and terrain the two are equal.
    EKRect2d bounds;
    EKRect2d latLon;
    // Borrowed: it points either at the entry in the cache or at owned below.
    EKHalfTileRasterData* pHalf = nullptr;
    // Set for a new item and empty for one found in the cache. It dies with the item at the end of
    // the loop step unless it is released to the cache.
    std::unique_ptr<EKHalfTileRasterData> owned;
    // The shared template, or the image that belongs to the half tile itself. Pass and WriteImage
    // compare it with the template to decide whether a copy is needed.
    EKImageData* pImage = nullptr;
    EKTerrainData* pGrid = nullptr;
};

EKRasterImportThread::EKRasterImportThread() = default;

EKRasterImportThread::~EKRasterImportThread()
{
    // The thread must have ended before ClearThread runs, because a pass in progress still uses
    // the template, grid, cache and output that it releases.
    Exit();
    join();
    ClearThread();
}

void EKRasterImportThread::SetRasterSource(EKRasterSource* pSource)
{
    m_pSource = pSource;
    // A null source leaves the old pixel densities in place; Pass returns before using them.
    if (!pSource)
        return;
    SourcePixelsPerUnit(*pSource, m_dPixelsPerX, m_dPixelsPerY);
}

// Both ends are inclusive, and the range must describe the buffer in m_pPixels, since samples are
// addressed relative to its begin. With rows 100 to 199 the strip is 100 high and source row 150
// is read at strip row 50.
void EKRasterImportThread::SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
{
    m_nSrcBeginRow = nBeginRow;
    m_nSrcEndRow = nEndRow;
    m_nSrcBeginCol = nBeginCol;
    m_nSrcEndCol = nEndCol;
}

void EKRasterImportThread::SetTempDir(const EKString& strDir)
{
    m_halfCache.SetTempDataDir(strDir);
}

void EKRasterImportThread::Active()
{
    // Raise this after the finish message and once the next strip is in place. Raised during a
    // pass it has no effect, because run clears the flag when the pass ends.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bActive = true;
}

void EKRasterImportThread::Exit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = false;
    // An idle worker is released from its poll here. A pass already under way is not cut short by
    // Exit: it looks at the importer's escape state, not at the running flag.
    if (!m_bActive)
    {
        m_bActive = true;
        m_condition.notify_all();
    }
}

void EKRasterImportThread::run()
{
    // The first pass starts at once without waiting for Active, so the source, range and first
    // strip must be set before the thread is started.
    while (m_bRunning)
    {
        Process();
        {
            // Cleared before the report, so that an Active right after it is not lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bActive = false;
        }
        if (m_pImporter)
            m_pImporter->ThreadSendFinishMsg();
        for (;;)
        {
            // An escape ends the thread for good, whereas a normal pass leaves it polling for the
            // next strip.
            if (m_pImporter && m_pImporter->IsEscape())
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bRunning = false;
            }
            // An Exit during the pass cleared the running flag without raising the active one.
            if (!m_bRunning)
                break;
            EKThread::sleep(kPollNanoseconds);
            if (m_bActive)
                break;
        }
    }
}

void EKRasterImportThread::Process()
{
    if (m_bImportImage)
        ImportImage();
    else
        ImportTerrain();
}

bool EKRasterImportThread::ImportImage()
{
    return Pass();
}

bool EKRasterImportThread::ImportTerrain()
{
    return Pass();
}

void EKRasterImportThread::ClearThread()
{
    m_pTemplate.reset();
    m_pGrid.reset();
    m_pBagWriter.reset();
    m_pClipRGB.reset();
    m_pClipRGBA.reset();
    m_done.clear();
    m_halfCache.RemoveAll();
    m_out.Close();
}

int EKRasterImportThread::BandsUsed() const
{
    // A source with four or more bands counts as three when its alpha is ignored, which also makes
    // the template BGR instead of BGRA.
    const int nBands = m_pSource->GetBandCount();
    return nBands > 3 && m_pSource->IsIgnoreAlpha() ? 3 : nBands;
}

bool EKRasterImportThread::OpenAtFirstPass()
{
    const bool bImage = m_bImportImage;
    const uint64_t nRows = bImage ? EKTileIndexEntry::Span(m_range.nBeginRow, m_range.nEndRow)
                                  : EKTileIndexEntry::Span(m_range.nBeginBagRow, m_range.nEndBagRow);
    const uint64_t nCols = bImage ? EKTileIndexEntry::Span(m_range.nBeginCol, m_range.nEndCol)
                                  : EKTileIndexEntry::Span(m_range.nBeginBagCol, m_range.nEndBagCol);
    // One output entry is reserved for each item of the range, and the done table below has the
    // same size, so one index serves both.
    if (!m_out.Open(m_strSavePath, nRows * nCols))
        return false;
    // Cleared after the output has opened, so a failed open is tried again by the next pass.
    m_bFirstOpen = false;
    m_done.assign(size_t(nRows * nCols), 0);
    const int S = m_pImporter->GetTileSampleSize();
    if (bImage)
    {
        m_pTemplate = std::make_unique<EKImageData>();
        m_pTemplate->CreateData(S, S, BandsUsed() <= 3 ? EKPF_BYTE_BGR : EKPF_BYTE_BGRA);
        // The clip buffers exist for this mode alone; in the others WriteImage hands null pointers
        // to the encoder.
        if (m_pImporter->GetRestricMode() == 2)
        {
            m_pClipRGB.reset(new unsigned char[size_t(EKImgUtility::GetAlignWidth4Bytes(S * 24)) * size_t(S)]);
            m_pClipRGBA.reset(new unsigned char[size_t(S) * size_t(S) * 4]);
        }
        m_nNextStartRow = m_range.nBeginRow;
    }
    else
    {
        // Neighbouring tiles share their edge samples, hence S - 1 steps per tile plus one closing
        // sample. With S = 65 and 4 tile columns the grid is 4 * 64 + 1 = 257 wide.
        m_pGrid = std::make_unique<EKTerrainData>((S - 1) * m_range.nBagTileCols + 1, (S - 1) * m_range.nBagTileRows + 1,
                                                  EKRDF_FLOAT32);
        m_pGrid->CreateData();
        m_pBagWriter = std::make_unique<EKTerrainBagWriter>(S, m_range.nBagTileRows, m_range.nBagTileCols);
        m_nNextStartRow = m_range.nBeginBagRow;
    }
    return true;
}

EKRect2d EKRasterImportThread::ItemBounds(int nRow, int nCol, EKRect2d& latLon) const
{
    if (!m_bImportImage)
    {
        // Terrain rows count north from -180, not from -90. At level 3 a tile is 45 degrees wide,
        // so with 4 tile columns per bag, bag column 1 runs from 1 * 4 * 45 - 180 = 0 to 180.
        const double w = 360.0 / std::ldexp(1.0, m_range.nLevel);
        const double west = nCol * m_range.nBagTileCols * w - 180.0;
        const double south = nRow * m_range.nBagTileRows * w - 180.0;
        latLon = EKRect2d(west, south + m_range.nBagTileRows * w, west + m_range.nBagTileCols * w, south);
        return latLon;
    }
    if (m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR)
    {
        const EKRect2d bounds = EKMath::CalcWMTileBounds(m_range.nLevel, nRow, nCol, 1);
        latLon = EKMath::WMBounds2LatLonBounds(bounds, kBoundsSteps);
        return bounds;
    }
    latLon = EKMath::CalcTileBounds(m_range.nLevel, nRow, nCol);
    return latLon;
}

// Samples whatever the current strip can give. False means the item is finished without output;
// true means it holds valid progress, and Pass then decides from the filled rows, or from the
// sample count when projected, whether it is complete or must wait.
bool EKRasterImportThread::FetchItem(Item& item)
{
    EKHalfTileRasterData& half = *item.pHalf;
    const bool bProjected = m_nProjectID > 0;
    const bool bWebMercator = m_bImportImage && m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;
    const int64_t W = int64_t(m_pSource->GetTotalPixelWidth());
    const int64_t H = int64_t(m_pSource->GetTotalPixelHeight());
    const int n = m_bImportImage ? m_pTemplate->GetWidth() : m_pGrid->GetWidth();
    const int m = m_bImportImage ? m_pTemplate->GetHeight() : m_pGrid->GetHeight();

    int nStartRow = 0;
    // The pixel bounds are worked out once and kept in the half tile, and the target is zeroed
    // here alone. Zeroing it on a later fetch would wipe the samples of earlier strips.
    if (half.m_bFirstFetch)
    {
        half.m_bFirstFetch = 0;
        EKRect2d sourceBounds = item.bounds;
        if (bProjected)
            sourceBounds = TileBoundsToProBounds(item.bounds, kBoundsSteps, bWebMercator);
        else if (bWebMercator)
            sourceBounds = EKMath::WMBounds2LatLonBounds(item.bounds, kBoundsSteps);
        const EKRect2i P = m_pSource->ComputePixelBounds(sourceBounds);
        if ((P.left > 0 && P.left >= W) || P.right < 0 || (P.bottom > 0 && P.bottom >= H) || P.top < 0)
            return false;
        half.m_pixelBounds = P;
        if (m_bImportImage)
        {
            // An item counts as inside only if it keeps at least one pixel away from each source
            // edge. Otherwise a three-byte template cannot express the uncovered part, and the
            // item gets its own BGRA image.
            const bool bInside = P.left > 0 && P.right <= W - 2 && P.bottom > 0 && P.top <= H - 2;
            if (!bInside && m_pTemplate->GetPixelSize() < 4)
            {
                // The part of the tile outside the source stays transparent.
                auto image = std::make_unique<EKImageData>();
                if (!image->CreateData(n, m, EKPF_BYTE_BGRA))
                    return false;
                // The half tile owns this image from the next line on, so it survives parking
                // without another copy.
                item.pImage = image.get();
                static_cast<EKHalfTileImageData&>(half).m_pImage = std::move(image);
            }
            item.pImage->ZeroAll();
        }
        else
        {
            item.pGrid->ZeroAll();
        }
        if (bProjected)
        {
            // A projected item that lies wholly in the strip is declared complete up front and
            // needs no per-sample flags. Any other starts at zero and counts its samples as they
            // are settled, for example up to 65536 for a 256 by 256 tile.
            const bool bInStrip = P.left >= m_nSrcBeginCol && P.right <= m_nSrcEndCol && P.bottom >= m_nSrcBeginRow &&
                                  P.top <= m_nSrcEndRow;
            half.m_nExistSize = n * m;
            half.m_nExistCount = bInStrip ? n * m : 0;
            if (!bInStrip)
                half.InitExistArray(n * m);
        }
    }
    else if (!bProjected)
    {
        // The rows below this one were settled by earlier strips. The row itself is sampled again,
        // as part of it may have lain beyond the last strip.
        nStartRow = std::max(0, half.m_nFilledRows);
    }

    const EKRect2i& P = half.m_pixelBounds;
    const bool bMissesStrip =
        P.left > m_nSrcEndCol || P.right < m_nSrcBeginCol || P.top < m_nSrcBeginRow || P.bottom > m_nSrcEndRow;
    // Nothing can be sampled now; the count stays as it was, so the item remains parked.
    if (bProjected && bMissesStrip)
        return true;
    if (!bProjected)
    {
        if (P.left > m_nSrcEndCol || P.right < m_nSrcBeginCol || P.top < m_nSrcBeginRow)
            return false;
        if (P.bottom > m_nSrcEndRow)
        {
            if (m_pImporter->GetRestricMode() <= 0)
                return false;
            return m_bImportImage ? m_nSrcEndRow < H - 1 : H != 1;
        }
    }

    const EKRect2d& geo = m_pSource->GetGeoBounds();
    const EKRect2d& B = item.bounds;
    // Samples lie on both edges of the bounds, so 5 samples over a width of 4 are 1 apart. A
    // single sample would otherwise divide by zero.
    const double dStepX = n > 1 ? B.Width() / (n - 1) : B.Width();
    const double dStepY = m > 1 ? B.Height() / (m - 1) : B.Height();
    const bool bReverse = m_pSource->IsDataReverse() != 0;
    const int* pOrder = m_pSource->GetBindOrder();
    const int nStripHeight = m_nSrcEndRow - m_nSrcBeginRow + 1;
    const double dNoData = m_pSource->GetNoDataValue();
    const int nBands = BandsUsed();
    std::vector<unsigned char> pixel(static_cast<size_t>(std::max(1, m_pPixels->GetPixelBytes())));
    int nFirstBeyond = m;
    for (int r = nStartRow; r < m; ++r)
    {
        bool bRowHadSample = false;
        for (int u = 0; u < n; ++u)
        {
            const int nSample = r * n + u;
            if (bProjected && half.m_pExist && half.m_pExist[size_t(nSample)])
                continue;
            const EKPoint2d at = SamplePointInSource(B.left + u * dStepX, B.bottom + r * dStepY, bWebMercator, bProjected);
            // The fractional position feeds the terrain interpolation, while the rounded one picks
            // the image pixel and decides which strip a sample belongs to. Row 0 is at the bottom
            // of the source.
            const double fc = (at.x - geo.left) * m_dPixelsPerX;
            const double fr = (at.y - geo.bottom) * m_dPixelsPerY;
            const double col = std::round(fc);
            const double row = std::round(fr);
            auto markDone = [&] {
                if (bProjected && half.m_pExist)
                {
                    half.m_pExist[size_t(nSample)] = 1;
                    ++half.m_nExistCount;
                }
            };
            // Written as a negated test so that a NaN from the coordinate conversion also counts
            // as outside. Such a sample is settled with the zero already in the target.
            if (!(row >= 0 && row < H && col >= 0 && col < W))
            {
                markDone();
                continue;
            }
            // Not marked as done, so a projected sample stays open for a strip with other columns.
            if (col < m_nSrcBeginCol || col > m_nSrcEndCol)
                continue;
            // Strips advance towards higher rows, so this sample will not come again; whatever an
            // earlier strip wrote stays.
            if (row < m_nSrcBeginRow)
            {
                markDone();
                continue;
            }
            if (row > m_nSrcEndRow)
            {
                // Remembers the lowest tile row that still needs a later strip. If there is none
                // it stays at m, which is what Pass takes as complete.
                nFirstBeyond = std::min(nFirstBeyond, r);
                continue;
            }
            if (m_bImportImage)
            {
                // A reversed source stores its strip upside down, so the row is mirrored within
                // the strip: in a strip 100 high, row 0 is read from row 99.
                const int nRow = int(row) - m_nSrcBeginRow;
                if (m_pPixels->GetPixelBytes(bReverse ? nStripHeight - 1 - nRow : nRow, int(col) - m_nSrcBeginCol,
                                             pixel.data()))
                {
                    const int nPixelSize = item.pImage->GetPixelSize();
                    unsigned char* pTarget =
                        item.pImage->GetData() + size_t(r) * item.pImage->GetWidthBytes() + size_t(u) * nPixelSize;
                    const int k = std::min(nBands, nPixelSize);
                    for (int i = 0; i < k; ++i)
                    {
                        // The bind order gives the target byte for each source band. With an order
                        // of 2, 1, 0 the first band lands in byte 2, which is red in a BGR image.
                        const int nByte = pOrder ? pOrder[i] : i;
                        if (nByte >= 0 && nByte < nPixelSize)
                            pTarget[nByte] = pixel[size_t(i)];
                    }
                    // Without a source alpha, each sampled pixel is made opaque, while pixels that
                    // were not sampled keep the zero alpha of the cleared image.
                    if (k < 4 && nPixelSize == 4)
                        pTarget[3] = 255;
                }
            }
            else
            {
                const double dRow = fr - m_nSrcBeginRow;
                const double v = m_pPixels->GetBRasampleValue(bReverse ? nStripHeight - 1 - dRow : dRow,
                                                              fc - m_nSrcBeginCol, dNoData, false);
                // No-data and non-finite values become height 0, and the rest is clamped to the
                // limits above, so 12000 is stored as 10000.
                item.pGrid->SetValue(nSample, !std::isfinite(v) || std::fabs(v - dNoData) <= 1e-10
                                                  ? 0.0
                                                  : std::min(kMaxHeight, std::max(kMinHeight, v)));
            }
            bRowHadSample = true;
            markDone();
        }
        // Without a projection, tile rows rise steadily through the source, so once a whole row
        // has missed the strip and a row beyond it is known, the remaining rows must wait too. A
        // projected row can bend across strips, so all its rows are visited.
        if (!bProjected && !bRowHadSample && nFirstBeyond < m)
            break;
    }
    if (!bProjected)
        half.m_nFilledRows = nFirstBeyond;
    if (m_bImportImage)
        item.pImage->m_bHasData = 1;
    return true;
}

bool EKRasterImportThread::WriteImage(Item& item, uint64_t nEntry)
{
    // The template stays as it is for the next item.
    std::unique_ptr<EKImageData> copy;
    EKImageData* pImage = item.pImage;
    if (pImage == m_pTemplate.get())
    {
        copy = std::make_unique<EKImageData>(*pImage);
        pImage = copy.get();
    }
    unsigned int nLength = 0;
    const std::unique_ptr<unsigned char[]> encoded = EncodeImportTile(
        *m_pImporter, *pImage, item.bounds, item.latLon, m_pClipRGBA.get(), m_pClipRGB.get(), ".zmq", nLength);
    // A tile that encodes to nothing counts as success and simply leaves its entry unwritten; a
    // failed append is what yields false.
    return !encoded || nLength == 0 || m_out.Append(nEntry, encoded.get(), nLength);
}

bool EKRasterImportThread::WriteTerrain(Item& item, uint64_t nEntry)
{
    const EKTerrainData& grid = *item.pGrid;
    const int S = m_pImporter->GetTileSampleSize();
    const EKBagTileSpan span = BagTileSpan(m_range, item.nRow, item.nCol);
    if (span.IsEmpty())
        return true;
    EKTerrainBagWriter& writer = *m_pBagWriter;
    writer.Begin();
    int nTile = 0;
    for (int i = span.nFirstRow; i <= span.nLastRow; ++i)
    {
        // Tiles start S - 1 samples apart so that neighbours repeat their common edge. With S = 65
        // the second tile covers samples 64 to 128.
        for (int j = span.nFirstCol; j <= span.nLastCol; ++j, ++nTile)
            writer.SetTileFromGrid(nTile, grid, i * (S - 1), j * (S - 1));
    }
    std::vector<unsigned char> saved;
    return writer.Save(m_range.nLevel, item.nRow, item.nCol, span, nTile, saved) &&
           m_out.Append(nEntry, saved.data(), unsigned(saved.size()));
}

bool EKRasterImportThread::Pass()
{
    if (!m_pSource || !m_pImporter || !m_pPixels)
        return false;
    if (m_bFirstOpen && !OpenAtFirstPass())
    {
        m_bFailed = true;
        return false;
    }
    const bool bImage = m_bImportImage;
    const int nFirstRow = bImage ? m_range.nBeginRow : m_range.nBeginBagRow;
    const int nLastRow = bImage ? m_range.nEndRow : m_range.nEndBagRow;
    const int nFirstCol = bImage ? m_range.nBeginCol : m_range.nBeginBagCol;
    const int nLastCol = bImage ? m_range.nEndCol : m_range.nEndBagCol;
    const uint64_t nCols = EKTileIndexEntry::Span(nFirstCol, nLastCol);
    const bool bProjected = m_nProjectID > 0;
    // Both start as an empty range, low above high; for rows 4 to 9 that is 10 and 3.
    int nPendingLow = nLastRow + 1;
    int nPendingHigh = nFirstRow - 1;
    int nFinished = 0;
    auto finish = [&] {
        if (++nFinished > kProgressBatch)
        {
            m_pImporter->IncSendProcessMsg(nFinished);
            nFinished = 0;
        }
    };

    for (int r = m_nNextStartRow; r <= nLastRow; ++r)
    {
        bool bRowPending = false;
        bool bRowWritten = false;
        for (int c = nFirstCol; c <= nLastCol; ++c)
        {
            if (m_pImporter->IsEscape())
                return false;
            // Row by row from the start of the range: with 5 columns, the item 2 rows and 3
            // columns in has entry 2 * 5 + 3 = 13.
            const uint64_t nEntry = uint64_t(r - nFirstRow) * nCols + uint64_t(c - nFirstCol);
            if (m_done[size_t(nEntry)])
                continue;
            Item item;
            item.nRow = r;
            item.nCol = c;
            item.bounds = ItemBounds(r, c, item.latLon);
            EKHalfTileRasterData* pFound = nullptr;
            if (m_halfCache.IsInHalfRowRange(r))
            {
                // A result of 0 means no parked half tile, and 3 means that its data must be
                // loaded back before use.
                const int nWhere = m_halfCache.Find(pFound, r, c);
                if (nWhere == 0)
                    pFound = nullptr;
                else if (nWhere == 3 && !pFound->Load())
                {
                    // Its samples are lost: the item is done without output and the run failed.
                    m_halfCache.Remove(r, c);
                    m_done[size_t(nEntry)] = 1;
                    m_bFailed = true;
                    finish();
                    continue;
                }
            }
            if (pFound)
            {
                item.pHalf = pFound;
                if (bImage)
                    item.pImage = static_cast<EKHalfTileImageData*>(pFound)->m_pImage.get();
                else
                    item.pGrid = static_cast<EKHalfTileTerrainData*>(pFound)->m_pTerrain.get();
            }
            else if (m_pImporter->GetRestricMode() < 1 || m_pImporter->IsBoundsIntersectRestricRegion(item.latLon))
            {
                if (bImage)
                    item.owned = std::make_unique<EKHalfTileImageData>();
                else
                    item.owned = std::make_unique<EKHalfTileTerrainData>();
                item.pHalf = item.owned.get();
                item.pHalf->m_nRow = r;
                item.pHalf->m_nCol = c;
                // New items all borrow the same buffers, and the one not used by this kind of
                // import is null. FetchItem clears the buffer before sampling.
                item.pImage = m_pTemplate.get();
                item.pGrid = m_pGrid.get();
            }
            else
            {
                // The item lies outside the restricting region, so it is settled without output
                // but still counts as progress.
                m_done[size_t(nEntry)] = 1;
                finish();
                continue;
            }
            if ((bImage && !item.pImage) || (!bImage && !item.pGrid))
            {
                if (pFound)
                    m_halfCache.Remove(r, c);
                m_done[size_t(nEntry)] = 1;
                finish();
                continue;
            }

            const bool bFetched = FetchItem(item);
            const int nHeight = bImage ? m_pTemplate->GetHeight() : m_pGrid->GetHeight();
            const bool bComplete = bFetched && (bProjected ? item.pHalf->m_nExistCount >= item.pHalf->m_nExistSize
                                                           : item.pHalf->m_nFilledRows >= nHeight);
            if (bFetched && !bComplete)
            {
                // A found item is already in the cache with its own data. A new one must copy the
                // shared buffer first, because the next item will clear it, unless FetchItem
                // already gave it an image of its own.
                if (!pFound)
                {
                    if (bImage && item.pImage == m_pTemplate.get())
                        static_cast<EKHalfTileImageData*>(item.pHalf)->m_pImage =
                            std::make_unique<EKImageData>(*m_pTemplate);
                    else if (!bImage)
                        static_cast<EKHalfTileTerrainData*>(item.pHalf)->m_pTerrain =
                            std::make_unique<EKTerrainData>(*m_pGrid);
                    m_halfCache.Add(item.owned.release());
                }
                bRowPending = true;
                nPendingLow = std::min(nPendingLow, r);
                nPendingHigh = std::max(nPendingHigh, r);
                continue;
            }
            if (bFetched && !(bImage ? WriteImage(item, nEntry) : WriteTerrain(item, nEntry)))
                return false;
            bRowWritten = bRowWritten || bFetched;
            if (pFound)
                m_halfCache.Remove(r, c);
            m_done[size_t(nEntry)] = 1;
            finish();
        }
        // A later row without pending items may move the start past an earlier pending one; the
        // cache range corrects this after the loop. A row that has pending items and wrote nothing
        // marks the end of what this strip can finish, so the walk stops.
        if (!bRowPending)
            m_nNextStartRow = r + 1;
        else if (!bRowWritten)
            break;
    }

    if (bProjected)
    {
        // Recomputed from what the cache holds, since the walk may have stopped before reaching
        // the rows of some parked items.
        m_halfCache.CalcHalfRowRange();
    }
    else
    {
        m_halfCache.SetBeginHalfRow(nPendingLow);
        m_halfCache.SetEndHalfRow(nPendingHigh);
    }
    // Goes back to the first row with a parked item, so the next pass resumes there; the done
    // table makes it skip the finished items of that row. An empty range fails this test and
    // leaves the start as it is.
    if (m_halfCache.GetBeginHalfRow() >= nFirstRow && m_halfCache.GetBeginHalfRow() <= nLastRow)
        m_nNextStartRow = m_halfCache.GetBeginHalfRow();
    if (nFinished > 0)
        m_pImporter->IncSendProcessMsg(nFinished);
    return true;
}

} // namespace EKC
