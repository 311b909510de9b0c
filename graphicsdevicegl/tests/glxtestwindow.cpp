/*
 * Opens a bare X window for GL tests, on the default visual or on a 4-sample one. The display
 * connection is shared by the windows, while each object creates and destroys its own window.
 */
#include "glxtestwindow.h"

#include <epoxy/glx.h>

#include <stdexcept>

Display* GlxTestWindow::TestDisplay()
{
    // Opened on the first call only; a failed open is remembered too, so later windows also throw.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

GlxTestWindow::GlxTestWindow(bool multisampled, int width, int height)
{
    Display* display = TestDisplay();
    if (!display)
        throw std::runtime_error("no X display");
    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    XVisualInfo* info = nullptr;
    if (multisampled)
    {
        const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_DEPTH_SIZE, 24,
                              GLX_STENCIL_SIZE, 8, GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, 4, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
        for (int i = 0; i < count && !info; ++i)
        {
            int samples = 0, alpha = 0;
            glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
            glXGetFBConfigAttrib(display, configs[i], GLX_ALPHA_SIZE, &alpha);
            // GLX_SAMPLES in the request is only a minimum, so 8-sample configs can be returned;
            // this accepts exactly 4, without alpha.
            if (samples == 4 && alpha == 0)
                info = glXGetVisualFromFBConfig(display, configs[i]);
        }
        if (configs)
            XFree(configs);
        if (!info)
            throw std::runtime_error("no 4-sample visual");
        visual = info->visual;
        depth = info->depth;
    }
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
    // A window whose depth differs from its parent's needs its own border pixel and a matching
    // colormap, or X reports BadMatch.
    attributes.border_pixel = 0;
    m_window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, depth, InputOutput, visual,
                             CWColormap | CWBorderPixel, &attributes);
    if (info)
        XFree(info);
    XMapWindow(display, m_window);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // elsewhere.
    XSync(display, False);
}

GlxTestWindow::~GlxTestWindow()
{
    XDestroyWindow(TestDisplay(), m_window);
    XSync(TestDisplay(), False);
}
