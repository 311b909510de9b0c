// Skeleton animation import: animations and channels of an animation-library graph, the bones
// that link to them, and the reading of such a graph from a file into a renderer.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/MatrixTransform>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Channel>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateMatrixTransform>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <cmath>

#include "../../../graphicsdevice/tests/view/testclock.h"
#include "ekanimation.h"
#include "ekanimationconversion.h"
#include "ekbone.h"
#include "ekbonetree.h"
#include "ekscenegraphplugin.h"
#include "ekskeletonanimationrenderer.h"
#include "ekstackedtransformelement.h"
#include "ektemplatechannel.h"

using namespace EKC;

namespace {

// Builds a small animated OSG graph and follows it through the skeleton import. ReadAnimations
// converts the animations of the graph's manager, and ReadNodeToBone then builds the bones and
// links their transform elements to the converted channels, so the animations have to be read
// first. The file tests write the same graph to disk, read it into a renderer through the plugin,
// and play it on a test clock.
osg::ref_ptr<osgAnimation::Vec3LinearChannel> TranslateChannel(const char* target, const osg::Vec3& end)
{
    osg::ref_ptr<osgAnimation::Vec3LinearChannel> channel = new osgAnimation::Vec3LinearChannel;
    channel->setName("translate");
    channel->setTargetName(target);
    // A new channel has neither sampler nor key container, so both are created on first access.
    auto* keys = channel->getOrCreateSampler()->getOrCreateKeyframeContainer();
    keys->push_back(osgAnimation::Vec3Keyframe(0.0, osg::Vec3(0, 0, 0)));
    // The time of this last key is the channel's end time, which the first test expects to be 2.0.
    keys->push_back(osgAnimation::Vec3Keyframe(2.0, end));
    return channel;
}

// Root with the manager; one bone node updated as "b1" with a translate element at (1, 2, 3).
// Animation "walk": translate→b1, a matrix channel, translate→b2, a quaternion channel.
osg::ref_ptr<osg::Group> AnimatedGraph()
{
    osg::ref_ptr<osgAnimation::Animation> walk = new osgAnimation::Animation;
    walk->setName("walk");
    walk->addChannel(TranslateChannel("b1", osg::Vec3(4, 0, -2)).get());
    osg::ref_ptr<osgAnimation::MatrixLinearChannel> matrix = new osgAnimation::MatrixLinearChannel;
    matrix->setName("matrix");
    matrix->setTargetName("b1");
    matrix->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
        osgAnimation::MatrixKeyframe(0.0, osg::Matrixf::identity()));
    // The matrix channel sits between supported ones on purpose: leaving it out moves the "b2"
    // channel from position 2 to 1 and the quaternion channel from 3 to 2.
    walk->addChannel(matrix.get());
    // No node in this graph is updated as "b2", so this channel finds no bone element to drive.
    walk->addChannel(TranslateChannel("b2", osg::Vec3(0, 8, 0)).get());
    osg::ref_ptr<osgAnimation::QuatSphericalLinearChannel> turn = new osgAnimation::QuatSphericalLinearChannel;
    turn->setName("rotate");
    turn->setTargetName("b1");
    turn->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
        osgAnimation::QuatKeyframe(0.0, osg::Quat(0.1, 0.2, 0.3, 0.9)));
    walk->addChannel(turn.get());

    osg::ref_ptr<osgAnimation::BasicAnimationManager> manager = new osgAnimation::BasicAnimationManager;
    manager->registerAnimation(walk.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // The manager hangs on the root as its update callback, and that is where the import has to
    // find it.
    root->setUpdateCallback(manager.get());

    osg::ref_ptr<osg::MatrixTransform> bone = new osg::MatrixTransform;
    // The updater's name has to equal the target name of a channel for the two to be linked. The
    // MatrixTransform itself has no name here.
    osg::ref_ptr<osgAnimation::UpdateMatrixTransform> updater = new osgAnimation::UpdateMatrixTransform("b1");
    // The element's name must match the channel's own name, "translate". The start value differs
    // from the channel's first key (0, 0, 0), so a test can tell the two apart.
    updater->getStackedTransforms().push_back(new osgAnimation::StackedTranslateElement("translate", osg::Vec3(1, 2, 3)));
    bone->setUpdateCallback(updater.get());
    root->addChild(bone.get());
    return root;
}

