// EKTrackTool: tracking a polyline, polygon or rectangle on the terrain for the viewer.
#pragma once

#include <vector>

#include "ekactioninput.h"
#include "ekpoint.h"

namespace EKC {

class EKInteractionHandler;

// Actions 16 and 17 add a vertex per click and end with a double click (at least 2 or 3
// vertices, else the track is dropped silently); action 18 takes a press-drag-release or two
// clicks. The finished geometry goes to the track callback and stays drawn, owned by the
// overlay, until the next track of its kind or the scene's ClearLastTrack….
class EKTrackTool
{
public:
    explicit EKTrackTool(EKInteractionHandler& handler);

    // True when the input was used (navigation must not see it).
    bool Handle(const EKActionInput& input);
    // Drops an unfinished track without callbacks.
    void Cancel();

private:
    bool HandleRect(const EKActionInput& input);
    void AddVertex(const EKPoint2i& pixel, const EKPoint3d& geo);
    // The vertices so far and the rubber band to the mouse (null: none).
    void ShowWork(const EKPoint3d* mouse);
    void ShowRect(const EKPoint3d& first, const EKPoint3d& second);
    void Finish();
    void FinishRect(const EKPoint3d& first, const EKPoint3d& second);

    EKInteractionHandler& m_Handler;
    std::vector<EKPoint3d> m_Points;
    EKPoint2i m_LastPixel;
    // Rectangle: a press waiting for its drag or click, or the first corner of two clicks.
    bool m_bPressed = false;
    bool m_bDragging = false;
    bool m_bFirstCorner = false;
    EKPoint2i m_PressPixel;
    EKPoint3d m_Corner;
};

} // namespace EKC
