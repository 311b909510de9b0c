// EKTerrainAccessor: base of the terrain sources; samples a request rectangle from tile files.
#pragma once

#include "ekrect.h"
#include "ekstring.h"
#include "ektilesdatacache.h"

namespace EKC {

class EKTerrainTileServer;
class EKTileSTerrain;

// Owns a tile server and a cache of terrain records. Inside the filled-in rectangle samples take
// the fixed value 50; with the restriction on, samples outside the restriction region stay 0.
class EKTerrainAccessor
{
public:
    EKTerrainAccessor() = default;
    virtual ~EKTerrainAccessor();

    EKTerrainAccessor(const EKTerrainAccessor&) = delete;
    EKTerrainAccessor& operator=(const EKTerrainAccessor&) = delete;

    // One source tile resampled to 33 x 33 in a buffer the source owns and reuses, or none.
    virtual short* GetTerrainTile(int nLevel, int nRow, int nCol) = 0;
    // The samples of one tile file as a new array the caller owns, or none.
    virtual short* GetTerrainTileData(int nLevel, int nRow, int nCol) = 0;
    // An n x n grid over the rectangle (row 0 at the south, column 0 at the west), heights times
    // the scale; none when nothing was filled in or non-zero. The caller owns the result.
    virtual EKTileSTerrain* GetTerrainTileAt(int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                                             int nSampleSize, float fScale);
    virtual EKString GetName() { return m_strName; }
    // The levels of the globe's grid (level 0 spanning 180 degrees) at which a tile of nSamples
    // samples has the spacing of the source's finest and coarsest level; 0 without a server.
    virtual int ComputeSkyfoldEndLevel(int nSamples);
    virtual int ComputeSkyfoldStartLevel(int nSamples);
    virtual void SetRectFilledIn(const EKRect2d& rect);
    virtual void SetSmoothRangeFilledIn(double dRange);
    virtual EKRect2d GetRectFilledIn() { return m_rectFilledIn; }
    virtual double GetSmoothRangeFilledIn() { return m_dSmoothRange; }

    void SetRestricRegion(const EKRect2d& rect) { m_rectRestric = rect; }
    void SetUseRestricRegion(bool bUse) { m_bUseRestric = bUse; }

protected:
    EKTerrainTileServer* m_pTileServer = nullptr;
    EKString m_strName;
    EKTileSDataCache m_tileCache;
    EKRect2d m_rectFilledIn;
    double m_dSmoothRange = 0.0;
    // The filled-in rectangle grown by the smoothing range; for derived sources.
    EKRect2d m_rectGrown;
    bool m_bUseRestric = false;
    EKRect2d m_rectRestric;

private:
    struct Request;
    int ComputeSkyfoldLevel(int nSamples, int nServerLevel) const;
    // The cache entry of the request-level tile holding the point, read on a miss.
    EKTileSDataCacheEntry* LookUpTile(double dLat, double dLon, int nRequestLevel);
    // Fills the whole grid from one record; none when the record holds no data.
    EKTileSTerrain* FillFromTile(Request& request, const EKTileSTerrain* pRecord) const;
    // Fills the whole grid from one record that every sample takes.
    EKTileSTerrain* FillRows(Request& request, const EKTileSTerrain* pRecord) const;
    static EKTileSTerrain* Finish(Request& request);
};

} // namespace EKC