EKAnimation* OnlyAnimation(const EKArray<EKAnimation*>& animations)
{
    // ASSERT macros need a function returning void, so this records a failure and returns nullptr,
    // and the callers stop with their own ASSERT_NE.
    EXPECT_EQ(animations.GetSize(), 1);
    return animations.GetSize() == 1 ? animations[0] : nullptr;
}

} // namespace

TEST(SkeletonImport, SupportedChannelsKeepTheirOrderAndTheMatrixChannelIsLeftOut)
{
    // The graph is a temporary that is released at the end of this statement, so the converted
    // animation must hold its own copies of names and keys.
    EKAnimation* walk = OnlyAnimation(ReadAnimations(AnimatedGraph().get()));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getName(), EKString("walk"));
    const auto& channels = walk->getChannels();
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0]->getTargetName(), EKString("b1"));
    EXPECT_EQ(channels[1]->getTargetName(), EKString("b2"));
    EXPECT_EQ(channels[2]->getName(), EKString("rotate"));
    auto* translate = dynamic_cast<EKVec3LinearChannel*>(channels[0].get());
    ASSERT_NE(translate, nullptr);
    ASSERT_EQ(translate->getKeyframes().size(), 2u);
    EXPECT_EQ(translate->getEndTime(), 2.0);
    // The end key is (4, 0, -2), so its z shows that the last component arrives with its sign.
    EXPECT_EQ(translate->getKeyframes()[1].getValue().z, -2.0);
    auto* rotate = dynamic_cast<EKQuatSphericalLinearChannel*>(channels[2].get());
    ASSERT_NE(rotate, nullptr);
    const EKQua4d q = rotate->getKeyframes()[0].getValue();
    // The quaternion (0.1, 0.2, 0.3, 0.9) has a squared length of 0.95. Normalising it would turn
    // 0.1 into about 0.1026, so this also proves that the components are taken over unscaled.
    EXPECT_DOUBLE_EQ(q.x, 0.1);
    EXPECT_DOUBLE_EQ(q.w, 0.9);
}

TEST(SkeletonImport, TheBoneElementLinksOnlyToTheChannelOfItsUpdater)
{
    osg::ref_ptr<osg::Group> graph = AnimatedGraph();
    // The array is kept because ReadNodeToBone links bone elements to the channels of these same
    // animation objects.
    const EKArray<EKAnimation*> animations = ReadAnimations(graph.get());
    EKAnimation* walk = OnlyAnimation(animations);
    ASSERT_NE(walk, nullptr);
    EKBone root;
    ReadNodeToBone(graph.get(), &root, animations, EKString());
    ASSERT_EQ(root.getChildren().size(), 1u);
    const EKBone& bone = *root.getChildren()[0];
    ASSERT_EQ(bone.getStackedTransforms().size(), 1u);
    EKStackedTransformElement& element = *bone.getStackedTransforms()[0];
    EXPECT_EQ(element.getName(), EKString("translate"));
    EXPECT_TRUE(element.isLinked());
    // Linking means sharing one target object: what the channel writes there is what the element
    // reads. Comparing pointers therefore proves the link itself, not just equal values.
    EXPECT_EQ(walk->getChannels()[0]->getTarget(), element.getTarget());
    EXPECT_NE(walk->getChannels()[1]->getTarget(), element.getTarget());
    // An unlinked channel still has a target of its own, so a null check cannot tell whether a
    // channel drives a bone.
    EXPECT_NE(walk->getChannels()[1]->getTarget(), nullptr);
    // Before any frame the element stands at its own translation.
    const EKMatrix4d local = bone.computeLocalMatrix();
    // The translation is in row 3 of the matrix. The values come from the element's (1, 2, 3), not
    // from the channel's first key, which would give 0.
    EXPECT_DOUBLE_EQ(local[3][0], 1.0);
    EXPECT_DOUBLE_EQ(local[3][2], 3.0);
}

