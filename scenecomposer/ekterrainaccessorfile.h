// EKTerrainAccessorFile: a terrain source over a folder of raw Int16 tile files described by
// a small "DataDefine" XML file, fetching missing tiles from the description's net path.
#pragma once

#include <vector>

#include "ekstring.h"
#include "ekterrainaccessor.h"

namespace EKC {

// Tile (L, R, C) is "<local>/L/RRRR/RRRR_CCCC.<ext>": FileSize² little-endian Int16 samples, row 0
// at the north. A missing tile is fetched once from the net path and kept; a fetch that fails
// or brings a body of the wrong length leaves "<same path>.dat", after which the tile counts as
// unavailable. Not thread-safe: the resampled answer lives in the source, so threads each use
// their own source.
class EKTerrainAccessorFile : public EKTerrainAccessor
{
public:
    // Downloads url into path; true only when the whole answer is at path.
    typedef bool (*FetchFunc)(const EKString& strUrl, const EKString& strPath);

    EKTerrainAccessorFile() = default;
    ~EKTerrainAccessorFile() override;

    // Reads the description and makes a new tile server. False, with nothing changed, when it
    // does not load, or when its FileSize cannot size a tile (0 means 150).
    bool OpenDataset(const EKString& strPath);
    // The path of an existing tile file, fetched when needed; empty when the tile is not
    // available.
    EKString GetLocalPath(int nLevel, int nRow, int nCol);
    // FileSize² samples in a new array the caller owns, zero where the file fell short; none
    // without a server or file.
    short* GetTerrainTileData(int nLevel, int nRow, int nCol) override;
    // The tile resampled to 33 × 33 (nearest sample, raw row 0 first) in the source's own
    // array, which the next call overwrites; none for a missing or short file.
    short* GetTerrainTile(int nLevel, int nRow, int nCol) override;
    // Reads raw tile size² samples into the raw array (zeroed first); false on a short read.
    bool ReadTerrainFile(const EKString& strPath);
    void ResampleActualTerrainData();

    int GetFileSize() const { return m_nFileSize; }
    int GetRawTileSize() const { return m_nRawTileSize; }
    const EKString& GetLocalFolder() const { return m_strLocalFolder; }
    const EKString& GetNetPath() const { return m_strNetPath; }
    int GetLevelBegin() const { return m_nLevelBegin; }
    int GetLevelEnd() const { return m_nLevelEnd; }

    // The address of a tile: the net path followed by the tile's path relative to the local
    // folder, with "http://" in front when the net path names no scheme.
    static EKString BuildAddress(const EKString& strNetPath, const EKString& strRelativePath);
    // Replaces the download step for every source (null restores EKNetGetch::RequestFile2).
    static void SetFetchFunction(FetchFunc pFunc);

private:
    // Fetches the tile into its path; false (and a marker written) when that fails.
    bool FetchTile(const EKString& strTilePath);
    void MakeArrays();

    EKString m_strNetPath;
    EKString m_strFileExt;
    int m_nFileSize = 0;
    int m_nLevelBegin = 0;
    int m_nLevelEnd = 0;
    EKString m_strLocalFolder;
    double m_dNorth = 0.0;
    double m_dSouth = 0.0;
    double m_dWest = 0.0;
    double m_dEast = 0.0;
    double m_dL0LonDeg = 0.0;
    double m_dL0LatDeg = 0.0;
    std::vector<short> m_resampled;
    std::vector<short> m_raw;
    int m_nRawTileSize = 150;
};

} // namespace EKC
