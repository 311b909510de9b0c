/*
 * Plays time lines against the device clock. Play fixes an origin time and Update derives the
 * frame from the time since then, so slow rendering skips frames instead of slowing the animation.
 */
#include "ekanimationpage.h"

#include <cmath>

#include "ekdeviceclock.h"

namespace EKC {

void EKAnimationPage::SetFPS(double fps)
{
    if (fps > 0.0)
        m_dFPS = fps;
}

void EKAnimationPage::AddObjTimeLine(EKAniObjTimeLine* timeLine)
{
    if (timeLine)
        m_TimeLines.emplace_back(timeLine);
}

void EKAnimationPage::Play()
{
    if (m_eState == PLAYING)
        return;
    if (m_eState != PAUSED)
        m_nFrame = 0;
    // Moves the origin back by the time already played: resuming at frame 30 with 60 fps puts it
    // 0.5 s before now.
    const uint64_t held = (uint64_t)std::llround(m_nFrame * 1e9 / m_dFPS);
    const uint64_t now = EKDeviceClock::GetNanosecond();
    m_nOriginNs = now >= held ? now - held : 0;
    m_eState = PLAYING;
}

void EKAnimationPage::Pause()
{
    if (m_eState == PLAYING)
        m_eState = PAUSED;
}

void EKAnimationPage::Stop()
{
    m_eState = STOPPED;
    m_nFrame = 0;
}

void EKAnimationPage::Update(EKSphereCamera& camera)
{
    if (m_eState != PLAYING)
        return;
    const uint64_t now = EKDeviceClock::GetNanosecond();
    const double elapsed = now > m_nOriginNs ? (double)(now - m_nOriginNs) / 1e9 : 0.0;
    // A hair of slack so that clock steps of exactly one frame never land a frame short.
    const double frame = std::floor(elapsed * m_dFPS + 1e-4);
    // Compared as a double, so a long gap between updates cannot overflow the int cast.
    const bool finished = frame >= m_nFrameCount;
    m_nFrame = finished ? m_nFrameCount : (int)frame;
    for (const std::unique_ptr<EKAniObjTimeLine>& timeLine : m_TimeLines)
        timeLine->Apply(m_nFrame, camera);
    if (finished)
        m_eState = STOPPED;
}

} // namespace EKC
