/*
 * Turns a fly route's view points into one camera animation page and stops pages that are playing.
 * Each view point becomes a key frame whose effect moves the camera from the previous point's
 * state to its own, and the running sum of frame counts places the key frames end to end. The
 * finished page is returned to the caller and not added to a scene here.
 */
#include "tool/kvrflyrouteanimation.h"

#include "engine/kvrengine.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"
#include "ekglobe3dscene.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace KVR {

namespace {

// Durations come from files: a negative, not-a-number or huge one must not overflow the frame
// arithmetic. A transition lasts at most a day.
int TransitionFrames(float fps, float seconds)
{
    const float frames = fps * seconds;
    // Written as a negation so that not-a-number, which fails every comparison, also gives 0.
    if (!(frames > 0.0f))
        return 0;
    // Tested before the cast, which is undefined for a float beyond int's range.
    return frames >= 60.0f * 86400.0f ? 60 * 86400 : int(frames);
}

} // namespace

EKC::EKAnimationPages* GetScenePages(KVREngine* pEngine)
{
    return pEngine && pEngine->scene ? pEngine->scene->GetAnimationPages() : nullptr;
}

EKC::EKAnimationPage* BuildFlyRouteAnimationPage(const QList<FlyRouteViewPoint>& lstViewPoints)
{
    if (lstViewPoints.isEmpty())
        return nullptr;
    auto* timeLine = new EKC::EKAniObjTimeLine;
    timeLine->SetAniObjectDirectly(new EKC::EKAniCamera);
    auto* page = new EKC::EKAnimationPage;
    page->SetFPS(60.0);
    const float fps = float(page->GetFPS());
    // The first point is its own predecessor, so the camera rests there for twice its duration.
    // Durations 2 and 3 at 60 frames per second give 240 frames from frame 0 and 300 from frame
    // 240.
    const FlyRouteViewPoint* previous = &lstViewPoints.first();
    int64_t start = 0;
    for (const FlyRouteViewPoint& current : lstViewPoints) {
        auto* effect = new EKC::EKAniEffectCameraStateChange;
        effect->SetStartCameraState(previous->cameraState);
        effect->SetEndCameraState(current.cameraState);
        effect->m_bLoop = false;
        // In single precision and truncated, as the durations are stored.
        const int frames = TransitionFrames(fps, current.fDuration + previous->fDuration);
        effect->SetFrameCount(frames);
        effect->SetRepeatCount(1.0);
        auto* keyFrame = new EKC::EKAniKeyFrame;
        keyFrame->AddEffect(effect);
        keyFrame->SetFrame(int(std::min<int64_t>(start, INT_MAX)));
        timeLine->AddKeyFrame(keyFrame);
        start += frames;
        previous = &current;
    }
    page->SetFrameCount(int(std::min<int64_t>(start, INT_MAX)));
    page->AddObjTimeLine(timeLine);
    return page;
}

void StopFlyRouteAnimations(EKC::EKAnimationPages* pPages)
{
    if (!pPages)
        return;
    for (int i = 0; i < pPages->GetCount(); ++i) {
        EKC::EKAnimationPage* page = pPages->GetAt(i);
        if (page && page->IsPlaying())
            page->Stop();
    }
}

} // namespace KVR
