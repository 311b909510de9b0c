// GetDepth: the block it reads, clipped to the viewport and the read surface.
#include "gldevicefixture.h"

#include <memory>

using namespace EKC;

namespace {

using GlFrameBufferDepth = GlDeviceTest;

// The depths to be told apart within a test differ by at least 0.05, so this only absorbs rounding
// in the depth buffer.
constexpr double kDepthTolerance = 1e-5;

// Writes depth into the window rectangle with a full-screen quad cut by the scissor.
void DrawDepth(int x, int y, int width, int height, double depth)
{
    // Saves the state changed below except the matrix mode, which is left at the model-view
    // matrix. The quad fills only the viewport, so the rectangle has to lie inside the viewport to
    // be written in full.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glEnable(GL_DEPTH_TEST);
    // Lets a farther depth replace a nearer one, which the tests use to erase a marker pixel.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Inverts the default depth range, where window depth is (z + 1) / 2: a depth of 0.3 needs z =
    // -0.4.
    const float z = (float)(2.0 * depth - 1.0);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, z);
    glVertex3f(1.0f, -1.0f, z);
    glVertex3f(1.0f, 1.0f, z);
    glVertex3f(-1.0f, 1.0f, z);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// Clears the whole depth buffer as long as no scissor is active, then puts the clear value back to
// GL's default so that later clears are not affected.
void ClearDepth(double depth)
{
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
}

// An 800 × 800 window of the suite's device, current while the object lives.
class LargeWindow
{
public:
    explicit LargeWindow(EKGraphicsDeviceGL& device)
        : m_native(false, 800, 800), m_window(device.CreateRenderWindow(m_native.Id()))
    {
        // The viewport belongs to the current context, so the window has to be made current before
        // it is set.
        m_window->SetCurrent();
        glViewport(0, 0, 800, 800);
    }

private:
    // Must stay declared before the render window: the initialiser uses its id, and members are
    // destroyed in reverse order, so the X window goes last.
    GlxTestWindow m_native;
    std::unique_ptr<EKRenderWindow> m_window;
};

} // namespace

TEST_F(GlFrameBufferDepth, SmallBlockIsCountedFromTheViewportTop)
{
    // GetDepth takes y from the top, so 50 in an 800-high viewport is row 750 in GL's count from
    // the bottom; a radius of 2 gives rows 748 to 752.
    LargeWindow window(Device());
    ClearDepth(0.9);
    // The 5 × 5 block of GetDepth(100, 50, 2, 2) is x 98–102, y 748–752; just outside it lie
    // nearer depths that a misplaced block would pick up.
    DrawDepth(98, 748, 5, 5, 0.5);
    DrawDepth(97, 748, 1, 5, 0.1);
    DrawDepth(103, 748, 1, 5, 0.1);
    DrawDepth(98, 747, 5, 1, 0.1);
    DrawDepth(98, 753, 5, 1, 0.1);
    // The nearest depth in the block is the result, so one pixel of 0.3 among 0.5 decides it. The
    // lower left corner is tried first and the upper right one after it, which shows that both
    // ends of the block are read.
    DrawDepth(98, 748, 1, 1, 0.3);
    EXPECT_NEAR(Device().GetDepth(100, 50, 2, 2), 0.3, kDepthTolerance);
    DrawDepth(98, 748, 1, 1, 0.5);
    DrawDepth(102, 752, 1, 1, 0.25);
    EXPECT_NEAR(Device().GetDepth(100, 50, 2, 2), 0.25, kDepthTolerance);
}

