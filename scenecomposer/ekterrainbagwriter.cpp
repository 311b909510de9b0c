/*
 * Collects the heights of one bag's tiles and packs them into a compressed blob. For each bag,
 * Begin clears the staging grid, the tile setters fill places counted from 0, and Save scales and
 * writes the leading places. Staging is used as a plain run of T × T blocks, one tile after
 * another, not as a picture of the bag. The three grids are allocated once and reused, so a writer
 * handles one bag at a time.
 */
#include "ekterrainbagwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ekimportitemrange.h"
#include "ekmemstream.h"
#include "ekterraintilebag.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Room the memory stream gets beyond the compressed samples; the saved header takes 64 bytes.
const size_t kSaveSlack = 80;

} // namespace

EKBagTileSpan BagTileSpan(const EKImportItemRange& range, int nBagRow, int nBagCol)
{
    const int br = range.nBagTileRows;
    const int bc = range.nBagTileCols;
    EKBagTileSpan span;
    // With 4 tiles per bag side and level rows 5 to 9, bag row 1 covers its rows 1 to 3 and bag
    // row 2 covers 0 to 1; a bag inside the range covers 0 to 3.
    span.nFirstRow = nBagRow == range.nLevelBeginBagRow ? range.nBeginRow - br * nBagRow : 0;
    span.nLastRow = nBagRow == range.nLevelEndBagRow ? range.nEndRow - br * nBagRow : br - 1;
    span.nFirstCol = nBagCol == range.nLevelBeginBagCol ? range.nBeginCol - bc * nBagCol : 0;
    span.nLastCol = nBagCol == range.nLevelEndBagCol ? range.nEndCol - bc * nBagCol : bc - 1;
    return span;
}

EKTerrainBagWriter::EKTerrainBagWriter(int T, int nBagRows, int nBagCols)
    : m_nT(T), m_staging(T * nBagCols, T * nBagRows, EKRDF_FLOAT32), m_samples(T * nBagCols, T * nBagRows, EKRDF_INT16),
      m_composite(2 * T - 1, 2 * T - 1, EKRDF_FLOAT32)
{
    // Sizes that cannot form a bag allocate nothing, which IsValid then reports.
    if (T > 1 && nBagRows > 0 && nBagCols > 0)
    {
        m_staging.CreateData();
        m_samples.CreateData();
        m_composite.CreateData();
    }
}

void EKTerrainBagWriter::Begin()
{
    m_staging.ZeroAll();
}

float* EKTerrainBagWriter::TileSamples(int nTile)
{
    // With T = 33, place 2 starts at sample 2178.
    return static_cast<float*>(m_staging.GetData()) + size_t(nTile) * size_t(m_nT) * size_t(m_nT);
}

void EKTerrainBagWriter::SetTile(int nTile, const EKTerrainData& tile)
{
    m_staging.CopyRasterData(nTile * m_nT * m_nT, &tile);
}

void EKTerrainBagWriter::SetTileFromGrid(int nTile, const EKTerrainData& grid, int nRow, int nCol)
{
    float* pTile = TileSamples(nTile);
    for (int v = 0; v < m_nT; ++v)
        for (int u = 0; u < m_nT; ++u)
            pTile[v * m_nT + u] = float(grid.GetValue(nRow + v, nCol + u));
}

bool EKTerrainBagWriter::AddParentTile(int nTile, int nRow, int nCol, const EKChildTileLoader& load)
{
    // South-west, south-east, north-west, north-east.
    std::unique_ptr<EKTerrainData> children[4];
    bool bAny = false;
    for (int q = 0; q < 4; ++q)
    {
        // Tile (5, 7) has the children (10, 14), (10, 15), (11, 14) and (11, 15), in that order.
        children[q].reset(load(2 * nRow + q / 2, 2 * nCol + q % 2));
        bAny = bAny || children[q];
    }
    if (!bAny)
        return false;
    // Neighbouring children share their edge samples.
    m_composite.ZeroAll();
    // With T = 33 the composite is 65 wide and the children start at 0 and 32, so sample 32
    // belongs to both neighbours.
    for (int q = 0; q < 4; ++q)
        if (children[q])
            m_composite.CopyRasterData((q / 2) * (m_nT - 1), (q % 2) * (m_nT - 1), children[q].get());
    const std::unique_ptr<EKTerrainData> parent(m_composite.GetBResampleTerrain(m_nT, m_nT, 1));
    if (!parent)
        return false;
    SetTile(nTile, *parent);
    return true;
}

bool EKTerrainBagWriter::Save(int nLevel, int nBagRow, int nBagCol, const EKBagTileSpan& span, int nTiles,
                              std::vector<unsigned char>& blob)
{
    const int nSamples = nTiles * m_nT * m_nT;
    const float* pHeights = static_cast<const float*>(m_staging.GetData());
    float fMaxAbs = 0.0f;
    // Infinities and NaNs are left out, since one of them would spoil the scale that all tiles of
    // the bag share.
    for (int n = 0; n < nSamples; ++n)
        if (std::isfinite(pHeights[n]))
            fMaxAbs = std::max(fMaxAbs, std::fabs(pHeights[n]));
    const float fScale = float(EKUtility::CalcTerrainBagScale(fMaxAbs));
    for (int n = 0; n < nSamples; ++n)
        m_samples.SetValue(n, double(pHeights[n] * fScale));

    EKTerrainTileBag bag(nLevel, nBagRow, nBagCol);
    bag.SetSampleSize(m_nT);
    bag.SetTileRows(span.Rows());
    bag.SetTileCols(span.Cols());
    bag.SetFirstTileRow(span.nFirstRow);
    bag.SetFirstTileCol(span.nFirstCol);
    bag.SetDataFormat(EKRDF_INT16);
    bag.SetScale(fScale);
    bag.SetData(m_samples.GetData(), uint32_t(nSamples) * uint32_t(m_samples.GetSampleBytes()));
    if (!bag.CompressData(TCT_ZLIB))
        return false;
    // The stream writes straight into this buffer, so it gets its full size beforehand and is cut
    // to the bytes written only after saving. When Save returns false its contents mean nothing.
    blob.resize(size_t(bag.GetCompressedSize()) + kSaveSlack);
    EKMemStream stream;
    if (!stream.Open(blob.data(), blob.size(), EKStreamWrite) || !bag.Save(stream))
        return false;
    blob.resize(size_t(stream.GetPosition()));
    return true;
}

} // namespace EKC
