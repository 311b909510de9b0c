/*
 * Collects a bone's owned children and transform steps, and multiplies the steps into its local
 * matrix.
 */
#include "ekbone.h"

#include "ekstackedtransformelement.h"

namespace EKC {

EKBone::EKBone() = default;
EKBone::~EKBone() = default;

void EKBone::addChild(EKBone* child)
{
    if (child)
        m_Children.emplace_back(child);
}

void EKBone::addStackedTransform(EKStackedTransformElement* element)
{
    if (element)
        m_Stack.emplace_back(element);
}

EKMatrix4d EKBone::computeLocalMatrix() const
{
    EKMatrix4d matrix;
    // Walking backwards puts the last step leftmost: steps A, B give B × A.
    for (auto it = m_Stack.rbegin(); it != m_Stack.rend(); ++it)
        matrix = matrix * (*it)->getAsMatrix();
    return matrix;
}

} // namespace EKC
