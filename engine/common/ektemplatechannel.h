// EKTemplateChannel and its keyframes and interpolators: typed animation channels.
#pragma once

#include <memory>
#include <vector>

#include "ekchannel.h"
#include "ekkeyframecontainer.h"
#include "ekqua4d.h"
#include "ektemplatetarget.h"
#include "ekvec.h"

namespace EKC {

// A value of T at a time (in the animation's own time unit).
template <class T>
class EKTemplateKeyframe
{
public:
    EKTemplateKeyframe() : m_dTime(0.0), m_Value() {}
    EKTemplateKeyframe(double time, const T& value) : m_dTime(time), m_Value(value) {}

    double getTime() const { return m_dTime; }
    const T& getValue() const { return m_Value; }
    void setValue(const T& value) { m_Value = value; }

private:
    double m_dTime;
    T m_Value;
};

// The keyframes of a channel, in time order.
template <class T>
class EKTemplateKeyframeContainer : public EKKeyframeContainer, public std::vector<EKTemplateKeyframe<T>>
{
public:
    unsigned int size() const override { return (unsigned int)std::vector<EKTemplateKeyframe<T>>::size(); }
};

// A Bézier key: the position passed through and the control points either side of it.
template <class T>
class EKTemplateCubicBezier
{
public:
    EKTemplateCubicBezier() : m_Position(), m_ControlIn(), m_ControlOut() {}
    EKTemplateCubicBezier(const T& position, const T& controlIn, const T& controlOut)
        : m_Position(position), m_ControlIn(controlIn), m_ControlOut(controlOut)
    {
    }

    const T& getPosition() const { return m_Position; }
    const T& getControlPointIn() const { return m_ControlIn; }
    const T& getControlPointOut() const { return m_ControlOut; }

private:
    T m_Position;
    T m_ControlIn;
    T m_ControlOut;
};

// The value a key stands for: the key itself, or a Bézier key's position.
template <class T>
const T& KeyframeValue(const T& key)
{
    return key;
}

template <class T>
const T& KeyframeValue(const EKTemplateCubicBezier<T>& key)
{
    return key.getPosition();
}

// Interpolators: a value of type TValue from keyframes of type TKey.
template <class TValue, class TKey = TValue>
class EKTemplateInterpolatorBase
{
public:
    using ValueType = TValue;
    using KeyType = TKey;
    using Keys = EKTemplateKeyframeContainer<TKey>;

protected:
    // keys holds one or more. At or beyond an end key its value; else between(key i, key i+1, r)
    // with time(k i) < t <= time(k i+1), i found by bisection, and r the fraction of the way
    // from k i to k i+1 in single precision, as the keys' source computes it.
    template <class Between>
    static TValue evaluate(const Keys& keys, double t, Between between)
    {
        if (t >= keys.back().getTime())
            return KeyframeValue(keys.back().getValue());
        if (t <= keys.front().getTime())
            return KeyframeValue(keys.front().getValue());
        int low = 0;
        int high = (int)keys.size();
        int mid = high / 2;
        while (mid != low)
        {
            if (t > keys[mid].getTime())
                low = mid;
            else
                high = mid;
            mid = (low + high) / 2;
        }
        const auto& a = keys[low];
        const auto& b = keys[low + 1];
        const float r = (float)((t - a.getTime()) / (b.getTime() - a.getTime()));
        return between(a.getValue(), b.getValue(), r);
    }
};

// Holds the value of the key at or before t.
template <class T>
class EKTemplateStepInterpolator : public EKTemplateInterpolatorBase<T>
{
public:
    static T getValue(const typename EKTemplateInterpolatorBase<T>::Keys& keys, double t)
    {
        return EKTemplateStepInterpolator::evaluate(keys, t, [](const T& a, const T&, float) { return a; });
    }
};

template <class T>
class EKTemplateLinearInterpolator : public EKTemplateInterpolatorBase<T>
{
public:
    static T getValue(const typename EKTemplateInterpolatorBase<T>::Keys& keys, double t)
    {
        return EKTemplateLinearInterpolator::evaluate(
            keys, t, [](const T& a, const T& b, float r) { return a * (1.0f - r) + b * r; });
    }
};

template <class T>
class EKTemplateSphericalLinearInterpolator : public EKTemplateInterpolatorBase<T>
{
public:
    static T getValue(const typename EKTemplateInterpolatorBase<T>::Keys& keys, double t)
    {
        return EKTemplateSphericalLinearInterpolator::evaluate(
            keys, t, [](const T& a, const T& b, float r) { return T::Slerp(a, b, r, true); });
    }
};

template <class T>
class EKTemplateCubicBezierInterpolator : public EKTemplateInterpolatorBase<T, EKTemplateCubicBezier<T>>
{
    using Key = EKTemplateCubicBezier<T>;

public:
    static T getValue(const EKTemplateKeyframeContainer<Key>& keys, double t)
    {
        return EKTemplateCubicBezierInterpolator::evaluate(keys, t, [](const Key& a, const Key& b, float r) {
            const float s = 1.0f - r;
            return a.getPosition() * (s * s * s) + a.getControlPointIn() * (3.0f * r * s * s) +
                   a.getControlPointOut() * (3.0f * r * r * s) + b.getPosition() * (r * r * r);
        });
    }
};

// A channel evaluated by TInterpolator into a target of the interpolator's value type. It
// creates its own target; linking hands it a transform element's target instead.
template <class TInterpolator>
class EKTemplateChannel : public EKChannel
{
public:
    using ValueType = typename TInterpolator::ValueType;
    using KeyType = typename TInterpolator::KeyType;
    using KeyframeContainer = EKTemplateKeyframeContainer<KeyType>;
    using Target = EKTemplateTarget<ValueType>;

