// VR targets: two 4-sample eye targets with resolve textures, the resolve and the companion view.
#include "gldevicefixture.h"

using namespace EKC;

namespace {

// Gives the tests access to the device's two eye records and to colours in their targets. The
// helpers put the bindings they touch back to 0, so a test's later binding checks see what the
// device did.
class GlFrameBufferVR : public GlDeviceTest
{
protected:
    static constexpr int kEyeSize = 64;

    // GoogleTest runs this even after a failed ASSERT, so the eye targets do not leak into the
    // next test.
    void TearDown() override
    {
        Device().DeleteVRFrameBuffers();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Refers to the device's live record, which changes when targets are made or deleted. Tests
    // that compare before and after therefore copy the record first. The pointer is not checked
    // for null.
    static const EKSVRFramebufferDesc& Eye(int eye) { return *Device().GetVRFrameBufferDesc(eye); }

    static void ClearTarget(GLuint frameBuffer, float red, float green, float blue)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // RGB at the centre of an eye's resolve target.
    static std::array<int, 3> ResolvedCentre(int eye)
    {
        // GL cannot read pixels straight from a multisampled frame buffer, so the read goes
        // through the resolve target. For the 64-pixel eye the sample is at (32, 32).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Eye(eye).m_nResolveFramebufferId);
        const std::array<int, 4> pixel = Pixel(kEyeSize / 2, kEyeSize / 2);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return {pixel[0], pixel[1], pixel[2]};
    }
};

// Compares the five GL names and leaves out width and height, which the tests check on their own.
bool SameNames(const EKSVRFramebufferDesc& a, const EKSVRFramebufferDesc& b)
{
    return a.m_nDepthBufferId == b.m_nDepthBufferId && a.m_nRenderTextureId == b.m_nRenderTextureId &&
           a.m_nRenderFramebufferId == b.m_nRenderFramebufferId && a.m_nResolveTextureId == b.m_nResolveTextureId &&
           a.m_nResolveFramebufferId == b.m_nResolveFramebufferId;
}

} // namespace

TEST_F(GlFrameBufferVR, CheckMakesTwoCompleteEyesOnceForASize)
{
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    // Copies, not references: the later comparisons need the names as they were after the first
    // call.
    const EKSVRFramebufferDesc left = Eye(0), right = Eye(1);
    for (const EKSVRFramebufferDesc* eye : {&left, &right})
    {
        EXPECT_EQ(eye->m_nWidth, (uint32_t)kEyeSize);
        EXPECT_EQ(eye->m_nHeight, (uint32_t)kEyeSize);
        EXPECT_TRUE(glIsRenderbuffer(eye->m_nDepthBufferId));
        EXPECT_TRUE(glIsTexture(eye->m_nRenderTextureId));
        glBindFramebuffer(GL_FRAMEBUFFER, eye->m_nResolveFramebufferId);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_NE(left.m_nRenderFramebufferId, right.m_nRenderFramebufferId);

    // Asking for the size already held must keep both eyes' objects, so every name is the same as
    // before.
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    EXPECT_TRUE(SameNames(Eye(0), left));
    EXPECT_TRUE(SameNames(Eye(1), right));

    // After the size change the sizes are checked rather than the names, since GL may hand out a
    // freed name again.
    ASSERT_EQ(Device().CheckVRFrameBuffers(32, 16), 1);
    EXPECT_EQ(Eye(1).m_nWidth, 32u);
    EXPECT_EQ(Eye(1).m_nHeight, 16u);
}

TEST_F(GlFrameBufferVR, DeleteRemovesEveryObjectAndForgetsTheNames)
{
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    // Copied before the delete, which clears the names in the device's records and would leave
    // nothing to query.
    const EKSVRFramebufferDesc made[2] = {Eye(0), Eye(1)};
    Device().DeleteVRFrameBuffers();
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_FALSE(glIsRenderbuffer(made[eye].m_nDepthBufferId)) << eye;
        EXPECT_FALSE(glIsTexture(made[eye].m_nRenderTextureId)) << eye;
        EXPECT_FALSE(glIsFramebuffer(made[eye].m_nRenderFramebufferId)) << eye;
        EXPECT_FALSE(glIsTexture(made[eye].m_nResolveTextureId)) << eye;
        EXPECT_FALSE(glIsFramebuffer(made[eye].m_nResolveFramebufferId)) << eye;
        EXPECT_TRUE(SameNames(Eye(eye), EKSVRFramebufferDesc())) << eye;
        EXPECT_EQ(Eye(eye).m_nWidth, 0u) << eye;
    }

    // The same size again makes new targets.
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, Eye(0).m_nResolveFramebufferId);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(GlFrameBufferVR, FinishResolvesOnlyTheNamedEyeAndUnbindsReadAndDraw)
{
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    for (int eye = 0; eye < 2; ++eye)
    {
        // Red in the multisampled target and blue in the resolve target: an eye that reads red
        // afterwards was resolved, and one that is still blue was not.
        ClearTarget(Eye(eye).m_nRenderFramebufferId, 1.0f, 0.0f, 0.0f);
        ClearTarget(Eye(eye).m_nResolveFramebufferId, 0.0f, 0.0f, 1.0f);
    }
    // Switched on so that finding it off below can be credited to FinishVRFrameBuffers.
    glEnable(GL_MULTISAMPLE);

    // Any other eye blits nothing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Eye(0).m_nRenderFramebufferId);
    // Left bound across the two eyes, so a blit for the invalid eye 2 that used these bindings
    // would turn eye 1 red.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Eye(1).m_nResolveFramebufferId);
    Device().FinishVRFrameBuffers(2);
    EXPECT_EQ(IntegerOf(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(IntegerOf(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
    EXPECT_EQ(ResolvedCentre(0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(ResolvedCentre(1), (std::array<int, 3>{0, 0, 255}));

    Device().FinishVRFrameBuffers(1);
    EXPECT_EQ(IntegerOf(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(IntegerOf(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(ResolvedCentre(0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(ResolvedCentre(1), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(GlFrameBufferVR, CompanionWindowShowsTheLeftEyeLeftAndTheRightEyeRight)
{
    ASSERT_EQ(Device().CheckVRFrameBuffers(kEyeSize, kEyeSize), 1);
    // The resolve targets are painted directly, with no render or resolve step, so the window's
    // colours must come from them.
    ClearTarget(Eye(0).m_nResolveFramebufferId, 1.0f, 0.0f, 0.0f);
    ClearTarget(Eye(1).m_nResolveFramebufferId, 0.0f, 1.0f, 0.0f);
    // Fixed-function texturing can multiply by the current colour, and white leaves the texture's
    // colours as they are.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    Device().RenderVRCompanionWindow(kSize, kSize);
    EXPECT_TRUE(PixelNear(kSize / 4, kSize / 2, 255, 0, 0));
    // With kSize at 300 the halves meet at x = 150. Samples at 148 and 152 pin down the seam, and
    // heights 10 and 290 show that both halves run nearly from edge to edge.
    EXPECT_TRUE(PixelNear(kSize / 2 - 2, 10, 255, 0, 0));
    EXPECT_TRUE(PixelNear(kSize / 2 + 2, kSize - 10, 0, 255, 0));
    EXPECT_TRUE(PixelNear(kSize * 3 / 4, kSize / 2, 0, 255, 0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), 0);
}
