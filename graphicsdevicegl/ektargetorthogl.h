// The orthographic set-up for drawing into a texture target, width x height units from the
// lower-left corner.
#pragma once

namespace EKC {

// Pushes the projection (orthographic 0 … width, 0 … height, -1 … 1) and an identity
// model-view, and switches off multisampling, lighting, the depth and alpha tests and fog.
void PushTargetOrtho(double width, double height);

// Pops the projection, then the model-view, which stays selected.
void PopTargetOrtho();

} // namespace EKC
