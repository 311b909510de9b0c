/*
 * Merges raster sources into one tile pyramid file on a longitude/latitude grid. MergeToZRPImage
 * leads to MergeLatLonImgData, which has CalcLatLonGridLevelsRange gather each source's levels and
 * extent, writes the index and then goes from the finest level to the coarsest. MergeImageData
 * lays the sources over one another in list order; where a source has no data of its own at a
 * level, tiles are read back from the file being written and scaled down. m_levelsInfo is indexed
 * by a source's position in m_sources, so the list must not change during a merge.
 */
#include "ekrastermerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekquadtilecomposer.h"
#include "ekrastersource.h"
#include "ekutility.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

const char* const kTileExt = ".zmq";
const int kImageTileSize = 256;
const int kImageLevelFactor = 5;

} // namespace

EKRasterMerge::EKRasterMerge() : m_pWriter(std::make_unique<EKZRPLayoutWriter>())
{
    m_header.Init();
}

EKRasterMerge::~EKRasterMerge() = default;

void EKRasterMerge::RemoveRasterSource(int nIndex)
{
    int i = 0;
    for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos); ++i)
    {
        auto current = pos;
        m_sources.GetNext(pos);
        if (i == nIndex)
        {
            m_sources.RemoveAt(current);
            return;
        }
    }
}

// With false, MergeToZRPImage returns false before a file is opened. The header is set to
// longitude/latitude in either case.
void EKRasterMerge::SetConvertToLatLon(bool bConvert)
{
    m_bConvertToLatLon = bConvert;
    m_header.SetGeoReferenceType(EKGRT_LATLON);
}

void EKRasterMerge::Clear()
{
    m_strSavePath = EKString();
    m_bConvertToLatLon = true;
    m_nNoValueFilterMode = 0;
    std::fill(m_noValueBGRA, m_noValueBGRA + 4, 0);
    m_noValue = -9999.0;
    m_noValueTolerance = 0.0;
    m_header.Init();
    m_sources.RemoveAll();
    m_levelsInfo.RemoveAll();
    m_aLevelIndexInfo.RemoveAll();
    m_bagCache.Release();
}

// Fills one record per source and puts the combined level range and bounds into the header. False
// when no source is georeferenced or the combined range is empty.
bool EKRasterMerge::CalcLatLonGridLevelsRange(int nTileSize, int nFactor)
{
    int nBegin = 100;
    int nEnd = -1;
    m_levelsInfo.RemoveAll();
    m_levelsInfo.SetSize(m_sources.GetCount());
    EKRect2d bounds;
    bool bAny = false;
    int i = 0;
    for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos); ++i)
    {
        EKRasterSource* pSource = m_sources.GetNext(pos);
        if (!pSource || pSource->GetGeoReferenceType() == EKGRT_NONE)
            continue;
        const EKRect2d& sourceBounds = pSource->GetLatLonBounds();
        if (!bAny)
            bounds = sourceBounds;
        else
            bounds.Union(sourceBounds);
        bAny = true;
        EKSGridLevelsInfo& record = m_levelsInfo[i];
        record.bounds = sourceBounds;
        record.nEndLevel = pSource->GetLatLonEndLevel();
        // Levels the source states win; an end level below 1 counts as unset, and both levels are
        // computed instead.
        if (record.nEndLevel >= 1)
            record.nBeginLevel = pSource->GetLatLonBeginLevel();
        else
            pSource->ComputeTQLatLonLevel(record.nBeginLevel, record.nEndLevel, nTileSize, nFactor);
        nBegin = std::min(nBegin, record.nBeginLevel);
        nEnd = std::max(nEnd, record.nEndLevel);
        // Sized so that a level is its own index: a source with levels 3 to 12 gets 13 entries, of
        // which 0 to 2 stay unfilled.
        record.levels.SetSize(std::max(0, record.nEndLevel + 1));
        for (int L = std::max(0, record.nBeginLevel); L <= record.nEndLevel; ++L)
        {
            EKGridLevelInfo& info = record.levels[L];
            info.level = L;
            GetDestRC(info.beginRow, info.beginCol, sourceBounds.left, sourceBounds.bottom, L);
            GetDestRC(info.endRow, info.endCol, sourceBounds.right, sourceBounds.top, L);
        }
    }
    m_header.SetBeginLevel(nBegin);
    m_header.SetEndLevel(nEnd);
    m_header.SetBounds(bounds);
    return bAny && nBegin >= 0 && nEnd >= nBegin;
}

