// Frame-buffer and render-buffer objects: attachment set-up, the saved binding and deletion at
// the end of the frame.
#include "gldevicefixture.h"

#include <memory>
#include <thread>

#include "ekframebuffergl.h"
#include "ekrenderbuffergl.h"
#include "ektexturegl.h"

using namespace EKC;

namespace {

using GlFrameBufferObjects = GlDeviceTest;

// GenGPUTexture gives the texture a GL name, which an attachment needs before it can take hold.
// Attachments are handed the raw pointer, so the tests declare their textures ahead of the frame
// buffers and keep them alive longer.
std::unique_ptr<EKTextureGL> ColourTexture(EKGraphicsDeviceGL& device)
{
    std::unique_ptr<EKTextureGL> texture(new EKTextureGL("target", device.GetSupport(), nullptr));
    texture->GenGPUTexture(16, 16, EKPF_BYTE_RGBA);
    return texture;
}

// Reads from whichever render buffer is bound to GL_RENDERBUFFER, so the caller binds first. GL
// writes nothing when a query fails, and the starting -1 then fails the comparison instead of
// passing as a plausible size.
GLint RenderBufferParameter(GLenum name)
{
    GLint value = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

// A failed query would leave -1, which the cast turns into the largest GLuint. That value equals
// neither 0 nor a name a test is likely to hold.
GLuint BoundFrameBuffer()
{
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return (GLuint)bound;
}

} // namespace

// Tests that destroy objects delete them before they end: the pending lists are process-wide,
// and another suite's context may hand out the same names.

TEST_F(GlFrameBufferObjects, ColourKindsThreeAndFiveBindAttachmentsZeroAndOneAndDrawOnlyToOne)
{
    std::unique_ptr<EKTextureGL> first = ColourTexture(Device()), second = ColourTexture(Device());
    {
        // The inner scope ends the frame buffer's life before the flush below, because its GL name
        // is not queued for deletion until the destructor runs.
        EKFrameBufferGL frameBuffer;
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER, EKFrameBufferAttachment(first.get(), 0));
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER1, EKFrameBufferAttachment(second.get(), 0));
        frameBuffer.bind();
        ASSERT_NE(BoundFrameBuffer(), 0u);
        EXPECT_EQ(AttachedType(GL_COLOR_ATTACHMENT0), GL_TEXTURE);
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), (GLint)first->GetBindID());
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT1), (GLint)second->GetBindID());
        // Draw buffer 0 is routed to attachment 1, so the first colour output of a shader lands in
        // the second texture. Attachment 0 is bound but receives no drawing, and the second output
        // goes nowhere.
        EXPECT_EQ(IntegerOf(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT1);
        EXPECT_EQ(IntegerOf(GL_DRAW_BUFFER1), GL_NONE);
        frameBuffer.unbind();
        // Nothing was bound before bind(), so the binding that unbind() brings back is 0.
        EXPECT_EQ(BoundFrameBuffer(), 0u);
    }
    Device().FlushDeletedFrameBuffers();
}

TEST_F(GlFrameBufferObjects, PackedDepthStencilBufferIsAttachedAtBothPoints)
{
    {
        // Declared before the frame buffer, so it is destroyed after the object that refers to it.
        EKRenderBufferGL depth(16, 8, EKPF_DEPTH24, 0);
        EKFrameBufferGL frameBuffer;
        frameBuffer.setAttachment(EKFrameBuffer::PACKED_DEPTH_STENCIL_BUFFER, EKFrameBufferAttachment(&depth));
        frameBuffer.bind();
        // The name is read after bind() has set up the attachments. A zero here would make the
        // name comparisons below meaningless, hence the ASSERT.
        const GLint name = (GLint)depth.getObjectID();
        ASSERT_NE(name, 0);
        for (GLenum point : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT})
        {
            EXPECT_EQ(AttachedType(point), GL_RENDERBUFFER) << point;
            EXPECT_EQ(AttachedName(point), name) << point;
        }
        frameBuffer.unbind();

        // Render buffer queries work on the bound object, so it is bound by hand, and it stays
        // bound until the zero bind further down.
        glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)name);
        EXPECT_EQ(RenderBufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
        EXPECT_EQ(RenderBufferParameter(GL_RENDERBUFFER_WIDTH), 16);
        EXPECT_EQ(RenderBufferParameter(GL_RENDERBUFFER_HEIGHT), 8);

        // A changed description keeps the name and gets new storage.
        depth.setSize(32, 4);
        // The size queries that follow do not bind again. They need the same render buffer to be
        // bound still after setSize and getObjectID.
        EXPECT_EQ(depth.getObjectID(), (unsigned int)name);
        EXPECT_EQ(RenderBufferParameter(GL_RENDERBUFFER_WIDTH), 32);
        EXPECT_EQ(RenderBufferParameter(GL_RENDERBUFFER_HEIGHT), 4);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);

        // A copy takes the description, not the GL object.
        EKRenderBufferGL copy(depth);
        // With a shared name, both destructors would give up the same GL object. The width of 32
        // shows that the copy takes the changed description, not the one given to the constructor.
        EXPECT_NE(copy.getObjectID(), (unsigned int)name);
        EXPECT_EQ(copy.getWidth(), 32);
    }
    Device().FlushDeletedFrameBuffers();
}

TEST_F(GlFrameBufferObjects, UnbindWithoutBindAndBindWithoutAttachmentsLeaveTheBindingAlone)
{
    // A frame buffer made with plain GL plays the part of a binding owned by other code. Its name
    // is not zero, so an unbind() that simply bound 0 would be noticed.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    EKFrameBufferGL frameBuffer;
    frameBuffer.unbind();
    EXPECT_EQ(BoundFrameBuffer(), other);
    frameBuffer.bind();
    EXPECT_EQ(BoundFrameBuffer(), other);
    // The bind() before it took no effect, so there is no saved binding to restore, and this call
    // has to leave the foreign one in place as well.
    frameBuffer.unbind();
    EXPECT_EQ(BoundFrameBuffer(), other);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
}

