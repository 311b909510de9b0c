/*
 * Each terrain marks its raster dataset as attached from constructor to destructor, so the dataset
 * must outlive it.
 */
#include "ekterrain.h"

#include "ekfile.h"
#include "ekrasterdataset.h"
#include "ekscenehooks.h"

namespace EKC {

EKTerrain::EKTerrain(EKRasterDataset* dataset, const EKString& name)
    : m_pDataset(dataset), m_strName(name), m_strCaption(EKFile::GetTitle(name))
{
    m_pDataset->AttachTerrain();
}

EKTerrain::~EKTerrain()
{
    m_pDataset->DetachTerrain();
}

EKDataset* EKTerrain::GetDataset() const
{
    return m_pDataset;
}

EKRect2d EKTerrain::GetLatLonBounds() const
{
    return m_pDataset->GetLatLonBBox().GetGeoBounds();
}

void EKTerrain::SetVisible(bool visible)
{
    // Setting the current value again returns before the hook, so only a real switch is reported
    // as a scene change.
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    if (m_pHooks)
        m_pHooks->Changed();
}

} // namespace EKC
