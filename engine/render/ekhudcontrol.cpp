/*
 * Turns an alignment, an offset and a size into a pixel rectangle, working out column and row
 * independently.
 */
#include "ekhudcontrol.h"

#include <cmath>

namespace EKC {

EKRect2i LayoutHudControl(int align, const EKPoint2d& offset, int width, int height, int viewportWidth,
                          int viewportHeight)
{
    if (align < 0 || align > 8)
        align = 0;
    const int ox = (int)std::lround(offset.x);
    const int oy = (int)std::lround(offset.y);
    int left = 0;
    switch (align % 3) {
    case 0: left = ox; break;
    // The left edge, not the control's middle, sits at the centre: viewport width 800 and offset
    // -50 give left 350.
    case 1: left = viewportWidth / 2 + ox; break;
    default: left = viewportWidth - ox - width; break;
    }
    int top = 0;
    switch (align / 3) {
    case 0: top = oy; break;
    case 1: top = viewportHeight / 2 + oy; break;
    default: top = viewportHeight - oy - height; break;
    }
    return EKRect2i(left, top, left + width, top + height);
}

} // namespace EKC
