/*
 * Builds the matrix of each animatable transform step from one of two sources: the element's own
 * value, or its target's value once link has succeeded. A refused link leaves the linked flag as
 * it was.
 */
#include "ekstackedtransformelement.h"

#include "ekchannel.h"

namespace EKC {

bool EKStackedTransformElement::link(EKChannel* channel)
{
    EKTarget* target = getTarget();
    if (!channel || !target || !channel->setTarget(target))
        return false;
    m_bLinked = true;
    return true;
}

EKMatrix4d EKStackedTranslateElement::getAsMatrix() const
{
    return EKMatrix4d::Translation(isLinked() ? m_Target.getValue() : m_Translate);
}

EKMatrix4d EKStackedScaleElement::getAsMatrix() const
{
    const EKVec3d& s = isLinked() ? m_Target.getValue() : m_Scale;
    return EKMatrix4d::scale(s.x, s.y, s.z);
}

EKMatrix4d EKStackedQuaternionElement::getAsMatrix() const
{
    return EKMatrix4d((isLinked() ? m_Target.getValue() : m_Rotation).ToRotationMatrix());
}

EKMatrix4d EKStackedRotateAxisElement::getAsMatrix() const
{
    EKQua4d q;
    // The target stores the angle as a float, so a linked element loses double precision.
    q.FromAngleAxis(isLinked() ? (double)m_Target.getValue() : m_dAngle, m_Axis);
    return EKMatrix4d(q.ToRotationMatrix());
}

} // namespace EKC
