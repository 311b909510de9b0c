/*
 * Turns the osgAnimation animations attached to a scene graph into the engine's own.
 * ReadAnimations sends AnimationManagerFinder through the graph, creates one engine animation for
 * each valid one in the manager found, and has ConvertAnimationChannels fill it. Each channel is
 * tried against a fixed list of type pairs, and the first that fits copies its names and
 * keyframes, with the Widen overloads converting the values.
 */
#include "ekanimationconversion.h"

#include <osgAnimation/AnimationManagerBase>
#include <osgAnimation/Channel>

#include <memory>
#include <utility>

#include "ekanimation.h"
#include "ektemplatechannel.h"

namespace EKC {

namespace {

EKVec3d Widen(const osg::Vec3f& v)
{
    return EKVec3d(v.x(), v.y(), v.z());
}

float Widen(float v)
{
    return v;
}

// The scalar part goes first here, while osg::Quat itself orders its parts x, y, z, w.
EKQua4d Widen(const osg::Quat& q)
{
    return EKQua4d(q.w(), q.x(), q.y(), q.z());
}

// The result type follows from the overloads above: Vec3f keys become EKVec3d and float keys stay
// float. Those overloads must be declared before the templates that call them, since
// argument-dependent lookup does not search this namespace for osg or built-in types.
template <class T>
EKTemplateCubicBezier<decltype(Widen(std::declval<T>()))> Widen(const osgAnimation::TemplateCubicBezier<T>& b)
{
    return {Widen(b.getPosition()), Widen(b.getControlPointIn()), Widen(b.getControlPointOut())};
}

// The engine channel of type Target when source is a channel of type Source, else null.
template <class Source, class Target>
EKChannel* ConvertAs(osgAnimation::Channel* source)
{
    auto* typed = dynamic_cast<Source*>(source);
    if (typed == nullptr)
        return nullptr;
    // Held by a unique_ptr so that an exception while copying keys does not leak it; release()
    // then passes ownership to the caller.
    auto channel = std::make_unique<Target>();
    channel->setName(EKString(typed->getName().c_str()));
    channel->setTargetName(EKString(typed->getTargetName().c_str()));
    // A channel without a sampler or keyframes is still converted, with its names and no keys.
    const auto* sampler = typed->getSamplerTyped();
    const auto* keys = sampler != nullptr ? sampler->getKeyframeContainerTyped() : nullptr;
    if (keys != nullptr)
    {
        auto& out = channel->getKeyframes();
        out.reserve(keys->size());
        for (const auto& key : *keys)
            out.emplace_back(key.getTime(), Widen(key.getValue()));
    }
    return channel.release();
}

// Wraps a source and target pair in one type, so that a list of pairs can be passed as a single
// parameter pack.
template <class Source, class Target>
struct Conversion
{
    static EKChannel* Try(osgAnimation::Channel* source) { return ConvertAs<Source, Target>(source); }
};

template <class... Conversions>
EKChannel* ConvertFirstMatch(osgAnimation::Channel* source)
{
    // The fold runs left to right and skips the remaining tries once out is set, so the order of
    // the list decides between several matches and at most one channel is created.
    EKChannel* out = nullptr;
    ((out = out != nullptr ? out : Conversions::Try(source)), ...);
    return out;
}

// A channel of any type not listed here gives null.
EKChannel* ConvertChannel(osgAnimation::Channel* source)
{
    using namespace osgAnimation;
    return ConvertFirstMatch<Conversion<FloatStepChannel, EKFloatStepChannel>,
                             Conversion<FloatLinearChannel, EKFloatLinearChannel>,
                             Conversion<Vec3StepChannel, EKVec3StepChannel>,
                             Conversion<Vec3LinearChannel, EKVec3LinearChannel>,
                             Conversion<QuatSphericalLinearChannel, EKQuatSphericalLinearChannel>,
                             Conversion<FloatCubicBezierChannel, EKFloatCubicBezierChannel>,
                             Conversion<Vec3CubicBezierChannel, EKVec3CubicBezierChannel>>(source);
}

} // namespace

AnimationManagerFinder::AnimationManagerFinder() : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN) {}

// Keeps the first manager met going down from the root. The check at the top stops siblings
// visited later from replacing it.
void AnimationManagerFinder::apply(osg::Node& node)
{
    if (m_pManager.valid())
        return;
    // The cast gives null for a node without an update callback as well as for one of another
    // kind, and the search then goes on to the children.
    if (auto* manager = dynamic_cast<osgAnimation::AnimationManagerBase*>(node.getUpdateCallback()))
    {
        m_pManager = manager;
        return;
    }
    traverse(node);
}

void ConvertAnimationChannels(const osgAnimation::Animation& source, EKAnimation* animation)
{
    if (animation == nullptr)
        return;
    for (const osg::ref_ptr<osgAnimation::Channel>& channel : source.getChannels())
        if (channel.valid())
            animation->addChannel(ConvertChannel(channel.get()));
}

// Gives an empty array for a null graph and for one without an animation manager.
EKArray<EKAnimation*> ReadAnimations(osg::Node* graph)
{
    EKArray<EKAnimation*> animations;
    if (graph == nullptr)
        return animations;
    AnimationManagerFinder finder;
    graph->accept(finder);
    if (finder.getManager() == nullptr)
        return animations;
    for (const osg::ref_ptr<osgAnimation::Animation>& source : finder.getManager()->getAnimationList())
    {
        if (!source.valid())
            continue;
        EKAnimation* animation =
            EKAnimationManager::instance(false)->createAnimation(EKString(source->getName().c_str()));
        ConvertAnimationChannels(*source, animation);
        animations.Add(animation);
    }
    return animations;
}

} // namespace EKC
