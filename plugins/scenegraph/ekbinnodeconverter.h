// Conversion of a scene graph into a tree of EKBinModelNode (the binary model saved as ZMB).
#pragma once

#include <cstdint>

#include "ekstatesetlist.h"

namespace osg {
class Array;
class Geometry;
class Node;
class PrimitiveSet;
} // namespace osg

namespace EKC {

class EKBBox;
class EKBinMesh;
class EKBinModelNode;
class EKMatrix4d;
struct EKBinArray;

// Groups and page-LOD levels become nodes, transforms are baked into vertices and boxes, every
// geometry becomes a mesh of one triangle list, and every state set met is entered in the list
// (its position is the mesh's material index). Nothing for a null node or target.
void ReadNodeToBinModelNode(osg::Node* node, EKBinModelNode* target, const EKMatrix4d& matrix,
                            EKStateSetList& stateSets);
// Smooths the geometry, then appends one mesh for it to node; with transform the vertices and
// normals are moved by matrix. box (or null) is widened by the moved vertices.
void ReadGeometryToBinModelNode(osg::Geometry* geometry, EKBinModelNode* node, EKStateSetList& stateSets,
                                const EKMatrix4d& matrix, bool transform, EKBBox* box);
void ReadGeometryToBinMesh(osg::Geometry* geometry, EKBinMesh* mesh, EKStateSetList& stateSets,
                           const EKMatrix4d& matrix, bool transform, EKBBox* box);

// Copies a float, vec2 or vec3 array (components per vertex) as kind 7. Per-vertex binding copies
// the array; overall binding repeats its first element vertexCount times. With transform (or a
// box) triples are vertices moved by matrix, or with isNormal normals turned by its rotation part
// (when rotated) and normalised; they are written back only with transform.
void CopyArrayToBinMesh(const osg::Array* array, EKBinArray& record, uint32_t vertexCount, int binding,
                        int components, const EKMatrix4d& matrix, bool transform, bool isNormal, bool rotated,
                        EKBBox* box);
// Packs an unsigned int, vec4 or vec4ub colour array as kind 6 (per vertex, or the first colour
// repeated for overall binding; an overall 0xFFFFFFFF means no colours).
void CopyColorsToBinMesh(const osg::Array* array, EKBinArray& record, uint32_t vertexCount, int binding);
// Appends the set's triangles (triangle, strip and fan modes) to the mesh's index list, 16-bit
// while vertexCount fits, else 32-bit.
void AddTrianglesToBinMesh(osg::PrimitiveSet* set, EKBinMesh* mesh, uint32_t vertexCount);
// The mesh's material index, and one texture reference per texture unit with a file name.
void AddStateSetToBinMesh(EKBinMesh* mesh, osg::StateSet* stateSet, EKStateSetList& stateSets);

} // namespace EKC
