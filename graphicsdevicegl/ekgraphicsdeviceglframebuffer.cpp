// Frame buffers, VR targets and pixel reads of the GL device.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ekframebuffergl.h"
#include "ekorthoframegl.h"
#include "ekrenderbuffergl.h"
#include "ektexture.h"

namespace EKC {

namespace {

// Budget handed to the deferred deletions at the end of a frame; any positive value deletes all.
constexpr double kFlushBudget = 100.0;

// Size of the surface depth reads come from: the read frame buffer's depth attachment, or the
// current drawable. 0 × 0 when there is nothing to read.
void DepthReadSurfaceSize(GLint& width, GLint& height)
{
    width = height = 0;
    GLint readFrameBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFrameBuffer);
    if (!readFrameBuffer)
    {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentReadDrawable();
        if (!display || !drawable)
            return;
        unsigned int w = 0, h = 0;
        glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
        glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
        width = (GLint)w;
        height = (GLint)h;
        return;
    }
    GLint type = GL_NONE, name = 0;
    // The type is asked first because it decides whether the attachment's name is a renderbuffer
    // or a texture, and so which query gives the size.
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE)
        return;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    if (type == GL_RENDERBUFFER)
    {
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)name);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)bound);
    }
    else if (type == GL_TEXTURE)
    {
        // The device attaches depth textures as two-dimensional ones only.
        GLint level = 0, bound = 0;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, (GLuint)name);
        // The size is that of the attached level: level 1 of a 1024 × 1024 texture counts as 512 ×
        // 512.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    }
}

// Clips [low, high) to [from, to).
void Clip(long long& low, long long& high, long long from, long long to)
{
    // Ranges that do not meet can end with low above high, so callers must test low >= high, not
    // equality. [-3, 4) clipped to [0, 800) is [0, 4), but [900, 905) becomes [900, 800).
    low = std::max(low, from);
    high = std::min(high, to);
}

void BindResolveTexture(GLuint texture)
{
    // Clamping keeps linear filtering at the quad's border from blending in texels of the opposite
    // edge. The texture stays bound for the draw that follows.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

} // namespace

EKRenderBuffer* EKGraphicsDeviceGL::createRenderBuffer()
{
    return new EKRenderBufferGL;
}

EKFrameBuffer* EKGraphicsDeviceGL::createFrameBuffer()
{
    return new EKFrameBufferGL;
}

void EKGraphicsDeviceGL::FlushDeletedFrameBuffers()
{
    double available = kFlushBudget;
    EKRenderBufferGL::flushDeletedRenderBuffers(0.0, available);
    EKFrameBufferGL::flushDeletedFrameBufferObjects(0.0, available);
}

int EKGraphicsDeviceGL::CreateFBO()
{
    GLuint id = 0;
    glGenFramebuffersEXT(1, &id);
    return (int)id;
}

void EKGraphicsDeviceGL::DeleteFBO(int frameBuffer)
{
    if (frameBuffer <= 0)
        return;
    GLuint id = (GLuint)frameBuffer;
    glDeleteFramebuffersEXT(1, &id);
}

void EKGraphicsDeviceGL::DeleteFBO(int count, uint32_t* frameBuffers)
{
    glDeleteFramebuffersEXT(count, frameBuffers);
}

// Binds without touching m_nCurrentFBO. A later BeginUseFBO still saves the last tracked frame
// buffer, and EndUseFBO returns to that one rather than to this.
void EKGraphicsDeviceGL::UseFBO(int frameBuffer)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)frameBuffer);
}

// Just one earlier frame buffer is remembered, so Begin/End pairs must not nest. Starting from 0,
// beginning 5 and then 7 leaves 5 as the previous one; the first end returns to 5, and the second
// binds 5 again, not 0.
void EKGraphicsDeviceGL::BeginUseFBO(int frameBuffer)
{
    m_nPreviousFBO = m_nCurrentFBO;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)frameBuffer);
    m_nCurrentFBO = (uint32_t)frameBuffer;
}

void EKGraphicsDeviceGL::EndUseFBO()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nPreviousFBO);
    m_nCurrentFBO = m_nPreviousFBO;
}

void EKGraphicsDeviceGL::BindBlurFBOAndTexture(uint32_t frameBuffer, EKTexture* texture)
{
    if (!frameBuffer)
        return;
    BeginUseFBO((int)frameBuffer);
    // The attachment belongs to the frame buffer object, so it lasts after EndUseFBO. A null
    // texture leaves the earlier attachment in place.
    if (texture)
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture->GetBindID(),
                                  0);
    EndUseFBO();
}

