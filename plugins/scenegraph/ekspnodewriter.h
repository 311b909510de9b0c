// Conversion of an SP node tree (ZOB model node) back into a scene graph.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Node>
#include <osg/PagedLOD>
#include <osg/ref_ptr>

#include "ekstatesetlist.h"
#include "ekstring.h"

namespace EKC {

class EKSPNode;
class EKSPNodeMesh;

// One state set per material of root, named by its position: its colours (a grey default for an
// empty slot) and a texture per image unit that names an existing file. Units holding pixels are
// first written to imageFolder as "<title><n><ext>" (n counting every unit of the call) and
// textured from that file; the node itself is left as it is.
void WriteSPNodeMatsToStateSets(EKSPNode* root, EKStateSetList& stateSets, const EKString& imageFolder,
                                const EKString& title);
// Mesh leaves become geodes, page-LOD nodes paged LODs, groups osg::Groups of those two kinds
// of children; other node types (and null) give null.
osg::ref_ptr<osg::Node> WriteSPNodeToNode(EKSPNode* node, const EKStateSetList& stateSets);
osg::ref_ptr<osg::PagedLOD> WriteSPNodeToPagedLOD(EKSPNode* node, const EKStateSetList& stateSets);
osg::ref_ptr<osg::Geode> WriteSPNodeMeshesToGeode(EKSPNode* node, const EKStateSetList& stateSets);
osg::ref_ptr<osg::Geometry> WriteSPNodeMeshToGeometry(EKSPNodeMesh* mesh, const EKStateSetList& stateSets);

} // namespace EKC
