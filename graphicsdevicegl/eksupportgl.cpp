/*
 * Connects the GL device to X11 through GLX: it opens one display for the process, builds a hidden
 * window with a first context, and creates, binds and destroys the contexts that share with it.
 * Windows enter as drawable records from GetDC, which need SelectPixelFormat before CreateContext
 * can use them. InitializeExtentions must run with a context current; it fills the capability
 * fields and writes a text report. The display and the report folder are shared by the whole
 * process, each behind its own mutex, while the current context belongs to the calling thread.
 */
#include "eksupportgl.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "ekfile.h"
#include "ekutility.h"

// The drawable a HDC stands for: a window on the process connection and the FBConfig chosen
// for it (null until SelectPixelFormat).
struct EKDrawableRecord
{
    // Borrowed from ProcessDisplay; deleting the record leaves the connection open.
    Display* display = nullptr;
    GLXDrawable drawable = 0;
    // CreateSharedContext refuses a record while this is null.
    GLXFBConfig config = nullptr;
};

namespace EKC {

namespace {

std::mutex g_DisplayMutex;
Display* g_pDisplay = nullptr;
std::mutex g_ReportMutex;
std::string g_strReportFolder;

// The default handler exits the process; a bad visual or a stale window id must only be logged.
int LogXError(Display* display, XErrorEvent* event)
{
    // One byte less than the zeroed buffer is offered, so the text stays terminated.
    char text[256] = {0};
    XGetErrorText(display, event->error_code, text, sizeof(text) - 1);
    EKFile::WriteLogInfo("X error %d (%s), request %d.%d, resource 0x%lx", (int)event->error_code, text,
                         (int)event->request_code, (int)event->minor_code, (unsigned long)event->resourceid);
    return 0;
}

// Opened once and never closed: windows may outlive the device and still release through it.
Display* ProcessDisplay()
{
    std::lock_guard<std::mutex> lock(g_DisplayMutex);
    if (!g_pDisplay)
    {
        // A failed XOpenDisplay leaves g_pDisplay null and the next call tries again; the flag
        // keeps the thread setup and the handler installation from being repeated then.
        // XInitThreads has to come before any other Xlib call.
        static std::once_flag threads;
        std::call_once(threads, [] {
            XInitThreads();
            XSetErrorHandler(LogXError);
        });
        g_pDisplay = XOpenDisplay(nullptr);
    }
    return g_pDisplay;
}

// HGLRC is the GLX context pointer under another type; the casts transfer no ownership.
GLXContext ToGlx(HGLRC context) { return reinterpret_cast<GLXContext>(context); }
HGLRC FromGlx(GLXContext context) { return reinterpret_cast<HGLRC>(context); }

int ConfigAttrib(Display* display, GLXFBConfig config, int attribute)
{
    // Stays 0 when the query fails, which the callers read as attribute absent.
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

// The current pair of this thread, restored after a temporary switch.
struct CurrentPair
{
    // The initialisers read the thread's state at construction, so the object must be created
    // before the switch it is meant to undo.
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    GLXContext context = glXGetCurrentContext();

    void Restore(Display* fallback) const
    {
        // With no context current beforehand the saved display is null, and GLX still needs a
        // valid one to unbind; hence the fallback.
        if (context)
            glXMakeContextCurrent(display, drawable, drawable, context);
        else
            glXMakeContextCurrent(fallback, None, None, nullptr);
    }
};

} // namespace

EKSupportGL::EKSupportGL()
{
    InitialiseGLX();
}

EKSupportGL::~EKSupportGL()
{
    // Null when InitialiseGLX stopped before creating the window; there is then nothing to undo.
    if (!m_hHiddenDC)
        return;
    Display* display = m_hHiddenDC->display;
    if (m_hFirstContext)
    {
        // GLX puts off destroying a context that is still current, so it is unbound first. A
        // different context current on this thread is left alone.
        if (glXGetCurrentContext() == ToGlx(m_hFirstContext))
            glXMakeContextCurrent(display, None, None, nullptr);
        glXDestroyContext(display, ToGlx(m_hFirstContext));
    }
    XDestroyWindow(display, (Window)m_hHiddenWindow);
    // Flushes the requests and waits, so that errors they cause reach LogXError here and not
    // during some later call.
    XSync(display, False);
    ReleaseDC(m_hHiddenDC);
}

void EKSupportGL::InitialiseGLX()
{
    m_hInstance = EKFile::GetModuleHandleByName("GraphicsDeviceGL");
    Display* display = ProcessDisplay();
    // Without a server the members keep their defaults and just the DPI scale is set, to 96.
    if (!display)
    {
        EKUtility::UpdateDevDPIScale(96.0f, 96.0f);
        return;
    }
    m_fDpi = ParseXftDpi(XResourceManagerString(display));
    EKUtility::UpdateDevDPIScale(m_fDpi, m_fDpi);

    int screen = DefaultScreen(display);
    int major = 0, minor = 0;
    // FBConfigs are part of GLX from 1.3 on: 1.2 leaves the flag false, 1.4 and 2.0 set it.
    if (glXQueryVersion(display, &major, &minor))
        m_bPixelFormatARB = major > 1 || (major == 1 && minor >= 3);
    m_bMultisample = epoxy_has_glx_extension(display, screen, "GLX_ARB_multisample");

    // A config with alpha bits would pick a 32-bit visual; the hidden window needs none.
    int count = 0;
    // The sizes are minimums, so a 24-bit depth buffer also satisfies the 15.
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                          GLX_RED_SIZE, 1, GLX_DEPTH_SIZE, 15, None};
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
    GLXFBConfig config = nullptr;
    // Takes the first config that has no alpha and does have an X visual; visual id 0 means no
    // window could be created with it.
    for (int i = 0; i < count && !config; ++i)
    {
        if (ConfigAttrib(display, configs[i], GLX_ALPHA_SIZE) == 0 &&
            ConfigAttrib(display, configs[i], GLX_VISUAL_ID) != 0)
            config = configs[i];
    }
    // Frees just the array; the config handles in it stay valid.
    if (configs)
        XFree(configs);
    if (!config)
        return;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual)
        return;
    // A window whose visual or depth differs from its parent's needs its own colormap and border
    // pixel, otherwise XCreateWindow fails with BadMatch.
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual->visual, AllocNone);
    attributes.border_pixel = 0;
    Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 32, 32, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap | CWBorderPixel, &attributes);
    XFree(visual);
    if (!window)
        return;
    m_hHiddenWindow = (HWND)window;
    m_hHiddenDC = new EKDrawableRecord{display, window, config};

    // m_hFirstContext is still null here, so this context shares with nothing and becomes the root
    // of the share group.
    HGLRC first = CreateSharedContext(m_hHiddenDC);
    if (!first)
        return;
    // The extension query needs a current context. The caller's own binding is saved before the
    // switch and put back after it, so constructing the object does not disturb a context already
    // in use on this thread.
    CurrentPair previous;
    glXMakeContextCurrent(display, window, window, ToGlx(first));
    m_hFirstContext = first;
    m_bTextureCompress = epoxy_has_gl_extension("GL_ARB_texture_compression");
    previous.Restore(display);
}