void EKGraphicsDeviceGL::RenderToScreen(int width, int height, int texture)
{
    BeginUseFBO(0);
    glEnable(GL_BLEND);
    // The texture is added to what the window already holds: 0.25 over 0.5 gives 0.75. This blend
    // function stays set after the call; GL_BLEND alone is switched off.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    RenderTexture(width, height);
    glUseProgram(0);
    glDisable(GL_BLEND);
    EndUseFBO();
}

bool EKGraphicsDeviceGL::CreateVRFrameBuffers(int width, int height, EKSVRFramebufferDesc& desc)
{
    glGenFramebuffersEXT(1, &desc.m_nRenderFramebufferId);
    BeginUseFBO((int)desc.m_nRenderFramebufferId);
    glGenRenderbuffersEXT(1, &desc.m_nDepthBufferId);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, desc.m_nDepthBufferId);
    glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 4, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 desc.m_nDepthBufferId);
    glGenTextures(1, &desc.m_nRenderTextureId);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, desc.m_nRenderTextureId);
    // Completeness needs the same sample count as the depth buffer, 4, and fixed sample locations,
    // because a texture is combined with a renderbuffer here.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA8, width, height, GL_TRUE);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D_MULTISAMPLE,
                              desc.m_nRenderTextureId, 0);
    EndUseFBO();

    glGenFramebuffersEXT(1, &desc.m_nResolveFramebufferId);
    BeginUseFBO((int)desc.m_nResolveFramebufferId);
    glGenTextures(1, &desc.m_nResolveTextureId);
    glBindTexture(GL_TEXTURE_2D, desc.m_nResolveTextureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, desc.m_nResolveTextureId,
                              0);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    EndUseFBO();
    // The size is stored on success alone, while the generated names stay in desc either way, so
    // DeleteVRFrameBuffers can still release a set that failed.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return false;
    desc.m_nWidth = (uint32_t)width;
    desc.m_nHeight = (uint32_t)height;
    return true;
}

void EKGraphicsDeviceGL::DeleteVRFrameBuffers()
{
    for (EKSVRFramebufferDesc& desc : m_VRFrameBufferDescs)
    {
        if (!desc.m_nRenderFramebufferId)
            continue;
        glDeleteRenderbuffersEXT(1, &desc.m_nDepthBufferId);
        glDeleteTextures(1, &desc.m_nRenderTextureId);
        glDeleteFramebuffersEXT(1, &desc.m_nRenderFramebufferId);
        glDeleteTextures(1, &desc.m_nResolveTextureId);
        glDeleteFramebuffersEXT(1, &desc.m_nResolveFramebufferId);
        // GL hands deleted names out again: kept names would be deleted a second time, and a
        // later check of the same size would report targets that are gone.
        desc = EKSVRFramebufferDesc();
    }
}

// The left eye's size stands for both, since the two sets are made and deleted together. A new
// size drops both sets first, so texture or frame buffer names taken from them earlier must not be
// used after this call.
unsigned char EKGraphicsDeviceGL::CheckVRFrameBuffers(int width, int height)
{
    EKSVRFramebufferDesc& left = m_VRFrameBufferDescs[0];
    if (left.m_nWidth != (uint32_t)width || left.m_nHeight != (uint32_t)height)
    {
        DeleteVRFrameBuffers();
        CreateVRFrameBuffers(width, height, left);
        CreateVRFrameBuffers(width, height, m_VRFrameBufferDescs[1]);
    }
    return left.m_nRenderFramebufferId != 0;
}

void EKGraphicsDeviceGL::FinishVRFrameBuffers(int eye)
{
    glDisable(GL_MULTISAMPLE);
    if (eye == 0 || eye == 1)
    {
        const EKSVRFramebufferDesc& desc = m_VRFrameBufferDescs[eye];
        const GLint width = (GLint)desc.m_nWidth, height = (GLint)desc.m_nHeight;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, desc.m_nRenderFramebufferId);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, desc.m_nResolveFramebufferId);
        // Copying from 4 samples to 1 resolves them, which GL allows just for rectangles of equal
        // size.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // These binds bypass m_nCurrentFBO, and the window's frame buffer ends up bound even for an
    // eye other than 0 or 1.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Shows the two resolved textures side by side, so FinishVRFrameBuffers must have run for both
