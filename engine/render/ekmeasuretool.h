// EKMeasureTool: a click-driven measurement or analysis of the globe window (rulers, viewshed,
// view envelope, line of sight).
#pragma once

#include "ekpoint.h"

namespace EKC {

// The window's interaction handler feeds it terrain points picked under the mouse; the tool
// keeps its own state, results and drawing. Clicks arrive as the window sees them: a double click
// is a click followed by OnDoubleClick at the same point.
class EKMeasureTool
{
public:
    virtual ~EKMeasureTool() = default;

    // A left click on the terrain; pixel in widget coordinates, geo = (lon, lat, height).
    virtual void OnClick(const EKPoint2i& pixel, const EKPoint3d& geo) = 0;
    virtual void OnDoubleClick(const EKPoint2i& pixel, const EKPoint3d& geo) = 0;
    // The mouse over the terrain (rubber band to the mouse).
    virtual void OnMove(const EKPoint2i& pixel, const EKPoint3d& geo) = 0;
    // Drops an unfinished measurement (action change, Esc); finished results stay.
    virtual void Cancel() = 0;
};

} // namespace EKC
