// Skeleton animation: target blending, transform steps, bone composition and the per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../../graphicsdevice/tests/view/testclock.h"
#include "ekanimation.h"
#include "ekbone.h"
#include "ekchannel.h"
#include "ekkeyframecontainer.h"
#include "ekskeletonanimationrenderer.h"
#include "ekstackedtransformelement.h"
#include "ektemplatetarget.h"

using namespace EKC;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Two keyframes at start and end; only the count matters here.
struct TwoKeys : EKKeyframeContainer
{
    unsigned int size() const override { return 2; }
};

// Drives a vector target with (t, 0, 0) between its start and end times, and remembers the
// target's blend state as each update found it.
class RampChannel : public EKChannel
{
public:
    RampChannel(const char* name, const char* target, double start, double end) : m_dStart(start), m_dEnd(end)
    {
        setName(name);
        setTargetName(target);
    }
    // A plain member copy: the clone gets its own keys and record but points at the same target as
    // the original.
    EKChannel* clone() const override { return new RampChannel(*this); }
    void update(double t, float weight, int priority) override
    {
        // A weight this small, or a missing target, changes nothing and leaves no entry in m_Seen,
        // so the length of m_Seen counts the updates that really wrote.
        if (weight < 0.0001f || !m_pTarget)
            return;
        // Recorded before the target is written: a target that was just reset shows as 0, and one
        // with weight left over from an earlier frame does not.
        m_Seen.push_back(m_pTarget->getWeight() + m_pTarget->getPriorityWeight());
        m_pTarget->update(weight, EKVec3d(t, 0.0, 0.0), priority);
    }
    EKTarget* getTarget() override { return m_pTarget; }
    bool setTarget(EKTarget* target) override
    {
        // Only a target holding an EKVec3d is accepted. With any other kind the cast gives null,
        // which also drops an earlier link.
        m_pTarget = dynamic_cast<EKTemplateTarget<EKVec3d>*>(target);
        return m_pTarget != nullptr;
    }
    double getStartTime() const override { return m_dStart; }
    double getEndTime() const override { return m_dEnd; }
    EKKeyframeContainer* getSampler() override { return &m_Keys; }
    const EKKeyframeContainer* getSampler() const override { return &m_Keys; }

    // Weight plus priority weight of the target at the start of each update.
    std::vector<float> m_Seen;

private:
    double m_dStart;
    double m_dEnd;
    TwoKeys m_Keys;
    // Borrowed and null until setTarget succeeds; the channel does not delete it.
    EKTemplateTarget<EKVec3d>* m_pTarget = nullptr;
};

void ExpectNear(const EKVec3d& expected, const EKVec3d& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

TEST(SkeletonAnimation, ManagerIsOnePerProcessAndOwnsItsAnimations)
{
    EKAnimationManager* manager = EKAnimationManager::instance(false);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager, EKAnimationManager::instance(false));
    EKAnimation* walk = manager->createAnimation("walk");
    ASSERT_NE(nullptr, walk);
    EXPECT_STREQ("walk", walk->getName().Cstr());
    // Names need not be unique: asking again with the same name makes another animation.
    EXPECT_NE(walk, manager->createAnimation("walk"));

    // An animation without channels starts at 0.
    EXPECT_DOUBLE_EQ(0.0, walk->getStartTime());
    walk->addChannel(new RampChannel("translate", "arm", 1.5, 4.0));
    walk->addChannel(new RampChannel("translate", "leg", -0.5, 3.0));
    // A null channel is ignored, so two remain.
    walk->addChannel(nullptr);
    ASSERT_EQ(2u, walk->getChannels().size());
    // The earliest start and the latest end over all channels, min(1.5, -0.5) and max(4, 3), so
    // they may come from different channels.
    EXPECT_DOUBLE_EQ(-0.5, walk->getStartTime());
    EXPECT_DOUBLE_EQ(4.0, walk->getEndTime());
    EXPECT_STREQ("leg", walk->getChannels()[1]->getTargetName().Cstr());

    // Passing true gives back null, and the next call with false provides a manager again. The
    // animations made above are not touched after this point.
    EXPECT_EQ(nullptr, EKAnimationManager::instance(true));
    EXPECT_NE(nullptr, EKAnimationManager::instance(false));
}

