/*
 * Keeps one renderer per non-folder feature in step with the dataset's feature tree. Subtrees are
 * flattened by CollectTree, and Adopt or Release then works through the flat list. The vector
 * m_renderers owns the renderers and m_rendererIndex maps a feature to its position there, so the
 * two must change together. Additions reach the dataset before they are adopted; removals notify
 * first, then release the renderers, then detach from the source.
 */
#include "ekfeaturelayer.h"

#include "ekfeature.h"
#include "ekfeaturecachedataset.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"

namespace EKC {

namespace {

// item followed by every item below it, depth first.
void CollectTree(EKFeature* item, EKFeatureArray& out)
{
    out.Add(item);
    if (item->GetType() != EKFeature::TYPE_FOLDER)
        return;
    const EKFeatureList* children = static_cast<EKFeatureFolder*>(item)->GetFeatureList();
    for (EKFeatureList::POSITION pos = children->GetHeadPosition(); !children->IsEOF(pos);)
        CollectTree(children->GetNext(pos), out);
}

// A null list adds nothing, so callers pass the dataset's list unchecked.
void CollectTree(const EKFeatureList* list, EKFeatureArray& out)
{
    if (!list)
        return;
    for (EKFeatureList::POSITION pos = list->GetHeadPosition(); !list->IsEOF(pos);)
        CollectTree(list->GetNext(pos), out);
}

} // namespace

EKFeatureLayer::EKFeatureLayer(EKFeatureDataset* dataset, const EKString& name)
    : EKLayer(dataset, name), m_pFeatures(dataset)
{
    EKFeatureArray items;
    CollectTree(m_pFeatures->GetAllFeature(), items);
    for (EKint i = 0; i < items.GetSize(); ++i)
        Adopt(items[i]);
}

EKFeatureLayer::~EKFeatureLayer()
{
    // Features can outlive the layer, so their pointers back to it are cleared here; the dataset
    // must still be alive for this walk.
    EKFeatureArray items;
    CollectTree(m_pFeatures->GetAllFeature(), items);
    Release(items);
}

bool EKFeatureLayer::Save()
{
    if (!m_pFeatures->Save())
        return false;
    SetModified(false);
    return true;
}

bool EKFeatureLayer::SaveAs(const EKString& path)
{
    return m_pFeatures->SaveAs(path);
}

bool EKFeatureLayer::SaveAs(const EKString& dataPath, const EKString& prjPath, int nFlag)
{
    return m_pFeatures->SaveAs(dataPath, prjPath, nFlag);
}

bool EKFeatureLayer::AddFeature(EKFeature* feature)
{
    // Holds is asked before the dataset, so a duplicate is turned down without touching the stored
    // list.
    if (!feature || Holds(feature) || !m_pFeatures->AddFeature(feature))
        return false;
    EKFeatureArray items;
    CollectTree(feature, items);
    for (EKint i = 0; i < items.GetSize(); ++i)
        Adopt(items[i]);
    Changed();
    return true;
}

bool EKFeatureLayer::AddFeatures(const EKFeatureArray& features)
{
    bool all = true;
    // The call stands left of && so that it runs even after a failure: for {a, null, b} both a and
    // b are tried and the result is false.
    for (EKint i = 0; i < features.GetSize(); ++i)
        all = AddFeature(features[i]) && all;
    return all;
}

EKFeatureRenderer* EKFeatureLayer::AddFeature2Folder(EKFeatureFolder* folder, EKFeature* feature)
{
    if (!folder || !feature || folder == feature || folder->GetType() != EKFeature::TYPE_FOLDER || !Holds(folder) ||
        Holds(feature))
        return nullptr;
    if (feature->IsFloating())
    {
        // Numbered from the source's counter like any added feature, then moved into place.
        m_pFeatures->AddFeature(feature);
        // This extra reference keeps the feature alive between leaving the top-level list and
        // entering the folder's.
        feature->AddRef();
        m_pFeatures->GetAllFeature()->RemoveFeature(feature, true);
        folder->GetFeatureList()->AddTail(feature, true);
        feature->DecRef();
    }
    else
    {
        // This path bypasses the dataset's AddFeature, which keeps the feature's IDs, so the
        // dataset is marked modified by hand.
        folder->GetFeatureList()->AddTail(feature, true);
        m_pFeatures->SetModified(true);
    }
    EKFeatureArray items;
    CollectTree(feature, items);
    for (EKint i = 0; i < items.GetSize(); ++i)
        Adopt(items[i]);
    Changed();
    // Null here does not mean failure when feature is a folder: it was added, but Adopt makes no
    // renderer for folders.
    return FindRenderer(feature);
}

void EKFeatureLayer::GetAllFeature(EKFeatureArray& out, bool recursive)
{
    m_pFeatures->GetVectorSource()->GetAllFeature(out, recursive);
}

bool EKFeatureLayer::RemoveFeature(EKFeature* feature)
{
    if (!feature || !Holds(feature))
        return false;
    EKFeatureArray items;
    CollectTree(feature, items);
    // Listeners are told while the renderers and the layer pointers are still in place.
    NotifyRemoving(&items);
    // The renderers hold references too; they go first so the detach below can free it.
    Release(items);
    m_pFeatures->GetVectorSource()->RemoveFeature(feature);
    m_pFeatures->SetModified(true);
    // Floating after the detach means nothing holds the feature any more, so the caller's pointer
    // is dead once this returns.
    if (feature->IsFloating())
        delete feature;
    Changed();
    return true;
}

void EKFeatureLayer::RemoveAllFeature()
{
    EKFeatureArray items;
    CollectTree(m_pFeatures->GetAllFeature(), items);
    // An already empty layer sends no notification and is not marked modified.
    if (items.GetSize() == 0)
        return;
    NotifyRemoving(&items);
    Release(items);
    m_pFeatures->GetVectorSource()->RemoveAllFeature();
    Changed();
}

void EKFeatureLayer::GetFeatureByName(EKFeatureList& out, const EKString& name, bool recursive)
{
    m_pFeatures->GetVectorSource()->GetFeatureByName(out, name, recursive);
}

void EKFeatureLayer::FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* polygon, bool recursive)
{
    m_pFeatures->GetVectorSource()->FindFeaturesInPolygon(out, polygon, recursive);
}

