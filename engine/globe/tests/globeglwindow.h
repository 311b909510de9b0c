// The fixture of the globe drawing tests: a globe window on the real OpenGL device under Xvfb,
// the fake tile sources and a scratch folder.
#pragma once

#include <memory>

#include <QWidget>

#include "ekcolor3.h"
#include "globetestdata.h"
#include "globetilehook.h"

namespace EKC {
class EKGlobe3DScene;
class EKGlobe3DWindow;
class EKSphereCamera;
} // namespace EKC

namespace GlobeTest {

// Hides stars, atmosphere and the HUD built-ins so pixels show the globe alone; captures the
// back buffer of every frame before the swap.
class GlobeGlFixture : public GlobeDataFixture
{
public:
    GlobeGlFixture();
    ~GlobeGlFixture() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window; the tests call it once, with the size they need (width a multiple of 4).
    void MakeWindow(int width, int height);
    // Draws frames until the loader is idle and a last frame drew everything; false after the
    // 20 s watchdog.
    bool RenderUntilIdle();
    // Draws one frame (Refresh + Render).
    void RenderFrame();
    // Target and distance (m), looking straight down, no animation.
    void LookAt(double lon, double lat, double distance);

    // The pixel of the last frame at widget coordinates (y down): blue, green, red bytes.
    EKC::EKColor3 Pixel(int x, int y) const;
    // Widget pixel of a point on the ground (height in metres above the sphere).
    bool ProjectToWidget(double lon, double lat, double height, int& x, int& y) const;

    // The fake sources' hook (the plug-in is loaded once a file of it was opened).
    static GlobeTileHook* Hook();
    // A ".tileimg" / ".tiledem" file over the extent, with a pixel size per degree.
    EKC::EKString WriteTileSource(const std::string& name, double west, double south, double east, double north,
                                  int pixelsPerDegree = 2048) const;

    EKC::EKGlobe3DScene* Scene() const;
    EKC::EKSphereCamera* Camera() const;
    EKC::EKGlobe3DWindow* Window() const { return m_pWindow.get(); }

    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    std::unique_ptr<QWidget> m_pHost;
    std::unique_ptr<EKC::EKGlobe3DWindow> m_pWindow;
    std::vector<unsigned char> m_Pixels;
};

} // namespace GlobeTest
