// A skinned model's node graph as a tree of engine bones with their meshes.
#pragma once

#include "ekarray.h"

namespace osg {
class Geometry;
class Node;
} // namespace osg

namespace EKC {

class EKAnimation;
class EKBBox;
class EKBone;
class EKRenderElement;
class EKString;

// Mirrors node under bone: the transform elements of a bone updater (linked to the channels of
// animations that name the updater and the element), the matrix of a plain matrix transform,
// the geometries of a geode as render elements; then one child bone per child node. Textures go
// to the workspace device's registry, their names resolved against modelPath's folder.
void ReadNodeToBone(osg::Node* node, EKBone* bone, const EKArray<EKAnimation*>& animations, const EKString& modelPath);

// Fills element from the geometry as the page-LOD conversion does, without placement, and
// widens box by its vertices. The element draws both faces unless the state set culls them.
void ReadGeometryToBoneElement(osg::Geometry* geometry, EKRenderElement* element, EKBBox& box,
                               const EKString& modelPath);

} // namespace EKC
