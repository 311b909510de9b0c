/*
 * Hands an animated camera state on to the globe camera.
 */
#include "ekanicamera.h"

#include "ekcamerastate.h"
#include "ekspherecamera.h"

namespace EKC {

void EKAniCamera::Apply(EKSphereCamera& camera, const EKCameraState& state)
{
    camera.JumpTo(state, false);
}

} // namespace EKC
