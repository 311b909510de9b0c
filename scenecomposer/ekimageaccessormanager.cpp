/*
 * Puts a list of image accessors behind one interface. Requests go through the list in the order
 * the accessors were added and stop at the first that succeeds, so that order is their priority.
 * Level queries ask every accessor and combine the answers. Restriction settings are stored here
 * and pushed to the accessors present at that moment, so accessors should be added before the
 * restriction is set.
 */
#include "ekimageaccessormanager.h"

#include <algorithm>

#include "ekimageaccessor.h"
#include "ekrestrictpolygons.h"

namespace EKC {

EKImageAccessorManager::~EKImageAccessorManager()
{
    // The accessors are deleted in the destructor body, while m_restrictFeatureList, to which they
    // may hold a pointer, still exists.
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        delete m_accessorList.GetNext(pos);
}

void EKImageAccessorManager::AddImageAccessor(EKImageAccessor* pAccessor)
{
    if (pAccessor)
        m_accessorList.AddTail(pAccessor);
}

bool EKImageAccessorManager::GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest,
                                          double dEast, int nCount, bool bFallback)
{
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
    {
        if (m_accessorList.GetNext(pos)->GetImageData(pImage, nLevel, dNorth, dSouth, dWest, dEast, nCount, bFallback))
            return true;
    }
    return false;
}

bool EKImageAccessorManager::GetImageData(EKImageData* pImage, int n1, int n2, int n3, int n4, bool b)
{
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
    {
        if (m_accessorList.GetNext(pos)->GetImageData(pImage, n1, n2, n3, n4, b))
            return true;
    }
    return false;
}

int EKImageAccessorManager::ComputeSkyfoldStartLevel(int nTileSize)
{
    // Starting from 0 keeps the result from rising above it: accessor levels 3 and 5 give 0, while
    // -2 and 3 give -2.
    int nLevel = 0;
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        nLevel = std::min(nLevel, m_accessorList.GetNext(pos)->ComputeSkyfoldStartLevel(nTileSize));
    return nLevel;
}

int EKImageAccessorManager::ComputeSkyfoldEndLevel(int nTileSize)
{
    // The mirror case never falls below 0: levels -2 and -1 give 0, while 3 and 5 give 5.
    int nLevel = 0;
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        nLevel = std::max(nLevel, m_accessorList.GetNext(pos)->ComputeSkyfoldEndLevel(nTileSize));
    return nLevel;
}

void EKImageAccessorManager::SetRestrictedRegion(const EKRect2d& region)
{
    m_restrictedRegion = region;
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        m_accessorList.GetNext(pos)->SetRestrictedRegion(region);
}

void EKImageAccessorManager::SetUseRestrictedRegion(bool bUse)
{
    m_bUseRestrictedRegion = bUse;
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        m_accessorList.GetNext(pos)->SetUseRestrictedRegion(bUse);
}

void EKImageAccessorManager::SetRestrictedRegions(EKFeatureList* pList)
{
    // The list and rectangle are emptied before collecting, so the new polygons replace the old
    // restriction instead of joining it.
    m_restrictFeatureList.Release(false);
    m_restrictedRegion.SetEmpty();
    AddFetureListToRestricRange(pList);
    for (auto pos = m_accessorList.GetHeadPosition(); !m_accessorList.IsEOF(pos);)
        m_accessorList.GetNext(pos)->SetRestrictFeatureList(&m_restrictFeatureList);
}

void EKImageAccessorManager::AddFetureListToRestricRange(EKFeatureList* pList)
{
    // Nothing is cleared here, so repeated calls build on the current list and rectangle; the
    // accessors are not told of the changed rectangle.
    EKRestrictPolygons::Collect(pList, m_restrictFeatureList, m_restrictedRegion);
}

void EKImageAccessorManager::AddFetureToRestricRange(EKFeature* pFeature)
{
    EKRestrictPolygons::Collect(pFeature, m_restrictFeatureList, m_restrictedRegion);
}

} // namespace EKC
