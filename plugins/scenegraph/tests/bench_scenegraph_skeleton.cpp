// Update speed of converted skeleton channels against the animation library's own update over
// the same channels: 200 bones with translate, rotate and scale channels of 100 keys each.
#include <osg/MatrixTransform>
#include <osgAnimation/Animation>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Channel>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/StackedScaleElement>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateMatrixTransform>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "ekanimation.h"
#include "ekanimationconversion.h"
#include "ekbone.h"
#include "ekbonetree.h"
#include "ekchannel.h"

namespace {

// Three channels per bone make 600 channels, and main prints the converted count next to these
// numbers so that a lost channel shows.
constexpr int kBones = 200;
constexpr int kKeys = 100;
constexpr int kPasses = 400;
constexpr int kRounds = 5;

// Builds one channel with kKeys keys 0.1 s apart, from 0 to 9.9 s, asking value(k) for each key.
// The target must equal the name of a bone's updater and the channel name that of one of its
// stacked elements, because the library links them by these names.
template <class Channel, class Make>
osg::ref_ptr<Channel> MakeChannel(const char* name, const std::string& target, Make value)
{
    osg::ref_ptr<Channel> channel = new Channel;
    channel->setName(name);
    channel->setTargetName(target);
    auto* keys = channel->getOrCreateSampler()->getOrCreateKeyframeContainer();
    for (int k = 0; k < kKeys; ++k)
        keys->push_back(typename Channel::KeyframeContainerType::KeyType(k * 0.1, value(k)));
    return channel;
}

// A chain of kBones bone nodes, each with its three elements, and the animation driving them.
osg::ref_ptr<osg::Group> MakeSkeleton(osgAnimation::Animation*& animation)
{
    osg::ref_ptr<osgAnimation::Animation> walk = new osgAnimation::Animation;
    walk->setName("bench");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::Group* parent = root.get();
    for (int b = 0; b < kBones; ++b)
    {
        const std::string name = "bone" + std::to_string(b);
        osg::ref_ptr<osgAnimation::UpdateMatrixTransform> updater = new osgAnimation::UpdateMatrixTransform(name);
        // The elements are applied in the order they are pushed, and their names are the ones the
        // channels below use.
        updater->getStackedTransforms().push_back(new osgAnimation::StackedTranslateElement("translate"));
        updater->getStackedTransforms().push_back(new osgAnimation::StackedQuaternionElement("rotate"));
        updater->getStackedTransforms().push_back(new osgAnimation::StackedScaleElement("scale"));
        osg::ref_ptr<osg::MatrixTransform> node = new osg::MatrixTransform;
        node->setUpdateCallback(updater.get());
        parent->addChild(node.get());
        // The next bone hangs under this one, so the graph ends up 200 levels deep.
        parent = node.get();
        // The temporary ref_ptr lives until the end of the statement, by which time the animation
        // holds its own reference; the raw pointer is therefore valid for the call.
        walk->addChannel(MakeChannel<osgAnimation::Vec3LinearChannel>(
                             "translate", name, [b](int k) { return osg::Vec3(k, b, std::sin(k * 0.1)); })
                             .get());
        // The angle grows by 0.05 radians per key, up to 4.95, so interpolation has real work
        // between any two keys.
        walk->addChannel(MakeChannel<osgAnimation::QuatSphericalLinearChannel>(
                             "rotate", name, [](int k) { return osg::Quat(k * 0.05, osg::Vec3(0, 0, 1)); })
                             .get());
        walk->addChannel(MakeChannel<osgAnimation::Vec3LinearChannel>(
                             "scale", name, [](int k) { return osg::Vec3(1 + k * 0.01f, 1, 1); })
                             .get());
    }
    osg::ref_ptr<osgAnimation::BasicAnimationManager> manager = new osgAnimation::BasicAnimationManager;
    manager->registerAnimation(walk.get());
    root->setUpdateCallback(manager.get());
    // The caller gets a plain pointer. The manager keeps the animation alive and the root keeps
    // the manager, so the pointer is good only as long as the returned graph is.
    animation = walk.get();
    return root;
}

// Times at which every pass evaluates: spread over the keys, never exactly on one.
double PassTime(int pass)
{
    // The remainder stays below 9.8, so the time stays under 9.803, before the last key at 9.9.
    // With 400 passes the largest time is 399 * 0.0137 + 0.003, about 5.47; wrapping would begin
    // at pass 716.
    return std::fmod(pass * 0.0137, 9.8) + 0.003;
}

// Runs 20 untimed passes first, so that cold caches do not count, then averages kPasses timed
// ones. The pass gets its number, so both sides evaluate the same series of times.
template <class Pass>
double MicrosecondsPerPass(Pass pass)
{
    for (int i = 0; i < 20; ++i)
        pass(i);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i)
        pass(i);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kPasses;
}

} // namespace

int main()
{
    osgAnimation::Animation* source = nullptr;
    osg::ref_ptr<osg::Group> graph = MakeSkeleton(source);
    // The animations are read first because ReadNodeToBone takes them along with the graph.
    const EKC::EKArray<EKC::EKAnimation*> animations = EKC::ReadAnimations(graph.get());
    EKC::EKBone root;
    EKC::ReadNodeToBone(graph.get(), &root, animations, EKC::EKString());
    const auto& channels = animations[0]->getChannels();
    // The library's channels write into their own targets, as ours do after linking.
    source->setPlayMode(osgAnimation::Animation::ONCE);
    // The same weight that the engine's channels are given in the loop below.
    source->setWeight(1.0f);

    // Alternating rounds, the best of each, so load from elsewhere on the machine weighs on both.
    double engine = 1e300, library = 1e300;
    for (int round = 0; round < kRounds; ++round)
    {
        // The engine side walks its channels here, while the library's Animation::update does its
        // own walk inside. Either way one pass covers the whole animation at one time.
        engine = std::min(engine, MicrosecondsPerPass([&channels](int i) {
                              const double t = PassTime(i);
                              for (const auto& channel : channels)
                                  channel->update(t, 1.0f, 0);
                          }));
        library = std::min(library, MicrosecondsPerPass([source](int i) { source->update(PassTime(i), 0); }));
    }
    std::printf("channels: %zu (%d bones x 3, %d keys each)\n", channels.size(), kBones, kKeys);
    std::printf("engine update pass: %.2f us\n", engine);
    std::printf("osgAnimation Animation::update pass: %.2f us\n", library);
    // Below 1 the engine is the faster one. The target is only printed and the exit code stays 0.
    std::printf("ratio engine/osgAnimation: %.2f (target <= 1.0)\n", engine / library);
    return 0;
}