TEST_F(GlFrameBufferDepth, BlockBeyondSixteenBitSampleCountsIsReadWhole)
{
    LargeWindow window(Device());
    ClearDepth(0.9);
    // 601 × 601 samples over x and y 100–700.
    DrawDepth(99, 100, 1, 1, 0.1);
    DrawDepth(701, 700, 1, 1, 0.1);
    // This is the last sample of the block, so a read cut short by a wrapped count would miss it
    // and return 0.9.
    DrawDepth(700, 700, 1, 1, 0.2);
    EXPECT_NEAR(Device().GetDepth(400, 400, 300, 300), 0.2, kDepthTolerance);
    // Puts the background depth back over the last sample, leaving the first one as the only
    // nearer value.
    DrawDepth(700, 700, 1, 1, 0.9);
    DrawDepth(100, 100, 1, 1, 0.15);
    EXPECT_NEAR(Device().GetDepth(400, 400, 300, 300), 0.15, kDepthTolerance);
}

TEST_F(GlFrameBufferDepth, ReadsAreClippedToTheWindowAndTheViewport)
{
    // Rows are counted down from the viewport's top: y 500 in a height of 800 is row 300, of whose
    // block only rows 298 and 299 exist in the window. For the narrow viewport only columns 198
    // and 199 count, so the 0.2 from column 200 on is not seen. Where nothing is left to read, the
    // result is 1.0, the far depth.
    struct Case
    {
        const char* what;
        GLint viewport[4];
        int x, y;
        double expected;
    };
    // The window is 300 × 300 with depth 0.7, nearer (0.2) right of x 200.
    const Case cases[] = {
        {"rows 298–302 straddle the top edge", {0, 0, 300, 800}, 150, 500, 0.7},
        {"rows 698–702 lie above the window", {0, 0, 300, 800}, 150, 100, 1.0},
        {"columns 198–202 straddle the viewport's right edge", {0, 0, 200, 300}, 200, 150, 0.7},
        {"columns 198–202 inside the viewport", {0, 0, 300, 300}, 200, 150, 0.2},
        {"empty viewport", {0, 0, 300, 0}, 150, 150, 1.0},
    };
    ClearDepth(0.7);
    // Drawn before the loop changes the viewport, because the quad covers only the viewport of the
    // moment.
    DrawDepth(200, 0, 100, 300, 0.2);
    for (const Case& c : cases)
    {
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        EXPECT_NEAR(Device().GetDepth(c.x, c.y, 2, 2), c.expected, kDepthTolerance) << c.what;
    }
}

TEST_F(GlFrameBufferDepth, BoundFrameBufferIsClippedToItsDepthAttachment)
{
    // In a 300-high viewport y 285 is row 15, so the block spans columns and rows 13 to 17 and is
    // cut to 13 to 15 by the 16 × 16 attachment. Around 100, 100 nothing of the attachment is left
    // and 1.0 comes back.
    struct Case
    {
        const char* what;
        bool texture;
        int x, y;
        double expected;
    };
    // A 16 × 16 target with depth 0.4 in the 300 × 300 viewport; y counts from the top.
    const Case cases[] = {
        {"render buffer, block over the corner", false, 15, 285, 0.4},
        {"render buffer, block outside", false, 100, 100, 1.0},
        {"texture, block over the corner", true, 15, 285, 0.4},
        {"texture, block outside", true, 100, 100, 1.0},
    };
    // Depth can be attached as a texture or as a render buffer, and the clipping must find the
    // size of either. The one name variable holds whichever kind the case made, so its deletion
    // has to follow the same choice.
    for (const Case& c : cases)
    {
        GLuint frameBuffer = 0, depth = 0;
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        if (c.texture)
        {
            glGenTextures(1, &depth);
            glBindTexture(GL_TEXTURE_2D, depth);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 16, 16, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        }
        else
        {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 16, 16);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        // There is no colour attachment, and older completeness rules reject a frame buffer whose
        // draw or read buffer names a missing one.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE) << c.what;
        ClearDepth(0.4);
        EXPECT_NEAR(Device().GetDepth(c.x, c.y, 2, 2), c.expected, kDepthTolerance) << c.what;
        // The window is bound again first, so the objects deleted below are no longer in use.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        if (c.texture)
            glDeleteTextures(1, &depth);
        else
            glDeleteRenderbuffers(1, &depth);
    }
}
