// EKRasterMerge: the terrain merge. Every bag of 4 × 4 tiles is gathered in a mosaic whose
// neighbouring tiles share their edge samples; samples within 1e-10 of zero count as empty and
// never overwrite what an earlier source put there.
#include "ekrastermerge.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ekimportitemrange.h"
#include "ekrastersource.h"
#include "ekterrainbagtile.h"
#include "ekterrainbagwriter.h"
#include "ekterraindata.h"
#include "ekutility.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

// Samples along one tile edge, both edges included; neighbours share an edge, so tile origins lie
// T - 1 = 32 samples apart.
const int T = 33;
const int kBagTiles = 4;
// Four tiles span 4 × 32 + 1 = 129 samples. Tile k starts at sample 32k, so sample 32 is both the
// last of tile 0 and the first of tile 1.
const int kMosaic = kBagTiles * (T - 1) + 1;
const double kEmpty = 1e-10;

// Copies the non-empty samples of a T × T window of src at (nSrcRow, nSrcCol) into the mosaic at
// (nRow, nCol).
void CopyNonEmpty(EKTerrainData& mosaic, int nRow, int nCol, const EKTerrainData& src, int nSrcRow, int nSrcCol)
{
    for (int v = 0; v < T; ++v)
    {
        for (int u = 0; u < T; ++u)
        {
            const double h = src.GetValue(nSrcRow + v, nSrcCol + u);
            // NaN fails both comparisons, so it is skipped like a zero sample and the mosaic keeps
            // what it holds.
            if (h >= kEmpty || h <= -kEmpty)
                mosaic.SetValue(nRow + v, nCol + u, h);
        }
    }
}

} // namespace

bool EKRasterMerge::MergeToZRPTerrain()
{
    // Bags of an earlier run must not stand in for this file's.
    m_bagCache.Release();
    return m_bConvertToLatLon && MergeLatLonTerrainData();
}

// Reads back a merged tile that this run has already written, taking it out of its bag. The
// callback supplies the bag's bytes from the working file through the level index, so the writer
// must be open and the bags of that level finished.
EKTerrainData* EKRasterMerge::LoadTerrainData(int nLevel, int nRow, int nCol)
{
    return FetchTerrainTileFromBag(m_bagCache, nLevel, nRow, nCol, kBagTiles, kBagTiles,
                                   [&](int nBagRow, int nBagCol, unsigned char*& pBytes, unsigned int& nLength) {
                                       std::vector<unsigned char> bytes;
                                       if (!m_pWriter->ReadItem(m_aLevelIndexInfo, nLevel, nBagRow, nBagCol, bytes) ||
                                           bytes.empty())
                                           return false;
                                       // The buffer leaves through pBytes with its length and is
                                       // not freed here.
                                       pBytes = new unsigned char[bytes.size()];
                                       std::copy(bytes.begin(), bytes.end(), pBytes);
                                       nLength = unsigned(bytes.size());
                                       return true;
                                   });
}

