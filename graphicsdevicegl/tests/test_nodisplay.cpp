// The device without an X server: empty support object, no contexts, nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ekgraphicsdevicegl.h"
#include "ekrenderwindowgl.h"
#include "eksupportgl.h"

using namespace EKC;

namespace {

// Before any test opens a connection.
const bool g_bNoDisplay = unsetenv("DISPLAY") == 0;

// DISPLAY is removed while the program's globals are set up, so the device finds no X server when
// it is built. Every support query must then say no, while version and dpi fall back to 1.3.0 and
// 96.
TEST(NoDisplay, DeviceIsEmptyButUsable)
{
    ASSERT_TRUE(g_bNoDisplay);
    EKSupportGL::SetReportFolderOverride(testing::TempDir().c_str());
    {
        // The inner block destroys window and device before the report folder is set back.
        EKGraphicsDeviceGL device;
        EXPECT_FALSE(device.IsSupportMultisample());
        EXPECT_FALSE(device.IsSupportShader());
        EXPECT_FALSE(device.IsSupportVBO());
        EXPECT_FALSE(device.IsSupportFBO());
        EXPECT_FALSE(device.IsSupportTextureCompress());
        EXPECT_TRUE(device.GetVenderName().IsEmpty());
        EXPECT_STREQ(device.GetSupport()->GetVersionInfo().Cstr(), "1.3.0");
        EXPECT_FLOAT_EQ(device.GetSupport()->GetScreenDpi(), 96.0f);
        EXPECT_EQ(device.CreateContext(), nullptr);
        EXPECT_EQ(device.GetCurrentContext(), nullptr);
        EXPECT_EQ(device.createGpuProgram("terrain"), nullptr);

        // A window object is still made, but it has no context. The calls on it that follow must
        // therefore do nothing rather than fail.
        std::unique_ptr<EKRenderWindow> window(device.CreateRenderWindow(0));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(static_cast<EKRenderWindowGL*>(window.get())->HasContext());
        EXPECT_EQ(window->CloneContext(), nullptr);
        window->SetCurrent();
        window->EndCurrent();
        window->SwapBuffers(0);
    }
    EKSupportGL::SetReportFolderOverride("");
}

} // namespace
