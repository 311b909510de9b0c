/*
 * Turns a frame offset into a camera state: GetStateAt reduces the offset to a fraction of one
 * run, and Interpolate blends start and end at it.
 */
#include "ekanieffectcamerastatechange.h"

#include <algorithm>
#include <cmath>

#include "ekflightpath.h"

namespace EKC {

EKCameraState EKAniEffectCameraStateChange::GetStateAt(double frame) const
{
    // This also keeps a zero frame count out of the division below.
    if (m_nFrameCount <= 0 || frame < 0.0)
        return frame < 0.0 ? m_Start : m_End;
    const double span = m_nFrameCount * std::max(m_dRepeatCount, 0.0);
    if (!m_bLoop && frame >= span)
        return m_End;
    // With 100 frames and a repeat count of 2, frame 150 gives 0.5.
    return Interpolate(std::fmod(frame, (double)m_nFrameCount) / m_nFrameCount);
}

EKCameraState EKAniEffectCameraStateChange::Interpolate(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    EKCameraState state = m_End;
    EKFlightPath::Interpolate(m_Start.m_dLongitude, m_Start.m_dLatitude, m_End.m_dLongitude, m_End.m_dLatitude, t,
                              state.m_dLongitude, state.m_dLatitude);
    state.m_dAltitude = m_Start.m_dAltitude + (m_End.m_dAltitude - m_Start.m_dAltitude) * t;
    state.m_dDistance = m_Start.m_dDistance + (m_End.m_dDistance - m_Start.m_dDistance) * t;
    state.m_dTilt = m_Start.m_dTilt + (m_End.m_dTilt - m_Start.m_dTilt) * t;
    // Brings the turn into -180 to 180: from 350 to 10, -340 becomes 200, then 20.
    const double turn = std::fmod(std::fmod(m_End.m_dHeading - m_Start.m_dHeading, 360.0) + 540.0, 360.0) - 180.0;
    state.m_dHeading = std::fmod(m_Start.m_dHeading + turn * t + 360.0, 360.0);
    return state;
}

} // namespace EKC
