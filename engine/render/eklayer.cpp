/*
 * Keeps the display state of one layer over a dataset and tells the scene, through its hooks, when
 * something shown changes. The setters that affect drawing pass through SetShown, which notifies
 * on a real change. The two history setters pass through ApplyHistoryDate, which hands a date to
 * the online source, has the tiles reloaded and then notifies. Without hooks the state still
 * changes, but nobody is told.
 */
#include "eklayer.h"

#include "ekdataset.h"
#include "ekfile.h"
#include "ekrasterdataset.h"
#include "ekscenehooks.h"
#include "ekzrcsource.h"

namespace EKC {

EKLayer::EKLayer(EKDataset* dataset, const EKString& name)
    : m_pDataset(dataset), m_strName(name), m_strCaption(EKFile::GetTitle(name))
{
    if (m_pDataset)
        m_pDataset->AttachLayer();
}

EKLayer::~EKLayer()
{
    // Balances the AttachLayer of the constructor, so the dataset must still exist here. An
    // adopted dataset does, because members are destroyed after this body has run.
    if (m_pDataset)
        m_pDataset->DetachLayer();
}

int EKLayer::GetType() const
{
    // The cast of a null dataset gives null, so a layer without one is unusable, as is a terrain
    // raster.
    auto* raster = dynamic_cast<EKRasterDataset*>(m_pDataset);
    return raster && !raster->IsTerrain() ? EKLT_IMAGE : EKLT_UNUSABLE;
}

bool EKLayer::IsGeLayer() const
{
    // Each cast yields null when the data is of another kind. A true result therefore implies a
    // non-null dataset, which ApplyHistoryDate relies on.
    auto* raster = dynamic_cast<EKRasterDataset*>(m_pDataset);
    auto* online = raster ? dynamic_cast<EKZrcSource*>(raster->GetRasterSource()) : nullptr;
    return online && !online->IsTerrain() && online->GetDefinition()->GetGridKind() == EKZrcDefinition::EKZG_SYSTEM;
}

void EKLayer::SetHistroyDataUsed(bool used)
{
    m_bHistroyDataUsed = used;
    ApplyHistoryDate();
}

void EKLayer::SetDataTime(const EKTime& time)
{
    m_dataTime = time;
    // Stays set from here on; switching history off keeps the date for when it is switched on
    // again.
    m_bDataTimeChosen = true;
    ApplyHistoryDate();
}

void EKLayer::ApplyHistoryDate()
{
    if (!IsGeLayer())
        return;
    EKString date;
    // The date stays empty unless the switch is on and a date was chosen, and empty selects the
    // current tiles. 7 March 2020 becomes "20200307".
    if (m_bHistroyDataUsed && m_bDataTimeChosen)
        date.Format("%04d%02d%02d", m_dataTime.GetYear(), m_dataTime.GetMonth(), m_dataTime.GetDay());
    const EKString& path = m_pDataset->GetDataPath();
    // Compared with the date the source holds for this path, so setting the same day again, or
    // choosing a date while the switch is off, does not reload tiles needlessly.
    if (EKZrcSource::GetHistoryDate(path) == date)
        return;
    // The new date goes in before the reload, so tiles requested by it are asked for with that
    // date.
    EKZrcSource::SetHistoryDate(path, date);
    if (m_pHooks)
        m_pHooks->ReloadTiles(this);
    NotifyChanged();
}

EKRect2d EKLayer::GetLatLonBounds() const
{
    return m_pDataset ? m_pDataset->GetLatLonBBox().GetGeoBounds() : EKRect2d();
}

// Stores the value as given, without a range check, and skips the notification when it equals the
// old one. Setters whose fields do not go through here, such as SetSelectable, do not notify.
template <class T>
void EKLayer::SetShown(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    NotifyChanged();
}

void EKLayer::SetVisible(bool visible)
{
    SetShown(m_bVisible, visible);
}

void EKLayer::SetOnlyShowMostNearRange(bool only)
{
    SetShown(m_bOnlyShowMostNearRange, only);
}

void EKLayer::SetOpaque(float opaque)
{
    SetShown(m_fOpaque, opaque);
}

void EKLayer::SetMaxVisibleAltitude(double altitude)
{
    SetShown(m_dMaxVisibleAltitude, altitude);
}

void EKLayer::SetMinVisibleAltitude(double altitude)
{
    SetShown(m_dMinVisibleAltitude, altitude);
}

void EKLayer::SetObjectMaxVisibleDistance(double distance)
{
    SetShown(m_dObjectMaxVisibleDistance, distance);
}

void EKLayer::SetObjectMinVisibleDistance(double distance)
{
    SetShown(m_dObjectMinVisibleDistance, distance);
}

void EKLayer::SetObjectMaxVisiblePixelSize(float size)
{
    SetShown(m_fObjectMaxVisiblePixelSize, size);
}

void EKLayer::SetObjectMinVisiblePixelSize(float size)
{
    SetShown(m_fObjectMinVisiblePixelSize, size);
}

bool EKLayer::Save()
{
    return false;
}

bool EKLayer::SaveAs(const EKString&)
{
    return false;
}

bool EKLayer::SaveAs(const EKString&, const EKString&, int)
{
    return false;
}

bool EKLayer::AddFeature(EKFeature*)
{
    return false;
}

bool EKLayer::AddFeatures(const EKFeatureArray&)
{
    return false;
}

EKFeatureRenderer* EKLayer::AddFeature2Folder(EKFeatureFolder*, EKFeature*)
{
    return nullptr;
}

void EKLayer::GetAllFeature(EKFeatureArray&, bool)
{
}

bool EKLayer::RemoveFeature(EKFeature*)
{
    return false;
}

void EKLayer::RemoveAllFeature()
{
}

void EKLayer::GetFeatureByName(EKFeatureList&, const EKString&, bool)
{
}

void EKLayer::FindFeaturesInPolygon(EKFeatureList&, EKGeoPolygon3D*, bool)
{
}

void EKLayer::AdoptDataset(std::unique_ptr<EKDataset> dataset)
{
    // Takes over ownership and leaves m_pDataset as the constructor set it, so the layer should
    // have been constructed over this same dataset.
    m_pOwnedDataset = std::move(dataset);
}

void EKLayer::NotifyChanged() const
{
    if (m_pHooks)
        m_pHooks->Changed();
}

void EKLayer::NotifyModelReplacing()
{
    if (m_pHooks)
        m_pHooks->ForgetPageLOD(this);
}

void EKLayer::NotifyRemoving(const EKFeatureArray* features)
{
    // EKLayers::RemoveLayer calls the same hook with a null list when the whole layer goes.
    if (m_pHooks)
        m_pHooks->BeforeRemove(this, features);
}

} // namespace EKC
