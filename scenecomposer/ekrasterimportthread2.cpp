/*
 * Fills map tiles by pulling: for each tile it walks the sample points, finds the source pixel
 * under each and copies it. run calls Process, which calls ImportImage; that loops over the tile
 * range, has FetchImageData fill an image, encodes it and appends it to the worker's own file. The
 * setters have to be called before the thread starts, since run reads what they set without a
 * lock. GetLevelRangeTileFile hands on the same tile range that orders the file's index.
 */
#include "ekrasterimportthread2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekimportgeometry.h"
#include "ekimporttileencoder.h"
#include "eklevelrangefilewriter.h"
#include "ekmath.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ektileindexentry.h"

namespace EKC {

namespace {

// Edge points of a tile's bounds turned into the source's coordinates.
const int kBoundsSteps = 16;
// Tiles are passed on as progress in batches of more than this.
const int kProgressBatch = 10;

} // namespace

EKRasterImportThread2::~EKRasterImportThread2()
{
    join();
}

// A null source leaves the old pixel scale in place; ImportImage then refuses to run because it
// checks the pointer.
void EKRasterImportThread2::SetRasterSource(EKRasterSource* pSource)
{
    m_pSource = pSource;
    if (!pSource)
        return;
    SourcePixelsPerUnit(*pSource, m_dPixelsPerX, m_dPixelsPerY);
}

void EKRasterImportThread2::SetProcessRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
{
    m_nLevel = nLevel;
    m_nBeginRow = nBeginRow;
    m_nEndRow = nEndRow;
    m_nBeginCol = nBeginCol;
    m_nEndCol = nEndCol;
}

void EKRasterImportThread2::SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
{
    m_nSrcBeginRow = nBeginRow;
    m_nSrcEndRow = nEndRow;
    m_nSrcBeginCol = nBeginCol;
    m_nSrcEndCol = nEndCol;
}

void EKRasterImportThread2::GetLevelRangeTileFile(EKSLevelRangeTileFile& file) const
{
    file.nLevel = m_nLevel;
    file.nBeginRow = m_nBeginRow;
    file.nEndRow = m_nEndRow;
    file.nBeginCol = m_nBeginCol;
    file.nEndCol = m_nEndCol;
    file.strPath = m_strSavePath;
}

// The finish message goes out after a failed or cancelled import too, so it says only that the
// worker is done, not that its file is complete.
void EKRasterImportThread2::run()
{
    Process();
    if (m_pImporter)
        m_pImporter->ThreadSendFinishMsg();
}

void EKRasterImportThread2::Process()
{
    if (m_bImportImage)
        ImportImage();
}

bool EKRasterImportThread2::FetchImageData(EKImageData*& pOut, EKImageData* pTemplate, const EKRect2d& bounds,
                                           const int* pOrder, bool bReverse)
{
    pOut = nullptr;
    const bool bWebMercator = m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;
    const bool bProjected = m_nProjectID > 0;
    EKRect2d sourceBounds = bounds;
    if (bProjected)
        sourceBounds = TileBoundsToProBounds(bounds, kBoundsSteps, bWebMercator);
    else if (bWebMercator)
        sourceBounds = EKMath::WMBounds2LatLonBounds(bounds, kBoundsSteps);
    const EKRect2i P = m_pSource->ComputePixelBounds(sourceBounds);
    // Pixel rows count from the south, so bottom is the lowest row and top the highest. A tile
    // that merely touches the block passes this test and may still end up with no pixel copied.
    if (P.left > m_nSrcEndCol || P.right < m_nSrcBeginCol || P.bottom > m_nSrcEndRow || P.top < m_nSrcBeginRow)
        return false;

    const int64_t W = int64_t(m_pSource->GetTotalPixelWidth());
    const int64_t H = int64_t(m_pSource->GetTotalPixelHeight());
    const int S = pTemplate->GetWidth();
    const bool bInside = P.left >= 0 && P.right <= W - 1 && P.bottom >= 0 && P.top <= H - 1;
    std::unique_ptr<EKImageData> own;
    EKImageData* pImage = pTemplate;
    // A tile reaching past the source needs alpha to tell its empty part from black pixels, so a
    // 3-byte template gives way to a fresh 4-byte image.
    if (!bInside && pTemplate->GetPixelSize() < 4)
    {
        own = std::make_unique<EKImageData>();
        if (!own->CreateData(S, S, EKPF_BYTE_BGRA))
            return false;
        pImage = own.get();
    }
    // The template is reused from tile to tile; without clearing, samples skipped below would show
    // the previous tile. In a 4-byte image the zero also makes them transparent.
    pImage->ZeroAll();

    int nBands = m_pSource->GetBandCount();
    if (nBands > 3 && m_pSource->IsIgnoreAlpha())
        nBands = 3;
    const int nPixelSize = pImage->GetPixelSize();
    const int k = std::min(nBands, nPixelSize);
    std::vector<unsigned char> pixel(static_cast<size_t>(std::max(1, m_pPixels->GetPixelBytes())));
    const EKRect2d& geo = m_pSource->GetGeoBounds();
    const int nBlockHeight = m_nSrcEndRow - m_nSrcBeginRow + 1;
    // Samples sit on the tile's edges: with S = 256 there are 255 steps, so sample 0 lies on the
    // left bound and sample 255 on the right, and neighbouring tiles sample their common edge
    // twice.
    const double dStepX = S > 1 ? bounds.Width() / (S - 1) : bounds.Width();
    const double dStepY = S > 1 ? bounds.Height() / (S - 1) : bounds.Height();
    bool bHasData = false;
    for (int r = 0; r < S; ++r)
    {
        unsigned char* pRow = pImage->GetData() + size_t(r) * pImage->GetWidthBytes();
        for (int u = 0; u < S; ++u)
        {
            const EKPoint2d at =
                SamplePointInSource(bounds.left + u * dStepX, bounds.bottom + r * dStepY, bWebMercator, bProjected);
            const double dCol = std::round((at.x - geo.left) * m_dPixelsPerX);
            const double dRow = std::round((at.y - geo.bottom) * m_dPixelsPerY);
            // Written as a negated range test so that a NaN coordinate is skipped as well; the
            // casts below then stay within int range.
            if (!(dCol >= m_nSrcBeginCol && dCol <= m_nSrcEndCol && dRow >= m_nSrcBeginRow && dRow <= m_nSrcEndRow))
                continue;
            const int nRow = int(dRow) - m_nSrcBeginRow;
            // For a source stored the other way up the row is mirrored inside the block: with 256
            // block rows, row 0 reads buffer row 255.
            if (!m_pPixels->GetPixelBytes(bReverse ? nBlockHeight - 1 - nRow : nRow, int(dCol) - m_nSrcBeginCol,
                                          pixel.data()))
                continue;
            unsigned char* pTarget = pRow + size_t(u) * nPixelSize;
            for (int i = 0; i < k; ++i)
            {
                const int nByte = pOrder ? pOrder[i] : i;
                if (nByte >= 0 && nByte < nPixelSize)
                    pTarget[nByte] = pixel[size_t(i)];
            }
            // Fewer bands than bytes means the source brought no alpha, so copied samples are made
            // opaque.
            if (k < nPixelSize && nPixelSize == 4)
                pTarget[3] = 255;
            bHasData = true;
        }
    }
    pImage->m_bHasData = bHasData ? 1 : 0;
    pOut = own ? own.release() : pImage;
    return true;
}

bool EKRasterImportThread2::ImportImage()
{
    if (!m_pSource || !m_pImporter || !m_pPixels || m_nEndRow < m_nBeginRow || m_nEndCol < m_nBeginCol)
        return false;
    const uint64_t nCols = EKTileIndexEntry::Span(m_nBeginCol, m_nEndCol);
    EKLevelRangeFileWriter out;
    if (!out.Open(m_strSavePath, EKTileIndexEntry::Span(m_nBeginRow, m_nEndRow) * nCols))
    {
        m_bFailed = true;
        return false;
    }

    const int S = m_pImporter->GetTileSampleSize();
    int nBands = m_pSource->GetBandCount();
    if (nBands > 3 && m_pSource->IsIgnoreAlpha())
        nBands = 3;
    EKImageData tileTemplate;
    if (S <= 0 || !tileTemplate.CreateData(S, S, nBands <= 3 ? EKPF_BYTE_BGR : EKPF_BYTE_BGRA))
        return false;
    std::unique_ptr<unsigned char[]> pClipRGB;
    std::unique_ptr<unsigned char[]> pClipRGBA;
    if (m_pImporter->GetRestricMode() == 2)
    {
        pClipRGB.reset(new unsigned char[size_t(EKImgUtility::GetAlignWidth4Bytes(S * 24)) * size_t(S)]);
        pClipRGBA.reset(new unsigned char[size_t(S) * size_t(S) * 4]);
    }
    const EKString strExt = ".zmq";
    const bool bWebMercator = m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;
    const int* pOrder = m_pSource->GetBindOrder();
    const bool bReverse = m_pSource->IsDataReverse() != 0;

    int nDone = 0;
    for (int i = m_nBeginRow; i <= m_nEndRow; ++i)
    {
        for (int k = m_nBeginCol; k <= m_nEndCol; ++k)
        {
            if (m_pImporter->IsEscape())
                return false;
            const EKRect2d bounds = bWebMercator ? EKMath::CalcWMTileBounds(m_nLevel, i, k, 1)
                                                 : EKMath::CalcTileBounds(m_nLevel, i, k);
            const EKRect2d latLon = bWebMercator ? EKMath::WMBounds2LatLonBounds(bounds, 64) : bounds;
            EKImageData* pFetched = nullptr;
            if (FetchImageData(pFetched, &tileTemplate, bounds, pOrder, bReverse) && pFetched->m_bHasData)
            {
                // The template stays as it is for the next tile.
                std::unique_ptr<EKImageData> image(pFetched == &tileTemplate ? new EKImageData(tileTemplate) : pFetched);
                pFetched = nullptr;
                unsigned int nLength = 0;
                const std::unique_ptr<unsigned char[]> encoded = EncodeImportTile(
                    *m_pImporter, *image, bounds, latLon, pClipRGBA.get(), pClipRGB.get(), strExt, nLength);
                // Row by row from the range's first tile: with columns 5 to 8 and first row 10,
                // the tile at row 11, column 7 goes to entry 1 * 4 + 2 = 6.
                const uint64_t nEntry = uint64_t(i - m_nBeginRow) * nCols + uint64_t(k - m_nBeginCol);
                if (encoded && nLength > 0 && !out.Append(nEntry, encoded.get(), nLength))
                    return false;
            }
            // Only a separately allocated image without data still needs freeing here; one with
            // data already belongs to image, and pFetched is null.
            if (pFetched != &tileTemplate)
                delete pFetched;
            // Skipped tiles count as well, so the batches add up to the whole range. A batch
            // leaves with its eleventh tile.
            if (++nDone > kProgressBatch)
            {
                m_pImporter->IncSendProcessMsg(nDone);
                nDone = 0;
            }
        }
    }
    if (nDone > 0)
        m_pImporter->IncSendProcessMsg(nDone);
    return out.Close();
}

} // namespace EKC
