// EKAniObjTimeLine: the key frames that animate one object of a page.
#pragma once

#include <memory>
#include <vector>

#include "ekanicamera.h"
#include "ekanikeyframe.h"

namespace EKC {

class EKSphereCamera;

// Owns its object and key frames. At a frame the effect that began last (the latest key frame
// at or before the frame, the later added among equal ones, its last effect) sets the state; before
// the first key frame nothing is set.
class EKAniObjTimeLine
{
public:
    // Adopts the object, replacing (and deleting) an earlier one.
    void SetAniObjectDirectly(EKAniCamera* object) { m_pObject.reset(object); }
    EKAniCamera* GetAniObject() const { return m_pObject.get(); }
    // Adopts the key frame; null is ignored.
    void AddKeyFrame(EKAniKeyFrame* keyFrame);
    int GetKeyFrameCount() const { return (int)m_KeyFrames.size(); }
    // Null outside 0 … GetKeyFrameCount() - 1.
    EKAniKeyFrame* GetKeyFrame(int i) const
    {
        return i >= 0 && i < GetKeyFrameCount() ? m_KeyFrames[(size_t)i].get() : nullptr;
    }

    // Puts the object in its state at the frame.
    void Apply(double frame, EKSphereCamera& camera) const;

private:
    std::unique_ptr<EKAniCamera> m_pObject;
    std::vector<std::unique_ptr<EKAniKeyFrame>> m_KeyFrames;
};

} // namespace EKC