// For another grid type the outputs stay as they were. Rows use the longitude function too,
// because rows and columns share origin and tile size; at level 2 a tile spans 90 degrees both
// ways.
void EKRasterMerge::GetDestRC(int& nRow, int& nCol, double x, double y, int nLevel) const
{
    if (m_header.GetGeoGridType() != EKGGT_SYSTEM)
        return;
    const double dTile = 360.0 / std::ldexp(1.0, nLevel);
    nCol = EKMath::GetColFromLongitudeD(x, dTile);
    nRow = EKMath::GetColFromLongitudeD(y, dTile);
}

uint64_t EKRasterMerge::GetIndexPos(int nLevel, int nRow, int nCol) const
{
    uint64_t nPos = 0;
    EKZRPLayoutWriter::EntryPos(m_aLevelIndexInfo, nLevel, nRow, nCol, nPos);
    return nPos;
}

// The index is written before the first blob, so nEntries has to be the final count; AppendBlob is
// later given the position of its entry.
bool EKRasterMerge::BeginFile(uint64_t nEntries)
{
    return m_pWriter->Open(m_strSavePath, m_header) && m_pWriter->WriteIndex(nEntries);
}

// Returns false whenever no file results, so callers can return its result directly. A cancel
// noticed only here still discards a complete file, and 1.0 is reported only after a successful
// commit.
bool EKRasterMerge::EndFile(bool bFinished)
{
    if (!bFinished || IsEscape())
    {
        m_pWriter->Discard();
        return false;
    }
    if (!m_pWriter->Commit())
        return false;
    SendProgress(1.0);
    return true;
}

void EKRasterMerge::SendProgress(double dFraction)
{
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, dFraction, EKString());
}

// pRecord is for use after true only. With levels 3 to 12 a source is left out at level 13, so a
// coarse source is not enlarged to fill finer levels.
bool EKRasterMerge::TakesPart(EKRasterSource* pSource, int nIndex, int nLevel,
                              const EKSGridLevelsInfo*& pRecord) const
{
    if (!pSource || pSource->GetGeoReferenceType() == EKGRT_NONE || nIndex >= m_levelsInfo.GetSize())
        return false;
    pRecord = &m_levelsInfo[nIndex];
    return pRecord->nBeginLevel <= nLevel && pRecord->nEndLevel >= nLevel;
}

bool EKRasterMerge::MergeToZRPImage()
{
    return m_bConvertToLatLon && MergeLatLonImgData();
}

bool EKRasterMerge::MergeLatLonImgData()
{
    // Set before the level calculation, because GetDestRC reads the grid type from the header.
    m_header.SetGeoReferenceType(EKGRT_LATLON);
    m_header.SetGeoGridType(EKGGT_SYSTEM);
    m_header.SetTileFileType(EKTFT_ZMQ);
    // No source, no file: an empty index is one every reader refuses.
    if (!CalcLatLonGridLevelsRange(kImageTileSize, kImageLevelFactor))
        return false;
    const EKRect2d bounds = m_header.GetBounds();
    const int nBegin = m_header.GetBeginLevel();
    const int nEnd = m_header.GetEndLevel();
    const uint64_t nTotal = EKUtility::CalcKVLatLonGridTotalTiles(bounds, nBegin, nEnd, 1, 1);
    EKUtility::CalcKVLatLonGridIndexLevelInfo(m_aLevelIndexInfo, bounds, nBegin, nEnd,
                                              uint64_t(m_header.GetIndexSizePos()), 1, 1);
    if (!BeginFile(nTotal))
        return EndFile(false);

    uint64_t nDone = 0;
    // Finest first: ResampleImageDataFromBottomLevel reads level L + 1 from this same file, so the
    // opposite order would find no children.
    for (int L = nEnd; L >= nBegin; --L)
    {
        const EKLeveIndexlInfo& level = m_aLevelIndexInfo[L];
        for (int r = level.rowMin; r <= level.rowMax; ++r)
        {
            for (int c = level.colMin; c <= level.colMax; ++c)
            {
                if (IsEscape())
                    return EndFile(false);
                SendProgress(double(nDone++) / double(nTotal));
                std::unique_ptr<EKImageData> tile(MergeImageData(L, r, c, kTileExt));
                if (!tile)
                    continue;
                unsigned char* pBytes = nullptr;
                unsigned int nLength = 0;
                if (!EKImgUtility::SaveImageToMemory(tile.get(), pBytes, nLength, kTileExt))
                    return EndFile(false);
                const std::unique_ptr<unsigned char[]> bytes(pBytes);
                if (!m_pWriter->AppendBlob(GetIndexPos(L, r, c), bytes.get(), nLength))
                    return EndFile(false);
            }
        }
    }
    return EndFile(true);
}