// eyes first. The viewport keeps the window size afterwards.
void EKGraphicsDeviceGL::RenderVRCompanionWindow(int width, int height)
{
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    LoadOrthoFrame(0.0, width, 0.0, height);
    glEnable(GL_TEXTURE_2D);
    // An odd width gives its spare pixel to the second eye: 1281 splits into 0 to 640 and 640 to
    // 1281.
    const int middle = width / 2;
    BindResolveTexture(m_VRFrameBufferDescs[0].m_nResolveTextureId);
    DrawTexturedQuad(0, middle, height);
    BindResolveTexture(m_VRFrameBufferDescs[1].m_nResolveTextureId);
    DrawTexturedQuad(middle, width, height);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Returns the smallest depth in a block of 2 * half + 1 pixels per side, which is the nearest
// surface under GL's default depth range, or 1.0 when no pixel can be read.
double EKGraphicsDeviceGL::GetDepth(int x, int y, uint16_t halfWidth, uint16_t halfHeight)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[3] < 1)
        return 1.0;
    // y is flipped because GL counts rows from the bottom. With a viewport height of 600, x = 100,
    // y = 50 and both halves 2, the block is [98, 103) by [548, 553). The wide type keeps extreme
    // coordinates from overflowing.
    long long left = (long long)x - halfWidth;
    long long right = (long long)x + halfWidth + 1;
    long long bottom = (long long)viewport[3] - y - halfHeight;
    long long top = bottom + 2LL * halfHeight + 1;
    GLint surfaceWidth = 0, surfaceHeight = 0;
    DepthReadSurfaceSize(surfaceWidth, surfaceHeight);
    Clip(left, right, viewport[0], (long long)viewport[0] + viewport[2]);
    Clip(bottom, top, viewport[1], (long long)viewport[1] + viewport[3]);
    // A viewport may reach past its surface, where glReadPixels gives undefined values, so the
    // block is cut to the surface as well.
    Clip(left, right, 0, surfaceWidth);
    Clip(bottom, top, 0, surfaceHeight);
    if (left >= right || bottom >= top)
        return 1.0;
    const GLsizei width = (GLsizei)(right - left), height = (GLsizei)(top - bottom);
    // Pixels GL fails to write stay at the far plane.
    std::vector<float> depths((size_t)width * (size_t)height, 1.0f);
    glReadPixels((GLint)left, (GLint)bottom, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    return *std::min_element(depths.begin(), depths.end());
}

void EKGraphicsDeviceGL::FetchPixel(unsigned char* pixels, int width, int height)
{
    glFlush();
    // GL_BACK is an error while a frame-buffer object is bound: read its first colour attachment.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glReadBuffer(bound ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // Rows come bottom first and are padded to the pack alignment, which the caller's buffer must
    // allow for: with the default of 4, a width of 5 takes 16 bytes a row, not 15.
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels);
}

// Allocates the pack buffer that FetchCopyPixelBuffer reads into; pixels is just tested for null.
// An existing buffer is deleted and replaced, but stays untouched when bytes is 0 or pixels is
// null.
unsigned char EKGraphicsDeviceGL::BindCopyPixelBuffer(uint32_t& buffer, unsigned char* pixels, uint32_t bytes)
{
    if (!bytes || !pixels)
        return 0;
    if (buffer)
    {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    GLuint id = 0;
    glGenBuffers(1, &id);
    if (!id)
        return 0;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, id);
    glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    // While a pack buffer is bound, glReadPixels takes its pointer as an offset, so leaving it
    // bound would break FetchPixel and GetDepth.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    buffer = id;
    return 1;
}

unsigned char EKGraphicsDeviceGL::FetchCopyPixelBuffer(uint32_t buffer, unsigned char* pixels, uint32_t bytes, int x,
                                                       int y, int width, int height)
{
    if (!buffer)
        return 0;
    // GL_BACK is valid only while the window's frame buffer is bound, so leave any frame buffer
    // object before calling.
    glReadBuffer(GL_BACK);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glReadPixels(x, y, width, height, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    // Mapping waits until the read has finished, so the copy sees complete pixels at the cost of a
    // stall.
    const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (mapped)
    {
        // bytes must not exceed the size given to BindCopyPixelBuffer or the space at pixels.
        std::memcpy(pixels, mapped, bytes);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return mapped ? 1 : 0;
}

} // namespace EKC
