// EKActionInput: one input event of a 3D window as the handler of the current action sees it.
#pragma once

#include <cstdint>

#include "ekpoint.h"

namespace EKC {

// Mouse events carry the widget pixel (y down); a left release says whether it ended a click
// (press and release within 3 px); key events carry the key code and modifier flags
// (1 Shift, 2 Ctrl, 4 Alt).
struct EKActionInput
{
    enum Kind { L_DOWN, L_UP, L_DBLCLK, R_DOWN, R_UP, R_DBLCLK, M_DOWN, M_UP, MOVE, WHEEL, KEY_DOWN };

    Kind kind = MOVE;
    // The button flag word of the event (1 left, 2 right, 3 middle button held; 0 none).
    uint32_t buttons = 0;
    EKPoint2i point;
    bool click = false;
    uint32_t key = 0;
    uint32_t modifiers = 0;
};

} // namespace EKC
