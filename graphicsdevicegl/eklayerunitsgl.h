// Fixed-function set-up of stacked image layers on texture units, shared by terrain tiles,
// meshes and layers rendered into a texture.
#pragma once

namespace EKC {

class EKLevelTextureUnit;

// Active unit: alpha taken from the constant colour.
void CombineConstantAlpha();

// Active unit: its texture laid over the previous unit's result by the texture's alpha.
void CombineOverPrevious();

// Texture matrix of the active unit: the layer's translation, then its scale. The texture
// matrix stays selected.
void LoadLayerTextureMatrix(const EKLevelTextureUnit& layer);

// Units 0 … count - 1 back to plain modulation without coordinates, matrix or texture; then
// unit 0 active on both sides. The texture matrix stays selected when count is above 0.
void ResetLayerUnits(int count);

} // namespace EKC
