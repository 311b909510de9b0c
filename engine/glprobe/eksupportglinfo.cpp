#include "eksupportglinfo.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "ekfile.h"

namespace EKC {

namespace {

typedef const unsigned char* (*GetStringFunc)(unsigned int name);
const unsigned int kGlVendorRenderer = 0x1F01;
const unsigned int kGlVersion = 0x1F02;

// The surfaceless Mesa display, else the default one.
EGLDisplay OpenDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Both strings read from a current desktop-GL context; false when that cannot be had.
bool ReadStrings(EGLDisplay display, EKString& version, EKString& card)
{
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        config = nullptr;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return false;
    bool ok = false;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        auto getString = reinterpret_cast<GetStringFunc>(eglGetProcAddress("glGetString"));
        const char* versionText = getString ? (const char*)getString(kGlVersion) : nullptr;
        const char* rendererText = getString ? (const char*)getString(kGlVendorRenderer) : nullptr;
        if (versionText && rendererText) {
            const char* blank = std::strchr(versionText, ' ');
            version = blank ? EKString(std::string(versionText, blank - versionText).c_str()) : EKString(versionText);
            card = rendererText;
            ok = true;
        }
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, context);
    return ok;
}

} // namespace

bool EKSupportGLInfo::GetGLVersion(EKString& version, EKString& card)
{
    version = "";
    card = "";
    EGLDisplay display = OpenDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        EKFile::WriteLogInfo("EKSupportGLInfo: no EGL display");
        return false;
    }
    const bool ok = ReadStrings(display, version, card);
    eglTerminate(display);
    if (!ok) {
        version = "";
        card = "";
        EKFile::WriteLogInfo("EKSupportGLInfo: no OpenGL context could be made");
    }
    return ok;
}

} // namespace EKC
