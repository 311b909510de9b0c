// EKKeyframeContainer: the keyframes of one animation channel.
#pragma once

namespace EKC {

// Base of the typed keyframe lists; callers only need their length.
class EKKeyframeContainer
{
public:
    virtual ~EKKeyframeContainer() = default;
    virtual unsigned int size() const = 0;
};

} // namespace EKC
