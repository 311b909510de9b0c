/*
 * Keeps partly filled tiles between strips in two owning lists, one for tiles held in memory and
 * one for tiles handed to disk. Add picks the list from the memory count alone, while Find and
 * Remove search memory before files. A tile never moves between the lists, so one that has been
 * read back still counts as a file tile. The row range is a snapshot taken by CalcHalfRowRange,
 * which has to run again after tiles are added or removed.
 */
#include "ekhalfrastercache.h"

#include <algorithm>

#include "ekhalftilerasterdata.h"

namespace EKC {

EKHalfRasterCache::~EKHalfRasterCache()
{
    RemoveAll();
}

void EKHalfRasterCache::Add(EKHalfTileRasterData* pTile)
{
    if (!pTile)
        return;
    // The test runs before insertion: with a limit of 20, the 21st tile still sees 20 and stays in
    // memory, and the 22nd sees 21 and is spilled.
    if (int(m_memTiles.size()) > m_nMaxMemTiles)
    {
        pTile->m_strTempFile = m_strTempDataDir + EKString().Format("r%d_c%d_half.tmp", pTile->m_nRow, pTile->m_nCol);
        // A tile whose file could not be written keeps its data; Load then finds it in memory.
        pTile->Save();
        m_fileTiles.emplace_back(pTile);
    }
    else
    {
        m_memTiles.emplace_back(pTile);
    }
}

int EKHalfRasterCache::Find(EKHalfTileRasterData*& pTile, int nRow, int nCol) const
{
    auto match = [&](const std::unique_ptr<EKHalfTileRasterData>& tile) {
        return tile->m_nRow == nRow && tile->m_nCol == nCol;
    };
    auto it = std::find_if(m_memTiles.begin(), m_memTiles.end(), match);
    if (it != m_memTiles.end())
    {
        pTile = it->get();
        return 2;
    }
    it = std::find_if(m_fileTiles.begin(), m_fileTiles.end(), match);
    if (it != m_fileTiles.end())
    {
        pTile = it->get();
        return 3;
    }
    pTile = nullptr;
    return 0;
}

bool EKHalfRasterCache::RemoveFrom(Tiles& tiles, int nRow, int nCol)
{
    auto it = std::find_if(tiles.begin(), tiles.end(), [&](const std::unique_ptr<EKHalfTileRasterData>& tile) {
        return tile->m_nRow == nRow && tile->m_nCol == nCol;
    });
    if (it == tiles.end())
        return false;
    // Erasing destroys the tile, so a pointer that Find gave out for it dangles from here on.
    tiles.erase(it);
    return true;
}

unsigned char EKHalfRasterCache::Remove(int nRow, int nCol)
{
    return RemoveFrom(m_memTiles, nRow, nCol) || RemoveFrom(m_fileTiles, nRow, nCol);
}

unsigned char EKHalfRasterCache::RemoveHalfImgFile(int nRow, int nCol)
{
    return RemoveFrom(m_fileTiles, nRow, nCol);
}

void EKHalfRasterCache::RemoveAll()
{
    m_memTiles.clear();
    m_fileTiles.clear();
}

void EKHalfRasterCache::CalcHalfRowRange()
{
    m_nBeginHalfRow = -1;
    m_nEndHalfRow = -1;
    // Without this flag the minimum would stay at -1, below every real row; rows 7, 4 and 9 give 4
    // to 9.
    bool bFirst = true;
    for (const Tiles* tiles : {&m_memTiles, &m_fileTiles})
    {
        for (const auto& tile : *tiles)
        {
            if (bFirst || tile->m_nRow < m_nBeginHalfRow)
                m_nBeginHalfRow = tile->m_nRow;
            if (bFirst || tile->m_nRow > m_nEndHalfRow)
                m_nEndHalfRow = tile->m_nRow;
            bFirst = false;
        }
    }
}

unsigned char EKHalfRasterCache::IsInHalfRowRange(int nRow) const
{
    return m_nBeginHalfRow <= nRow && nRow <= m_nEndHalfRow;
}

} // namespace EKC
