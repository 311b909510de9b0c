// EKAnimationPage: one animation of a scene: time lines played at a frame rate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekaniobjtimeline.h"

namespace EKC {

class EKSphereCamera;

// Owns its time lines. While playing, the frame is the time since the start (EKDeviceClock)
// times the frame rate; at the frame count the last states are applied and playing ends. Play
// after Pause resumes at the held frame; after the end or Stop it starts again at frame 0.
class EKAnimationPage
{
public:
    // Frames per second; values not above 0 are ignored.
    void SetFPS(double fps);
    double GetFPS() const { return m_dFPS; }
    void SetFrameCount(int count) { m_nFrameCount = count; }
    int GetFrameCount() const { return m_nFrameCount; }
    // Adopts the time line; null is ignored.
    void AddObjTimeLine(EKAniObjTimeLine* timeLine);
    int GetObjTimeLineCount() const { return (int)m_TimeLines.size(); }
    // Null outside 0 … GetObjTimeLineCount() - 1.
    EKAniObjTimeLine* GetObjTimeLine(int i) const
    {
        return i >= 0 && i < GetObjTimeLineCount() ? m_TimeLines[(size_t)i].get() : nullptr;
    }

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return m_eState == PLAYING; }
    int GetCurrentFrame() const { return m_nFrame; }

    // Moves a playing page to the clock's time and applies its time lines to the camera.
    void Update(EKSphereCamera& camera);

private:
    enum State { STOPPED, PLAYING, PAUSED };

    double m_dFPS = 60.0;
    int m_nFrameCount = 0;
    int m_nFrame = 0;
    State m_eState = STOPPED;
    // Clock time (ns) at which frame 0 was or would have been shown.
    uint64_t m_nOriginNs = 0;
    std::vector<std::unique_ptr<EKAniObjTimeLine>> m_TimeLines;
};

} // namespace EKC