TEST_F(GlFrameBufferObjects, ChangedAttachmentsAreSetUpAgainOnTheNextBind)
{
    std::unique_ptr<EKTextureGL> first = ColourTexture(Device()), second = ColourTexture(Device());
    // GenGPUTexture is not called on this texture, so it has no GL name to attach.
    EKTextureGL unloaded("unloaded", Device().GetSupport(), nullptr);
    {
        EKFrameBufferGL frameBuffer;
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(first.get(), 0));
        frameBuffer.bind();
        // The GL name can be read from the binding just while the object is bound. It is kept to
        // show that the next bind() reuses the object.
        const GLuint object = BoundFrameBuffer();
        frameBuffer.unbind();

        // Replaced while unbound: the new texture reaches GL in the bind() that follows, on the
        // same GL object.
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(second.get(), 0));
        frameBuffer.bind();
        EXPECT_EQ(BoundFrameBuffer(), object);
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), (GLint)second->GetBindID());
        frameBuffer.unbind();

        // A texture without a GL name leaves the point as it was.
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(&unloaded, 0));
        frameBuffer.bind();
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), (GLint)second->GetBindID());
        frameBuffer.unbind();

        // An empty attachment clears the point instead of dereferencing a missing buffer.
        frameBuffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment());
        frameBuffer.bind();
        EXPECT_EQ(AttachedType(GL_COLOR_ATTACHMENT0), GL_NONE);
        frameBuffer.unbind();
        EXPECT_EQ(BoundFrameBuffer(), 0u);
    }
    Device().FlushDeletedFrameBuffers();
}

TEST_F(GlFrameBufferObjects, ObjectsDestroyedInAFrameAreDeletedByEndFrame)
{
    std::unique_ptr<EKTextureGL> colour = ColourTexture(Device());
    std::vector<std::unique_ptr<EKFrameBuffer>> frameBuffers;
    std::vector<std::unique_ptr<EKRenderBuffer>> renderBuffers;
    std::vector<GLuint> frameBufferNames, renderBufferNames;
    for (int i = 0; i < 2; ++i)
    {
        // The caller owns what the create functions return, so the unique_ptr is what later runs
        // the destructor.
        renderBuffers.emplace_back(Device().createRenderBuffer());
        renderBufferNames.push_back(renderBuffers.back()->getObjectID());
    }
    // Three frame buffers stand against two render buffers. If the frame buffers were deleted with
    // the other list's count, one name would survive and fail the check after EndFrame.
    for (int i = 0; i < 3; ++i)
    {
        frameBuffers.emplace_back(Device().createFrameBuffer());
        frameBuffers.back()->setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(colour.get(), 0));
        // GL creates the object behind a generated name at its first bind. Without this step
        // glIsFramebuffer would be false from the start and the checks would prove nothing.
        frameBuffers.back()->bind();
        frameBufferNames.push_back(BoundFrameBuffer());
        frameBuffers.back()->unbind();
    }

    Device().BeginFrame();
    frameBuffers.clear();
    renderBuffers.clear();
    // The destructors have run, yet the names are still live GL objects: destruction merely queues
    // them, and the deletion waits for EndFrame.
    for (GLuint name : frameBufferNames)
        EXPECT_TRUE(glIsFramebuffer(name)) << name;
    for (GLuint name : renderBufferNames)
        EXPECT_TRUE(glIsRenderbuffer(name)) << name;
    Device().EndFrame();
    for (GLuint name : frameBufferNames)
        EXPECT_FALSE(glIsFramebuffer(name)) << name;
    for (GLuint name : renderBufferNames)
        EXPECT_FALSE(glIsRenderbuffer(name)) << name;
}

TEST_F(GlFrameBufferObjects, FrameBuffersDestroyedOnWorkersAreDeletedByTheNextEndFrame)
{
    constexpr int kWorkers = 4, kEach = 25;
    std::unique_ptr<EKTextureGL> colour = ColourTexture(Device());
    std::vector<std::unique_ptr<EKFrameBufferGL>> frameBuffers;
    std::vector<GLuint> names;
    for (int i = 0; i < kWorkers * kEach; ++i)
    {
        frameBuffers.emplace_back(new EKFrameBufferGL);
        frameBuffers.back()->setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(colour.get(), 0));
        frameBuffers.back()->bind();
        names.push_back(BoundFrameBuffer());
        frameBuffers.back()->unbind();
    }

    // The workers queue their names side by side.
    std::vector<std::thread> workers;
    // Worker w resets slots w * 25 up to, but not including, (w + 1) * 25, so worker 1 takes 25 to
    // 49. The ranges do not overlap and the vector is not resized, which leaves the queue of names
    // as the data the threads share.
    for (int w = 0; w < kWorkers; ++w)
    {
        // w is captured by value because the loop goes on changing it. The test makes no GL
        // context current on the workers, so the destructors must get by without GL calls.
        workers.emplace_back([&frameBuffers, w] {
            for (int i = w * kEach; i < (w + 1) * kEach; ++i)
                frameBuffers[i].reset();
        });
    }
    // All names must be queued before the frame starts. A std::thread destroyed while still
    // joinable would also end the process.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(glIsFramebuffer(names.front()));
    // The names were queued outside a frame. They have to outlast BeginFrame and go in the
    // EndFrame that follows.
    Device().BeginFrame();
    Device().EndFrame();
    for (GLuint name : names)
        EXPECT_FALSE(glIsFramebuffer(name)) << name;
}