// The caller owns the result, which is null when no source gives a tile. Later sources lie on top
// of earlier ones.
EKImageData* EKRasterMerge::MergeImageData(int nLevel, int nRow, int nCol, const EKString& strExt)
{
    EKImageData* pResult = nullptr;
    int i = 0;
    for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos); ++i)
    {
        EKRasterSource* pSource = m_sources.GetNext(pos);
        const EKSGridLevelsInfo* pRecord = nullptr;
        if (!TakesPart(pSource, i, nLevel, pRecord))
            continue;
        EKImageData* pTile = nullptr;
        // The source supplies its own pixels at its finest level or where it has stored data; at
        // other levels the picture comes from the tiles below, which are already merged.
        if (nLevel == pRecord->nEndLevel || pSource->HasLevelData(nLevel))
        {
            pSource->FetchImageData(pTile, nLevel, nRow, nCol);
        }
        else
        {
            const EKGridLevelInfo& info = pRecord->levels[nLevel];
            if (nRow >= info.beginRow && nRow <= info.endRow && nCol >= info.beginCol && nCol <= info.endCol)
                pTile = ResampleImageDataFromBottomLevel(nLevel, nRow, nCol,
                                                         pSource->GetBandCount() > 3 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR,
                                                         strExt);
        }
        if (!pTile)
            continue;
        if (!pResult)
        {
            pResult = pTile;
            continue;
        }
        MergeImageData2(pResult, pTile);
        delete pTile;
    }
    if (!pResult)
        return nullptr;
    // Comes after the last source, because the blending in MergeImageData2 still needs the alpha.
    if (m_nNoValueFilterMode == 2)
        pResult->FilterNoValueAndCheckConvert32To24(m_noValueBGRA, float(m_noValueTolerance));
    else
        pResult->CheckConver32To24();
    return pResult;
}

// Lays pSrc over pDest. When the size or the bytes per pixel have to change, pDest is deleted and
// replaced, so no older pointer to it may be used afterwards; if the new image cannot be created,
// pDest stays as it was.
void EKRasterMerge::MergeImageData2(EKImageData*& pDest, EKImageData* pSrc)
{
    if (!pDest || !pSrc || !pSrc->HasPixels())
        return;
    const int nDestBytes = pDest->GetPixelSize();
    const int nSrcBytes = pSrc->GetPixelSize();
    const int nOutBytes = nDestBytes == 4 || nSrcBytes == 4 ? 4 : 3;
    const int W = pSrc->GetWidth();
    const int H = pSrc->GetHeight();
    const bool bFilter = m_nNoValueFilterMode > 0;
    std::unique_ptr<EKImageData> replacement;
    EKImageData* pOut = pDest;
    if (nDestBytes != nOutBytes || pDest->GetWidth() != W || pDest->GetHeight() != H)
    {
        replacement = std::make_unique<EKImageData>();
        if (!replacement->CreateData(W, H, nOutBytes == 4 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
            return;
        pOut = replacement.get();
    }
    const bool bDestFits = pDest->GetWidth() == W && pDest->GetHeight() == H;

    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            const unsigned int nSrcOffset = unsigned(y * pSrc->GetWidthBytes() + x * nSrcBytes);
            const unsigned int nDestOffset = unsigned(y * pDest->GetWidthBytes() + x * nDestBytes);
            const unsigned char* s = pSrc->GetData() + nSrcOffset;
            // A destination of another size has nothing under this pixel.
            const unsigned char* d = bDestFits ? pDest->GetData() + nDestOffset : nullptr;
            unsigned char* o = pOut->GetData() + size_t(y) * pOut->GetWidthBytes() + size_t(x) * nOutBytes;
            const bool bDestNoValue = !d || (bFilter && pDest->IsNoValue(nDestOffset, m_noValueBGRA));
            const bool bSrcNoValue = bFilter && pSrc->IsNoValue(nSrcOffset, m_noValueBGRA);
            // Built apart from the target, since without a replacement o and d are the same bytes.
            unsigned char result[4];
            if (nOutBytes == 3)
            {
                // The source wins unless it alone is no-value; when both are, the source is still
                // taken.
                const unsigned char* pick = bDestNoValue || !bSrcNoValue ? s : d;
                std::memcpy(result, pick, 3);
            }
            else
            {
                const int ad = !d ? 0 : (nDestBytes == 4 ? d[3] : 255);
                const int as = nSrcBytes == 4 ? s[3] : 255;
                if (ad == 0 || bDestNoValue)
                {
                    std::memcpy(result, s, 3);
                    result[3] = (unsigned char)as;
                }
                else if (as == 0 || bSrcNoValue)
                {
                    std::memcpy(result, d, 3);
                    result[3] = (unsigned char)ad;
                }
                else
                {
                    // With source alpha 128 over an opaque destination, a destination byte of 100
                    // and a source byte of 200 give 100 * 0.498 + 200 * 0.502, stored as 150 with
                    // the fraction cut off. The larger alpha is kept.
                    const float fx = float(as) / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        result[k] = (unsigned char)(float(d[k]) * (1.0f - fx) + float(s[k]) * fx);
                    result[3] = (unsigned char)std::max(ad, as);
                }
            }
            std::memcpy(o, result, size_t(nOutBytes));
        }
    }
    // Swapped only after the loop, which reads the old destination up to its last pixel.
    if (replacement)
    {
        replacement->m_bHasData = 1;
        delete pDest;
        pDest = replacement.release();
    }
}