bool EKRasterMerge::MergeLatLonTerrainData()
{
    // These settings replace whatever the setters chose. They must stand before the level range is
    // calculated and before BeginFile writes the header.
    m_header.SetGeoReferenceType(EKGRT_LATLON);
    m_header.SetGeoGridType(EKGGT_SYSTEM);
    m_header.SetTileFileType(EKTFT_ZBZ);
    m_header.SetTileSampleSize(T);
    m_header.SetTileBagInfo(kBagTiles, kBagTiles);
    if (!CalcLatLonGridLevelsRange(T, 2))
        return false;
    const EKRect2d bounds = m_header.GetBounds();
    const int nBegin = m_header.GetBeginLevel();
    const int nEnd = m_header.GetEndLevel();
    // The total and the index are laid out in bags, not tiles, which is why GetIndexPos is later
    // given a bag row and column.
    const uint64_t nTotal = EKUtility::CalcKVLatLonGridTotalTiles(bounds, nBegin, nEnd, kBagTiles, kBagTiles);
    EKUtility::CalcKVLatLonGridIndexLevelInfo(m_aLevelIndexInfo, bounds, nBegin, nEnd,
                                              uint64_t(m_header.GetIndexSizePos()), kBagTiles, kBagTiles);
    if (!BeginFile(nTotal))
        return EndFile(false);

    // The grids are allocated once and reused, so mosaic and children are zeroed before each use;
    // otherwise samples of an earlier bag or tile would show through.
    EKTerrainData mosaic(kMosaic, kMosaic, EKRDF_FLOAT32);
    EKTerrainData sourceBag(kMosaic, kMosaic, EKRDF_FLOAT32);
    EKTerrainData children(2 * T - 1, 2 * T - 1, EKRDF_FLOAT32);
    EKTerrainBagWriter writer(T, kBagTiles, kBagTiles);
    if (!mosaic.CreateData() || !sourceBag.CreateData() || !children.CreateData() || !writer.IsValid())
        return EndFile(false);
    std::vector<unsigned char> blob;
    uint64_t nDone = 0;

    // Runs from the finest level to the coarsest, because a rebuilt tile at level L reads the
    // finished bags of level L + 1.
    for (int L = nEnd; L >= nBegin; --L)
    {
        // Tile width in degrees. At level 3 it is 360 / 8 = 45, so a bag spans 180 degrees and bag
        // column 1 starts at 4 × 1 × 45 - 180 = 0.
        const double d = 360.0 / std::ldexp(1.0, L);
        EKImportItemRange level;
        level.nLevel = L;
        GetDestRC(level.nBeginRow, level.nBeginCol, bounds.left, bounds.bottom, L);
        GetDestRC(level.nEndRow, level.nEndCol, bounds.right, bounds.top, L);
        // Integer division turns tile numbers into bag numbers: tile columns 5 to 9 lie in bag
        // columns 1 and 2.
        level.SetTerrainImportParam(level.nBeginCol / kBagTiles, level.nEndCol / kBagTiles, level.nBeginRow / kBagTiles,
                                    level.nEndRow / kBagTiles, 0, 0, 0, 0, kBagTiles, kBagTiles);
        for (int Y = level.nLevelBeginBagRow; Y <= level.nLevelEndBagRow; ++Y)
        {
            for (int X = level.nLevelBeginBagCol; X <= level.nLevelEndBagCol; ++X)
            {
                if (IsEscape())
                    return EndFile(false);
                // Counts bags as they are begun, empty ones included, so the first report is 0 and
                // the final one is left to EndFile.
                SendProgress(double(nDone++) / double(nTotal));
                const EKBagTileSpan span = BagTileSpan(level, Y, X);
                const double west = kBagTiles * X * d - 180.0;
                const double south = kBagTiles * Y * d - 180.0;
                // Rows grow northwards, so the top edge is the south edge plus four tiles.
                const EKRect2d bagRect(west, south + kBagTiles * d, west + kBagTiles * d, south);
                mosaic.ZeroAll();
                bool bHasData = false;

                int i = 0;
                // The index advances for skipped sources too, since the records match list
                // positions.
                for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos); ++i)
                {
                    EKRasterSource* pSource = m_sources.GetNext(pos);
                    const EKSGridLevelsInfo* pRecord = nullptr;
                    if (!TakesPart(pSource, i, L, pRecord))
                        continue;
                    const bool bOwnTiles = pSource->HasLevelData(L) != 0;
                    // The end level is the finest this source reaches, so no merged tile below
                    // carries its data. Its heights are fetched for the whole bag at once, on the
                    // same sample grid as the mosaic.
                    if (!bOwnTiles && L == pRecord->nEndLevel)
                    {
                        if (pSource->FetchTerrainData(&sourceBag, bagRect, 0) != EKGR_DELIVERED)
                            continue;
                        bHasData = true;
                        for (int k = span.nFirstRow; k <= span.nLastRow; ++k)
                            for (int j = span.nFirstCol; j <= span.nLastCol; ++j)
                                CopyNonEmpty(mosaic, (T - 1) * k, (T - 1) * j, sourceBag, (T - 1) * k, (T - 1) * j);
                        continue;
                    }
                    const EKGridLevelInfo& info = pRecord->levels[L];
                    for (int k = span.nFirstRow; k <= span.nLastRow; ++k)
                    {
                        for (int j = span.nFirstCol; j <= span.nLastCol; ++j)
                        {
                            const int nRow = kBagTiles * Y + k;
                            const int nCol = kBagTiles * X + j;
                            std::unique_ptr<EKTerrainData> tile;
                            if (bOwnTiles)
                            {
                                EKTerrainData* pTile = nullptr;
                                pSource->FetchTerrainData(pTile, L, nRow, nCol);
                                // The pointer is owned from here on, so the tile is freed on the
                                // early continue as well.
                                tile.reset(pTile);
                            }
                            else if (nRow >= info.beginRow && nRow <= info.endRow && nCol >= info.beginCol &&
                                     nCol <= info.endCol)
                            {
                                // South-west, south-east, north-west, north-east.
                                std::unique_ptr<EKTerrainData> below[4];
                                bool bAny = false;
                                for (int q = 0; q < 4; ++q)
                                {
                                    // Tile (5, 9) is rebuilt from rows 10 and 11 and columns 18
                                    // and 19 one level down.
                                    below[q].reset(LoadTerrainData(L + 1, 2 * nRow + q / 2, 2 * nCol + q % 2));
                                    bAny = bAny || below[q];
                                }
                                if (!bAny)
                                    continue;
                                children.ZeroAll();
                                for (int q = 0; q < 4; ++q)
                                    if (below[q])
                                        children.CopyRasterData((q / 2) * (T - 1), (q % 2) * (T - 1), below[q].get());
                                // Quarters without a tile still hold the 0 from ZeroAll; marking 0
                                // as no-data comes before the 65 × 65 samples are reduced to 33 ×
                                // 33.
                                children.SetNoDataValue(0);
                                tile.reset(children.GetBResampleTerrain(T, T, 1));
                            }
                            // CopyNonEmpty reads a full 33 × 33 window, so a smaller tile is left
                            // out.
                            if (!tile || tile->GetWidth() < T || tile->GetHeight() < T)
                                continue;
                            bHasData = true;
                            CopyNonEmpty(mosaic, (T - 1) * k, (T - 1) * j, *tile, 0, 0);
                        }
                    }
                }
                // The bag's index entry stays at the zero BeginFile gave it. The flag records a
                // delivered tile, not a non-empty sample, so a tile of zeros still yields a bag.
                if (!bHasData)
                    continue;

                writer.Begin();
                // Tiles are numbered without gaps, row by row over the span: rows 1 to 2 and
                // columns 0 to 1 give numbers 0 to 3, and the count 4 goes to Save.
                int nTile = 0;
                for (int k = span.nFirstRow; k <= span.nLastRow; ++k)
                {
                    for (int j = span.nFirstCol; j <= span.nLastCol; ++j, ++nTile)
                        writer.SetTileFromGrid(nTile, mosaic, (T - 1) * k, (T - 1) * j);
                }
                // One bag that cannot be packed or appended discards the whole run.
                if (!writer.Save(L, Y, X, span, nTile, blob) ||
                    !m_pWriter->AppendBlob(GetIndexPos(L, Y, X), blob.data(), uint32_t(blob.size())))
                    return EndFile(false);
            }
        }
    }
    return EndFile(true);
}

} // namespace EKC
