/*
 * Builds one block of a coarser level from the files of the finer level and stores it in a file of
 * its own. Process picks the image or the terrain path; both walk their block row by row, skip
 * what misses the restriction region, and fetch children through LoadRawData. Images are composed,
 * halved and encoded, while terrain tiles are gathered into bags. Entries are numbered by position
 * in the block, and an item without data gets none. The importer supplies settings and the cancel
 * flag and receives the progress counts.
 */
#include "ekrasterbuildpyramidthread.h"

#include <algorithm>
#include <cmath>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekimporttileencoder.h"
#include "ekquadtilecomposer.h"
#include "eklevelrangefilewriter.h"
#include "ekmath.h"
#include "ekrasterimporter.h"
#include "ekterrainbagtile.h"
#include "ekterrainbagwriter.h"
#include "ekterraindata.h"
#include "ektileindexentry.h"

namespace EKC {

namespace {

// Buffer size handed to the stream of each parent file when it is opened.
const int kStreamBuffer = 8192;
// Done tiles are passed to the importer once more than this many gathered.
const int kProgressBatch = 10;

} // namespace

EKRasterBuildPyramidThread::EKRasterBuildPyramidThread() = default;

EKRasterBuildPyramidThread::~EKRasterBuildPyramidThread()
{
    join();
}

// The size and pixel format serve image mode only; terrain mode asks the importer for its sample
// size. The extension selects both the decoder of the children and the encoder of the result.
void EKRasterBuildPyramidThread::SetTileInfo(int nTileSize, enumPixelFormat ePixelFormat, const EKString& strTileExt)
{
    m_nTileSize = nTileSize;
    m_ePixelFormat = ePixelFormat;
    m_strTileExt = strTileExt;
}

void EKRasterBuildPyramidThread::run()
{
    // The result is stored before the finish message goes out, so that whoever reacts to the
    // message already reads the final value.
    m_bResult = Process();
    if (m_pImporter)
        m_pImporter->ThreadSendFinishMsg();
}

bool EKRasterBuildPyramidThread::Process()
{
    if (!m_pImporter || !m_pParentFiles)
        return false;
    return m_bImageBuilder ? ProcessImage() : ProcessTerrain();
}

// With single counts, the eleventh done item sends a batch of 11 and the count starts again at
// zero. A smaller rest waits for FlushDone at the end of the pass.
void EKRasterBuildPyramidThread::CountDone(int nCount)
{
    m_nDoneCount += nCount;
    if (m_nDoneCount > kProgressBatch)
        FlushDone();
}

void EKRasterBuildPyramidThread::FlushDone()
{
    if (m_nDoneCount > 0)
        m_pImporter->IncSendProcessMsg(m_nDoneCount);
    m_nDoneCount = 0;
}

// Searches the parent files for the first whose range holds the tile, reads its index entry, then
// the blob it points to. That first match decides: a failure there ends the search without trying
// later files. On success the caller owns the bytes and must delete[] them; on failure the outputs
// stay null and 0.
bool EKRasterBuildPyramidThread::LoadRawData(int nRow, int nCol, unsigned char*& pBytes, unsigned int& nLength)
{
    pBytes = nullptr;
    nLength = 0;
    if (!m_pParentFiles)
        return false;
    // Slots match the parent files by index, so the list must keep its order once reading has
    // begun.
    if (m_parentStreams.size() < size_t(m_pParentFiles->GetSize()))
        m_parentStreams.resize(size_t(m_pParentFiles->GetSize()));
    for (int i = 0; i < m_pParentFiles->GetSize(); ++i)
    {
        const EKSLevelRangeTileFile& file = (*m_pParentFiles)[i];
        if (nRow < file.nBeginRow || nRow > file.nEndRow || nCol < file.nBeginCol || nCol > file.nEndCol)
            continue;
        std::unique_ptr<ParentFile>& parent = m_parentStreams[size_t(i)];
        if (!parent)
            parent = std::make_unique<ParentFile>();
        // The mark is set before opening, so a file that fails to open is not tried again for each
        // further tile.
        if (!parent->bTried)
        {
            parent->bTried = true;
            if (parent->stream.Open(file.strPath, EKStreamRead, kStreamBuffer))
                parent->nLength = parent->stream.GetLength();
        }
        // A parent file that cannot be read makes its children missing.
        if (!parent->stream.IsOpen())
            return false;
        unsigned char entry[EKTileIndexEntry::SIZE];
        if (!parent->stream.SetPosition(EKTileIndexEntry::LevelRangePos(file, nRow, nCol)) ||
            parent->stream.Load(entry, sizeof entry) != sizeof entry)
            return false;
        uint64_t nOffset = 0;
        uint32_t nSize = 0;
        EKTileIndexEntry::Read(entry, nOffset, nSize);
        // The offset is checked first so that the unsigned subtraction cannot wrap. In a file of
        // 1000 bytes, offset 900 with size 200 is refused, as only 100 bytes remain.
        if (nSize == 0 || nOffset > parent->nLength || nSize > parent->nLength - nOffset)
            return false;
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[nSize]);
        if (!parent->stream.SetPosition(nOffset) || parent->stream.Load(bytes.get(), nSize) != nSize)
            return false;
        pBytes = bytes.release();
        nLength = nSize;
        return true;
    }
    return false;
}

