// EKStackedTransformElement and its kinds: the transform steps of a skeleton bone.
#pragma once

#include "ekmatrix4d.h"
#include "ekqua4d.h"
#include "ekstring.h"
#include "ektemplatetarget.h"
#include "ekvec.h"

namespace EKC {

class EKChannel;

// One step of a bone's transform stack, named like the channel that animates it. Each
// animatable kind owns a target that starts at the element's own value; once linked to a
// channel, the element's matrix follows the target's value.
class EKStackedTransformElement
{
public:
    virtual ~EKStackedTransformElement() = default;
    EKStackedTransformElement(const EKStackedTransformElement&) = delete;
    EKStackedTransformElement& operator=(const EKStackedTransformElement&) = delete;

    const EKString& getName() const { return m_strName; }
    void setName(const EKString& name) { m_strName = name; }

    // Hands the element's target to channel->setTarget; true (and linked) when the channel
    // takes it, that is when the channel animates a value of the element's type.
    bool link(EKChannel* channel);
    bool isLinked() const { return m_bLinked; }
    // The element's target; null for kinds that cannot be animated.
    virtual EKTarget* getTarget() { return nullptr; }
    // Row-vector matrix of the step, from the target's value when linked.
    virtual EKMatrix4d getAsMatrix() const = 0;

protected:
    EKStackedTransformElement() = default;

private:
    EKString m_strName;
    bool m_bLinked = false;
};

// A fixed matrix.
class EKStackedMatrixElement : public EKStackedTransformElement
{
public:
    explicit EKStackedMatrixElement(const EKMatrix4d& matrix) : m_Matrix(matrix) {}
    EKMatrix4d getAsMatrix() const override { return m_Matrix; }

private:
    EKMatrix4d m_Matrix;
};

// A translation.
class EKStackedTranslateElement : public EKStackedTransformElement
{
public:
    explicit EKStackedTranslateElement(const EKVec3d& translate) : m_Translate(translate), m_Target(translate) {}
    EKTarget* getTarget() override { return &m_Target; }
    EKMatrix4d getAsMatrix() const override;

private:
    EKVec3d m_Translate;
    EKTemplateTarget<EKVec3d> m_Target;
};

// A scale along x, y and z.
class EKStackedScaleElement : public EKStackedTransformElement
{
public:
    explicit EKStackedScaleElement(const EKVec3d& scale) : m_Scale(scale), m_Target(scale) {}
    EKTarget* getTarget() override { return &m_Target; }
    EKMatrix4d getAsMatrix() const override;

private:
    EKVec3d m_Scale;
    EKTemplateTarget<EKVec3d> m_Target;
};

// A rotation given as a quaternion.
class EKStackedQuaternionElement : public EKStackedTransformElement
{
public:
    explicit EKStackedQuaternionElement(const EKQua4d& rotation) : m_Rotation(rotation), m_Target(rotation) {}
    EKTarget* getTarget() override { return &m_Target; }
    EKMatrix4d getAsMatrix() const override;

private:
    EKQua4d m_Rotation;
    EKTemplateTarget<EKQua4d> m_Target;
};

// A rotation by an angle (radians) about a fixed axis; the angle is what animates.
class EKStackedRotateAxisElement : public EKStackedTransformElement
{
public:
    EKStackedRotateAxisElement(const EKVec3d& axis, double angle)
        : m_Axis(axis), m_dAngle(angle), m_Target((float)angle)
    {
    }
    EKTarget* getTarget() override { return &m_Target; }
    EKMatrix4d getAsMatrix() const override;

private:
    EKVec3d m_Axis;
    double m_dAngle;
    EKTemplateTarget<float> m_Target;
};

} // namespace EKC
