/*
 * Puts a globe window on the fake graphics device and replaces the engine's clock with one that
 * tests move by hand. The millisecond and nanosecond functions read the same counter, so the two
 * can't drift apart.
 */
#include "headlesswindow.h"

#include <atomic>

#include "ekcamerastate.h"
#include "ekdeviceclock.h"
#include "ekworkspace.h"

namespace {

// Loader workers read the clock while the test moves it.
std::atomic<int64_t> g_nNow{0};

int64_t NowMs()
{
    return g_nNow.load();
}

uint64_t NowNs()
{
    // Milliseconds to nanoseconds: the starting 1000 becomes 1000000000.
    return (uint64_t)g_nNow.load() * 1000000u;
}

} // namespace

ManualClock::ManualClock()
{
    // The counter outlives a ManualClock, so each new one puts it back to 1000.
    g_nNow = 1000;
    EKC::EKDeviceClock::SetClock(&NowMs, &NowNs);
}

ManualClock::~ManualClock()
{
    EKC::EKDeviceClock::SetClock(nullptr, nullptr);
}

void ManualClock::Advance(int64_t ms)
{
    g_nNow += ms;
}

HeadlessWindow::HeadlessWindow(int width, int height)
{
    GDTest::UseFakeGraphicsDevice();
    EKC::EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    window.reset(new EKC::EKGlobe3DWindow(0));
    window->AttachWorkSpace(EKC::EKWorkSpace::Instance());
    device = GDTest::GetFakeGraphicsDevice();
    window->AddViewport(0.0, 0.0, 1.0, 1.0, 0);
    window->OnSize(width, height);
}

void HeadlessWindow::LookAt(double lon, double lat, double distance, double tilt)
{
    EKC::EKCameraState state;
    state.m_dLongitude = lon;
    state.m_dLatitude = lat;
    state.m_dAltitude = 0.0;
    state.m_dDistance = distance;
    state.m_dTilt = tilt;
    state.m_dHeading = 0.0;
    state.m_nAltitudeMode = 2;
    Camera()->JumpTo(state, false);
}