EKImageData* EKRasterBuildPyramidThread::LoadImageData(int nRow, int nCol)
{
    unsigned char* pBytes = nullptr;
    unsigned int nLength = 0;
    if (!LoadRawData(nRow, nCol, pBytes, nLength))
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    return EKImgUtility::LoadImageData(bytes.get(), nLength, m_strTileExt, 1, 0);
}

// The bag cache sits between this method and LoadRawData, which is called back with bag rows and
// columns, not tile ones. The finer level is taken to have the same bag size as this one. The
// level is not passed on to LoadRawData, because the parent files all belong to the finer level.
EKTerrainData* EKRasterBuildPyramidThread::LoadTerrainData(int nLevel, int nRow, int nCol)
{
    return FetchTerrainTileFromBag(m_bagCache, nLevel, nRow, nCol, m_range.nBagTileRows, m_range.nBagTileCols,
                                   [this](int nBagRow, int nBagCol, unsigned char*& pBytes, unsigned int& nLength) {
                                       return LoadRawData(nBagRow, nBagCol, pBytes, nLength);
                                   });
}

bool EKRasterBuildPyramidThread::ProcessImage()
{
    const int T = m_nTileSize;
    const int P = EKImgUtility::GetPixelBytes(m_ePixelFormat);
    if (T <= 0 || (P != 3 && P != 4) || m_range.nEndRow < m_range.nBeginRow || m_range.nEndCol < m_range.nBeginCol)
        return false;
    // Computed once as the row length of the block: it sizes the index here and numbers the
    // entries below.
    const uint64_t nCols = EKTileIndexEntry::Span(m_range.nBeginCol, m_range.nEndCol);
    EKLevelRangeFileWriter out;
    if (!out.Open(m_strSavePath, EKTileIndexEntry::Span(m_range.nBeginRow, m_range.nEndRow) * nCols))
        return false;

    EKQuadTileComposer composer;
    if (!composer.Init(T, m_ePixelFormat))
        return false;
    const int nRestricMode = m_pImporter->GetRestricMode();
    std::unique_ptr<unsigned char[]> pRegionRGB;
    std::unique_ptr<unsigned char[]> pRegionRGBA;
    // Only mode 2 gets these work buffers, shared by all tiles of the block; in the other modes
    // the encoder receives null pointers.
    if (nRestricMode == 2)
    {
        pRegionRGB.reset(new unsigned char[size_t(EKImgUtility::GetAlignWidth4Bytes(T * 24)) * size_t(T)]);
        pRegionRGBA.reset(new unsigned char[size_t(T) * size_t(T) * 4]);
    }
    const bool bWebMercator = m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;

    for (int r = m_range.nBeginRow; r <= m_range.nEndRow; ++r)
    {
        for (int c = m_range.nBeginCol; c <= m_range.nEndCol; ++c)
        {
            if (m_pImporter->IsEscape())
                return false;
            EKRect2d gridBounds;
            EKRect2d latLonBounds;
            if (nRestricMode > 0)
            {
                // The region test takes latitude and longitude, so a Web Mercator tile needs
                // converted bounds beside its grid bounds. On the latitude-longitude grid the two
                // are the same.
                if (bWebMercator)
                {
                    gridBounds = EKMath::CalcWMTileBounds(m_range.nLevel, r, c, 1);
                    latLonBounds = EKMath::WMBounds2LatLonBounds(gridBounds, 64);
                }
                else
                {
                    gridBounds = latLonBounds = EKMath::CalcTileBounds(m_range.nLevel, r, c);
                }
                if (!m_pImporter->IsBoundsIntersectRestricRegion(latLonBounds))
                {
                    CountDone();
                    continue;
                }
            }

            // South-west, south-east, north-west, north-east.
            std::unique_ptr<EKImageData> children[4];
            // Bit 1 of q selects the northern row and bit 0 the eastern column. For tile (3, 5), q
            // = 2 loads child (7, 10). A child that cannot be loaded stays null and Compose copes
            // with it.
            for (int q = 0; q < 4; ++q)
                children[q].reset(LoadImageData(2 * r + q / 2, 2 * c + q % 2));
            const EKImageData* pComposite = composer.Compose(children);
            if (!pComposite)
            {
                CountDone();
                continue;
            }
            const EKImageData& composite = *pComposite;

            // The composite's own pixel size decides, not the configured format: with 3-byte tiles
            // Compose may still return the buffer with alpha.
            std::unique_ptr<EKImageData> scaled(composite.GetPixelSize() == 4 ? composite.GetScaleImageNear4(T, T)
                                                                              : composite.GetScaleImage(T, T, true, 1));
            if (!scaled)
            {
                CountDone();
                continue;
            }
            unsigned int nOutLength = 0;
            const std::unique_ptr<unsigned char[]> encoded =
                EncodeImportTile(*m_pImporter, *scaled, gridBounds, latLonBounds, pRegionRGBA.get(), pRegionRGB.get(),
                                 m_strTileExt, nOutLength);
            // Row by row from the block's first tile: in a block 4 columns wide starting at (10,
            // 20), tile (11, 22) gets entry 1 × 4 + 2 = 6.
            const uint64_t nEntry = uint64_t(r - m_range.nBeginRow) * nCols + uint64_t(c - m_range.nBeginCol);
            if (encoded && nOutLength > 0 && !out.Append(nEntry, encoded.get(), nOutLength))
                return false;
            CountDone();
        }
    }
    FlushDone();
    return out.Close();
}

