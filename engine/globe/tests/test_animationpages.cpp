// Animation pages of a scene played on a hand-set nanosecond clock.
#include <gtest/gtest.h>

#include <cmath>

#include "ekanimationpages.h"
#include "ekcamerastate.h"
#include "ekdeviceclock.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

uint64_t g_nNowNs = 0;

int64_t NowMs()
{
    // Rounds down: 16666666 ns reads as 16 ms.
    return (int64_t)(g_nNowNs / 1000000u);
}

uint64_t NowNs()
{
    return g_nNowNs;
}

EKCameraState State(double lon, double lat, double distance, double heading, double tilt)
{
    EKCameraState state;
    state.m_dLongitude = lon;
    state.m_dLatitude = lat;
    state.m_dAltitude = 0.0;
    state.m_dDistance = distance;
    state.m_dHeading = heading;
    state.m_dTilt = tilt;
    state.m_nAltitudeMode = 2;
    return state;
}

// The effect runs for the given number of frames, counted from the key frame's start:
// KeyFrame(120, 180, ...) covers page frames 120 to 300.
EKAniKeyFrame* KeyFrame(int start, int frames, const EKCameraState& from, const EKCameraState& to)
{
    auto* effect = new EKAniEffectCameraStateChange;
    effect->SetStartCameraState(from);
    effect->SetEndCameraState(to);
    effect->SetFrameCount(frames);
    effect->SetRepeatCount(1.0);
    auto* keyFrame = new EKAniKeyFrame;
    keyFrame->AddEffect(effect);
    keyFrame->SetFrame(start);
    return keyFrame;
}

