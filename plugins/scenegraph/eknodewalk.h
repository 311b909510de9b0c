// The group walk shared by the binary-node and SP-node conversions.
#pragma once

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>

#include <memory>
#include <string>

#include "ekmatrix4d.h"
#include "ekscenegraphmapping.h"
#include "ekstatesetlist.h"

namespace EKC {

// By the group's class name: a "PagedLOD" goes to readPagedLOD(lod); a "MatrixTransform" walks
// its children into target with its matrix times the accumulated one (it adds no node); any
// other group (geodes included) walks each child into a new node added to target.
template <class Target, class ReadPagedLOD>
void WalkGroup(osg::Group* group, Target* target, const EKMatrix4d& matrix, EKStateSetList& stateSets,
               void (*walk)(osg::Node*, Target*, const EKMatrix4d&, EKStateSetList&), ReadPagedLOD readPagedLOD)
{
    const std::string kind = group->className();
    if (auto* lod = kind == "PagedLOD" ? dynamic_cast<osg::PagedLOD*>(group) : nullptr)
    {
        readPagedLOD(lod);
        return;
    }
    if (auto* transform = kind == "MatrixTransform" ? dynamic_cast<osg::MatrixTransform*>(group) : nullptr)
    {
        const EKMatrix4d local = ToEngineMatrix(transform->getMatrix()) * matrix;
        for (unsigned i = 0; i < group->getNumChildren(); ++i)
            walk(group->getChild(i), target, local, stateSets);
        return;
    }
    for (unsigned i = 0; i < group->getNumChildren(); ++i)
    {
        auto child = std::make_unique<Target>();
        walk(group->getChild(i), child.get(), matrix, stateSets);
        target->AddChild(child.release());
    }
}

} // namespace EKC
