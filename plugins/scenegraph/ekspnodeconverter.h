// Conversion of a scene graph into a tree of EKSPNode (the model node of ZOB files).
#pragma once

#include "ekstatesetlist.h"

namespace osg {
class Geometry;
class Node;
class PrimitiveSet;
} // namespace osg

namespace EKC {

class EKMatrix4d;
class EKSPNode;
class EKSPNodeMesh;

// Groups (geodes included) and page-LOD levels become nodes, every geometry one mesh of plain
// arrays; transforms add no node and are not applied. Every state set met is entered in the list
// (its position is the mesh's material index). Nothing for a null node or target.
void ReadNodeToSPNode(osg::Node* node, EKSPNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets);
// Appends one mesh for a geometry with vertices; null or vertex-less geometries add nothing.
void ReadGeometryToSPNode(osg::Geometry* geometry, EKSPNode* target, EKStateSetList& stateSets);
// Vertices, normals (per vertex, or an overall one repeated), unsigned int colours, unsigned int
// or vec4 secondary colours, texture coordinates of units 0.. up to the first gap, and indices:
// several sets become one triangle list of all their faces, one set is kept as it is.
void ReadGeometryToSPNodeMesh(osg::Geometry* geometry, EKSPNodeMesh* mesh, EKStateSetList& stateSets);
void AddStateSetToSPNodeMesh(EKSPNodeMesh* mesh, osg::StateSet* stateSet, EKStateSetList& stateSets);

// Index readers: each replaces the mesh's indices and primitive type (the engine's, through
// ToEnginePrimitiveType) by the set's; false for a null set or mesh.
// Draw arrays (and array lengths, as one run): first .. first + count - 1, 16-bit while the
// largest index fits.
bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh);
bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh);
bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh);

} // namespace EKC
