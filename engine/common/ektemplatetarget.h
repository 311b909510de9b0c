// EKTemplateTarget: an animated value of type T with its blend state.
#pragma once

#include <cmath>

#include "ekqua4d.h"
#include "ektarget.h"
#include "ekvec.h"

namespace EKC {

// Channels blend into it with update(): values of one priority are averaged by weight; a new
// priority takes only the weight the earlier ones left. Instances: float, EKVec3d, EKQua4d.
template <class T>
class EKTemplateTarget : public EKTarget
{
public:
    EKTemplateTarget() : m_Value() {}
    explicit EKTemplateTarget(const T& value) : m_Value(value) {}

    const T& getValue() const { return m_Value; }
    void setValue(const T& value) { m_Value = value; }

    // Blends value in with weight at priority.
    void update(float weight, const T& value, int priority)
    {
        if (m_fWeight == 0.0f && m_fPriorityWeight == 0.0f)
        {
            m_fPriorityWeight = weight;
            m_nLastPriority = priority;
            m_Value = value;
            return;
        }
        if (priority != m_nLastPriority)
        {
            m_fWeight += m_fPriorityWeight * (1.0f - m_fWeight);
            m_fPriorityWeight = 0.0f;
            m_nLastPriority = priority;
        }
        m_fPriorityWeight += weight;
        const float s = (1.0f - m_fWeight) * weight / m_fPriorityWeight;
        Mix(value, s);
    }

private:
    void Mix(const T& value, float s) { m_Value = m_Value * (1.0f - s) + value * s; }

    T m_Value;
};

// Quaternions blend along the shorter arc and stay unit length.
template <>
inline void EKTemplateTarget<EKQua4d>::Mix(const EKQua4d& value, float s)
{
    const double a = 1.0 - s;
    const double b = m_Value.Dot(value) < 0.0 ? -s : s;
    EKQua4d q(m_Value.w * a + value.w * b, m_Value.x * a + value.x * b, m_Value.y * a + value.y * b,
              m_Value.z * a + value.z * b);
    const double length2 = q.Dot(q);
    if (length2 != 1.0 && length2 != 0.0)
    {
        const double length = std::sqrt(length2);
        q = EKQua4d(q.w / length, q.x / length, q.y / length, q.z / length);
    }
    m_Value = q;
}

} // namespace EKC
