// The device's id-based frame-buffer operations: the one-level save, attaching a blur target and
// adding a texture onto the window.
#include "gldevicefixture.h"

#include "ektexturegl.h"

using namespace EKC;

namespace {

using GlFrameBufferBinding = GlDeviceTest;

// Forgets whatever an earlier test left saved.
void ResetSave(EKGraphicsDeviceGL& device)
{
    // The first call saves the current binding, whatever it is, and binds 0; the second overwrites
    // that save with 0. EndUseFBO then restores 0 and uses up the save. With 7 bound at entry, the
    // slot holds 7, then 0, then nothing, and frame buffer 0 is bound.
    device.BeginUseFBO(0);
    device.BeginUseFBO(0);
    device.EndUseFBO();
}

} // namespace

TEST_F(GlFrameBufferBinding, EndUseRestoresOnlyTheLastSavedFrameBuffer)
{
    ResetSave(Device());
    // There is one save slot and no stack. The first call saves 0 and binds 5, the second replaces
    // the save with 5 and binds 7. The first EndUseFBO returns to 5, and the second finds nothing
    // saved and leaves 5 bound, not 0.
    Device().BeginUseFBO(5);
    Device().BeginUseFBO(7);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 7);
    Device().EndUseFBO();
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 5);
    Device().EndUseFBO();
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 5);

    ResetSave(Device());
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 0);
    Device().BeginUseFBO(7);
    Device().EndUseFBO();
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 0);
    uint32_t names[2] = {5, 7};
    Device().DeleteFBO(2, names);
    EXPECT_FALSE(glIsFramebuffer(5));
    EXPECT_FALSE(glIsFramebuffer(7));
}

TEST_F(GlFrameBufferBinding, CreateAndDeleteSingleFrameBuffers)
{
    const int name = Device().CreateFBO();
    ASSERT_GT(name, 0);
    Device().UseFBO(name);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), name);
    Device().UseFBO(0);
    // GL counts a generated name as a frame buffer only once it has been bound, which the UseFBO
    // call above took care of.
    EXPECT_TRUE(glIsFramebuffer((GLuint)name));
    // Neither 0 nor a negative id is a frame buffer to delete; both must be passed over without a
    // GL error.
    Device().DeleteFBO(0);
    Device().DeleteFBO(-1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    Device().DeleteFBO(name);
    EXPECT_FALSE(glIsFramebuffer((GLuint)name));
}

TEST_F(GlFrameBufferBinding, BlurTargetIsAttachedAsColourZeroAndTheBindingRestored)
{
    ResetSave(Device());
    EKTextureGL texture("blur", Device().GetSupport(), nullptr);
    texture.GenGPUTexture(16, 16, EKPF_BYTE_RGBA);
    const int blur = Device().CreateFBO();

    // Frame buffer 0 means no blur target: nothing changes.
    Device().BeginUseFBO(blur);
    Device().BindBlurFBOAndTexture(0, &texture);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), blur);
    Device().EndUseFBO();

    // Frame buffer 0 is current at this point, so that is the binding to be restored. The
    // attachment can only be queried with the blur target bound again.
    Device().BindBlurFBOAndTexture((uint32_t)blur, &texture);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 0);
    Device().UseFBO(blur);
    EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), (GLint)texture.GetBindID());
    Device().UseFBO(0);
    Device().DeleteFBO(blur);
}

TEST_F(GlFrameBufferBinding, RenderToScreenAddsTheTextureToTheWindowAndRestoresTheTarget)
{
    ResetSave(Device());
    glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned char texel[4] = {100, 0, 50, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    // White leaves the texel unchanged when it is multiplied by the current colour, so the sums
    // below stay exact.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // An off-screen pass is current; the add goes to the window regardless.
    const int scene = Device().CreateFBO();
    Device().BeginUseFBO(scene);
    Device().RenderToScreen(kSize, kSize, (int)texture);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), scene);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), (GLint)texture);

    ResetSave(Device());
    // ResetSave has bound the window again, so its pixels are read. Adding the texel to the clear
    // colour gives 10 + 100, 20 + 0 and 30 + 50; replacing it instead would give 100, 0, 50.
    EXPECT_TRUE(PixelNear(kSize / 2, kSize / 2, 110, 20, 80));
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDeleteTextures(1, &texture);
    Device().DeleteFBO(scene);
}
