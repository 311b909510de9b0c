// EKTerrainAccessorManager: the registry of terrain sources that the converters ask in turn.
#pragma once

#include "eklist.h"
#include "ekrect.h"

namespace EKC {

class EKTerrainAccessor;
class EKTileSTerrain;

// Owns its sources, asked in registration order.
class EKTerrainAccessorManager
{
public:
    EKTerrainAccessorManager() = default;
    virtual ~EKTerrainAccessorManager();

    EKTerrainAccessorManager(const EKTerrainAccessorManager&) = delete;
    EKTerrainAccessorManager& operator=(const EKTerrainAccessorManager&) = delete;

    virtual void SetRectFilledIn(const EKRect2d& rect);
    virtual void SetSmoothRangeFilledIn(double dRange);
    virtual EKRect2d GetRectFilledIn() { return m_rectFilledIn; }
    virtual double GetSmoothRangeFilledIn() { return m_dSmoothRange; }

    // Takes ownership; a null source is ignored.
    void AddTerrainAccessor(EKTerrainAccessor* pAccessor);
    // The first non-null answer of the sources.
    short* GetTerrainTile(int nLevel, int nRow, int nCol);
    EKTileSTerrain* GetTerrainTileAt(int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                                     int nSampleSize, float fScale);
    // The largest of the sources' end levels, 0 without sources.
    int ComputeSkyfoldEndLevel(int nSamples);
    // The smallest of the sources' start levels, 100 without sources.
    int ComputeSkyfoldStartLevel(int nSamples);
    void SetRestricRegion(const EKRect2d& rect);
    void SetUseRestricRegion(bool bUse);
    int GetCount() const { return m_accessors.GetCount(); }
    // Destroys every source.
    void Release();

private:
    EKList<EKTerrainAccessor*> m_accessors;
    EKRect2d m_rectFilledIn;
    double m_dSmoothRange = 0.0;
};

} // namespace EKC