HGLRC EKSupportGL::CreateSharedContext(HDC hdc) const
{
    // A record fresh from GetDC has no config yet and yields null.
    if (!hdc || !hdc->config)
        return nullptr;
    Display* display = hdc->display;
    GLXContext share = ToGlx(m_hFirstContext);
    GLXContext context = nullptr;
    if (epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_ARB_create_context"))
    {
        // InitializeExtentions reads GL_EXTENSIONS as one string and asks for
        // GL_MAX_TEXTURE_UNITS, both of which a core profile rejects; hence the compatibility
        // profile.
        const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        context = glXCreateContextAttribsARB(display, hdc->config, share, True, attributes);
        // Creation errors arrive asynchronously; the round trip delivers them to LogXError before
        // the result is judged and the older call is tried.
        XSync(display, False);
    }
    if (!context)
    {
        context = glXCreateNewContext(display, hdc->config, GLX_RGBA_TYPE, share, True);
        XSync(display, False);
    }
    return FromGlx(context);
}

HGLRC EKSupportGL::CreateContext(HDC hdc)
{
    // Without the first context there is no share group to join, so no context is handed out at
    // all.
    if (!m_hFirstContext)
        return nullptr;
    return CreateSharedContext(hdc ? hdc : m_hHiddenDC);
}

void EKSupportGL::SetCurrentContext(HGLRC context, HDC hdc)
{
    // A null context, or no drawable even after falling back to the hidden window, unbinds the
    // thread instead of failing.
    HDC target = hdc ? hdc : m_hHiddenDC;
    if (!context || !target)
    {
        MakeNoneCurrent();
        return;
    }
    glXMakeContextCurrent(target->display, target->drawable, target->drawable, ToGlx(context));
    // glGetError is valid just with a context current, so a failed bind must not reach it. The
    // call drops a pending error so that it is not blamed on later code.
    if (glXGetCurrentContext())
        glGetError();
}

// Both arguments are ignored: whatever is current on this thread gets unbound.
void EKSupportGL::EndCurrentContext(HGLRC, HDC)
{
    MakeNoneCurrent();
}

void EKSupportGL::MakeNoneCurrent()
{
    // The display comes from the current binding itself, so no support object is needed and a
    // thread without a context is left as it is.
    if (Display* display = glXGetCurrentDisplay())
        glXMakeContextCurrent(display, None, None, nullptr);
}

void EKSupportGL::DestroyContext(HDC hdc, HGLRC context)
{
    if (!hdc || !context)
        return;
    // Unbinding first makes the destruction take effect now; a current context would live on until
    // released.
    if (glXGetCurrentContext() == ToGlx(context))
        MakeNoneCurrent();
    glXDestroyContext(hdc->display, ToGlx(context));
    XSync(hdc->display, False);
}

void EKSupportGL::ShareContext(HGLRC)
{
    // Every context of the device was created sharing the first one.
    if (m_hFirstContext && glXGetCurrentContext())
        glGetError();
}

void EKSupportGL::ReleaseContext(HGLRC context)
{
    // Takes no window record, so the display comes from the hidden one. The thread is left without
    // a current context, whichever one it had.
    if (!context || !m_hHiddenDC)
        return;
    EndCurrentContext(nullptr, nullptr);
    glXDestroyContext(m_hHiddenDC->display, ToGlx(context));
}

HGLRC EKSupportGL::GetCurrentContext() const
{
    return FromGlx(glXGetCurrentContext());
}

bool EKSupportGL::SelectPixelFormat(HDC hdc, int colourDepth, int samples, bool sRGB)
{
    // Multisampling needs both the extension and GLX 1.3; a request with samples is turned down
    // before any config is looked at.
    if (!hdc || !hdc->display || (samples != 0 && (!m_bMultisample || !m_bPixelFormatARB)) || (sRGB && !m_bSRGB))
        return false;
    Display* display = hdc->display;
    XWindowAttributes window = {};
    if (!XGetWindowAttributes(display, hdc->drawable, &window) || !window.visual)
        return false;
    // A window's visual is fixed when it is created, so just configs with that same visual can be
    // used with it.
    VisualID visualId = XVisualIDFromVisual(window.visual);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, XScreenNumberOfScreen(window.screen), &count);
    GLXFBConfig best = nullptr;
    // Below the lowest possible score of 0, so even the poorest matching config is accepted when
    // samples is 0.
    int bestScore = -1;
    for (int i = 0; i < count; ++i)
    {
        GLXFBConfig config = configs[i];
        if ((VisualID)ConfigAttrib(display, config, GLX_VISUAL_ID) != visualId ||
            !(ConfigAttrib(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT))
            continue;
        int configSamples = ConfigAttrib(display, config, GLX_SAMPLES);
        bool full = ConfigAttrib(display, config, GLX_DOUBLEBUFFER) &&
                    ConfigAttrib(display, config, GLX_DEPTH_SIZE) == 24 &&
                    ConfigAttrib(display, config, GLX_STENCIL_SIZE) == 8;
        // A multisample request is strict: double buffer, 24-bit depth, 8-bit stencil and the
        // exact sample count, or the config is skipped.
        if (samples > 0 && (!full || configSamples != samples))
            continue;
        // For samples 0 and 32-bit colour, a full config without multisampling scores 4 + 2 + 1 =
        // 7, a full one with 4 samples 5, and an incomplete one without multisampling 3. The
        // strict comparison below keeps the earlier config on a tie.
        int score = (full ? 4 : 0) + (configSamples == 0 ? 2 : 0) +
                    (colourDepth > 16 || ConfigAttrib(display, config, GLX_BUFFER_SIZE) <= 16 ? 1 : 0);
        if (score > bestScore)
        {
            bestScore = score;
            best = config;
        }
    }
    if (configs)
        XFree(configs);
    // On failure the record keeps the config it had before.
    if (!best)
        return false;
    hdc->config = best;
    return true;
}

HDC EKSupportGL::GetDC(HWND window)
{
    Display* display = window ? ProcessDisplay() : nullptr;
    if (!display)
        return nullptr;
    // The caller owns the record and gives it back through ReleaseDC; the window itself stays the
    // caller's in any case.
    return new EKDrawableRecord{display, (GLXDrawable)window, nullptr};
}

void EKSupportGL::ReleaseDC(HDC hdc)
{
    delete hdc;
}

bool EKSupportGL::GetWindowMetrics(HWND window, uint32_t& width, uint32_t& height, uint32_t& depth)
{
    Display* display = window ? ProcessDisplay() : nullptr;
    XWindowAttributes attributes = {};
    if (!display || !XGetWindowAttributes(display, (Window)window, &attributes))
        return false;
    width = (uint32_t)attributes.width;
    height = (uint32_t)attributes.height;
    // The default depth of the window's screen, which can differ from the depth of the window's
    // own visual.
    depth = (uint32_t)DefaultDepth(display, XScreenNumberOfScreen(attributes.screen));
    return true;
}

bool EKSupportGL::SwapBuffers(HDC hdc)
{
    if (!hdc || !hdc->display)
        return false;
    glXSwapBuffers(hdc->display, hdc->drawable);
    return true;
}

void EKSupportGL::SetSwapIntervalOne(HDC hdc)
{
    if (!hdc || !hdc->display)
        return;
    int screen = DefaultScreen(hdc->display);
    // The EXT call names its drawable; the MESA one has no such argument and acts on the current
    // context, so the context must be bound before this is called.
    if (epoxy_has_glx_extension(hdc->display, screen, "GLX_EXT_swap_control"))
        glXSwapIntervalEXT(hdc->display, hdc->drawable, 1);
    else if (epoxy_has_glx_extension(hdc->display, screen, "GLX_MESA_swap_control"))
        glXSwapIntervalMESA(1);
}

void EKSupportGL::InitializeExtentions()
{
    // A call without a current context does not count as the probe, so a later one can still do
    // it.
    if (m_bProbed || !glXGetCurrentContext())
        return;
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* vendor = (const char*)glGetString(GL_VENDOR);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    // A version text such as "4.6.0 Build 7" is stored as "4.6.0", the form CheckMinGLVersion
    // compares.
    m_strVersion = FirstWord(version);
    m_strVendor = FirstWord(vendor);
    m_strExtensions = extensions;
    WriteReport(version ? version : "", vendor ? vendor : "", extensions ? extensions : "");

    m_bMultiTexture = epoxy_has_gl_extension("GL_ARB_multitexture");
    m_bShader = epoxy_has_gl_extension("GL_ARB_shader_objects") && epoxy_has_gl_extension("GL_ARB_vertex_shader") &&
                epoxy_has_gl_extension("GL_ARB_fragment_shader");
    m_bVBO = epoxy_has_gl_extension("GL_ARB_vertex_buffer_object");
    m_bFBO = epoxy_has_gl_extension("GL_EXT_framebuffer_object");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    m_fMaxAnisotropy = 0.0f;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_fMaxAnisotropy);
    glGetFloatv(GL_POINT_SIZE_MAX, &m_fMaxPointSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &m_nTextureUnits);
    // Drops an error the limit queries may have raised, so the next check elsewhere does not see
    // it.
    glGetError();
    m_bProbed = true;
}

