/*
 * Shares one native window, GL device and render window across a test suite, so state set by one
 * test can reach the next. SetUp therefore makes the context current and resets the viewport,
 * clear colour and buffers before each test. The pixel helpers then read back what the test drew.
 */
#include "gldevicefixture.h"

using namespace EKC;

std::unique_ptr<GlxTestWindow> GlDeviceTest::s_pNative;
std::unique_ptr<EKGraphicsDeviceGL> GlDeviceTest::s_pDevice;
std::unique_ptr<EKRenderWindow> GlDeviceTest::s_pWindow;

void GlDeviceTest::SetUpTestSuite()
{
    s_pNative.reset(new GlxTestWindow(false, kSize, kSize));
    s_pDevice.reset(new EKGraphicsDeviceGL);
    s_pWindow.reset(s_pDevice->CreateRenderWindow(s_pNative->Id()));
}

void GlDeviceTest::TearDownTestSuite()
{
    // Reverse order of creation: the render window came from the device and was made on the native
    // window's id.
    s_pWindow.reset();
    s_pDevice.reset();
    s_pNative.reset();
}

void GlDeviceTest::SetUp()
{
    ASSERT_NE(s_pWindow, nullptr);
    // The GL calls below act on whichever context is current, so this comes first.
    s_pWindow->SetCurrent();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

void GlDeviceTest::LoadIdentityMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::array<int, 4> GlDeviceTest::Pixel(int x, int y)
{
    const std::vector<unsigned char> rgba = RgbaPixels(x, y, 1, 1);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

testing::AssertionResult GlDeviceTest::PixelNear(int x, int y, int red, int green, int blue, int tolerance)
{
    std::array<int, 4> p = Pixel(x, y);
    // Alpha is not compared. With tolerance 2 and 255 expected, 253 passes and 252 fails.
    if (std::abs(p[0] - red) <= tolerance && std::abs(p[1] - green) <= tolerance && std::abs(p[2] - blue) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p[0] << ", " << p[1] << ", "
                                       << p[2] << "), expected (" << red << ", " << green << ", " << blue << ") ±"
                                       << tolerance;
}
