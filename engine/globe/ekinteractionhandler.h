// EKInteractionHandler: what the mouse and keys do in the globe window's actions.
#pragma once

#include <memory>

#include "ekactioninput.h"
#include "ekeaction.h"
#include "ekinteractionoverlay.h"
#include "ekpoint.h"

namespace EKC {

class EKDrawContext;
class EKDrawTool;
class EKEditTool;
class EKFeature;
class EKFeatureArray;
class EKGlobe3DScene;
class EKLayer;
class EKTrackTool;

// Routes the window's input by its action: rulers and analyses get terrain points, tracking,
// drawing and editing run here; Ctrl+Z / Ctrl+Y undo and redo in every action, Esc drops what is
// unfinished. What an action does not use (a left drag outside the action's objects, the middle
// and right buttons, the wheel) stays with navigation. Also the shared services of its tools:
// terrain picking, projection to pixels and vertex snapping.
class EKInteractionHandler
{
public:
    explicit EKInteractionHandler(EKGlobe3DScene* scene);
    ~EKInteractionHandler();
    EKInteractionHandler(const EKInteractionHandler&) = delete;
    EKInteractionHandler& operator=(const EKInteractionHandler&) = delete;

    // True when the action used the event.
    bool HandleInput(const EKActionInput& input);
    // Ends what is in progress without callbacks (an unfinished track is dropped, a drawn
    // feature stays).
    void EndInteraction();
    // The cursor kind over the point: navigation's while it drags, else the action's.
    int CursorKind(int navigationKind, const EKPoint2i& point);
    // Whether the click that just ended may change the selection (not while continuing a
    // drawing or after a press on an edit handle).
    bool AllowsClickSelection() const;
    void ContinueDraw();
    void ClearLastTrack(EKInteractionOverlay::Slot slot);

    // Draws tracks, rubber bands and the handles of the edited object.
    void Draw(const EKDrawContext& context);
    // Pointers into a layer or its features are dropped before they go.
    void ForgetLayer(EKLayer* layer);
    void ForgetFeatures(const EKFeatureArray& features);

    // Services of the tools.
    EKGlobe3DScene* GetScene() const { return m_pScene; }
    EKEAction GetAction() const;
    EKInteractionOverlay& GetOverlay() { return m_Overlay; }
    // Longitude, latitude and height above the sphere of the ground under the pixel.
    bool PickGround(const EKPoint2i& point, EKPoint3d& geo) const;
    // The pixel of a geographic point placed by its altitude mode; false behind the eye.
    bool ToPixel(const EKPoint3d& geo, int altitudeMode, EKPoint2d& pixel) const;
    // The drawn ground height at a position.
    double GroundHeight(double lon, double lat) const;
    // While snapping is on: the nearest vertex of another visible feature within 8 px of the
    // pixel; otherwise geo unchanged.
    EKPoint3d Snap(const EKPoint2i& pixel, const EKPoint3d& geo, const EKFeature* exclude);
    // The eye's distance to its target (metres).
    double CameraDistance() const;

private:
    bool HandleKey(const EKActionInput& input);
    bool HandleMeasure(const EKActionInput& input);

    EKGlobe3DScene* m_pScene;
    EKInteractionOverlay m_Overlay;
    std::unique_ptr<EKTrackTool> m_pTrack;
    std::unique_ptr<EKDrawTool> m_pDraw;
    std::unique_ptr<EKEditTool> m_pEdit;
};

} // namespace EKC
