// Materials and textures of page-LOD render elements from scene-graph state sets.
#pragma once

namespace osg {
class StateSet;
} // namespace osg

namespace EKC {

class EKFeaturePageLODNode;
class EKRenderElement;
class EKString;
class EKTextureManager;

// Gives the element a material from the state set (flag 0x80 with material colours) and one
// texture layer per texture unit with an image, while the target's layer has a texture
// registry. A texture is filled once (load state 4): fetched when its path (against the folder
// of the node's data path) is a web address, else copied from the image with 4-byte-aligned
// rows, unflipped. Without texture layers the element takes the material's diffuse colour.
void ReadStateSetToRenderElement(EKRenderElement* element, osg::StateSet* stateSet, EKFeaturePageLODNode* target);
// The same with the textures of manager (none when null), their names resolved against the
// folder of dataPath, the file the state set was read from.
void ReadStateSetToRenderElement(EKRenderElement* element, osg::StateSet* stateSet, EKTextureManager* manager,
                                 const EKString& dataPath);

// Images stored in a tile without a file name are registered as "<tile path>#<n>", n counting
// them in the walk's order; the walk of each tile starts the count again.
void ResetEmbeddedImageCount();

// The node's data path, or the nearest ancestor's when it has none (empty when none has).
EKString GetNodeDataPath(EKFeaturePageLODNode* node);

} // namespace EKC
