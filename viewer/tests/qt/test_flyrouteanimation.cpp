// Flight paths as key-frame animations: frame arithmetic, playback on the scene's camera and
// stopping every playing page.
#include "enginefixture.h"

#include "tool/kvrflyrouteanimation.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"
#include "ekdeviceclock.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace KVR;

namespace {

// The clock hooks are plain function pointers and cannot carry state, so the faked time has to be
// a global.
uint64_t g_nowNs = 0;

// Derived from the same value as NowNs, so the two clocks cannot drift apart.
int64_t NowMs()
{
    return int64_t(g_nowNs / 1000000u);
}

uint64_t NowNs()
{
    return g_nowNs;
}

// Longitudes run 100, 101, 102 and so on, which makes each camera different and lets the test tell
// which neighbour an effect starts from.
QList<FlyRouteViewPoint> Points(const QList<float>& durations)
{
    QList<FlyRouteViewPoint> points;
    for (float duration : durations) {
        FlyRouteViewPoint point;
        point.fDuration = duration;
        point.cameraState.m_dLongitude = 100.0 + points.size();
        points << point;
    }
    return points;
}

// An effect lasts its own duration plus that of the point before, at 60 frames a second, and the
// first point counts itself twice. For 1, 2, 3 this gives (1 + 1) * 60 = 120, (1 + 2) * 60 = 180
// and (2 + 3) * 60 = 300. Each start is the sum of the frames before it: 0, 120, 300, with 600 in
// total. For 0.01 twice, 0.02 * 60 = 1.2 is cut to 1.
TEST(FlyRouteFrames, EffectsLastTheSumOfNeighbouringDurations)
{
    const struct
    {
        const char* name;
        QList<float> durations;
        QList<int> frames;
        QList<int> starts;
        int pageFrames;
    } cases[] = {
        {"1, 2, 3", {1.0f, 2.0f, 3.0f}, {120, 180, 300}, {0, 120, 300}, 600},
        {"one point of 1.5", {1.5f}, {180}, {0}, 180},
        {"0.01 and 0.01 truncate", {0.01f, 0.01f}, {1, 1}, {0, 1}, 2},
        {"durations from a damaged file count as 0", {-5.0f, std::nanf("")}, {0, 0}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FlyRouteViewPoint> points = Points(c.durations);
        // The caller owns a built page until it is added to a scene's pages, so here the test
        // frees it.
        std::unique_ptr<EKC::EKAnimationPage> page(BuildFlyRouteAnimationPage(points));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetFPS(), 60.0);
        EXPECT_EQ(page->GetFrameCount(), c.pageFrames);
        ASSERT_EQ(page->GetObjTimeLineCount(), 1);
        EKC::EKAniObjTimeLine* timeLine = page->GetObjTimeLine(0);
        ASSERT_NE(timeLine->GetAniObject(), nullptr);
        ASSERT_EQ(timeLine->GetKeyFrameCount(), points.size());
        QList<int> frames;
        QList<int> starts;
        for (int i = 0; i < points.size(); ++i) {
            EKC::EKAniKeyFrame* keyFrame = timeLine->GetKeyFrame(i);
            ASSERT_EQ(keyFrame->GetEffectCount(), 1);
            EKC::EKAniEffectCameraStateChange* effect = keyFrame->GetEffect(0);
            frames << effect->GetFrameCount();
            starts << keyFrame->GetFrame();
            EXPECT_EQ(effect->GetRepeatCount(), 1.0);
            EXPECT_FALSE(effect->m_bLoop);
            // The first goes from the first camera to itself, every other from the one before.
            EXPECT_EQ(effect->GetStartCameraState(), points[i == 0 ? 0 : i - 1].cameraState);
            EXPECT_EQ(effect->GetEndCameraState(), points[i].cameraState);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(FlyRouteFrames, NoViewPointsGiveNoPage)
{
    EXPECT_EQ(BuildFlyRouteAnimationPage({}), nullptr);
}

// Time stands still unless Advance moves it, so frame positions do not depend on how fast the test
// runs. TearDown takes the hooks out again, since the device clock is shared by later tests.
class FlyRoutePlayback : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_nowNs = 1000000000u;
        EKC::EKDeviceClock::SetClock(&NowMs, &NowNs);
    }
    void TearDown() override { EKC::EKDeviceClock::SetClock(nullptr, nullptr); }

    EKC::EKSphereCamera* Camera() const { return scene->GetSphereCamera(); }
    EKC::EKAnimationPages* Pages() const { return scene->GetAnimationPages(); }

    // The eye where the camera looks at the point from that distance.
    EKC::EKCameraState EyeAt(double lon, double lat, double distance, double tilt)
    {
        EKC::EKCameraState state;
        state.m_dLongitude = lon;
        state.m_dLatitude = lat;
        state.m_dDistance = distance;
        state.m_dTilt = tilt;
        state.m_nAltitudeMode = 2;
        // This moves the scene's own camera, so each call leaves it at the point asked for. A test
        // must move it away before it checks where playback ends.
        Camera()->JumpTo(state, false);
        EKC::EKCameraState eye;
        Camera()->GetEyeCameraState(eye);
        return eye;
    }

    // The clock has to move first, because Update works out the frame from the current time.
    void Advance(double seconds)
    {
        g_nowNs += uint64_t(seconds * 1e9);
        Pages()->Update(*Camera());
    }
};

TEST_F(FlyRoutePlayback, PlayedToItsEndThePageLeavesTheCameraAtTheLastViewPoint)
{
    QList<FlyRouteViewPoint> points;
    const EKC::EKCameraState eyes[] = {EyeAt(116.39, 39.91, 5000.0, 0.0), EyeAt(121.47, 31.23, 20000.0, 30.0),
                                       EyeAt(113.26, 23.13, 8000.0, 60.0)};
    for (const EKC::EKCameraState& eye : eyes) {
        FlyRouteViewPoint point;
        point.fDuration = 1.0f;
        point.cameraState = eye;
        points << point;
    }
    EKC::EKAnimationPage* page = BuildFlyRouteAnimationPage(points);
    Pages()->Add(page);
    // Without this the camera would still stand at the last view point and the final check would
    // prove nothing.
    EyeAt(0.0, 0.0, 1e6, 0.0);
    page->Play();
    // Three points of 1 second make three effects of 2 seconds each. After 1 second the page is
    // still playing, and 10 more go well past the end at 6.
    Advance(1.0);
    EXPECT_TRUE(page->IsPlaying());
    Advance(10.0);
    EXPECT_FALSE(page->IsPlaying());
    EKC::EKCameraState eye;
    Camera()->GetEyeCameraState(eye);
    EXPECT_NEAR(eye.m_dLongitude, eyes[2].m_dLongitude, 1e-6);
    EXPECT_NEAR(eye.m_dLatitude, eyes[2].m_dLatitude, 1e-6);
    EXPECT_NEAR(eye.m_dAltitude, eyes[2].m_dAltitude, 1.0);
}

TEST_F(FlyRoutePlayback, StoppingEndsOnlyPlayingPages)
{
    // A single point of 5 seconds gives (5 + 5) * 60 = 600 frames, so one second of playing is far
    // from the end.
    EKC::EKAnimationPage* playing = BuildFlyRouteAnimationPage(Points({5.0f}));
    EKC::EKAnimationPage* paused = BuildFlyRouteAnimationPage(Points({5.0f}));
    EKC::EKAnimationPage* idle = BuildFlyRouteAnimationPage(Points({5.0f}));
    for (EKC::EKAnimationPage* page : {playing, paused, idle})
        Pages()->Add(page);
    playing->Play();
    paused->Play();
    Advance(1.0);
    paused->Pause();
    const int held = paused->GetCurrentFrame();
    ASSERT_GT(held, 0);

    StopFlyRouteAnimations(Pages());
    EXPECT_FALSE(playing->IsPlaying());
    // Stopping rewinds to frame 0, whereas the paused page below keeps its frame.
    EXPECT_EQ(playing->GetCurrentFrame(), 0);
    EXPECT_EQ(paused->GetCurrentFrame(), held);
    // A paused page resumes where it was held; a stopped one would start again at frame 0.
    paused->Play();
    // Updates without letting time pass, so the frame reached comes from resuming and not from
    // further playing.
    Advance(0.0);
    EXPECT_GE(paused->GetCurrentFrame(), held);
    EXPECT_FALSE(idle->IsPlaying());

    // A scene without pages is allowed and must not crash.
    StopFlyRouteAnimations(nullptr);
}

} // namespace
