#include "ekedithistory.h"

#include "ekfeature.h"

namespace EKC {

EKEditHistory::~EKEditHistory()
{
    Clear();
}

void EKEditHistory::AddElem(EKLayer* layer, EKFeature* oldFeature, EKFeature* newFeature, int type)
{
    if (oldFeature)
        oldFeature->AddRef();
    if (newFeature)
        newFeature->AddRef();
    m_aElems.push_back(Elem{layer, oldFeature, newFeature, type});
}

const EKEditHistory::Elem* EKEditHistory::GetElem(int index) const
{
    return index >= 0 && index < GetCount() ? &m_aElems[index] : nullptr;
}

void EKEditHistory::Release(const Elem& elem)
{
    if (elem.oldFeature)
        elem.oldFeature->DecRef();
    if (elem.newFeature)
        elem.newFeature->DecRef();
}

void EKEditHistory::Clear()
{
    std::vector<Elem> elems;
    elems.swap(m_aElems);
    for (const Elem& elem : elems)
        Release(elem);
}

void EKEditHistory::RemoveLayer(const EKLayer* layer)
{
    std::vector<Elem> kept;
    for (const Elem& elem : m_aElems) {
        if (elem.layer == layer)
            Release(elem);
        else
            kept.push_back(elem);
    }
    m_aElems.swap(kept);
}

} // namespace EKC
