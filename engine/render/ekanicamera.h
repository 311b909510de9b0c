// EKAniCamera: the animated object of a time line that drives the globe camera.
#pragma once

namespace EKC {

class EKCameraState;
class EKSphereCamera;

// Puts the camera of the scene playing the page where an effect says, ending any camera flight.
class EKAniCamera
{
public:
    void Apply(EKSphereCamera& camera, const EKCameraState& state);
};

} // namespace EKC
