// Render windows: creation, per-window and one-time state, pixels, multisampling, invalidation.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "ekfile.h"
#include "ekgraphicsdevicegl.h"
#include "ekinvalidatehandler.h"
#include "ekrenderwindowgl.h"
#include "eksupportgl.h"
#include "ektexturedata.h"
#include "ekutility.h"
#include "enginelog.h"
#include "glstatequery.h"
#include "glxtestwindow.h"

using namespace EKC;

namespace {

// Opens real X windows, has the device make render windows on them and reads the resulting state
// back from GL. The fixture sends the driver report to the temporary folder, because a device's
// first window writes one. Creating a render window leaves its context current, and the GL queries
// in these tests depend on that or on a SetCurrent call. In each test the render window is
// destroyed before the device and before the X window it draws to.
class RenderWindowTest : public testing::Test
{
protected:
    void SetUp() override { EKSupportGL::SetReportFolderOverride(testing::TempDir().c_str()); }
    void TearDown() override { EKSupportGL::SetReportFolderOverride(""); }
};

// Reads whichever context is current, so the window under test must be made current first. Depth
// test, GL_LEQUAL and normalizing differ from the GL defaults and so prove that setup ran; smooth
// shading is the default anyway.
void PerWindowStateIsSet()
{
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(IntegerOf(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(IntegerOf(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
}

TEST_F(RenderWindowTest, FirstWindowIsNamedCurrentLoggedAndDraws)
{
    // The log may already hold entries from earlier windows, so the test compares the increase and
    // not the total.
    size_t startsBefore = TestSupport::CountInEngineLog("CreateRenderWindow开始");
    size_t endsBefore = TestSupport::CountInEngineLog("CreateRenderWindow结束");
    GlxTestWindow native;
    EKGraphicsDeviceGL device;
    std::unique_ptr<EKRenderWindow> window(device.CreateRenderWindow(native.Id()));
    ASSERT_NE(window, nullptr);
    EKString name;
    // A window's name is its own address in %p form.
    name.Format("%p", (void*)window.get());
    EXPECT_STREQ(window->GetName().Cstr(), name.Cstr());
    auto* glWindow = static_cast<EKRenderWindowGL*>(window.get());
    ASSERT_TRUE(glWindow->HasContext());
    EXPECT_EQ(device.GetCurrentContext(), glWindow->GetContext());
    EXPECT_EQ(window->GetWidth(), 64u);
    EXPECT_EQ(window->GetHeight(), 48u);
    PerWindowStateIsSet();

    EXPECT_EQ(TestSupport::CountInEngineLog("CreateRenderWindow开始"), startsBefore + 1);
    EXPECT_EQ(TestSupport::CountInEngineLog("CreateRenderWindow结束"), endsBefore + 1);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    // Reads the back buffer, and does so before the swap, since its content is undefined
    // afterwards.
    glReadBuffer(GL_BACK);
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    window->SwapBuffers(1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderWindowTest, OneTimeStateOnlyOnFirstWindow)
{
    GlxTestWindow nativeA, nativeB;
    EKGraphicsDeviceGL device;
    std::unique_ptr<EKRenderWindow> first(device.CreateRenderWindow(nativeA.Id()));
    std::unique_ptr<EKRenderWindow> second(device.CreateRenderWindow(nativeB.Id()));

    // Creating the second window made its context current, so the first has to be selected again
    // before its state is read.
    first->SetCurrent();
    EXPECT_EQ(IntegerOf(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
    EXPECT_EQ(IntegerOf(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_SUM));
    EXPECT_FALSE(glIsEnabled(GL_DITHER));

    second->SetCurrent();
    // Single colour and enabled dithering are the GL defaults: the one-time settings stay in the
    // first window's context and are not repeated in later ones.
    EXPECT_EQ(IntegerOf(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SINGLE_COLOR);
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    PerWindowStateIsSet();
}

TEST_F(RenderWindowTest, ProbeAfterFirstWindow)
{
    GlxTestWindow native;
    // Sets a different scale first, so the 96 read back below shows that building the device
    // replaced it.
    EKUtility::UpdateDevDPIScale(120.0f, 120.0f);
    EKGraphicsDeviceGL device;
    // Xvfb sets no Xft.dpi, so the device hands over 96 for both axes.
    EXPECT_DOUBLE_EQ(EKUtility::ComputeDevSize(96.0, 0), 96.0);
    EXPECT_DOUBLE_EQ(EKUtility::ComputeDevSize(96.0, 1), 96.0);
    // Cleared here, so finding it true after the window is created proves that the probe set it.
    EKTextureData::ms_bSupportNoP2Tex = false;
    std::unique_ptr<EKRenderWindow> window(device.CreateRenderWindow(native.Id()));
    EKSupportGL* support = device.GetSupport();
    std::string version = (const char*)glGetString(GL_VERSION);
    // The stored version is the driver's text up to the first space, or the whole text if it has
    // none.
    EXPECT_EQ(support->GetVersionInfo().Str(), version.substr(0, version.find(' ')));
    int major = 0, minor = 0;
    support->GetGlVersion(major, minor);
    EXPECT_GE(major, 2);
    // Three characters hold major, dot and minor as long as both numbers have one digit, as in
    // 4.5.
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor), version.substr(0, 3));
    EXPECT_TRUE(support->CheckMinGLVersion("2.0"));
    EXPECT_TRUE(EKTextureData::ms_bSupportNoP2Tex);
    EXPECT_FALSE(device.GetVenderName().IsEmpty());
    EXPECT_GT(support->GetMaxTextureSize(), 0);
    EXPECT_GT(support->GetMaxMaxAnisotropy(), 1.0f);
    EXPECT_TRUE(device.IsSupportVBO());
    EXPECT_TRUE(device.IsSupportShader());
    EXPECT_FLOAT_EQ(support->GetScreenDpi(), 96.0f);
}

// The sample count comes from the X window's visual, and nothing is requested from the device.
// GL_SAMPLES confirms the figure in the context itself. Double buffering, 24 depth bits and 8
// stencil bits are expected with and without multisampling.
TEST_F(RenderWindowTest, FsaaFollowsTheWindowsVisual)
{
    EKGraphicsDeviceGL device;
    EXPECT_TRUE(device.IsSupportMultisample());
    struct Case
    {
        bool multisampled;
        int samples;
    };
    for (Case c : {Case{true, 4}, Case{false, 0}})
    {
        SCOPED_TRACE(c.multisampled);
        GlxTestWindow native(c.multisampled);
        std::unique_ptr<EKRenderWindow> window(device.CreateRenderWindow(native.Id()));
        auto* glWindow = static_cast<EKRenderWindowGL*>(window.get());
        ASSERT_TRUE(glWindow->HasContext());
        EXPECT_EQ(glWindow->GetFSAA(), c.samples);
        EXPECT_EQ(IntegerOf(GL_SAMPLES), c.samples);
        GLint doubleBuffer = 0;
        glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
        EXPECT_TRUE(doubleBuffer);
        EXPECT_EQ(IntegerOf(GL_DEPTH_BITS), 24);
        EXPECT_EQ(IntegerOf(GL_STENCIL_BITS), 8);
    }
}

// Globals, because the handler is a plain function and cannot carry test state.
uint64_t g_nInvalidated = 0;
int g_nInvalidateCalls = 0;

void RecordInvalidate(uint64_t context)
{
    g_nInvalidated = context;
    ++g_nInvalidateCalls;
}

TEST_F(RenderWindowTest, InvalidateCallsTheRegisteredHandler)
{
    GlxTestWindow native;
    EKGraphicsDeviceGL device;
    std::unique_ptr<EKRenderWindow> window(device.CreateRenderWindow(native.Id()));
    g_nInvalidateCalls = 0;
    EKInvalidateHandler::SetHandler(RecordInvalidate, 0x464);
    window->Invalidate();
    // Unregistered before the window is destroyed, so later tests do not reach this recorder.
    EKInvalidateHandler::SetHandler(nullptr, 0);
    EXPECT_EQ(g_nInvalidateCalls, 1);
    EXPECT_EQ(g_nInvalidated, 0x464u);
}

// Checked by the compiler: making either class copyable breaks the build. No window is needed,
// hence no fixture.
TEST(RenderWindowGL, NotCopyable)
{
    static_assert(!std::is_copy_constructible<EKRenderWindowGL>::value, "");
    static_assert(!std::is_copy_assignable<EKRenderWindowGL>::value, "");
    static_assert(!std::is_copy_constructible<EKSupportGL>::value, "");
    static_assert(!std::is_copy_assignable<EKSupportGL>::value, "");
}

} // namespace
