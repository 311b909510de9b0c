// Scene-graph animations into the engine's animations and channels.
#pragma once

#include <osg/NodeVisitor>
#include <osg/ref_ptr>

#include "ekarray.h"

namespace osgAnimation {
class Animation;
class AnimationManagerBase;
} // namespace osgAnimation

namespace EKC {

class EKAnimation;

// Walks every child and holds the first animation manager installed as a node's update
// callback; it does not look below that node, nor anywhere once it holds one.
class AnimationManagerFinder : public osg::NodeVisitor
{
public:
    AnimationManagerFinder();
    void apply(osg::Node& node) override;

    osgAnimation::AnimationManagerBase* getManager() const { return m_pManager.get(); }

private:
    osg::ref_ptr<osgAnimation::AnimationManagerBase> m_pManager;
};

// Appends to animation an engine channel for every float, vector or quaternion channel of
// source, in order, with its keys, names and a target of its own; channels of other types
// (matrix, double, two- and four-component vectors) are left out.
void ConvertAnimationChannels(const osgAnimation::Animation& source, EKAnimation* animation);

// The engine animations (made by the process's animation manager) of every animation of the
// graph's first manager, in order; empty without a manager.
EKArray<EKAnimation*> ReadAnimations(osg::Node* graph);

} // namespace EKC