void EKSupportGL::WriteReport(const char* version, const char* vendor, const char* extensions) const
{
    std::string folder;
    {
        // Held just for the copy, so no file work happens under the lock.
        std::lock_guard<std::mutex> lock(g_ReportMutex);
        folder = g_strReportFolder;
    }
    std::string path = folder.empty()
                           ? ChooseReportPath(EKFile::GetModulePath("Common"), EKFile::GetSystemAppDataPath()).Str()
                           : folder + "/glVersion.txt";
    EKString text;
    text += EKString().Format("版本%s-", version);
    text += EKString().Format("厂商%s-", vendor);
    text += EKString().Format("扩展%s-", extensions);

    // A shorter report must never keep the tail of an older one.
    std::error_code error;
    // The report goes to a temporary file that is then renamed over the target, so readers meet
    // the old text or the new one, never half of it. The process id keeps two processes from
    // writing the same temporary. Failures are swallowed through the error code; the report is
    // optional.
    std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), error);
    std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.Cstr(), text.GetLength());
        // Also true when the file could not be opened, since the failed stream state carries
        // through write and flush.
        if (!out.flush())
        {
            out.close();
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
}

void EKSupportGL::SetReportFolderOverride(const EKString& folder)
{
    std::lock_guard<std::mutex> lock(g_ReportMutex);
    g_strReportFolder = folder.Str();
}

