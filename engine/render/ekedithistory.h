// EKEditHistory: the undoable feature edits of the scene.
#pragma once

#include <vector>

namespace EKC {

class EKFeature;
class EKLayer;

// Edits in the order they were made. Elements hold a reference on their features; the layer is
// not owned and its elements go when the layer leaves the scene.
class EKEditHistory
{
public:
    enum EditType { EDIT_MODIFY = 1, EDIT_ADD = 2 };

    struct Elem
    {
        EKLayer* layer;
        EKFeature* oldFeature;
        EKFeature* newFeature;
        int type;
    };

    EKEditHistory() = default;
    ~EKEditHistory();
    EKEditHistory(const EKEditHistory&) = delete;
    EKEditHistory& operator=(const EKEditHistory&) = delete;

    // Either feature may be null (an addition has no old one).
    void AddElem(EKLayer* layer, EKFeature* oldFeature, EKFeature* newFeature, int type);
    int GetCount() const { return (int)m_aElems.size(); }
    const Elem* GetElem(int index) const;
    void Clear();
    // Drops the elements of the layer.
    void RemoveLayer(const EKLayer* layer);

private:
    static void Release(const Elem& elem);
    std::vector<Elem> m_aElems;
};

} // namespace EKC
