/*
 * Runs a globe window inside a Qt widget and lets tests read its pixels. MakeWindow comes first:
 * it builds host and window and installs a callback that copies each drawn frame into m_Pixels.
 * RenderFrame and RenderUntilIdle fill that buffer, and Pixel reads it with the size MakeWindow
 * stored.
 */
#include "globeglwindow.h"

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <QApplication>

#include "ekcamerastate.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekgraphicsdevice.h"
#include "ekmath.h"
#include "ekspherecamera.h"
#include "ekviewport.h"
#include "ekworkspace.h"

using namespace EKC;

namespace GlobeTest {

GlobeGlFixture::GlobeGlFixture() = default;
GlobeGlFixture::~GlobeGlFixture() = default;

void GlobeGlFixture::SetUp()
{
    GlobeDataFixture::SetUp();
    // A null factory selects the OpenGL library again and forgets the current device, so a factory
    // set by an earlier test has no effect here.
    EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
}

void GlobeGlFixture::TearDown()
{
    // The window draws into the host's native handle, so it goes before the host.
    m_pWindow.reset();
    m_pHost.reset();
    GlobeDataFixture::TearDown();
}

void GlobeGlFixture::MakeWindow(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_pHost.reset(new QWidget);
    // The globe window needs a native handle of its own, and Qt must not paint over what the
    // device draws there.
    m_pHost->setAttribute(Qt::WA_NativeWindow);
    m_pHost->setAttribute(Qt::WA_PaintOnScreen);
    m_pHost->resize(width, height);
    m_pHost->show();
    QApplication::processEvents();
    m_pWindow.reset(new EKGlobe3DWindow((HWND)m_pHost->winId()));
    m_pWindow->AttachWorkSpace(EKWorkSpace::Instance());
    ASSERT_NE(m_pWindow->GetGlobe3DScene(), nullptr);
    ASSERT_NE(m_pWindow->AddViewport(0.0, 0.0, 1.0, 1.0, 0), nullptr);
    m_pWindow->OnSize(width, height);
    EKGlobe3DScene* scene = Scene();
    scene->GetStarsRenderer()->SetVisible(false);
    scene->GetAtmosphere()->SetVisible(false);
    scene->GetStatusBar()->SetVisible(false);
    scene->GetScalerControl()->SetVisible(false);
    scene->GetControlPanel()->SetVisible(false);
    // Three bytes per pixel without row padding, sized before the callback can write to it.
    m_Pixels.assign((size_t)width * height * 3, 0);
    scene->SetFrameDrawnFunc([this](EKViewport*) {
        m_pWindow->GetGraphicsDevice()->FetchPixel(m_Pixels.data(), m_nWidth, m_nHeight);
    });
}

EKGlobe3DScene* GlobeGlFixture::Scene() const
{
    return m_pWindow ? m_pWindow->GetGlobe3DScene() : nullptr;
}

EKSphereCamera* GlobeGlFixture::Camera() const
{
    return Scene() ? Scene()->GetSphereCamera() : nullptr;
}

void GlobeGlFixture::RenderFrame()
{
    m_pWindow->Refresh();
    m_pWindow->Render();
}

bool GlobeGlFixture::RenderUntilIdle()
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        RenderFrame();
        // One idle answer is not enough: the loader may have finished after the frame was drawn,
        // so another frame is drawn and must leave it idle too.
        if (Scene()->IsLoaderIdle()) {
            // Results of the last frame's requests may have become tiles only now.
            RenderFrame();
            if (Scene()->IsLoaderIdle())
                return true;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GlobeGlFixture::LookAt(double lon, double lat, double distance)
{
    EKCameraState state;
    state.m_dLongitude = lon;
    state.m_dLatitude = lat;
    state.m_dAltitude = 0.0;
    state.m_dDistance = distance;
    state.m_dHeading = 0.0;
    state.m_dTilt = 0.0;
    state.m_nAltitudeMode = 2;
    Camera()->JumpTo(state, false);
}

EKColor3 GlobeGlFixture::Pixel(int x, int y) const
{
    // Rows are stored bottom up: at height 300, widget row 0 is buffer row 299. The coordinates
    // are not checked and must lie inside the window.
    const int row = m_nHeight - 1 - y;
    const unsigned char* p = &m_Pixels[((size_t)row * m_nWidth + x) * 3];
    return EKColor3(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f);
}

// Sets x and y even when it returns false, which means the point is outside the depth range or the
// window. At height 300 a projected y of 100 becomes 199.
bool GlobeGlFixture::ProjectToWidget(double lon, double lat, double height, int& x, int& y) const
{
    const EKVec3d world = EKMath::SphericalToCartesianD(lon, lat, EKSphereCamera::EARTH_RADIUS + height);
    const EKVec3d window = Camera()->Project(world, 0);
    x = (int)std::lround(window.x);
    y = m_nHeight - 1 - (int)std::lround(window.y);
    return window.z > 0.0 && window.z < 1.0 && x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight;
}

// Null while the plug-in is not loaded or does not export the hook.
GlobeTileHook* GlobeGlFixture::Hook()
{
    HINSTANCE module = EKFile::GetModuleHandleByName("TestGlobeTileSource");
    auto hook = module ? (GlobeTileHookFunc)dlsym(module, "GlobeTileSourceHook") : nullptr;
    return hook ? hook() : nullptr;
}

EKString GlobeGlFixture::WriteTileSource(const std::string& name, double west, double south, double east,
                                         double north, int pixelsPerDegree) const
{
    // One line: west, south, east, north, then width and height in pixels. At 2048 pixels per
    // degree, 116 to 116.5 gives a width of 1024. std::to_string keeps six decimals of the extent.
    const std::string text = std::to_string(west) + " " + std::to_string(south) + " " + std::to_string(east) + " " +
                             std::to_string(north) + " " + std::to_string((int)((east - west) * pixelsPerDegree)) +
                             " " + std::to_string((int)((north - south) * pixelsPerDegree)) + "\n";
    return WriteFile(name, text);
}

} // namespace GlobeTest
