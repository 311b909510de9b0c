// EKAniEffectCameraStateChange: an animation effect moving the camera from one state to another.
#pragma once

#include "ekcamerastate.h"

namespace EKC {

// Over its frame count the camera goes from the start state to the end state: longitude and
// latitude along the great circle, altitude, distance and tilt linearly, the heading the short
// way round; the altitude mode is the end state's. The effect runs its frame count times the
// repeat count frames, then holds the end state; with m_bLoop it repeats until the next key
// frame takes over.
class EKAniEffectCameraStateChange
{
public:
    void SetStartCameraState(const EKCameraState& state) { m_Start = state; }
    void SetEndCameraState(const EKCameraState& state) { m_End = state; }
    const EKCameraState& GetStartCameraState() const { return m_Start; }
    const EKCameraState& GetEndCameraState() const { return m_End; }
    void SetFrameCount(int count) { m_nFrameCount = count; }
    int GetFrameCount() const { return m_nFrameCount; }
    void SetRepeatCount(double count) { m_dRepeatCount = count; }
    double GetRepeatCount() const { return m_dRepeatCount; }

    // The state a number of frames (may be fractional) after the effect began.
    EKCameraState GetStateAt(double frame) const;
    // The state a fraction t (0-1) of the way.
    EKCameraState Interpolate(double t) const;

    bool m_bLoop = false;

private:
    EKCameraState m_Start;
    EKCameraState m_End;
    int m_nFrameCount = 0;
    double m_dRepeatCount = 1.0;
};

} // namespace EKC
