// Contexts share objects with the first context; windows may outlive their device; X errors are logged.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <memory>

#include "ekfile.h"
#include "ekgraphicsdevicegl.h"
#include "ekrenderwindowgl.h"
#include "eksupportgl.h"
#include "enginelog.h"
#include "glxtestwindow.h"

using namespace EKC;

namespace {

// The report folder override is static and outlives each test object, so it is set before every
// test and set again after it.
class ContextTest : public testing::Test
{
protected:
    void SetUp() override { EKSupportGL::SetReportFolderOverride(testing::TempDir().c_str()); }
    void TearDown() override { EKSupportGL::SetReportFolderOverride(""); }
};

// Makes a 2 × 2 opaque green texture in the context that is current. The nearest filter matters
// because the default minifying filter needs mipmaps, which are not uploaded.
GLuint MakeGreenTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Another context is about to read the texture, so the upload has to be complete before the
    // switch.
    glFinish();
    return texture;
}

// Checks glIsTexture first, because binding an unknown name could create an empty texture and hide
// that sharing failed. The buffer must hold the whole 2 × 2 RGBA image, 16 bytes, though only the
// first texel is compared. A failed assertion leaves this helper, not the calling test.
void ExpectGreenTexture(GLuint texture)
{
    ASSERT_TRUE(glIsTexture(texture));
    glBindTexture(GL_TEXTURE_2D, texture);
    unsigned char pixels[16] = {0};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[2], 0);
}

TEST_F(ContextTest, TexturesAreSharedAcrossWindowsAndClones)
{
    // Declared before the device and the render windows, so the X windows are destroyed last.
    GlxTestWindow nativeA, nativeB;
    EKGraphicsDeviceGL device;
    std::unique_ptr<EKRenderWindow> windowA(device.CreateRenderWindow(nativeA.Id()));
    std::unique_ptr<EKRenderWindow> windowB(device.CreateRenderWindow(nativeB.Id()));
    windowA->SetCurrent();
    GLuint texture = MakeGreenTexture();

    windowB->SetCurrent();
    ExpectGreenTexture(texture);

    // Cloned while window B is current, so the clone has to be made current explicitly before the
    // texture is looked up in it.
    HGLRC clone = windowA->CloneContext();
    ASSERT_NE(clone, nullptr);
    device.SetCurrentContext(clone, windowA->GetDisplay3D());
    EXPECT_EQ(device.GetCurrentContext(), clone);
    ExpectGreenTexture(texture);
    device.EndCurrentContext(clone, windowA->GetDisplay3D());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);

    // This context comes from the device rather than from a window, and is made current with a
    // null display handle.
    HGLRC worker = device.CreateContext();
    ASSERT_NE(worker, nullptr);
    device.SetCurrentContext(worker, nullptr);
    ExpectGreenTexture(texture);
    device.ShareContext(worker);
    // The worker is still current here; releasing it must also leave the thread without a current
    // context.
    device.ReleaseContext(worker);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    device.ReleaseContext(clone);
}

TEST_F(ContextTest, WindowOutlivingItsDeviceReleasesCleanly)
{
    GlxTestWindow native;
    size_t errorsBefore = TestSupport::CountInEngineLog("X error");
    std::unique_ptr<EKRenderWindow> window;
    {
        // The inner scope ends the device while the render window still exists; the window is then
        // released without it. The X window outlives both.
        EKGraphicsDeviceGL device;
        window.reset(device.CreateRenderWindow(native.Id()));
    }
    window.reset();
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(TestSupport::CountInEngineLog("X error"), errorsBefore);
}

TEST(XErrors, AreLoggedAndTheProcessGoesOn)
{
    // The device installs the handler for the whole process, so the test's connection uses it.
    EKGraphicsDeviceGL device;
    // The log may already hold X errors from earlier tests, so only the increase is compared.
    size_t errorsBefore = TestSupport::CountInEngineLog("X error");
    Display* own = GlxTestWindow::TestDisplay();
    XMapWindow(own, 0x7fffff0);
    // Xlib buffers requests and errors arrive asynchronously. The sync sends the map request for
    // the unknown window and waits until its error has been handled; without it the count could be
    // read too early.
    XSync(own, False);
    EXPECT_EQ(TestSupport::CountInEngineLog("X error"), errorsBefore + 1);
}

} // namespace
