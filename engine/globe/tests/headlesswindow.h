// A globe window on the fake device with one full viewport, and a hand-set clock.
#pragma once

#include <cstdint>
#include <memory>

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekspherecamera.h"
#include "testgraphicsdevice.h"

// Installs a clock that only moves when told (milliseconds), for its lifetime.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void Advance(int64_t ms);
};

// A window of the given size on a new fake device, its viewport covering it.
struct HeadlessWindow
{
    explicit HeadlessWindow(int width = 800, int height = 600);

    EKC::EKGlobe3DScene* Scene() const { return window->GetGlobe3DScene(); }
    EKC::EKSphereCamera* Camera() const { return Scene()->GetSphereCamera(); }
    // Puts the camera at a target with distance, heading 0 and the tilt given.
    void LookAt(double lon, double lat, double distance, double tilt = 0.0);

    GDTest::TestGraphicsDevice* device = nullptr;
    std::unique_ptr<EKC::EKGlobe3DWindow> window;
};