    EKTemplateChannel() : m_OwnTarget(new Target), m_pTarget(m_OwnTarget.get()) {}

    EKChannel* clone() const override { return new EKTemplateChannel(*this); }

    void update(double t, float weight, int priority) override
    {
        if (weight < 0.0001f || m_pTarget == nullptr || m_Keys.empty())
            return;
        m_pTarget->update(weight, TInterpolator::getValue(m_Keys, t), priority);
    }

    EKTarget* getTarget() override { return m_pTarget; }
    bool setTarget(EKTarget* target) override
    {
        m_pTarget = dynamic_cast<Target*>(target);
        return m_pTarget != nullptr;
    }
    double getStartTime() const override { return m_Keys.empty() ? 0.0 : m_Keys.front().getTime(); }
    double getEndTime() const override { return m_Keys.empty() ? 0.0 : m_Keys.back().getTime(); }
    KeyframeContainer* getSampler() override { return &m_Keys; }
    const KeyframeContainer* getSampler() const override { return &m_Keys; }

    KeyframeContainer& getKeyframes() { return m_Keys; }

private:
    // A clone points at the same target and keeps the created one alive with the original.
    EKTemplateChannel(const EKTemplateChannel&) = default;

    KeyframeContainer m_Keys;
    // Shared so the created target outlives the channel while a clone still points at it.
    std::shared_ptr<Target> m_OwnTarget;
    Target* m_pTarget;
};

using EKFloatStepChannel = EKTemplateChannel<EKTemplateStepInterpolator<float>>;
using EKFloatLinearChannel = EKTemplateChannel<EKTemplateLinearInterpolator<float>>;
using EKVec3StepChannel = EKTemplateChannel<EKTemplateStepInterpolator<EKVec3d>>;
using EKVec3LinearChannel = EKTemplateChannel<EKTemplateLinearInterpolator<EKVec3d>>;
using EKQuatSphericalLinearChannel = EKTemplateChannel<EKTemplateSphericalLinearInterpolator<EKQua4d>>;
using EKFloatCubicBezierChannel = EKTemplateChannel<EKTemplateCubicBezierInterpolator<float>>;
using EKVec3CubicBezierChannel = EKTemplateChannel<EKTemplateCubicBezierInterpolator<EKVec3d>>;

} // namespace EKC
