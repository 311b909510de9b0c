// Conversion of a scene graph read from a page-LOD tile into an EKFeaturePageLODNode.
#pragma once

namespace osg {
class Node;
} // namespace osg

namespace EKC {

class EKFeaturePageLODNode;
class EKMatrix4d;
class EKString;

// Fills target from the graph: groups become loaded children, a paged LOD gives one child
// per range (those named by a file get a data path; those held in the graph are filled), other
// groups pass their children to the same target, and every geometry becomes a render element.
// With flag 0, tiles of a projected layer are geo-referenced. Nothing for a null target or
// root; transform matrices are not applied.
void ReadNodeToPageLODNode(osg::Node* node, EKFeaturePageLODNode* target, EKFeaturePageLODNode* root,
                           const EKMatrix4d& matrix, const EKString& name, unsigned char flag);

// A web address: 'h' or 'H' first and ':' as fifth ("http:") or sixth ("https:") character.
bool IsWebDataPath(const EKString& path);
// The data path of a child file of a tile whose root was read from rootPath: beside the root
// (or in its database folder). Children of a ".zop" root are ".zop" tiles, their name taken
// into the "name=" value of a web address.
EKString ChildDataPath(const EKString& rootPath, const EKString& databasePath, const EKString& fileName);

} // namespace EKC
