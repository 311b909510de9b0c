// EKHalfRasterCache: one worker's half tiles, the first ones in memory, the rest in files.
#pragma once

#include <memory>
#include <vector>

#include "ekstring.h"

namespace EKC {

class EKHalfTileRasterData;

// Owns the half tiles of one worker (not shared between threads). Beyond 21 tiles in memory a
// new tile is saved at once to "<temp dir>r<row>_c<col>_half.tmp" and read back only when its
// strip comes.
class EKHalfRasterCache
{
public:
    EKHalfRasterCache() = default;
    ~EKHalfRasterCache();

    EKHalfRasterCache(const EKHalfRasterCache&) = delete;
    EKHalfRasterCache& operator=(const EKHalfRasterCache&) = delete;

    // A folder path ending in a separator.
    void SetTempDataDir(const EKString& strDir) { m_strTempDataDir = strDir; }

    // Takes the tile.
    void Add(EKHalfTileRasterData* pTile);
    // 2 with the tile when it is in memory, 3 when it is in a file (call its Load), 0 (null)
    // when there is none.
    int Find(EKHalfTileRasterData*& pTile, int nRow, int nCol) const;
    // Deletes the first tile of that row and column (memory first), with its file.
    unsigned char Remove(int nRow, int nCol);
    // The same among the tiles in files only.
    unsigned char RemoveHalfImgFile(int nRow, int nCol);
    void RemoveAll();

    // The lowest and highest row of all tiles; -1 and -1 when the cache is empty.
    void CalcHalfRowRange();
    unsigned char IsInHalfRowRange(int nRow) const;
    int GetBeginHalfRow() const { return m_nBeginHalfRow; }
    int GetEndHalfRow() const { return m_nEndHalfRow; }
    void SetBeginHalfRow(int nRow) { m_nBeginHalfRow = nRow; }
    void SetEndHalfRow(int nRow) { m_nEndHalfRow = nRow; }

private:
    typedef std::vector<std::unique_ptr<EKHalfTileRasterData>> Tiles;

    static bool RemoveFrom(Tiles& tiles, int nRow, int nCol);

    int m_nMaxMemTiles = 20;
    EKString m_strTempDataDir;
    int m_nBeginHalfRow = -1;
    int m_nEndHalfRow = -1;
    Tiles m_fileTiles;
    Tiles m_memTiles;
};

} // namespace EKC
