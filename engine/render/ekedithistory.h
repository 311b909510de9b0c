// EKEditHistory: the undoable feature edits of the scene.
#pragma once

#include <memory>
#include <vector>

namespace EKC {

class EKFeature;
class EKLayer;
class EKRenderArgs;

// Edits in the order they were made, with a position between the undone and the done ones.
// Each element holds a reference on its target feature, so undoing an addition (which takes the
// feature out of its layer) leaves every outside pointer to it valid. The layer is not owned;
// its elements go when the layer leaves the scene. At most MAX_ELEMS elements are kept.
class EKEditHistory
{
public:
    enum EditType { EDIT_MODIFY = 1, EDIT_ADD = 2 };
    static constexpr int MAX_ELEMS = 100;

    struct Elem
    {
        Elem();
        ~Elem();
        EKLayer* layer = nullptr;
        // The feature the edit applies to (referenced).
        EKFeature* target = nullptr;
        // Modify only: the states before and after, taken when the element was added; newCopy
        // is null when both were the same object.
        std::unique_ptr<EKFeature> oldCopy;
        std::unique_ptr<EKFeature> newCopy;
        int type = EDIT_MODIFY;
    };

    EKEditHistory() = default;
    ~EKEditHistory();
    EKEditHistory(const EKEditHistory&) = delete;
    EKEditHistory& operator=(const EKEditHistory&) = delete;

    // Records an edit of the layer. The target is whichever of newFeature and oldFeature (in
    // that order) the layer holds; when it holds neither nothing is recorded (false). A modify
    // copies both features now (one copy when they are the same object). Steps undone before
    // are dropped.
    bool AddElem(EKLayer* layer, EKFeature* oldFeature, EKFeature* newFeature, int type);
    int GetCount() const { return (int)m_aElems.size(); }
    // Elements done (undoable); the rest up to GetCount can be redone.
    int GetPosition() const { return m_nPosition; }
    const Elem* GetElem(int index) const;
    void Clear();
    // Drops the elements of the layer.
    void RemoveLayer(const EKLayer* layer);

    // Undo the last done element / redo the next undone one. Additions ask the before-hook of
    // args first (0 cancels, the element stays where it is) and report to the after-hook. False
    // when there was nothing to do or a hook refused.
    bool Undo(const EKRenderArgs& args);
    bool Redo(const EKRenderArgs& args);

    // Whether the layer holds the feature.
    static bool LayerHolds(const EKLayer* layer, const EKFeature* feature);

private:
    // Removes (undo) or puts back (redo) an added feature.
    static bool ApplyAdd(const EKRenderArgs& args, Elem& elem, bool add);
    static void ApplyModify(Elem& elem, const EKFeature& state);
    static void Release(Elem& elem);

    std::vector<std::unique_ptr<Elem>> m_aElems;
    int m_nPosition = 0;
};

} // namespace EKC
