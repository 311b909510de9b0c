// EKChannel: one animated value of an animation, evaluated over time into its target.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKKeyframeContainer;
class EKTarget;

// Names the value it drives (the target name is the bone, the channel name the transform
// element of that bone). Typed channels own their keyframes; the target belongs to whoever
// linked it (a bone's transform element).
class EKChannel
{
public:
    EKChannel() = default;
    virtual ~EKChannel() = default;

    // A channel of the same type with the names and keyframes copied and the same target.
    virtual EKChannel* clone() const = 0;
    // Evaluates at time t (seconds) and blends into the target with weight and priority;
    // nothing for a weight below 0.0001 or without a target.
    virtual void update(double t, float weight, int priority) = 0;
    virtual EKTarget* getTarget() = 0;
    // Keeps target when it holds this channel's value type (true), else keeps null.
    virtual bool setTarget(EKTarget* target) = 0;
    // Times of the first and last keyframe; 0 without keyframes.
    virtual double getStartTime() const = 0;
    virtual double getEndTime() const = 0;
    virtual EKKeyframeContainer* getSampler() = 0;
    virtual const EKKeyframeContainer* getSampler() const = 0;

    const EKString& getName() const { return m_strName; }
    void setName(const EKString& name) { m_strName = name; }
    const EKString& getTargetName() const { return m_strTargetName; }
    void setTargetName(const EKString& name) { m_strTargetName = name; }

protected:
    EKChannel(const EKChannel&) = default;
    EKChannel& operator=(const EKChannel&) = default;

private:
    EKString m_strName;
    EKString m_strTargetName;
};

} // namespace EKC
