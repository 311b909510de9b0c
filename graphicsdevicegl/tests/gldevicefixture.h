// GlDeviceTest: one GL device and one 300 × 300 window per test suite, current on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <vector>

#include "ekgraphicsdevicegl.h"
#include "ekrenderwindow.h"
#include "glstatequery.h"
#include "glxtestwindow.h"

class GlDeviceTest : public testing::Test
{
public:
    static constexpr int kSize = 300;

    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    // Makes the context current, resets the viewport to the window and clears colour and depth
    // with the clear colour black.
    void SetUp() override;

    // Projection and model-view back to identity, the model-view selected.
    static void LoadIdentityMatrices();

    static EKC::EKGraphicsDeviceGL& Device() { return *s_pDevice; }
    static EKC::EKRenderWindow& Window() { return *s_pWindow; }

    // Pixel of the back buffer, RGBA, (0, 0) the lower-left corner.
    static std::array<int, 4> Pixel(int x, int y);
    // Within ±tolerance on red, green and blue.
    static testing::AssertionResult PixelNear(int x, int y, int red, int green, int blue, int tolerance = 2);
    // Window pixel of a point in normalised device coordinates.
    static int ToPixel(float ndc) { return (int)((ndc + 1.0f) * 0.5f * kSize); }

    // Runs draw in GL feedback mode (GL_3D_COLOR) and returns the buffer it filled.
    template <typename Draw>
    static std::vector<GLfloat> Feedback(Draw draw, int capacity = 1 << 16)
    {
        std::vector<GLfloat> buffer(capacity);
        glFeedbackBuffer(capacity, GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        GLint used = glRenderMode(GL_RENDER);
        buffer.resize(used < 0 ? 0 : used);
        return buffer;
    }

private:
    static std::unique_ptr<GlxTestWindow> s_pNative;
    static std::unique_ptr<EKC::EKGraphicsDeviceGL> s_pDevice;
    static std::unique_ptr<EKC::EKRenderWindow> s_pWindow;
};
