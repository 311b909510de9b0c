// Typed animation channels: key lookup, interpolation, targets and cloning, for every channel kind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ekstackedtransformelement.h"
#include "ektemplatechannel.h"

using namespace EKC;

namespace {

// The overloads let one typed test body compare values of every channel kind. Each returns the sum
// of absolute component differences, so 0.0 means an exact match in every component. A NaN
// component makes the sum NaN, which fails both EXPECT_EQ and EXPECT_LT instead of slipping
// through.
double Distance(float a, float b)
{
    return std::fabs(double(a) - double(b));
}

double Distance(const EKVec3d& a, const EKVec3d& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Compares components, not rotations: q and -q turn a vector the same way, yet (1, 0, 0, 0) and
// (-1, 0, 0, 0) are 2 apart here. Expected quaternions must therefore have the same sign as the
// channel's result.
double Distance(const EKQua4d& a, const EKQua4d& b)
{
    return std::fabs(a.w - b.w) + std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Both control points come from a, the key that starts the interval; b gives only its position. At
// r = 0.25 the weights are 0.421875, 0.421875, 0.140625 and 0.015625, which sum to 1.
template <class T>
T Bezier(const EKTemplateCubicBezier<T>& a, const EKTemplateCubicBezier<T>& b, float r)
{
    const double s = 1.0 - r;
    return a.getPosition() * float(s * s * s) + a.getControlPointIn() * float(3 * r * s * s) +
           a.getControlPointOut() * float(3 * r * r * s) + b.getPosition() * float(r * r * r);
}

// The components are in the order w, x, y, z and hold the half angle, so 0.3 rad gives (cos 0.15,
// 0, 0, sin 0.15).
EKQua4d AboutZ(double angle)
{
    return EKQua4d(std::cos(angle / 2), 0, 0, std::sin(angle / 2));
}

// Per channel kind: distinct keys by index, the value a key stands for, the expected value a
// fraction r between two keys, and a target of another value type.
struct FloatStep
{
    using Channel = EKFloatStepChannel;
    using Other = EKTemplateTarget<EKVec3d>;
    // Gives 1, 2, 5, 10, 17: the gaps differ, so a neighbouring interval gives another result, and
    // no key equals the 0 that an unwritten float target holds.
    static float Key(int i) { return float(i * i + 1); }
    static float Value(float k) { return k; }
    // A step channel holds the earlier key's value through the whole interval, so neither the
    // later key nor r plays a part.
    static float Between(float a, float, float) { return a; }
};

struct FloatLinear
{
    using Channel = EKFloatLinearChannel;
    using Other = EKTemplateTarget<EKQua4d>;
    static float Key(int i) { return float(i * i + 1); }
    static float Value(float k) { return k; }
    static float Between(float a, float b, float r) { return a * (1 - r) + b * r; }
};

struct Vec3Step
{
    using Channel = EKVec3StepChannel;
    using Other = EKTemplateTarget<float>;
    static EKVec3d Key(int i) { return EKVec3d(i, 2 * i + 1, -i * i); }
    static EKVec3d Value(const EKVec3d& k) { return k; }
    static EKVec3d Between(const EKVec3d& a, const EKVec3d&, float) { return a; }
};

struct Vec3Linear
{
    using Channel = EKVec3LinearChannel;
    using Other = EKTemplateTarget<EKQua4d>;
    static EKVec3d Key(int i) { return EKVec3d(i, 2 * i + 1, -i * i); }
    static EKVec3d Value(const EKVec3d& k) { return k; }
    static EKVec3d Between(const EKVec3d& a, const EKVec3d& b, float r) { return a * (1.0 - r) + b * double(r); }
};

// Rotations about z by 0.3 rad steps: the slerp between two is the rotation by the blended angle.
struct QuatSlerp
{
    using Channel = EKQuatSphericalLinearChannel;
    using Other = EKTemplateTarget<EKVec3d>;
    // The tests use indices up to 4, so the largest angle is 1.2 rad and w stays positive. That
    // keeps all keys in one hemisphere, where the slerp takes the direct way between them.
    static EKQua4d Key(int i) { return AboutZ(0.3 * i); }
    static EKQua4d Value(const EKQua4d& k) { return k; }
    static EKQua4d Between(const EKQua4d& a, const EKQua4d& b, float r)
    {
        // Recovers each angle from its half-angle form, which works only because the keys turn
        // about z alone. Keys 1 and 2 at r = 0.25 give 0.3 + 0.3 * 0.25 = 0.375 rad.
        const double a0 = 2 * std::atan2(a.z, a.w), a1 = 2 * std::atan2(b.z, b.w);
        return AboutZ(a0 + (a1 - a0) * r);
    }
};

struct FloatBezier
{
    using Channel = EKFloatCubicBezierChannel;
    using Other = EKTemplateTarget<EKVec3d>;
    using Key_ = EKTemplateCubicBezier<float>;
    static Key_ Key(int i) { return Key_(float(i * i), float(i) + 0.25f, float(i) - 3.5f); }
    // At r = 0 the Bezier weights are 1, 0, 0, 0, so at its own time a key yields its position and
    // the control points have no effect.
    static float Value(const Key_& k) { return k.getPosition(); }
    static float Between(const Key_& a, const Key_& b, float r) { return Bezier(a, b, r); }
};

struct Vec3Bezier
{
    using Channel = EKVec3CubicBezierChannel;
    using Other = EKTemplateTarget<float>;
    using Key_ = EKTemplateCubicBezier<EKVec3d>;
    static Key_ Key(int i) { return Key_(EKVec3d(i, -i, 2 * i), EKVec3d(i + 4, 1, 0), EKVec3d(-i, 7, i * i)); }
    static EKVec3d Value(const Key_& k) { return k.getPosition(); }
    static EKVec3d Between(const Key_& a, const Key_& b, float r) { return Bezier(a, b, r); }
};

template <class Kind>
class TemplateChannel : public testing::Test
{
protected:
    using Channel = typename Kind::Channel;
    using Value = typename Channel::ValueType;

    // Keys i = 0 … times.size() − 1 at the given times.
    static std::unique_ptr<Channel> Make(const std::vector<double>& times)
    {
        // The keys are appended in the order given and not sorted here, so callers must pass
        // ascending times for the bisection to work.
        auto channel = std::make_unique<Channel>();
        for (size_t i = 0; i < times.size(); ++i)
            channel->getKeyframes().emplace_back(times[i], Kind::Key(int(i)));
        return channel;
    }

    // The channel's value at t, written alone into a fresh target.
    static Value At(Channel& channel, double t)
    {
        // A target accumulates what is written to it, as the blending test at the end relies on,
        // so reusing one across calls would mix in earlier values.
        EKTemplateTarget<Value> target;
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_TRUE(channel.setTarget(&target));
        channel.update(t, 1.0f, 0);
        return target.getValue();
    }

    static Value KeyValue(int i) { return Kind::Value(Kind::Key(i)); }
};

using Kinds = testing::Types<FloatStep, FloatLinear, Vec3Step, Vec3Linear, QuatSlerp, FloatBezier, Vec3Bezier>;
// Each TYPED_TEST below runs once per listed kind. A new kind needs Channel, Other, Key, Value and
// Between, and an entry in the list above.
TYPED_TEST_SUITE(TemplateChannel, Kinds);

TYPED_TEST(TemplateChannel, OneKeyGivesItsValueAtEveryTime)
{
    // With a single key there is no interval to interpolate in, so times before, at and after it
    // must all give the key's value exactly.
    auto channel = this->Make({2.0});
    for (double t : {-5.0, 0.0, 2.0, 2.5, 100.0})
        EXPECT_EQ(Distance(this->At(*channel, t), this->KeyValue(0)), 0.0) << t;
}

TYPED_TEST(TemplateChannel, TimesAtOrOutsideTheEndsGiveTheEndValues)
{
    // The ends are held, not extrapolated. For FloatLinear, going on from 10 at time 4 through 17
    // at time 7 would give about 21.67 at time 9, where 17 is expected.
    auto channel = this->Make({0, 1, 3, 4, 7});
    EXPECT_EQ(Distance(this->At(*channel, 0.0), this->KeyValue(0)), 0.0);
    EXPECT_EQ(Distance(this->At(*channel, -1.0), this->KeyValue(0)), 0.0);
    EXPECT_EQ(Distance(this->At(*channel, 7.0), this->KeyValue(4)), 0.0);
    EXPECT_EQ(Distance(this->At(*channel, 9.0), this->KeyValue(4)), 0.0);
}

// Uneven spacing, so a wrong interval or a wrong r shows.
TYPED_TEST(TemplateChannel, BisectionFindsTheIntervalAndInterpolatesAtAQuarter)
{
    const std::vector<double> times = {0, 1, 3, 4, 7};
    auto channel = this->Make(times);
    for (int i = 0; i + 1 < int(times.size()); ++i)
    {
        // Interval 1 runs from 1 to 3, so t is 1.5; FloatLinear then expects 2 * 0.75 + 5 * 0.25 =
        // 2.75. A quarter also exposes swapped weights, which would give 4.25, while a half would
        // hide them.
        const double t = times[i] + 0.25 * (times[i + 1] - times[i]);
        const auto expected = TypeParam::Between(TypeParam::Key(i), TypeParam::Key(i + 1), 0.25f);
        EXPECT_LT(Distance(this->At(*channel, t), expected), 1e-5) << "interval " << i;
    }
}

TYPED_TEST(TemplateChannel, TimesAreZeroWithoutKeys)
{
    auto channel = this->Make({});
    EXPECT_EQ(channel->getStartTime(), 0.0);
    EXPECT_EQ(channel->getEndTime(), 0.0);
    EXPECT_EQ(channel->getSampler()->size(), 0u);
    // A negative first time shows that the start is read from the first key and is not the 0 used
    // for an empty channel.
    channel = this->Make({-2, 5, 8});
    EXPECT_EQ(channel->getStartTime(), -2.0);
    EXPECT_EQ(channel->getEndTime(), 8.0);
    EXPECT_EQ(channel->getSampler()->size(), 3u);
}

TYPED_TEST(TemplateChannel, TargetOfAnotherTypeIsRefused)
{
    auto channel = this->Make({0, 1});
    typename TypeParam::Other other;
    // A refusal leaves the channel with no target at all, and the update that follows must cope
    // with that.
    EXPECT_FALSE(channel->setTarget(&other));
    EXPECT_EQ(channel->getTarget(), nullptr);
    channel->update(0.5, 1.0f, 0);
    EXPECT_EQ(other.getPriorityWeight(), 0.0f);
}

TYPED_TEST(TemplateChannel, TinyWeightLeavesTheTargetAlone)
{
    auto channel = this->Make({0, 1});
    using Value = typename TestFixture::Value;
    // Key 3 lies outside what the channel yields between keys 0 and 1, so even a slight write to
    // the target would show.
    const Value start = this->KeyValue(3);
    EKTemplateTarget<Value> target(start);
    ASSERT_TRUE(channel->setTarget(&target));
    channel->update(0.5, 0.00005f, 0);
    EXPECT_EQ(Distance(target.getValue(), start), 0.0);
    EXPECT_EQ(target.getWeight(), 0.0f);
    EXPECT_EQ(target.getPriorityWeight(), 0.0f);
    // The same channel and target still work after the ignored update: a normal weight is recorded
    // together with its priority.
    channel->update(0.5, 0.5f, 2);
    EXPECT_EQ(target.getPriorityWeight(), 0.5f);
    EXPECT_EQ(target.getLastPriority(), 2);
}

TYPED_TEST(TemplateChannel, CloneCopiesNamesAndKeysAndSharesTheTarget)
{
    auto channel = this->Make({0, 1, 3});
    channel->setName("translate");
    channel->setTargetName("b1");
    std::unique_ptr<EKChannel> copy(channel->clone());
    EXPECT_EQ(copy->getName(), EKString("translate"));
    EXPECT_EQ(copy->getTargetName(), EKString("b1"));
    // No target was set here, yet the one read below must exist: a new channel already holds a
    // target, and the clone points to that same object.
    EXPECT_EQ(copy->getTarget(), channel->getTarget());
    EXPECT_EQ(copy->getSampler()->size(), 3u);
    EXPECT_EQ(copy->getEndTime(), 3.0);
    // The copied keys are the copy's own, and its target outlives the original.
    channel.reset();
    copy->update(0.0, 1.0f, 0);
    using Value = typename TestFixture::Value;
    // The base class hands out an untyped target; the cast is right because Value is the channel's
    // own ValueType.
    auto* target = static_cast<EKTemplateTarget<Value>*>(copy->getTarget());
    EXPECT_EQ(Distance(target->getValue(), this->KeyValue(0)), 0.0);
}

TEST(TemplateChannelTarget, UpdateWithoutTargetDoesNothing)
{
    EKVec3LinearChannel channel;
    channel.getKeyframes().emplace_back(0.0, EKVec3d(1, 2, 3));
    EKTemplateTarget<float> wrong;
    // Offering a wrong target is what leaves the channel without one, since a newly made channel
    // already has its own.
    channel.setTarget(&wrong);
    channel.update(0.0, 1.0f, 0);
    EXPECT_EQ(wrong.getValue(), 0.0f);
    EXPECT_EQ(wrong.getPriorityWeight(), 0.0f);
}

TEST(TemplateChannelTarget, TwoChannelsOnOneElementBlendToTheMean)
{
    EKStackedTranslateElement element(EKVec3d(0, 0, 0));
    EKVec3LinearChannel a, b;
    a.getKeyframes().emplace_back(0.0, EKVec3d(2, 0, 4));
    b.getKeyframes().emplace_back(0.0, EKVec3d(4, 2, 0));
    ASSERT_TRUE(element.link(&a));
    ASSERT_TRUE(element.link(&b));
    ASSERT_EQ(a.getTarget(), element.getTarget());
    // Both updates use the same weight and priority, so they count equally: (2, 0, 4) and (4, 2,
    // 0) give (3, 1, 2). If the later one replaced the earlier, the result would be (4, 2, 0).
    a.update(0.0, 1.0f, 0);
    b.update(0.0, 1.0f, 0);
    const EKVec3d mean = static_cast<EKTemplateTarget<EKVec3d>*>(element.getTarget())->getValue();
    EXPECT_LT(Distance(mean, EKVec3d(3, 1, 2)), 1e-6);
}

} // namespace
