// EKTarget: the blend state of a value that animation channels write into.
#pragma once

namespace EKC {

// Weight accumulated over the priorities already blended, the weight of the priority being
// blended and that priority. All start at 0; reset() brings them back between frames, so the
// first channel of a frame writes its value outright.
class EKTarget
{
public:
    EKTarget() = default;
    virtual ~EKTarget() = default;

    void reset()
    {
        m_fWeight = 0.0f;
        m_fPriorityWeight = 0.0f;
        m_nLastPriority = 0;
    }

    float getWeight() const { return m_fWeight; }
    float getPriorityWeight() const { return m_fPriorityWeight; }
    int getLastPriority() const { return m_nLastPriority; }

protected:
    float m_fWeight = 0.0f;
    float m_fPriorityWeight = 0.0f;
    int m_nLastPriority = 0;
};

} // namespace EKC
