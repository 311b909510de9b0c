// EKFrameContext: what every drawing step of one globe frame works with.
#pragma once

#include "ekcamerarelative.h"

namespace EKC {

class EKGraphicsDevice;
class EKRenderArgs;
class EKSphereCamera;
class EKViewport;

// Filled by the scene at the start of a frame and handed to each step; nothing here is owned.
// The device's view matrix is the camera's full view between steps; a step that pushes one
// (through relative) pops it again.
struct EKFrameContext
{
    EKGraphicsDevice* device = nullptr;
    EKViewport* viewport = nullptr;
    EKSphereCamera* camera = nullptr;
    EKRenderArgs* args = nullptr;
    EKCameraRelative relative;
    // Milliseconds on EKDeviceClock when the frame began.
    double now = 0.0;
};

} // namespace EKC
