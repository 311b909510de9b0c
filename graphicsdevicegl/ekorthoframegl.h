// Orthographic frames: an orthographic projection over an identity model-view, for screen
// overlays, copies of textures and drawing into texture targets.
#pragma once

namespace EKC {

// Pushes the projection (orthographic, far plane 1) and an identity model-view, which stays
// selected.
void PushOrthoFrame(double left, double right, double bottom, double top, double nearValue = -1.0);

// The same in window pixels over viewport (x, y, width, height).
void PushViewportOrthoFrame(const int* viewport, double nearValue = -1.0);

// Pops the projection, then the model-view, which stays selected.
void PopOrthoFrame();

// Loads, without pushing, the orthographic projection (-1 … 1 in depth) and an identity
// model-view, which stays selected.
void LoadOrthoFrame(double left, double right, double bottom, double top);

// The bound texture over left … right, 0 … height, its coordinates counter-clockwise from (0, 0)
// at the lower left.
void DrawTexturedQuad(int left, int right, int height);

// A frame of width x height units from the lower-left corner of a texture target; also switches
// off multisampling, lighting, the depth and alpha tests and fog.
void PushTargetOrtho(double width, double height);

} // namespace EKC
