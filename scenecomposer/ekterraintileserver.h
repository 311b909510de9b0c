// EKTerrainTileServer: a pyramid of terrain tile files on disk and how to find a point's tile.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKTileSTerrain;

// Tiles of level L are L0 / 2^L degrees wide and high, rows counted from latitude -90 and
// columns from longitude -180. A file holds sample size x sample size 16-bit samples.
class EKTerrainTileServer
{
public:
    EKTerrainTileServer() = default;
    // Every "." is removed from the extension.
    EKTerrainTileServer(const EKString& strUrl, double dL0TileSizeDeg, int nSampleSize, const EKString& strFileExt,
                        int nLevelCount, const EKString& strLocalPath, const EKString& strDataType, int nBeginLevel,
                        int nEndLevel, double dNorth, double dSouth, double dWest, double dEast);
    virtual ~EKTerrainTileServer() = default;

    EKTerrainTileServer(const EKTerrainTileServer&) = delete;
    EKTerrainTileServer& operator=(const EKTerrainTileServer&) = delete;

    double GetL0TileSizeDeg() const { return m_dL0TileSizeDeg; }
    int GetSampleSize() const { return m_nSampleSize; }
    int GetBeginLevel() const { return m_nBeginLevel; }
    int GetEndLevel() const { return m_nEndLevel; }
    double GetNorth() const { return m_dNorth; }
    double GetSouth() const { return m_dSouth; }
    double GetWest() const { return m_dWest; }
    double GetEast() const { return m_dEast; }
    EKString GetDataType() const { return m_strDataType; }

    // The level whose sample spacing suits the wanted samples per degree: at least 0, at most
    // the end level.
    int ComputeRequestLevel(double dSamplesPerDegree) const;
    // A record for the tile of the point at the level (the request), pointing at the finest
    // existing file from that level down to 0; no samples yet. The caller owns it.
    EKTileSTerrain* GetTileSTerrain(double dLat, double dLon, int nLevel) const;
    // The path of the tile file of (level, row, col).
    EKString GetTilePath(int nLevel, int nRow, int nCol) const;

protected:
    EKString m_strUrl;
    double m_dL0TileSizeDeg = 0.0;
    int m_nSampleSize = 0;
    int m_nLevelCount = 0;
    EKString m_strFileExt;
    EKString m_strLocalPath;
    EKString m_strDataType;
    int m_nBeginLevel = 0;
    int m_nEndLevel = 0;
    double m_dNorth = 90.0;
    double m_dSouth = -90.0;
    double m_dWest = -180.0;
    double m_dEast = 180.0;
};

} // namespace EKC
