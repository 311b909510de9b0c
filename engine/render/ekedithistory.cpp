/*
 * Keeps a linear undo list in which elements below m_nPosition are done and the rest undone.
 * AddElem cuts off the undone tail and appends, while Undo and Redo move the position only after
 * the step went through. Modify elements assign a saved copy into the live feature; add elements
 * take the feature out of its layer or put it back. Elem's destructor does not drop the reference
 * on its target, so Release must run before an element is destroyed.
 */
#include "ekedithistory.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekrenderargs.h"

namespace EKC {

// Defined here because the unique_ptr members need the complete EKFeature type.
EKEditHistory::Elem::Elem() = default;
EKEditHistory::Elem::~Elem() = default;

EKEditHistory::~EKEditHistory()
{
    Clear();
}

bool EKEditHistory::LayerHolds(const EKLayer* layer, const EKFeature* feature)
{
    // A layer of another kind, or a null one, casts to null and so holds nothing.
    auto* features = dynamic_cast<const EKFeatureLayer*>(layer);
    return features && feature && features->FindRenderer(feature);
}

bool EKEditHistory::AddElem(EKLayer* layer, EKFeature* oldFeature, EKFeature* newFeature, int type)
{
    if (type != EDIT_MODIFY && type != EDIT_ADD)
        return false;
    // The layer must already hold the feature at this point, so an addition is recorded after it
    // was made.
    EKFeature* target = LayerHolds(layer, newFeature) ? newFeature : LayerHolds(layer, oldFeature) ? oldFeature : nullptr;
    if (!target)
        return false;
    auto elem = std::make_unique<Elem>();
    elem->layer = layer;
    elem->target = target;
    elem->type = type;
    if (type == EDIT_MODIFY) {
        if (oldFeature)
            elem->oldCopy.reset(oldFeature->Clone());
        if (newFeature && newFeature != oldFeature)
            elem->newCopy.reset(newFeature->Clone());
    }
    // Taken before the tail is released, so an undone element with the same target cannot drop the
    // last reference first.
    target->AddRef();

    // A new edit makes the undone ones unreachable.
    while ((int)m_aElems.size() > m_nPosition) {
        // With 5 elements and position 3, indices 4 and 3 go, the new element becomes index 3 and
        // the position 4.
        Release(*m_aElems.back());
        m_aElems.pop_back();
    }
    m_aElems.push_back(std::move(elem));
    // Each call adds one element, so dropping the single oldest one restores the limit.
    if ((int)m_aElems.size() > MAX_ELEMS) {
        Release(*m_aElems.front());
        m_aElems.erase(m_aElems.begin());
    }
    m_nPosition = (int)m_aElems.size();
    return true;
}

const EKEditHistory::Elem* EKEditHistory::GetElem(int index) const
{
    return index >= 0 && index < GetCount() ? m_aElems[index].get() : nullptr;
}

void EKEditHistory::Release(Elem& elem)
{
    if (elem.target)
        elem.target->DecRef();
    // A second Release of the same element then does nothing.
    elem.target = nullptr;
}

void EKEditHistory::Clear()
{
    std::vector<std::unique_ptr<Elem>> elems;
    // The list is emptied before references drop, so anything run by a feature's destruction sees
    // an empty history.
    elems.swap(m_aElems);
    m_nPosition = 0;
    for (auto& elem : elems)
        Release(*elem);
}

void EKEditHistory::RemoveLayer(const EKLayer* layer)
{
    std::vector<std::unique_ptr<Elem>> kept;
    int position = m_nPosition;
    for (size_t i = 0; i < m_aElems.size(); ++i) {
        if (m_aElems[i]->layer == layer) {
            Release(*m_aElems[i]);
            // Compares with the unchanged m_nPosition. If the layer owns indices 0 and 3 and the
            // position is 3, only index 0 counts and the position becomes 2.
            if ((int)i < m_nPosition)
                --position;
        } else {
            kept.push_back(std::move(m_aElems[i]));
        }
    }
    m_aElems.swap(kept);
    m_nPosition = position;
}

void EKEditHistory::ApplyModify(Elem& elem, const EKFeature& state)
{
    // Assignment keeps the target's identity, so outside pointers see the restored state.
    *elem.target = state;
    elem.target->MarkModifyFlag(EKFeature::MODIFY_CHANGED);
    elem.target->SetNeedRebuildRenderer(true);
    if (elem.layer)
        elem.layer->SetModified(true);
}

bool EKEditHistory::ApplyAdd(const EKRenderArgs& args, Elem& elem, bool add)
{
    EKFeatureArray features;
    features.Add(elem.target);
    if (add) {
        if (!args.FireBeforeUndoRedoAddFeature(elem.layer, features))
            return false;
        // A feature already in the layer is not added twice. If adding fails, the after-hook is
        // not called and Redo leaves the position alone.
        if (!LayerHolds(elem.layer, elem.target) && !elem.layer->AddFeature(elem.target))
            return false;
        args.FireAfterUndoRedoAddFeature(elem.layer, features);
    } else {
        if (!args.FireBeforeUndoRedoDelFeature(elem.layer, features))
            return false;
        // Our reference keeps the feature alive once the layer lets it go.
        if (LayerHolds(elem.layer, elem.target))
            elem.layer->RemoveFeature(elem.target);
        args.FireAfterUndoRedoDelFeature(elem.layer, features);
    }
    return true;
}

bool EKEditHistory::Undo(const EKRenderArgs& args)
{
    if (m_nPosition <= 0)
        return false;
    Elem& elem = *m_aElems[m_nPosition - 1];
    if (elem.type == EDIT_ADD) {
        if (!ApplyAdd(args, elem, false))
            return false;
    } else if (elem.oldCopy) {
        ApplyModify(elem, *elem.oldCopy);
    }
    // Also reached by a modify without an old copy: nothing changes, yet the step counts as
    // undone.
    --m_nPosition;
    return true;
}

bool EKEditHistory::Redo(const EKRenderArgs& args)
{
    if (m_nPosition >= GetCount())
        return false;
    // Undo only lowers the position, so the element it undid last sits exactly here.
    Elem& elem = *m_aElems[m_nPosition];
    if (elem.type == EDIT_ADD) {
        if (!ApplyAdd(args, elem, true))
            return false;
    } else if (elem.newCopy || elem.oldCopy) {
        ApplyModify(elem, elem.newCopy ? *elem.newCopy : *elem.oldCopy);
    }
    ++m_nPosition;
    return true;
}

} // namespace EKC