// Smallest angle between two headings, whichever way round. For 350 and 10: 340 + 540 = 880, fmod
// leaves 160, minus 180 is -20, so the gap is 20. The 540 is a half turn plus a full one, which
// keeps fmod's input positive for headings in 0 to 360.
double HeadingGap(double a, double b)
{
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

// Headings go through HeadingGap, so 359.9999999 and 0 count as equal. Altitude and its mode
// aren't compared.
void ExpectState(const EKCameraState& actual, const EKCameraState& expected)
{
    EXPECT_NEAR(actual.m_dLongitude, expected.m_dLongitude, 1e-6);
    EXPECT_NEAR(actual.m_dLatitude, expected.m_dLatitude, 1e-6);
    EXPECT_NEAR(actual.m_dDistance, expected.m_dDistance, 1e-3);
    EXPECT_NEAR(actual.m_dTilt, expected.m_dTilt, 1e-6);
    EXPECT_LT(HeadingGap(actual.m_dHeading, expected.m_dHeading), 1e-6);
}

class AnimationPages : public ::testing::Test
{
protected:
    // Runs after the members are built, and the destructor's body runs before they go, so the
    // window is created and destroyed without this clock.
    AnimationPages() { EKDeviceClock::SetClock(&NowMs, &NowNs); }
    ~AnimationPages() override { EKDeviceClock::SetClock(nullptr, nullptr); }

    // A 60-fps page of the frames with one camera time line of the key frames.
    EKAnimationPage* AddPage(int frames, std::initializer_list<EKAniKeyFrame*> keyFrames)
    {
        auto* timeLine = new EKAniObjTimeLine;
        timeLine->SetAniObjectDirectly(new EKAniCamera);
        for (EKAniKeyFrame* keyFrame : keyFrames)
            timeLine->AddKeyFrame(keyFrame);
        auto* page = new EKAnimationPage;
        page->SetFPS(60.0);
        page->SetFrameCount(frames);
        page->AddObjTimeLine(timeLine);
        pages()->Add(page);
        return page;
    }
    EKAnimationPages* pages() const { return headless.Scene()->GetAnimationPages(); }
    // Moves the clock to frame k of a start at frame 0 and draws.
    void ShowFrame(uint64_t k)
    {
        // Multiplies before dividing to keep the precision, but still rounds down: frame 1 is at
        // 16666666 ns, a little short of a true sixtieth of a second. The page has to report frame
        // 1 there all the same.
        g_nNowNs = m_nOrigin + k * 1000000000u / 60u;
        headless.window->Render();
    }
    EKCameraState CameraState() const
    {
        EKCameraState state;
        headless.Camera()->GetCameraState(state);
        return state;
    }

    HeadlessWindow headless;
    // The initialiser also sets the shared clock to 5 seconds, so time left over from an earlier
    // test doesn't reach this one.
    uint64_t m_nOrigin = (g_nNowNs = 5000000000u);
    const EKCameraState a = State(100.0, 20.0, 80000.0, 350.0, 10.0);
    const EKCameraState b = State(110.0, 30.0, 20000.0, 30.0, 50.0);
};

TEST_F(AnimationPages, APagePlaysFromTheStartStateToTheEndStateInItsFrames)
{
    EKAnimationPage* page = AddPage(600, {KeyFrame(0, 600, a, b)});
    EXPECT_EQ(page->GetFPS(), 60.0);
    // The qualified name calls the base class version even if a derived class overrides it, so
    // only that version's answer is tested.
    EXPECT_FALSE(headless.Scene()->EK3DScene::NeedsFrame());
    page->Play();
    EXPECT_TRUE(page->IsPlaying());
    EXPECT_TRUE(headless.Scene()->EK3DScene::NeedsFrame());
    for (uint64_t k = 1; k < 600; ++k) {
        ShowFrame(k);
        // ASSERT ends the test at the first wrong frame and prints its number, instead of
        // reporting hundreds.
        ASSERT_TRUE(page->IsPlaying()) << k;
        ASSERT_EQ(page->GetCurrentFrame(), (int)k);
        if (k == 300) {
            // Halfway: the great-circle midpoint, distance and tilt halfway, heading through north.
            const EKCameraState middle = CameraState();
            EXPECT_NEAR(middle.m_dDistance, 50000.0, 1e-3);
            EXPECT_NEAR(middle.m_dTilt, 30.0, 1e-6);
            // From 350 to 30 is a turn of 40 degrees through north, so halfway is 10; turning the
            // long way would give 190.
            EXPECT_LT(HeadingGap(middle.m_dHeading, 10.0), 1e-6);
            // A great circle between these points bows towards the pole, so its midpoint lies
            // above 25, the plain mean of 20 and 30.
            EXPECT_GT(middle.m_dLatitude, 25.0);
        }
    }
    // Frames run from 0 to 599, so 600 is the first moment past the end: the page stops, but the
    // camera must still reach the end state.
    ShowFrame(600);
    EXPECT_FALSE(page->IsPlaying());
    ExpectState(CameraState(), b);
    EXPECT_FALSE(headless.Scene()->EK3DScene::NeedsFrame());
}

TEST_F(AnimationPages, PauseHoldsTheFramePlayResumesAndStopRewinds)
{
    EKAnimationPage* page = AddPage(600, {KeyFrame(0, 600, a, b)});
    page->Play();
    ShowFrame(150);
    page->Pause();
    EXPECT_FALSE(page->IsPlaying());
    const EKCameraState held = CameraState();
    // The clock moves on 300 frames during the pause; neither the page's frame nor the camera may
    // follow.
    ShowFrame(450);
    EXPECT_EQ(page->GetCurrentFrame(), 150);
    ExpectState(CameraState(), held);

    // Resumed 300 frames of clock later, it goes on from frame 150.
    page->Play();
    // Play was called at clock frame 450, so one frame has passed since then: 150 + 1 = 151.
    ShowFrame(451);
    EXPECT_EQ(page->GetCurrentFrame(), 151);

    page->Stop();
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(page->GetCurrentFrame(), 0);
    // ShowFrame counts from m_nOrigin. Without this, ShowFrame(0) would set the clock back to
    // before the Play.
    m_nOrigin = g_nNowNs;
    page->Play();
    ShowFrame(0);
    EXPECT_EQ(page->GetCurrentFrame(), 0);
    ExpectState(CameraState(), a);

    // After the end the next Play starts at frame 0 again.
    ShowFrame(700);
    // The jump from frame 0 to 700 skips the last frames altogether, and the page must still
    // notice its end.
    EXPECT_FALSE(page->IsPlaying());
    m_nOrigin = g_nNowNs;
    page->Play();
    ShowFrame(60);
    EXPECT_EQ(page->GetCurrentFrame(), 60);
}

TEST_F(AnimationPages, TheKeyFrameThatBeganLastDrivesTheCamera)
{
    // A fly route of three view points with durations 1, 2, 3: 120 frames holding p0, 180 frames
    // p0 to p1, 300 frames p1 to p2.
    const EKCameraState p0 = State(10.0, 0.0, 10000.0, 0.0, 0.0);
    const EKCameraState p1 = State(12.0, 0.0, 30000.0, 90.0, 20.0);
    const EKCameraState p2 = State(12.0, 4.0, 10000.0, 0.0, 40.0);
    // The spans meet at 120 and 300, where one key frame ends and the next begins.
    EKAnimationPage* page = AddPage(600, {KeyFrame(0, 120, p0, p0), KeyFrame(120, 180, p0, p1),
                                          KeyFrame(300, 300, p1, p2)});
    struct Case
    {
        uint64_t frame;
        double lon, lat, distance, heading, tilt;
    };
    // Frame 210 is 90 of 180 frames into the second span, and 450 is 150 of 300 into the third, so
    // both expect halfway values. The route follows the equator and then a meridian, both great
    // circles, so plain averages hold for the positions too.
    const Case cases[] = {
        {60, 10.0, 0.0, 10000.0, 0.0, 0.0},
        {120, 10.0, 0.0, 10000.0, 0.0, 0.0},
        {210, 11.0, 0.0, 20000.0, 45.0, 10.0},
        {300, 12.0, 0.0, 30000.0, 90.0, 20.0},
        {450, 12.0, 2.0, 20000.0, 45.0, 30.0},
        {600, 12.0, 4.0, 10000.0, 0.0, 40.0},
    };
    page->Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ShowFrame(c.frame);
        ExpectState(CameraState(), State(c.lon, c.lat, c.distance, c.heading, c.tilt));
    }
}

