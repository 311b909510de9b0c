// EKEditTool: editing the selected feature with the mouse (actions 5–9 and 33).
#pragma once

#include <memory>
#include <vector>

#include "ekactioninput.h"
#include "ekpoint.h"

namespace EKC {

class EKFeature;
class EKFeatureArray;
class EKFeatureRenderer;
class EKGeoPartsGeometry;
class EKInteractionHandler;
class EKLayer;

// Action 5 shows the vertices of a selected line or polygon as handles: a click on one reports
// its index, a drag moves it. Action 33 inserts a vertex where a segment is pressed and drags
// it. Actions 6–9 move, scale, raise and turn the selected feature by dragging (a press on
// another feature selects it first unless the selection is locked). Each finished edit marks the
// feature and its layer modified and records one history element.
class EKEditTool
{
public:
    explicit EKEditTool(EKInteractionHandler& handler);
    ~EKEditTool();
    EKEditTool(const EKEditTool&) = delete;
    EKEditTool& operator=(const EKEditTool&) = delete;

    // True when the input was used (navigation must not see it).
    bool Handle(const EKActionInput& input);
    // Ends a drag in progress, keeping (and recording) what it did so far.
    void Cancel();
    // The handle (vertex index of part 0) of the selected line or polygon under the pixel; -1.
    int FindHandle(const EKPoint2i& point) const;
    // The last left press went to a handle or a segment.
    bool UsedLastPress() const { return m_bUsedPress; }
    // A handle is pressed or being dragged (it stays under the mouse).
    bool IsHoldingHandle() const { return m_eMode == VERTEX; }
    // Shows the handles of the selected line or polygon in actions 5 and 33.
    void UpdateHandles();

    void ForgetLayer(const EKLayer* layer);
    void ForgetFeatures(const EKFeatureArray& features);

private:
    enum Mode { NONE, VERTEX, MOVE, SCALE, RAISE, ROTATE };

    EKFeatureRenderer* Selected() const;
    // The selected line or polygon; null otherwise.
    EKGeoPartsGeometry* SelectedParts() const;
    // The segment of part 0 whose start vertex is returned, under the pixel; -1.
    int FindSegment(const EKPoint2i& point) const;
    bool Press(const EKActionInput& input);
    bool PressObject(const EKActionInput& input);
    void Begin(Mode mode, EKFeatureRenderer* renderer, const EKPoint2i& point);
    void Drag(const EKPoint2i& point);
    void DragObject(const EKPoint2i& point);
    void Finish();
    void Drop();

    EKInteractionHandler& m_Handler;
    Mode m_eMode = NONE;
    // Referenced during a drag.
    EKFeature* m_pFeature = nullptr;
    EKLayer* m_pLayer = nullptr;
    std::unique_ptr<EKFeature> m_pBackup;
    EKPoint2i m_PressPixel;
    EKPoint3d m_PressGeo;
    bool m_bDragging = false;
    bool m_bInserted = false;
    int m_nVertex = -1;
    double m_dMetresPerPixel = 0.0;
    bool m_bUsedPress = false;

    // The feature whose handles the overlay shows.
    const EKFeature* m_pHandleFeature = nullptr;
};

} // namespace EKC
