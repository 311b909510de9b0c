// EKScreenQuad: one textured rectangle of a batch drawn in screen space.
#pragma once

#include "ekcolor3.h"

namespace EKC {

// Corners in widget pixels (y down); texture coordinates at the top-left (u0, v0) and the
// bottom-right (u1, v1) corner; the colour (alpha included) modulates the texture.
struct EKScreenQuad
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    EKColor3 colour;
};

} // namespace EKC
