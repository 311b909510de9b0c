// Scene-graph geometries into the render elements of page-LOD nodes.
#pragma once

#include <cstdint>

namespace osg {
class Geometry;
class PrimitiveSet;
} // namespace osg

namespace EKC {

class EKBBox;
class EKFeaturePageLODNode;
class EKPageLODGeoReference;
class EKMatrix4d;
class EKRenderElement;

// Appends a new element to the target's list and fills it from the geometry.
void ReadGeometryToPageLODNode(osg::Geometry* geometry, EKFeaturePageLODNode* target, const EKMatrix4d& matrix,
                               unsigned char flag);
// Vertices (geo-referenced when flag is 0 and the target's model is projected; they widen the
// target's box), normals, colours, coordinate arrays, indices and the state set. One primitive
// set fills the element's own index list; several become one 16-bit package each, or, over
// more than 65,536 vertices, one 32-bit triangle list. Indices past the vertex count become 0.
// The element draws both faces. A geometry without vertices leaves the element empty.
void ReadGeometryToRenderElement(osg::Geometry* geometry, EKRenderElement* element, EKFeaturePageLODNode* target,
                                 unsigned char flag);
// The same without placement, box or state set: vertices as they are, normals, colours,
// coordinate arrays and indices. False (element untouched) for a geometry without vertices.
bool ReadGeometryArraysToRenderElement(osg::Geometry* geometry, EKRenderElement* element);
// Widens box by the element's vertices, geo-referencing them first through geo when given.
void WidenBox(EKRenderElement* element, EKBBox& box, const EKPageLODGeoReference* geo);

// Index readers over the element's vertices (fill them first): each replaces the element's
// own index list and primitive type by the set's and marks it indexed; false for null.
// Draw arrays (and array lengths, as one run): first … first + count − 1, cut at the vertex
// count, 16-bit while the largest index fits.
bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKRenderElement* element);
bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKRenderElement* element);
bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKRenderElement* element);

// Indices set to 0 by this thread's readers since the last call (the tile walk logs them).
uint32_t TakeClampedIndexCount();

} // namespace EKC
