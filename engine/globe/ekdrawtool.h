// EKDrawTool: drawing a new line or polygon feature, and continuing a selected one.
#pragma once

#include <memory>

#include "ekactioninput.h"
#include "ekeaction.h"
#include "ekpoint.h"

namespace EKC {

class EKFeature;
class EKFeatureArray;
class EKGeoPartsGeometry;
class EKInteractionHandler;
class EKLayer;

// Actions 10 and 11: the first click adds a feature to the destination layer (the memory layer
// when there is none) and reports its renderer; every vertex is reported with node -1; a double
// click or Esc ends the drawing and records the addition. The viewer holds pointers to the
// feature from the first callback on, so it is never removed here. Continuing (action 5)
// appends to the selected line or polygon the same way and records one modification.
class EKDrawTool
{
public:
    explicit EKDrawTool(EKInteractionHandler& handler);
    ~EKDrawTool();
    EKDrawTool(const EKDrawTool&) = delete;
    EKDrawTool& operator=(const EKDrawTool&) = delete;

    // True when the input was used (navigation must not see it).
    bool Handle(const EKActionInput& input);
    // Ends the drawing or continuation in progress; no callbacks.
    void End();
    // Starts continuing the selected line or polygon; nothing while drawing or continuing.
    void Continue();
    bool IsContinuing() const { return m_bContinuing; }

    void ForgetLayer(const EKLayer* layer);
    void ForgetFeatures(const EKFeatureArray& features);

private:
    EKGeoPartsGeometry* Geometry() const;
    void Start(const EKPoint3d& geo);
    void AddVertex(const EKPoint2i& pixel, const EKPoint3d& geo);
    void ShowRubber(const EKPoint3d& mouse);
    // Lets go of the feature without recording anything.
    void Drop();

    EKInteractionHandler& m_Handler;
    // Referenced while drawing or continuing.
    EKFeature* m_pFeature = nullptr;
    EKLayer* m_pLayer = nullptr;
    EKEAction m_eAction = EKEA_NONE;
    bool m_bContinuing = false;
    // Continuing: the feature as it was before.
    std::unique_ptr<EKFeature> m_pBackup;
};

} // namespace EKC
