// A globe window hosted by a native Qt window on the real OpenGL device.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <QApplication>
#include <QWidget>

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderwindow.h"
#include "ekworkspace.h"

using namespace EKC;

namespace {

TEST(GlobeGlWindow, FramesOnTheOpenGLDeviceLeaveNoGlError)
{
    // The factory is static and other tests set it, so null takes back whatever they left before a
    // device is bound.
    EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    QWidget host;
    host.setAttribute(Qt::WA_NativeWindow);
    host.setAttribute(Qt::WA_PaintOnScreen);
    host.resize(320, 240);
    host.show();
    QApplication::processEvents();

    // Declared after host, so it is destroyed first, while the native handle it draws to still
    // exists.
    EKGlobe3DWindow window((HWND)host.winId());
    window.AttachWorkSpace(EKWorkSpace::Instance());
    ASSERT_NE(EKWorkSpace::Instance()->GetGraphicsDevice(), nullptr);
    ASSERT_NE(window.GetGlobe3DScene(), nullptr);
    ASSERT_NE(window.AddViewport(0.0, 0.0, 1.0, 1.0, 0), nullptr);
    window.OnSize(320, 240);
    for (int i = 0; i < 10; ++i) {
        // Render skips a clean window, so each of the ten frames needs its own Refresh.
        window.Refresh();
        window.Render();
    }
    EXPECT_EQ(window.GetFrameCount(), 10);
    // glGetError reports on the current context, so the window's own has to be made current first.
    window.GetRenderWindow()->SetCurrent();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
