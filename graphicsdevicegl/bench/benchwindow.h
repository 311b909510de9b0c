// The X window, GL device and clock the GL device benchmarks share.
#pragma once

#include <X11/Xlib.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "ekgraphicsdevicegl.h"
#include "ekrenderwindow.h"

inline double BenchMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A width x height window with a device whose render window is current and whose viewport
// covers the window. Not ready without an X display or a render window.
class BenchWindow
{
public:
    BenchWindow(int width, int height)
    {
        m_pDisplay = XOpenDisplay(nullptr);
        if (!m_pDisplay)
        {
            fprintf(stderr, "no X display\n");
            return;
        }
        m_Window = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, width, height, 0, 0, 0);
        XSync(m_pDisplay, False);
        m_pDevice.reset(new EKC::EKGraphicsDeviceGL);
        m_pRenderWindow.reset(m_pDevice->CreateRenderWindow(m_Window));
        if (!m_pRenderWindow)
            return;
        m_pRenderWindow->SetCurrent();
        glViewport(0, 0, width, height);
    }

    ~BenchWindow()
    {
        // The render window goes before its device, both before the X window.
        m_pRenderWindow.reset();
        m_pDevice.reset();
        if (!m_pDisplay)
            return;
        XDestroyWindow(m_pDisplay, m_Window);
        XCloseDisplay(m_pDisplay);
    }

    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    bool IsReady() const { return m_pRenderWindow != nullptr; }
    EKC::EKGraphicsDeviceGL& Device() { return *m_pDevice; }
    EKC::EKRenderWindow& RenderWindow() { return *m_pRenderWindow; }

private:
    Display* m_pDisplay = nullptr;
    Window m_Window = 0;
    std::unique_ptr<EKC::EKGraphicsDeviceGL> m_pDevice;
    std::unique_ptr<EKC::EKRenderWindow> m_pRenderWindow;
};