bool EKRasterBuildPyramidThread::ProcessTerrain()
{
    const int T = m_pImporter->GetTileSampleSize();
    const int bc = m_range.nBagTileCols;
    const int br = m_range.nBagTileRows;
    if (T <= 1 || m_range.nEndBagRow < m_range.nBeginBagRow || m_range.nEndBagCol < m_range.nBeginBagCol)
        return false;
    const uint64_t nBlockCols = EKTileIndexEntry::Span(m_range.nBeginBagCol, m_range.nEndBagCol);
    EKLevelRangeFileWriter out;
    if (!out.Open(m_strSavePath, EKTileIndexEntry::Span(m_range.nBeginBagRow, m_range.nEndBagRow) * nBlockCols))
        return false;

    EKTerrainBagWriter writer(T, br, bc);
    if (!writer.IsValid())
        return false;
    const int nRestricMode = m_pImporter->GetRestricMode();
    // Side of a tile in degrees: 360 / 8 = 45 at level 3.
    const double s = 360.0 / std::ldexp(1.0, m_range.nLevel);
    std::vector<unsigned char> saved;

    for (int i = m_range.nBeginBagRow; i <= m_range.nEndBagRow; ++i)
    {
        for (int b = m_range.nBeginBagCol; b <= m_range.nEndBagCol; ++b)
        {
            if (m_pImporter->IsEscape())
                return false;
            if (nRestricMode > 0)
            {
                // The grid starts at -180 in both directions. With 45-degree tiles and bags 2
                // columns wide, bag column 1 begins at 1 × 2 × 45 - 180 = -90 and ends at 0.
                const double west = b * bc * s - 180.0;
                const double south = i * br * s - 180.0;
                if (!m_pImporter->IsBoundsIntersectRestricRegion(EKRect2d(west, south + br * s, west + bc * s, south)))
                {
                    CountDone();
                    continue;
                }
            }

            // The bag's tiles inside the level's range.
            const EKBagTileSpan span = BagTileSpan(m_range, i, b);
            const auto load = [&](int nRow, int nCol) { return LoadTerrainData(m_range.nLevel + 1, nRow, nCol); };
            writer.Begin();
            int nTile = 0;
            bool bAny = false;
            // The slot number advances for tiles without data too, so positions follow the span
            // and nTile ends as its full tile count. AddParentTile stands left of the || so that
            // it still runs once bAny is true; swapped, tiles after the first hit would be left
            // out.
            for (int j = span.nFirstRow; j <= span.nLastRow; ++j)
                for (int w = span.nFirstCol; w <= span.nLastCol; ++w, ++nTile)
                    bAny = writer.AddParentTile(nTile, i * br + j, b * bc + w, load) || bAny;

            // A bag with no tile data is not saved and gets no entry, but it still counts as done.
            if (bAny)
            {
                if (!writer.Save(m_range.nLevel, i, b, span, nTile, saved))
                    return false;
                const uint64_t nEntry = uint64_t(i - m_range.nBeginBagRow) * nBlockCols + uint64_t(b - m_range.nBeginBagCol);
                if (!out.Append(nEntry, saved.data(), unsigned(saved.size())))
                    return false;
            }
            CountDone();
        }
    }
    // Reports the rest that never filled a batch. The answer then rests on Close, so a file that
    // cannot be finished fails the whole block.
    FlushDone();
    return out.Close();
}

} // namespace EKC
