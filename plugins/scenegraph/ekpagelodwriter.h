// Conversion of a loaded page-LOD node (render elements) back into a scene graph.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Node>
#include <osg/PagedLOD>
#include <osg/StateSet>
#include <osg/Texture2D>
#include <osg/ref_ptr>

namespace EKC {

class EKFeaturePageLODNode;
class EKRenderElement;

// Mesh leaves become geodes, page-LOD nodes paged LODs, groups osg::Groups of those two kinds
// of children, all carrying the node's name; other node types (and null) give null.
osg::ref_ptr<osg::Node> WritePageLODNodeToNode(EKFeaturePageLODNode* node);
// File names and ranges of the node, centred on its box; the mesh-leaf children are loaded.
osg::ref_ptr<osg::PagedLOD> WritePageLODNodeToPagedLOD(EKFeaturePageLODNode* node);
osg::ref_ptr<osg::Geode> WriteRenderElementsToGeode(EKFeaturePageLODNode* node);
// Vertices, normals, packed colours, texture coordinates (2 or 3 components) and one element
// set; index packages are not written.
osg::ref_ptr<osg::Geometry> WriteRenderElementToGeometry(EKRenderElement* element);
// The material's colours, face culling for solid polygons, and the material's texture on every
// texture-coordinate unit.
osg::ref_ptr<osg::StateSet> WriteRenderElementToStateSet(EKRenderElement* element);
// The texture of the material's texture file, or null when no file is there.
osg::ref_ptr<osg::Texture2D> WriteMaterialToTexture(EKRenderElement* element);

} // namespace EKC