EKString EKSupportGL::ChooseReportPath(const EKString& commonFolder, const EKString& appDataFolder)
{
    std::error_code error;
    // The directory must exist and be writable now. The fallback path is not tested; WriteReport
    // creates its folders.
    if (!commonFolder.IsEmpty() && std::filesystem::is_directory(commonFolder.Str(), error) &&
        access(commonFolder.Cstr(), W_OK) == 0)
    {
        std::string folder = commonFolder.Str();
        if (folder.back() != '/')
            folder += '/';
        return EKString(folder + "glVersion.txt");
    }
    return EKString(appDataFolder.Str() + "/Orvanta/glVersion.txt");
}

EKString EKSupportGL::FirstWord(const EKString& text)
{
    EKint blank = text.Find(' ');
    return blank > 0 ? text.Left(blank) : text;
}

bool EKSupportGL::CheckMinGLVersion(const EKString& required) const
{
    return CompareVersions(m_strVersion, required);
}

bool EKSupportGL::CompareVersions(const EKString& stored, const EKString& required)
{
    // Identical texts match at once, even without a dot, where split would fail.
    if (stored.Str() == required.Str())
        return true;
    struct Parts
    {
        int major = 0, minor = 0, release = 0;
    };
    auto split = [](const std::string& text, Parts& parts) {
        size_t first = text.find('.');
        if (first == std::string::npos)
            return false;
        size_t last = text.rfind('.');
        parts.major = atoi(text.substr(0, first).c_str());
        parts.minor = last > first ? atoi(text.substr(first + 1, last - first - 1).c_str()) : 0;
        parts.release = atoi(text.substr(last + 1).c_str());
        return true;
    };
    Parts have, need;
    if (!split(stored.Str(), have) || !split(required.Str(), need))
        return false;
    // The first differing part decides: 4.6.0 satisfies 4.5.2 because 6 > 5, whatever the releases
    // are.
    if (have.major != need.major)
        return have.major > need.major;
    if (have.minor != need.minor)
        return have.minor > need.minor;
    return have.release >= need.release;
}

void EKSupportGL::GetGlVersion(int& major, int& minor) const
{
    ParseMajorMinor(glXGetCurrentContext() ? (const char*)glGetString(GL_VERSION) : nullptr, major, minor);
}

void EKSupportGL::ParseMajorMinor(const char* text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    // Text with just a major number, such as "4", has already written major when sscanf returns 1;
    // both outputs go back to 0 so that no half-parsed version gets out.
    if (!text || sscanf(text, "%d.%d", &major, &minor) != 2)
    {
        major = 0;
        minor = 0;
    }
}

float EKSupportGL::ParseXftDpi(const char* resources)
{
    if (!resources)
        return 96.0f;
    const std::string text(resources);
    const std::string key = "Xft.dpi:";
    for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + 1))
    {
        // The key counts just at the start of a line, so "*Xft.dpi: 120" is passed over. The first
        // proper line decides, and a value that is zero or unreadable gives 96.
        if (pos != 0 && text[pos - 1] != '\n')
            continue;
        float value = (float)atof(text.c_str() + pos + key.size());
        return value > 0.0f ? value : 96.0f;
    }
    return 96.0f;
}

} // namespace EKC