// Builds a tile from its four children one level finer: they are placed on a canvas of twice the
// size, which is then scaled to one tile. Null when no child can be used; the caller owns the
// result.
EKImageData* EKRasterMerge::ResampleImageDataFromBottomLevel(int nLevel, int nRow, int nCol, enumPixelFormat eFormat,
                                                             const EKString& strExt)
{
    const int N = m_header.GetTileSampleSize();
    // South-west, south-east, north-west, north-east: canvas rows 0 … N − 1 hold row 2·row.
    std::unique_ptr<EKImageData> children[4];
    bool bAny = false;
    bool bHas4 = false;
    enumPixelFormat eFormat4 = eFormat == EKPF_BYTE_BGR ? EKPF_BYTE_BGRA : EKPF_BYTE_RGBA;
    for (int q = 0; q < 4; ++q)
    {
        // Tile row 3, column 7 has its children in rows 6 and 7, columns 14 and 15; q = 3 is row
        // 7, column 15.
        children[q].reset(LoadImageData(nLevel + 1, 2 * nRow + q / 2, 2 * nCol + q % 2, strExt));
        if (children[q] && (children[q]->GetWidth() != N || children[q]->GetHeight() != N ||
                            (children[q]->GetPixelSize() != 3 && children[q]->GetPixelSize() != 4)))
            children[q].reset();
        if (!children[q])
            continue;
        bAny = true;
        if (children[q]->GetPixelSize() == 4)
        {
            bHas4 = true;
            eFormat4 = children[q]->GetPixelFormat();
        }
    }
    if (!bAny)
        return nullptr;
    // A single child with alpha turns the whole canvas 4-byte, so its transparent parts are not
    // lost. The byte order follows eFormat if that has alpha, otherwise the last such child.
    const bool bUse4 = EKImgUtility::GetPixelBytes(eFormat) == 4 || bHas4;
    EKImageData canvas;
    if (!canvas.CreateData(2 * N, 2 * N, bUse4 ? (EKImgUtility::GetPixelBytes(eFormat) == 4 ? eFormat : eFormat4)
                                               : eFormat))
        return nullptr;
    // Quadrants without a child stay zero: transparent in a 4-byte canvas, black in a 3-byte one.
    canvas.ZeroAll();
    for (int q = 0; q < 4; ++q)
        if (children[q])
            CopyQuadrant(canvas, *children[q], q / 2, q % 2, N);
    canvas.m_bHasData = 1;
    return bUse4 ? canvas.GetScaleImageNear4(N, N) : canvas.GetScaleImage(N, N, true, 1);
}

// Reads a tile back from the file being written; the resampling treats null as an absent child.
EKImageData* EKRasterMerge::LoadImageData(int nLevel, int nRow, int nCol, const EKString& strExt)
{
    std::vector<unsigned char> bytes;
    if (!m_pWriter->ReadItem(m_aLevelIndexInfo, nLevel, nRow, nCol, bytes) || bytes.empty())
        return nullptr;
    return EKImgUtility::LoadImageData(bytes.data(), unsigned(bytes.size()), strExt, 1, 0);
}

} // namespace EKC
