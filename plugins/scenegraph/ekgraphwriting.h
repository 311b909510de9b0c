// Pieces shared by the writers of engine nodes to scene graphs, and the osgb write itself.
#pragma once

#include <osg/Group>
#include <osg/PagedLOD>
#include <osg/PrimitiveSet>
#include <osg/Texture2D>
#include <osg/ref_ptr>

#include <cstdint>
#include <vector>

#include "ekstring.h"

namespace EKC {

// A STATIC texture (REPEAT in s and t, CLAMP_TO_EDGE in r) whose image only names the file, to
// be written as an external file; null when no file is at path.
osg::ref_ptr<osg::Texture2D> TextureForFile(const EKString& path);

// The element set of a mesh: over the 16-bit or else the 32-bit indices (copied), or, when there
// are none, listing 0 .. vertexCount - 1 (unsigned short below 65536 vertices).
osg::ref_ptr<osg::DrawElements> ElementSet(unsigned mode, const uint16_t* indices16, const uint32_t* indices32,
                                           uint32_t indexCount, uint32_t vertexCount);

// Sets what every written paged LOD shares: the centre (user-defined unless the union mode),
// radius, range mode pixel size on screen and an empty database path.
void SetPagedLODFrame(osg::PagedLOD& lod, const osg::Vec3d& centre, double radius);

// The tree of a node: a mesh leaf (3) becomes toGeode(node), a page-LOD node (2)
// toPagedLOD(node), a group (0) an osg::Group of its mesh-leaf and page-LOD children (nested
// groups are left out); anything else, or null, gives null.
template <class Node, class Children, class ToGeode, class ToPagedLOD>
osg::ref_ptr<osg::Node> WriteNodeTree(Node* node, Children children, ToGeode toGeode, ToPagedLOD toPagedLOD)
{
    if (node == nullptr)
        return nullptr;
    switch (node->GetNodeType())
    {
    case 3:
        return toGeode(node);
    case 2:
        return toPagedLOD(node);
    case 0:
    {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        for (Node* child : children(node))
        {
            if (child != nullptr && child->GetNodeType() == 3)
                group->addChild(toGeode(child));
            else if (child != nullptr && child->GetNodeType() == 2)
                group->addChild(toPagedLOD(child));
        }
        return group;
    }
    default:
        return nullptr;
    }
}

// Writes graph as path (the writer chosen by its extension) with the registry's default options,
// which get "Compressor=zlib" and "WriteImageHint=IncludeFile" and keep them. The file is written
// under a temporary name beside path and replaces path only when the writer reports it saved;
// otherwise it is removed and false is returned.
bool WriteGraphReplacing(osg::Node& graph, const EKString& path);

} // namespace EKC