// A target keeps two sums: the weight of the priorities already finished, and the weight gathered
// by the current one. Values of one priority are averaged, and a new priority only gets the share
// that the finished ones left free.
TEST(SkeletonAnimation, TargetsBlendByWeightAndPriority)
{
    struct Step
    {
        float weight;
        double x;
        int priority;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        double x;
        // Share taken by the priorities before the last one; it stays 0 while only one priority
        // has been used.
        float weight;
        // Sum of the weights given at the last priority. It is not limited to 1.
        float priorityWeight;
        int lastPriority;
    };
    // With weights 0.25 and 0.75 the value is 0.75 of the way from 0 to 8, so 6. After a full
    // weight of 1 the next priority has no share left, and the 100 does not move the 3. After 0.5
    // half is free, so 2 moves halfway to 10 and gives 6.
    const Case cases[] = {
        {"first value is taken outright", {{0.3f, 4.0, 2}}, 4.0, 0.0f, 0.3f, 2},
        {"one priority averages by weight", {{1.0f, 2.0, 0}, {1.0f, 4.0, 0}}, 3.0, 0.0f, 2.0f, 0},
        {"unequal weights", {{0.25f, 0.0, 0}, {0.75f, 8.0, 0}}, 6.0, 0.0f, 1.0f, 0},
        {"a new priority takes what the earlier left",
         {{0.5f, 2.0, 0}, {0.5f, 4.0, 0}, {1.0f, 100.0, 1}},
         3.0,
         1.0f,
         1.0f,
         1},
        {"a new priority after partial weight",
         {{0.5f, 2.0, 0}, {1.0f, 10.0, 1}},
         6.0,
         0.5f,
         1.0f,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EKTemplateTarget<EKVec3d> target;
        ExpectNear(EKVec3d(0, 0, 0), target.getValue());
        for (const Step& s : c.steps)
            target.update(s.weight, EKVec3d(s.x, -s.x, 1.0), s.priority);
        // The y values mirror x and z is 1 in every step, so an average over badly normalised
        // weights would show up in z.
        ExpectNear(EKVec3d(c.x, -c.x, 1.0), target.getValue());
        EXPECT_FLOAT_EQ(c.weight, target.getWeight());
        EXPECT_FLOAT_EQ(c.priorityWeight, target.getPriorityWeight());
        EXPECT_EQ(c.lastPriority, target.getLastPriority());
        // Clears both weights and the last priority, so that the next update is again taken
        // outright.
        target.reset();
        EXPECT_EQ(0.0f, target.getWeight());
        EXPECT_EQ(0.0f, target.getPriorityWeight());
        EXPECT_EQ(0, target.getLastPriority());
    }

    EKTemplateTarget<float> angle;
    EXPECT_EQ(0.0f, angle.getValue());
    angle.update(1.0f, 2.0f, 0);
    angle.update(3.0f, 6.0f, 0);
    // 2 with weight 1 and 6 with weight 3: (2 + 18) / 4 = 5.
    EXPECT_FLOAT_EQ(5.0f, angle.getValue());
}

TEST(SkeletonAnimation, QuaternionTargetsTakeTheShorterArcAndStayUnit)
{
    // The second key is the 90° turn about z written with the opposite sign.
    const EKQua4d turn(-std::cos(kPi / 4), 0.0, 0.0, -std::sin(kPi / 4));
    EKTemplateTarget<EKQua4d> target;
    target.update(1.0f, EKQua4d::IDENTITY, 0);
    target.update(1.0f, turn, 0);
    const EKQua4d& q = target.getValue();
    EXPECT_NEAR(1.0, q.Dot(q), 1e-9);
    // Halfway between no turn and 90° is 45°, whose quaternion has the cosine and sine of half
    // that angle, π/8. Blending towards the negative form without changing its sign would take the
    // long way round.
    EXPECT_NEAR(std::cos(kPi / 8), q.w, 1e-6);
    EXPECT_NEAR(std::sin(kPi / 8), q.z, 1e-6);
}

// Each kind of step is checked by the matrix it gives, and then by whether a channel of vectors
// can drive it.
TEST(SkeletonAnimation, TransformStepsAndTheirLinks)
{
    EKQua4d quarter;
    quarter.FromAngleAxis(kPi / 2, EKVec3d(0, 0, 1));
    struct Case
    {
        const char* what;
        EKStackedTransformElement* element;
        EKVec3d in;
        EKVec3d out;
        // True for translate and scale, whose value is a vector. The other steps must refuse the
        // link and leave the channel without a target.
        bool linksToVectorChannel;
        EKVec3d linkedOut; // (1, 1, 1) through the step once linked
    };
    // The rotation axis (0, 0, 2) is not of unit length and still has to give a clean quarter
    // turn. Once linked, the written (5, 0, 0) replaces the first value: as a translation it takes
    // (1, 1, 1) to (6, 1, 1), as a scale to (5, 0, 0).
    const Case cases[] = {
        {"translate", new EKStackedTranslateElement(EKVec3d(1, 2, 3)), EKVec3d(1, 1, 1), EKVec3d(2, 3, 4), true,
         EKVec3d(6, 1, 1)},
        {"scale", new EKStackedScaleElement(EKVec3d(2, 3, 4)), EKVec3d(1, 1, 1), EKVec3d(2, 3, 4), true,
         EKVec3d(5, 0, 0)},
        {"quaternion", new EKStackedQuaternionElement(quarter), EKVec3d(1, 0, 0), EKVec3d(0, 1, 0), false, {}},
        {"rotate axis", new EKStackedRotateAxisElement(EKVec3d(0, 0, 2), kPi / 2), EKVec3d(1, 0, 0),
         EKVec3d(0, 1, 0), false, {}},
        {"matrix", new EKStackedMatrixElement(EKMatrix4d::Translation(0, 0, -7)), EKVec3d(1, 0, 0), EKVec3d(1, 0, -7),
         false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EKBone bone;
        // The element was made with new in the table and is handed to the bone here; the test does
        // not delete it.
        bone.addStackedTransform(c.element);
        ExpectNear(c.out, c.in.MultiplyMatrix(c.element->getAsMatrix()));
        RampChannel channel("n", "b", 0.0, 1.0);
        EXPECT_EQ(c.linksToVectorChannel, c.element->link(&channel));
        EXPECT_EQ(c.linksToVectorChannel, c.element->isLinked());
        EXPECT_EQ(c.linksToVectorChannel, channel.getTarget() != nullptr);
        if (c.linksToVectorChannel)
        {
            // Linked, the step follows the target: the channel writes (5, 0, 0).
            channel.update(5.0, 1.0f, 0);
            ExpectNear(c.linkedOut, EKVec3d(1, 1, 1).MultiplyMatrix(c.element->getAsMatrix()));
        }
    }
}

// Fixes the order in which a bone's steps and its parent's matrix are applied, which a single step
// could not show.
TEST(SkeletonAnimation, LastStepActsFirstThenTheParent)
{
    EKSkeletonAnimationRenderer renderer;
    renderer.m_pRootBone.reset(new EKBone);
    renderer.m_pRootBone->addStackedTransform(new EKStackedTranslateElement(EKVec3d(0, 0, 5)));
    auto* arm = new EKBone;
    arm->addStackedTransform(new EKStackedTranslateElement(EKVec3d(10, 0, 0)));
    arm->addStackedTransform(new EKStackedRotateAxisElement(EKVec3d(0, 0, 1), kPi / 2));
    renderer.m_pRootBone->addChild(arm);
    // No animations are set, yet the update still works out the matrices of all bones in the tree.
    renderer.Update();
    // The rotation comes first and takes (1, 0, 0) to (0, 1, 0). The translation then gives (10,
    // 1, 0) and the root adds 5 in z. With the steps the other way round the result would be (0,
    // 11, 5).
    ExpectNear(EKVec3d(10, 1, 5), EKVec3d(1, 0, 0).MultiplyMatrix(arm->getMatrixInSkeletonSpace()));
    ExpectNear(EKVec3d(1, 0, 5), EKVec3d(1, 0, 0).MultiplyMatrix(renderer.m_pRootBone->getMatrixInSkeletonSpace()));
}

// Plays one animation through a clock set by hand, so that each frame's time is known exactly. The
// channel writes the time into x, and the bone's position therefore shows the time the renderer
// worked out.
TEST(SkeletonAnimation, FramesPlayTheAnimationsOnTheDeviceClock)
{
    ScopedTestClock clock;
    // Set before the renderer gets its animations. The cases below count their time from this
    // value, not from 0.
    clock.SetMilliseconds(40000);
    EKAnimation* animation = EKAnimationManager::instance(false)->createAnimation("swing");
    auto* channel = new RampChannel("move", "arm", 0.0, 2.0);
    animation->addChannel(channel);

    EKSkeletonAnimationRenderer renderer;
    renderer.m_pRootBone.reset(new EKBone);
    auto* arm = new EKBone;
    auto* move = new EKStackedTranslateElement(EKVec3d(0, 0, 0));
    arm->addStackedTransform(move);
    renderer.m_pRootBone->addChild(arm);
    // Without this link the channel has no target, its update does nothing and the bone would stay
    // at the origin.
    ASSERT_TRUE(move->link(channel));
    EKArray<EKAnimation*> animations;
    animations.Add(animation);
    renderer.setAnimations(animations);

    struct Case
    {
        const char* what;
        int64_t ms;
        double x;
    };
    // The animation lasts 2 seconds. At 42750 ms 2.75 s have passed, and after one full round 0.75
    // remains. At 39000 ms the elapsed time would be negative, and it counts as 0.
    const Case cases[] = {
        {"at the start", 40000, 0.0},
        {"half a second later", 40500, 0.5},
        {"looped past the end", 42750, 0.75},
        {"a clock that went back counts as the start", 39000, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clock.SetMilliseconds(c.ms);
        // Emptied for each frame, so that the single entry expected below belongs to this update
        // alone.
        channel->m_Seen.clear();
        renderer.Update();
        ExpectNear(EKVec3d(c.x, 0, 0), arm->getMatrixInSkeletonSpace().GetTranslation());
        // The target was reset before this frame's update, whatever the last frame left.
        ASSERT_EQ(1u, channel->m_Seen.size());
        // Without the reset, the weight of 1 from the frame before would still be there and the
        // new value would only be averaged in.
        EXPECT_EQ(0.0f, channel->m_Seen[0]);
        EXPECT_FLOAT_EQ(1.0f, channel->getTarget()->getPriorityWeight());
    }
}

} // namespace
