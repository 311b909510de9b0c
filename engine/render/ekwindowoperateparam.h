// EKWindowOperateParam: one input event of a 3D window as the camera and the handlers see it.
#pragma once

#include <cstdint>

#include "ekpoint.h"

namespace EKC {

class EKViewport;

// The event's flag word (1 left, 2 right, 3 middle button; 0 none), the window's button-down
// states, the viewport under the event and whether a handler consumed it.
class EKWindowOperateParam
{
public:
    uint32_t m_nFlags = 0;
    bool m_bLButtonDown = false;
    bool m_bRButtonDown = false;
    bool m_bMButtonDown = false;
    EKViewport* m_pViewport = nullptr;
    // Set by a handler that used the event; navigation then leaves it alone.
    bool m_bHandled = false;
};

} // namespace EKC