EKFeatureRenderer* EKFeatureLayer::GetRendererAt(int index) const
{
    // An index is good only until the next removal, because Release moves the last renderer into
    // the gap.
    return index >= 0 && index < (int)m_renderers.size() ? m_renderers[index].get() : nullptr;
}

EKFeatureRenderer* EKFeatureLayer::FindRenderer(const EKFeature* feature) const
{
    auto it = m_rendererIndex.find(feature);
    return it == m_rendererIndex.end() ? nullptr : m_renderers[it->second].get();
}

void EKFeatureLayer::Adopt(EKFeature* item)
{
    // Pointers already set are kept, so a feature shared with another layer stays with its first
    // one.
    if (!item->GetLayer())
        item->SetLayer(this);
    if (!item->GetDataset())
        item->SetDataset(m_pFeatures);
    if (item->GetType() == EKFeature::TYPE_FOLDER || m_rendererIndex.count(item))
        return;
    // The size before the push is the new renderer's position: with three renderers, the new one
    // gets index 3.
    m_rendererIndex.emplace(item, m_renderers.size());
    m_renderers.push_back(std::make_unique<EKFeatureRenderer>(item, this));
}

void EKFeatureLayer::Release(const EKFeatureArray& items)
{
    for (EKint i = 0; i < items.GetSize(); ++i)
    {
        EKFeature* item = items[i];
        // A shared feature may belong to another layer, whose pointer must survive.
        if (item->GetLayer() == this)
            item->SetLayer(nullptr);
        if (item->GetDataset() == m_pFeatures)
            item->SetDataset(nullptr);
        auto it = m_rendererIndex.find(item);
        if (it == m_rendererIndex.end())
            continue;
        // Swap with the last renderer so removal stays constant time.
        const size_t index = it->second;
        m_rendererIndex.erase(it);
        // With four renderers and index 1 removed, renderer 3 moves to 1, its map entry becomes 1,
        // and the pop destroys the removed one. The last renderer needs no swap.
        if (index + 1 != m_renderers.size())
        {
            m_renderers[index].swap(m_renderers.back());
            m_rendererIndex[m_renderers[index]->GetFeature()] = index;
        }
        m_renderers.pop_back();
    }
}

bool EKFeatureLayer::Holds(const EKFeature* item) const
{
    // Folders have no renderer, so they alone need the slower walk through the tree. The item must
    // not be null; callers check that first.
    if (m_rendererIndex.count(item))
        return true;
    if (item->GetType() != EKFeature::TYPE_FOLDER)
        return false;
    EKFeatureArray items;
    CollectTree(m_pFeatures->GetAllFeature(), items);
    for (EKint i = 0; i < items.GetSize(); ++i)
        if (items[i] == item)
            return true;
    return false;
}

void EKFeatureLayer::Changed()
{
    SetModified(true);
    NotifyChanged();
}

int EKFeatureLayer::GetType() const
{
    return dynamic_cast<const EKFeatureCacheDataset*>(GetDataset()) ? EKLT_FEATURE_CACHE : EKLT_FEATURE;
}

} // namespace EKC
