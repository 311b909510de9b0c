// EKImageAccessorManager: several image accessors asked in turn, with one restriction.
#pragma once

#include "eklist.h"
#include "ekfeaturelist.h"
#include "ekrect.h"

namespace EKC {

class EKFeature;
class EKImageAccessor;
class EKImageData;

// Owns its accessors (deleted with it) and hands each the restriction it is given.
class EKImageAccessorManager
{
public:
    EKImageAccessorManager() = default;
    virtual ~EKImageAccessorManager();

    EKImageAccessorManager(const EKImageAccessorManager&) = delete;
    EKImageAccessorManager& operator=(const EKImageAccessorManager&) = delete;

    // Takes the accessor; null is ignored.
    void AddImageAccessor(EKImageAccessor* pAccessor);
    int GetCount() const { return m_accessorList.GetCount(); }

    // True at the first accessor that answers; false when none does or there are none.
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback);
    bool GetImageData(EKImageData* pImage, int n1, int n2, int n3, int n4, bool b);
    // 0 without accessors; else the smallest (start) or largest (end) of 0 and the accessors'.
    int ComputeSkyfoldStartLevel(int nTileSize);
    int ComputeSkyfoldEndLevel(int nTileSize);

    // Both are copied into every accessor held now.
    void SetRestrictedRegion(const EKRect2d& region);
    void SetUseRestrictedRegion(bool bUse);
    // Collects the polygons of the list (folders entered to any depth); the rectangle becomes
    // the union of their bounds. The accessors get the polygon list, not the rectangle.
    void SetRestrictedRegions(EKFeatureList* pList);
    void AddFetureListToRestricRange(EKFeatureList* pList);
    void AddFetureToRestricRange(EKFeature* pFeature);

    const EKRect2d& GetRestrictedRegion() const { return m_restrictedRegion; }
    bool IsUseRestrictedRegion() const { return m_bUseRestrictedRegion; }
    const EKFeatureList& GetRestrictFeatureList() const { return m_restrictFeatureList; }

private:
    EKList<EKImageAccessor*> m_accessorList;
    EKRect2d m_restrictedRegion;
    bool m_bUseRestrictedRegion = false;
    EKFeatureList m_restrictFeatureList;
};

} // namespace EKC
