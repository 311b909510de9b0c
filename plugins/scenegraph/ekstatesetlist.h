// EKStateSetList: the distinct state sets of a scene graph in the order a walk first met them.
#pragma once

#include <osg/StateSet>
#include <osg/ref_ptr>

#include <vector>

namespace EKC {

// A mesh's material index is the position of its state set here, so this order is the material
// order of the converted model. Entries are compared by identity, not by content.
using EKStateSetList = std::vector<osg::ref_ptr<osg::StateSet>>;

// The position of stateSet in the list, appended on its first use.
int StateSetIndex(EKStateSetList& list, osg::StateSet* stateSet);

} // namespace EKC
