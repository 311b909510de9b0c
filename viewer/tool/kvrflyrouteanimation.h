// Key-frame camera animations of flight paths.
#pragma once

#include "tool/kvrflyroutefile.h"

namespace EKC {
class EKAnimationPage;
class EKAnimationPages;
} // namespace EKC

namespace KVR {

class KVREngine;

// The animation pages of the facade's scene; null without a facade or scene.
EKC::EKAnimationPages* GetScenePages(KVREngine* pEngine);

// A 60-fps page with one camera time line: the transition into view point i lasts
// (duration(i-1) + duration(i)) seconds, the first one from the first camera to itself. The
// caller owns the page (normally EKAnimationPages::Add adopts it); null for no view points.
EKC::EKAnimationPage* BuildFlyRouteAnimationPage(const QList<FlyRouteViewPoint>& lstViewPoints);

// Stops every playing page of the list; paused pages stay paused. Null does nothing.
void StopFlyRouteAnimations(EKC::EKAnimationPages* pPages);

} // namespace KVR
