// TestGraphicsDevice: a render device without X or GL that counts frames, for headless windows.
#pragma once

#include "coredoubles.h"
#include "ekrenderwindow.h"
#include "ekscreenquad.h"

namespace GDTest {

// A render window that draws nothing and counts buffer swaps and invalidations.
class CountingRenderWindow : public EKC::EKRenderWindow
{
public:
    explicit CountingRenderWindow(HWND window) { m_hWnd = window; }
    void Invalidate() override { ++m_nInvalidates; }
    void SwapBuffers(unsigned char) override { ++m_nSwaps; }
    void SetCurrent() override {}
    void EndCurrent() override {}
    HGLRC CloneContext() override { return nullptr; }
    HDC GetDisplay3D() override { return nullptr; }
    void ChangeRenderWindow() override {}

    int m_nSwaps = 0;
    int m_nInvalidates = 0;
};

// The device double counting BeginFrame; its render windows are counting ones.
class TestGraphicsDevice : public DeviceDouble
{
public:
    void BeginFrame() override
    {
        ++m_nBeginFrames;
        DeviceDouble::BeginFrame();
    }
    EKC::EKRenderWindow* CreateRenderWindow(HWND window) override
    {
        m_pLastWindow = new CountingRenderWindow(window);
        return m_pLastWindow;
    }
    void RenderScreenQuads(EKC::EKViewport*, EKC::EKTexture*, const EKC::EKScreenQuad*, int count) override
    {
        m_nScreenQuads += count;
    }

    int m_nBeginFrames = 0;
    // Quads handed to RenderScreenQuads (icons and glyphs), over all frames.
    int m_nScreenQuads = 0;
    // The render window made last (owned by its 3D window).
    CountingRenderWindow* m_pLastWindow = nullptr;
};

// Makes every later window use a new TestGraphicsDevice.
void UseFakeGraphicsDevice();
// The device made for the latest window after UseFakeGraphicsDevice; null before.
TestGraphicsDevice* GetFakeGraphicsDevice();

} // namespace GDTest
