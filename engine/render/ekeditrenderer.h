// EKEditRenderer: the renderer that shows the nodes of an object being edited.
#pragma once

#include "ekrenderer.h"

namespace EKC {

// Draws edit handles; whether edited nodes snap to other objects is process-wide.
class EKEditRenderer : public EKRenderer
{
public:
    static bool _useSnapping;
};

} // namespace EKC