TEST_F(AnimationPages, RemoveStopsAndDeletesAPageAndTheRestGoWithTheScene)
{
    EKAnimationPage* first = AddPage(600, {KeyFrame(0, 600, a, b)});
    EKAnimationPage* second = AddPage(60, {KeyFrame(0, 60, b, a)});
    // Adding a page twice or adding null must change nothing: the count stays 2.
    pages()->Add(first);
    pages()->Add(nullptr);
    ASSERT_EQ(pages()->GetCount(), 2);
    EXPECT_EQ(pages()->GetAt(0), first);
    EXPECT_EQ(pages()->GetAt(1), second);
    EXPECT_EQ(pages()->GetAt(2), nullptr);
    EXPECT_EQ(pages()->GetAt(-1), nullptr);

    first->Play();
    // Removed while playing, so it must also stop counting as playing. After this, first is used
    // only as a value to pass, never read through.
    EXPECT_TRUE(pages()->Remove(first));
    EXPECT_EQ(pages()->GetCount(), 1);
    EXPECT_EQ(pages()->GetAt(0), second);
    EXPECT_FALSE(pages()->IsAnyPlaying());
    EXPECT_FALSE(pages()->Remove(first));
    // The camera is left alone once the page is gone.
    const EKCameraState before = CameraState();
    ShowFrame(300);
    ExpectState(CameraState(), before);
    // A playing page goes with the scene.
    second->Play();
}

} // namespace
