/*
 * Finds the OpenGL version and the renderer name by making a temporary context current and asking
 * it. GLX is tried first when DISPLAY names an X display, then EGL, where the surfaceless Mesa
 * platform goes before the default display. Both routes end in ReadCurrent, which relies on its
 * caller having made a context current. The contexts are destroyed before the result goes back, so
 * the caller is left with just the two strings.
 */
#include "eksupportglinfo.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "ekfile.h"

namespace EKC {

namespace {

// The function is looked up at run time through GLX or EGL, so each route asks the library that
// made its context.
typedef const unsigned char* (*GetStringFunc)(unsigned int name);
const unsigned int kGlVendorRenderer = 0x1F01;
const unsigned int kGlVersion = 0x1F02;

// GL_VERSION up to its first blank, and GL_RENDERER, from the current context.
bool ReadCurrent(GetStringFunc getString, EKString& version, EKString& card)
{
    const char* versionText = getString ? (const char*)getString(kGlVersion) : nullptr;
    const char* rendererText = getString ? (const char*)getString(kGlVendorRenderer) : nullptr;
    // Both texts are fetched before either output is written, so a failure leaves the outputs as
    // they were.
    if (!versionText || !rendererText)
        return false;
    // A version text such as "4.6 (Core Profile) Mesa" is cut to "4.6". A text without a blank is
    // kept whole.
    const char* blank = std::strchr(versionText, ' ');
    version = blank ? EKString(std::string(versionText, blank - versionText).c_str()) : EKString(versionText);
    card = rendererText;
    return true;
}

// Through GLX on the X display, as the 3D view draws: a context current on a 1-px pbuffer.
bool ReadStringsGlx(EKString& version, EKString& card)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool ok = false;
    const int configAttribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), configAttribs, &count);
    if (configs && count > 0) {
        const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttribs);
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        // The calling thread's context (the 3D view's, say) is current again afterwards.
        Display* oldDisplay = glXGetCurrentDisplay();
        // Must be read before the new context is made current, since that call replaces the
        // thread's display, drawables and context.
        const GLXDrawable oldDraw = glXGetCurrentDrawable(), oldRead = glXGetCurrentReadDrawable();
        const GLXContext oldContext = glXGetCurrentContext();
        if (pbuffer && context && glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
            ok = ReadCurrent(reinterpret_cast<GetStringFunc>(glXGetProcAddress((const GLubyte*)"glGetString")),
                             version, card);
            if (oldContext && oldDisplay)
                glXMakeContextCurrent(oldDisplay, oldDraw, oldRead, oldContext);
            else
                glXMakeContextCurrent(display, None, None, nullptr);
        }
        // By now the context is no longer current. The checks cover the case in which only one of
        // the two objects could be created.
        if (context)
            glXDestroyContext(display, context);
        if (pbuffer)
            glXDestroyPbuffer(display, pbuffer);
    }
    if (configs)
        XFree(configs);
    XCloseDisplay(display);
    return ok;
}

// The surfaceless Mesa display, else the default one.
EGLDisplay OpenDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        // The surfaceless platform needs no window system, so it can work without any display
        // server.
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Both strings read from a current desktop-GL context; false when that cannot be had.
bool ReadStrings(EGLDisplay display, EKString& version, EKString& card)
{
    // EGL creates OpenGL ES contexts unless told otherwise, so desktop GL has to be bound before
    // the context is created.
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not final: the context is then requested without one, which drivers
    // that support config-less contexts accept.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        config = nullptr;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return false;
    bool ok = false;
    // No pbuffer is made here. The context is made current without a surface, which is enough for
    // reading strings.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        ok = ReadCurrent(reinterpret_cast<GetStringFunc>(eglGetProcAddress("glGetString")), version, card);
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, context);
    return ok;
}

} // namespace

bool EKSupportGLInfo::GetGLVersion(EKString& version, EKString& card)
{
    // Both outputs are empty whenever the answer is false, whatever the caller passed in.
    version = "";
    card = "";
    // With a display, the way the 3D view itself gets its contexts.
    const char* x = std::getenv("DISPLAY");
    // An unset or empty DISPLAY skips GLX, and a GLX failure falls through to EGL instead of
    // ending the query.
    if (x && *x && ReadStringsGlx(version, card))
        return true;
    EGLDisplay display = OpenDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        EKFile::WriteLogInfo(x && *x ? "EKSupportGLInfo: neither GLX nor an EGL display gave an OpenGL context"
                                     : "EKSupportGLInfo: no EGL display");
        return false;
    }
    const bool ok = ReadStrings(display, version, card);
    eglTerminate(display);
    if (!ok) {
        version = "";
        card = "";
        EKFile::WriteLogInfo(x && *x ? "EKSupportGLInfo: neither GLX nor surfaceless EGL gave an OpenGL context"
                                     : "EKSupportGLInfo: surfaceless EGL gave no desktop OpenGL context");
    }
    return ok;
}

} // namespace EKC
