/*
 * Checks that the test display can really draw: it waits for a window to be exposed, makes a GLX
 * context current on it and compares one pixel in the middle.
 */
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>
#include <QtPlatformHeaders/QGLXNativeContext>
#include <gtest/gtest.h>

// A real X window and GLX context on the test display: clear to red and read the pixel back.
TEST(GlSmoke, ClearsX11WindowToRedThroughGlx)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "the GL smoke test needs an X display";

    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(64, 64);
    window.show();
    QElapsedTimer clock;
    clock.start();
    // The expose event arrives through the event loop, so it has to be pumped; five seconds is the
    // limit.
    while (!window.isExposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(window.isExposed());

    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    // Shows that the context came from GLX and not from another backend such as EGL.
    EXPECT_TRUE(context.nativeHandle().canConvert<QGLXNativeContext>());
    ASSERT_TRUE(context.makeCurrent(&window));

    QOpenGLFunctions* gl = context.functions();
    gl->glViewport(0, 0, 64, 64);
    gl->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glFinish();
    // Starts as black, so a read that fails cannot pass for red.
    unsigned char pixel[4] = {0, 0, 0, 0};
    // Read before swapBuffers, after which the back buffer's content is undefined. Alpha is not
    // checked.
    gl->glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    context.swapBuffers(&window);
    context.doneCurrent();
}
