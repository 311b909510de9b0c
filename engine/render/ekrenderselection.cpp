/*
 * Keeps a flat list of feature pointers, each paired with a flag, and searches it linearly.
 * AddFeature takes one reference for a new entry and whichever method drops the entry gives it
 * back, so references and entries stay in step. Index reads outside the list give null or 0.
 */
#include "ekrenderselection.h"

#include "ekfeature.h"

namespace EKC {

EKRenderSelection::~EKRenderSelection()
{
    Clear();
}

void EKRenderSelection::Clear()
{
    // The list is emptied before the first release, so code run by a release finds no entry for a
    // feature that may be gone.
    std::vector<Entry> entries;
    entries.swap(m_aEntries);
    for (const Entry& entry : entries)
        entry.feature->DecRef();
}

void EKRenderSelection::AddFeature(EKFeature* feature, int flag)
{
    if (!feature)
        return;
    for (Entry& entry : m_aEntries) {
        if (entry.feature == feature) {
            entry.flag = flag;
            return;
        }
    }
    feature->AddRef();
    m_aEntries.push_back(Entry{feature, flag});
}

bool EKRenderSelection::RemoveFeature(EKFeature* feature)
{
    for (size_t i = 0; i < m_aEntries.size(); ++i) {
        if (m_aEntries[i].feature == feature) {
            // Later entries move down by one, so indexes held by a caller shift.
            m_aEntries.erase(m_aEntries.begin() + i);
            feature->DecRef();
            return true;
        }
    }
    return false;
}

void EKRenderSelection::RemoveLayer(const EKLayer* layer)
{
    std::vector<Entry> kept;
    for (const Entry& entry : m_aEntries) {
        if (entry.feature->GetLayer() == layer)
            entry.feature->DecRef();
        else
            kept.push_back(entry);
    }
    m_aEntries.swap(kept);
}

EKFeature* EKRenderSelection::GetFeature(int index) const
{
    return index >= 0 && index < GetCount() ? m_aEntries[index].feature : nullptr;
}

int EKRenderSelection::GetFlag(int index) const
{
    return index >= 0 && index < GetCount() ? m_aEntries[index].flag : 0;
}

bool EKRenderSelection::Contains(const EKFeature* feature) const
{
    for (const Entry& entry : m_aEntries)
        if (entry.feature == feature)
            return true;
    return false;
}

} // namespace EKC
