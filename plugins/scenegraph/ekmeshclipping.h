// Clipping of a binary mesh's triangles to one texture tile, into a page-LOD node's element.
#pragma once

namespace EKC {

class EKBinMesh;
class EKFeaturePageLODNode;
class EKRenderElement;

// Appends the part of mesh whose texture coordinates fall in the clip rectangle (cu, cv) to the
// node's first render element (a new triangle element when it has none and something falls in);
// texture coordinates are re-mapped from the texture rectangle (tu, tv) to [0, 1].
void ClipPageLODNodeToTile(EKFeaturePageLODNode* node, const EKBinMesh* mesh, float tuMin, float tvMin, float tuMax,
                           float tvMax, float cuMin, float cvMin, float cuMax, float cvMax);
// The same into the element. Corners kept whole are shared between the triangles of one call;
// points the clip makes are new vertices of their own.
void ClipBinMeshToRenderElement(EKRenderElement* element, const EKBinMesh* mesh, float tuMin, float tvMin,
                                float tuMax, float tvMax, float cuMin, float cvMin, float cuMax, float cvMax);

} // namespace EKC
