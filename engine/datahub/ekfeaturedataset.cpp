/*
 * Wraps a vector source as a dataset: fields, features, saving and the modified flag are passed to
 * the source, so there is no second copy to keep in step. Adding is the exception, as features
 * already stored elsewhere go straight into the source's list to keep their IDs.
 */
#include "ekfeaturedataset.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"

namespace EKC {

EKFeatureDataset::EKFeatureDataset(const EKString& dataPath, std::unique_ptr<EKVectorSource> source)
    : EKDataset(dataPath), m_pSource(std::move(source))
{
    // The extents are copied once, so the source should be opened before it is passed in. They are
    // read through m_pSource because the parameter has been moved from and is null by now.
    SetLatLonBBox(m_pSource->GetLatLonBBox());
    SetGeoBBox(m_pSource->GetGeoBBox());
}

EKFeatureDataset::~EKFeatureDataset() = default;

EKFieldAttrs* EKFeatureDataset::GetFields()
{
    return m_pSource->GetFields();
}

EKFeatureList* EKFeatureDataset::GetAllFeature()
{
    return m_pSource->GetAllFeature();
}

int64_t EKFeatureDataset::GetMaxFeatureID() const
{
    return m_pSource->GetMaxID();
}

bool EKFeatureDataset::AddField(const EKFieldAttr& attr)
{
    return m_pSource->AddField(attr);
}

bool EKFeatureDataset::DeleteField(const EKString& name)
{
    return m_pSource->DeleteField(name);
}

bool EKFeatureDataset::AddFeature(EKFeature* feature)
{
    if (!feature)
        return false;
    // A floating feature has no home yet, so the source may number it and place it.
    if (feature->IsFloating())
    {
        m_pSource->AddFeature(feature);
        return true;
    }
    // The source's AddFeature renumbers; a shared feature keeps the IDs of its first layer.
    if (!m_pSource->GetAllFeature())
        m_pSource->AddFeatures(EKFeatureArray());
    EKFeatureList* target = m_pSource->GetAllFeature();
    EKFeature* tail = target->GetTail();
    // If the list ends with a folder, the feature goes inside it; with an empty list or a plain
    // last feature it goes to the top level.
    if (tail && tail->GetType() == EKFeature::TYPE_FOLDER)
        target = static_cast<EKFeatureFolder*>(tail)->GetFeatureList();
    target->AddTail(feature, true);
    // The list was changed behind the source's back, so the flag has to be set by hand.
    m_pSource->SetModified(true);
    return true;
}

bool EKFeatureDataset::Save()
{
    return m_pSource->Save();
}

bool EKFeatureDataset::SaveAs(const EKString& path)
{
    return m_pSource->SaveAs(path, nullptr, nullptr);
}

// The unnamed flag is ignored. The data is written first, so false can also mean that the data was
// saved but the projection file was not.
bool EKFeatureDataset::SaveAs(const EKString& dataPath, const EKString& prjPath, int)
{
    if (!SaveAs(dataPath))
        return false;
    if (prjPath.IsEmpty())
        return true;
    const EKString text = m_pSource->ExportProjToEsriPrj();
    if (text.IsEmpty())
    {
        // The data itself is written; a source without a coordinate system has no text to add.
        EKFile::WriteLogInfo("EKFeatureDataset: %s has no projection to write to %s", GetDataPath().Cstr(),
                             prjPath.Cstr());
        return true;
    }
    return EKFile::WriteReplacing(prjPath, text.Cstr(), (size_t)text.GetLength());
}

} // namespace EKC
