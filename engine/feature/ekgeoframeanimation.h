// EKGeoFrameAnimation: an animated model whose frames come from its file.
#pragma once

#include "ekgeoentity.h"

namespace EKC {

// A frame animation (type 406): the animation file and its placement; plays once started.
class EKGeoFrameAnimation : public EKGeoEntity
{
public:
    EKGeoFrameAnimation() = default;
    EKGeoFrameAnimation(const EKGeoFrameAnimation&) = default;
    ~EKGeoFrameAnimation() override;

    int GetType() const override { return GEO_FRAME_ANIMATION; }
    EKGeometry* Clone() const override { return new EKGeoFrameAnimation(*this); }

    void Play() { m_bPlaying = true; }
    bool IsPlaying() const { return m_bPlaying; }

private:
    bool m_bPlaying = false;
};

} // namespace EKC