TEST(SkeletonImport, AModelWithoutManagerGivesNoAnimationsAndStillABoneTree)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // This transform has no updater, so its matrix is the sole source for the bone's transform
    // stack.
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(osg::Matrix::translate(5, 6, 7));
    root->addChild(transform.get());
    const EKArray<EKAnimation*> animations = ReadAnimations(root.get());
    EXPECT_EQ(animations.GetSize(), 0);

    EKBone bone;
    ReadNodeToBone(root.get(), &bone, animations, EKString());
    // A plain group has no transform to contribute, so its bone keeps an empty stack.
    EXPECT_TRUE(bone.getStackedTransforms().empty());
    ASSERT_EQ(bone.getChildren().size(), 1u);
    const auto& stack = bone.getChildren()[0]->getStackedTransforms();
    ASSERT_EQ(stack.size(), 1u);
    // A fixed transform becomes a single matrix element. It carries the translation (5, 6, 7) in
    // row 3 and has no channel to link to.
    ASSERT_NE(dynamic_cast<EKStackedMatrixElement*>(stack[0].get()), nullptr);
    EXPECT_DOUBLE_EQ(stack[0]->getAsMatrix()[3][1], 6.0);
    EXPECT_FALSE(stack[0]->isLinked());
}

TEST(SkeletonImport, TheFinderStopsAtTheFirstManager)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // Both graphs carry a complete manager of their own, so the result depends on traversal order
    // alone.
    osg::ref_ptr<osg::Group> first = AnimatedGraph();
    osg::ref_ptr<osg::Group> second = AnimatedGraph();
    root->addChild(first.get());
    root->addChild(second.get());
    AnimationManagerFinder finder;
    root->accept(finder);
    // The pointer comparison is needed because the two managers have equal content.
    EXPECT_EQ(finder.getManager(), first->getUpdateCallback());
}

// Each test gets a fresh plugin and a temporary folder that is removed together with the fixture.
class SkeletonFile : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    QTemporaryDir m_dir;
    EKSceneGraphPlugin m_plugin;
};

TEST_F(SkeletonFile, AWrittenGraphReadsBackWithTheSameChannelsAndPlays)
{
    // The osgb writer and reader are OSG plugins, so their directory must be known before
    // writeNodeFile is called.
    osgDB::Registry::instance()->getLibraryFilePathList().push_back(OSG_PLUGIN_DIR);
    const std::string path = Path("walker.osgb");
    ASSERT_TRUE(osgDB::writeNodeFile(*AnimatedGraph(), path));

    // Playback takes its time from this clock, so the pose checked below does not depend on how
    // fast the test runs.
    ScopedTestClock clock;
    EKSkeletonAnimationRenderer renderer;
    EXPECT_EQ(m_plugin.ReadNodeFile(&renderer, EKString(path.c_str())), 1);
    EKAnimation* walk = OnlyAnimation(renderer.getAnimations());
    ASSERT_NE(walk, nullptr);
    // The file holds four channels. The matrix channel is dropped on this path as well.
    EXPECT_EQ(walk->getChannels().size(), 3u);
    ASSERT_NE(renderer.m_pRootBone, nullptr);
    ASSERT_EQ(renderer.m_pRootBone->getChildren().size(), 1u);

    // Half-way through the translate channel its value is (2, 0, -1).
    clock.SetMilliseconds(1000);
    // The bone matrices are brought up to date here, so they must be read after this call.
    renderer.Update();
    const EKMatrix4d& m = renderer.m_pRootBone->getChildren()[0]->getMatrixInSkeletonSpace();
    // The channel value replaces the element's own translation. Adding it to (1, 2, 3) would give
    // (3, 2, 2) instead. The root bone has no transform, so skeleton space equals the child's
    // local space.
    EXPECT_NEAR(m[3][0], 2.0, 1e-6);
    EXPECT_NEAR(m[3][1], 0.0, 1e-6);
    EXPECT_NEAR(m[3][2], -1.0, 1e-6);
}

TEST_F(SkeletonFile, AnUnreadableFileLeavesTheRendererAlone)
{
    EKSkeletonAnimationRenderer renderer;
    auto* kept = new EKBone;
    // The renderer's smart pointer takes ownership here. The raw pointer is kept just to compare
    // identity afterwards.
    renderer.m_pRootBone.reset(kept);
    // A failed read also returns 1, so callers have to look at the renderer's content to learn
    // whether anything was loaded.
    EXPECT_EQ(m_plugin.ReadNodeFile(&renderer, EKString(Path("missing.osgb").c_str())), 1);
    EXPECT_EQ(renderer.m_pRootBone.get(), kept);
    EXPECT_EQ(renderer.getAnimations().GetSize(), 0);
    // A null renderer is accepted when the file cannot be read.
    EXPECT_EQ(m_plugin.ReadNodeFile(nullptr, EKString(Path("missing.osgb").c_str())), 1);
}
