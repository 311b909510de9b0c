// Screen overlays: HUD images, rectangles, stars, cross, scale bar, overview map, render to
// texture and the zoomed screen projection.
#include <algorithm>
#include <string>
#include <vector>

#include "ekrect.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "ekviewport.h"
#include "gldevicefixture.h"
#include "glfeedbackparse.h"
#include "gltesttexture.h"
#include "tableshader.h"

using namespace EKC;

namespace {

// Fill and border colours for overlays that are drawn in window pixels. The tests check the
// drawing in two ways: by reading pixels back and, where exact geometry matters, in feedback mode,
// which returns the transformed vertices in window coordinates and paints nothing. Boxes hang down
// from their top edge, with y counted from the bottom of the window unless a top origin is asked
// for. The calls have to hand back the GL state they change, which is compared through stack
// depths and state queries. For render to texture, OrthoRenderTexture has to run between the Begin
// and End calls.
const EKColor3 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const EKColor3 kGreen(0.0f, 1.0f, 0.0f, 1.0f);

class OverlayTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        LoadIdentityMatrices();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // Errors still pending are drained, so that a later glGetError reports only what the
        // test's own calls caused.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // A HUD image with a solid fill and no border unless the arguments say otherwise.
    static void Hud(EKTexture* image, int x, int y, int width, int height, float rotation = 0.0f,
                    unsigned char topOrigin = 0, unsigned char tile = 0, unsigned char fill = 1,
                    unsigned char border = 0, float borderWidth = 1.0f)
    {
        // Fill is red and border green, at full opacity and unflipped, so a pixel's colour tells
        // which part painted it.
        Device().RenderHudImage(nullptr, image, x, y, width, height, rotation, 1.0f, topOrigin, tile, fill, border,
                                kRed, kGreen, borderWidth, EKLT_SOLID, 0);
    }

    static std::vector<GLint> StackDepths()
    {
        // Compared before and after a call, these depths show a push without its pop.
        return {IntegerOf(GL_MODELVIEW_STACK_DEPTH), IntegerOf(GL_PROJECTION_STACK_DEPTH),
                IntegerOf(GL_ATTRIB_STACK_DEPTH)};
    }
};

TEST_F(OverlayTest, HudImageWithTopOriginTouchesTheViewportTop)
{
    Hud(nullptr, 100, 0, 50, 40, 0.0f, 1);
    // With a top origin y counts down from the top: y = 0 and height 40 cover rows kSize - 40 to
    // kSize - 1, so both end rows are red and kSize - 42 is outside.
    EXPECT_TRUE(PixelNear(125, kSize - 1, 255, 0, 0));
    EXPECT_TRUE(PixelNear(125, kSize - 40, 255, 0, 0));
    EXPECT_TRUE(PixelNear(125, kSize - 42, 0, 0, 0));
    EXPECT_TRUE(PixelNear(98, kSize - 10, 0, 0, 0));
}

TEST_F(OverlayTest, HudImageTurnsAboutItsCentre)
{
    const std::vector<GLint> depths = StackDepths();
    // 80 x 20 with its top-left corner at (100, 200): centre (140, 190).
    Hud(nullptr, 100, 200, 80, 20, 90.0f);
    // Turned by 90 degrees about (140, 190), the box covers x 130 to 150 and y 150 to 230. The
    // first two points lie only in the turned box, the next two only in the unturned one.
    EXPECT_TRUE(PixelNear(140, 225, 255, 0, 0));
    EXPECT_TRUE(PixelNear(140, 155, 255, 0, 0));
    EXPECT_TRUE(PixelNear(105, 190, 0, 0, 0));
    EXPECT_TRUE(PixelNear(175, 190, 0, 0, 0));
    EXPECT_EQ(StackDepths(), depths);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(FloatsOf(GL_CURRENT_COLOR, 4), std::vector<GLfloat>({1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(OverlayTest, TiledHudImageRepeatsAtItsOwnSize)
{
    // 128 x 4: left half blue, right half green.
    std::vector<Rgba> pixels;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 128; ++column)
            pixels.push_back(column < 64 ? Rgba{0, 0, 255, 255} : Rgba{0, 255, 0, 255});
    // The HUD loads the image itself, with the texture's repeat mode.
    std::unique_ptr<EKTextureGL> repeated(new EKTextureGL("tile", Device().GetSupport(), nullptr));
    repeated->SetTextureRepeatMode(1);
    repeated->SetImageDataDirectly(RgbaImage(128, 4, pixels));

    const EKColor3 white(1.0f, 1.0f, 1.0f, 1.0f);
    // The box is 256 wide and the image 128, so two copies fit. Stretched once instead, the image
    // would be blue from x = 20 to 148, and the green expected at 20 + 96 = 116 would be missing.
    Device().RenderHudImage(nullptr, repeated.get(), 20, 104, 256, 4, 0.0f, 1.0f, 0, 1, 1, 0, white, white, 1.0f,
                            EKLT_SOLID, 0);
    for (int copy = 0; copy < 2; ++copy)
    {
        EXPECT_TRUE(PixelNear(20 + copy * 128 + 32, 102, 0, 0, 255)) << "copy " << copy;
        EXPECT_TRUE(PixelNear(20 + copy * 128 + 96, 102, 0, 255, 0)) << "copy " << copy;
    }
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
}

TEST_F(OverlayTest, FlipTurnsTheImageUpsideDown)
{
    // Bottom row red, top row green.
    std::unique_ptr<EKTextureGL> image =
        MakeTexture(Device(), 1, 2, {Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}});
    const EKColor3 white(1.0f, 1.0f, 1.0f, 1.0f);
    struct Case
    {
        unsigned char flip;
        Rgba top;
        Rgba bottom;
    } cases[] = {{0, {0, 255, 0, 255}, {255, 0, 0, 255}}, {1, {255, 0, 0, 255}, {0, 255, 0, 255}}};
    for (const Case& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        Device().RenderHudImage(nullptr, image.get(), 100, 200, 40, 40, 0.0f, 1.0f, 0, 0, 1, 0, white, white, 1.0f,
                                EKLT_SOLID, c.flip);
        // The box covers y 160 to 200. Rows 195 and 165 lie near its ends, away from the middle
        // where filtering can mix the two texels.
        EXPECT_TRUE(PixelNear(120, 195, c.top[0], c.top[1], c.top[2])) << "flip " << int(c.flip);
        EXPECT_TRUE(PixelNear(120, 165, c.bottom[0], c.bottom[1], c.bottom[2])) << "flip " << int(c.flip);
    }
}

TEST_F(OverlayTest, BorderWithoutFillIsOneStripFromTheTopLeftCorner)
{
    glMatrixMode(GL_MODELVIEW);
    const std::vector<FeedbackShape> shapes =
        ParseFeedback(Feedback([]() { Hud(nullptr, 100, 200, 80, 20, 0.0f, 0, 0, 0, 1); }));
    ASSERT_EQ(shapes.size(), 4u);
    // Five corners for four segments: segment i runs from corner i to corner i + 1, and the
    // repeated first corner closes the loop. The order is down the left side, along the bottom, up
    // the right side and back along the top.
    const FeedbackVertex corners[5] = {
        {100, 200, 0, {}}, {100, 180, 0, {}}, {180, 180, 0, {}}, {180, 200, 0, {}}, {100, 200, 0, {}}};
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        ASSERT_EQ(shapes[i].token, static_cast<GLenum>(GL_LINE_TOKEN));
        EXPECT_FLOAT_EQ(shapes[i].vertices[0].x, corners[i].x) << "segment " << i;
        EXPECT_FLOAT_EQ(shapes[i].vertices[0].y, corners[i].y) << "segment " << i;
        EXPECT_FLOAT_EQ(shapes[i].vertices[1].x, corners[i + 1].x) << "segment " << i;
        EXPECT_FLOAT_EQ(shapes[i].vertices[1].y, corners[i + 1].y) << "segment " << i;
        EXPECT_FLOAT_EQ(shapes[i].vertices[0].rgba[1], 1.0f);
    }
}

TEST_F(OverlayTest, ImageWithoutFillLeavesTexturingOffAndTheBorderInItsColour)
{
    std::unique_ptr<EKTextureGL> image = SolidTexture(Device(), Rgba{0, 0, 255, 255});
    // The blue image is passed but fill is off. If texturing stayed on, green multiplied by blue
    // texels would turn the border black.
    Hud(image.get(), 100, 200, 80, 40, 0.0f, 0, 0, 0, 1, 3.0f);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
    EXPECT_EQ(FloatsOf(GL_LINE_WIDTH, 1)[0], 1.0f);
    EXPECT_TRUE(PixelNear(100, 180, 0, 255, 0));
    EXPECT_TRUE(PixelNear(140, 199, 0, 255, 0));
    EXPECT_TRUE(PixelNear(140, 180, 0, 0, 0));
}

TEST_F(OverlayTest, RectanglesFillAndOutline)
{
    const std::vector<GLint> depths = StackDepths();
    // The rectangle is given as left, top, right, bottom, so this one covers x 20 to 60 and y 40
    // to 80.
    Device().RenderRectangle2D(EKRect2d(20, 80, 60, 40), kRed);
    EXPECT_TRUE(PixelNear(40, 60, 255, 0, 0));
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);

    // Culling was on for the first call and is off for the next; both settings have to survive, so
    // the call must put back what it found rather than a fixed value.
    glDisable(GL_CULL_FACE);
    const std::vector<FeedbackShape> outline = ParseFeedback(Feedback([]() {
        Device().RenderRectangle2D(EKRect2d(100, 80, 160, 40), kRed, kGreen, 0, 2.0f, EKLT_DASH);
    }));
    ASSERT_EQ(outline.size(), 4u);
    // This outline starts and ends at the bottom-left corner, unlike the HUD border, which starts
    // at the top left.
    EXPECT_FLOAT_EQ(outline[0].vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(outline[0].vertices[0].y, 40.0f);
    EXPECT_FLOAT_EQ(outline[3].vertices[1].x, 100.0f);
    EXPECT_FLOAT_EQ(outline[3].vertices[1].y, 40.0f);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
    EXPECT_EQ(FloatsOf(GL_LINE_WIDTH, 1)[0], 1.0f);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(StackDepths(), depths);
}

TEST_F(OverlayTest, StarAtTheViewportWidthIsSkipped)
{
    // The viewport starts at x = 50, so a star at x = 200 (its width) is inside the projection.
    glViewport(50, 0, 200, kSize);
    // Four doubles for each star, with x and y first. The middle star is dropped because x has to
    // be below the width of 200; 199 just passes. The y values 10, 20 and 30 differ, so the
    // survivors can be told apart.
    double stars[] = {199.0, 10.0, 0.0, 0.0, 200.0, 20.0, 0.0, 0.0, 60.0, 30.0, 0.0, 0.0};
    const std::vector<FeedbackShape> shapes =
        ParseFeedback(Feedback([&]() { Device().Render2DStars(stars, kGreen, 3); }));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_FLOAT_EQ(shapes[0].vertices[0].y, 10.0f);
    EXPECT_FLOAT_EQ(shapes[1].vertices[0].y, 30.0f);
}

TEST_F(OverlayTest, CrossScaleBarAndOverviewMapLines)
{
    EKColor3 colour = kGreen;
    const std::vector<FeedbackShape> cross =
        ParseFeedback(Feedback([&]() { Device().Render2DLineCross(nullptr, 50.0f, 60.0f, colour, 10.0f, 1.0f); }));
    ASSERT_EQ(cross.size(), 2u);
    // The arms reach 10 from the centre (50, 60): the vertical line starts at y = 70 and the
    // horizontal one ends at x = 60.
    EXPECT_FLOAT_EQ(cross[0].vertices[0].y, 70.0f);
    EXPECT_FLOAT_EQ(cross[1].vertices[1].x, 60.0f);

    // Four lines, shadow first in dark grey, then in the colour.
    const std::vector<FeedbackShape> bar = ParseFeedback(
        Feedback([&]() { Device().Render2DScaler(nullptr, EKRect2i(10, 30, 111, 20), colour, 2.0f, 0.5f); }));
    ASSERT_EQ(bar.size(), 8u);
    // Segments 0 to 3 are the shadow pass and 4 to 7 the coloured one, which carries the opacity
    // 0.5 as its alpha.
    EXPECT_NEAR(bar[0].vertices[0].rgba[0], 0.2f, 1e-3);
    EXPECT_NEAR(bar[4].vertices[0].rgba[1], 1.0f, 1e-3);
    EXPECT_NEAR(bar[4].vertices[0].rgba[3], 0.5f, 1e-3);
    // The middle tick stands at the truncated centre.
    EXPECT_FLOAT_EQ(bar[7].vertices[0].x, 60.0f);
    EXPECT_FLOAT_EQ(bar[7].vertices[0].y, 25.0f);

    std::unique_ptr<EKTextureGL> map = SolidTexture(Device(), Rgba{0, 0, 255, 255});
    EKColor3 frame = kRed;
    Device().RenderWorldOverviewMap(nullptr, map.get(), EKRect2i(150, 250, 250, 200), EKPoint2i(200, 225),
                                    EKRect2i(170, 240, 190, 230), frame, kGreen, 2.0f, 1.0f, 1.0f);
    // This point is inside the map but left of the inner rectangle, which begins at x = 170, so
    // the plain map colour shows.
    EXPECT_TRUE(PixelNear(160, 210, 0, 0, 255));
    // The frame line of width 2 lies on x = 148, beside its dark shadow.
    EXPECT_TRUE(PixelNear(148, 225, 255, 0, 0));
    EXPECT_TRUE(PixelNear(146, 225, 51, 51, 51));
    // The mark's vertical stroke lies on the pixel edge x = 200.
    EXPECT_TRUE(PixelNear(199, 218, 0, 255, 0) || PixelNear(200, 218, 0, 255, 0));
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(IntegerOf(GL_ATTRIB_STACK_DEPTH), 0);
}

TEST_F(OverlayTest, AtmosphereMeshIsDrawnInWindowPixelsWithoutDepthWrites)
{
    const std::vector<GLint> depths = StackDepths();
    // One counter-clockwise triangle of a constant colour.
    EKRenderElement mesh(0, 4, EKRenderElement::RF_CONSTANT_COLOR, 0);
    mesh.SetVertexNum(3);
    mesh.SetVertexValue(0, 100.0, 100.0, 0.0);
    mesh.SetVertexValue(1, 200.0, 100.0, 0.0);
    mesh.SetVertexValue(2, 150.0, 200.0, 0.0);
    // Both colours are red, so the result does not depend on which one the draw takes.
    mesh.m_Color = kRed;
    mesh.m_EntityColor = kRed;
    Device().Render2DAtmosphere(nullptr, mesh);
    EXPECT_TRUE(PixelNear(150, 130, 255, 0, 0));
    // This point is inside the triangle's bounding box but left of its sloping side, so a filled
    // box would be noticed.
    EXPECT_TRUE(PixelNear(110, 180, 0, 0, 0));
    // A depth mask left off would also keep later glClear calls from clearing the depth buffer.
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(StackDepths(), depths);
}

class RenderToTextureTest : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        m_pTarget = MakeTexture(Device(), 64, 64, std::vector<Rgba>(64 * 64, Rgba{0, 0, 0, 0}));
        // Units 0 to 2 start with no texture, so a binding found later was made by the calls in
        // the test.
        for (int unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    std::unique_ptr<EKTextureGL> m_pTarget;
};

TEST_F(RenderToTextureTest, SquareExtentEqualToTheTargetSpans4096OnBothAxes)
{
    const std::vector<GLint> depths = StackDepths();
    const EKRect2d extent(100.0, 40.0, 110.0, 30.0);
    std::unique_ptr<EKTextureGL> layer = SolidTexture(Device(), Rgba{255, 0, 0, 255});
    EKRenderElement element;
    element.SetTextureUnitNum(1);
    element.SetTextureUnit(0, layer.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 1.0f, 0);

    Device().BeginOrthoRender2Texture(0, m_pTarget.get(), extent);
    EXPECT_EQ(IntegersOf(GL_VIEWPORT, 4), std::vector<GLint>({0, 0, 64, 64}));
    const std::vector<GLfloat> projection = FloatsOf(GL_PROJECTION_MATRIX, 16);
    // An orthographic projection has 2 / width and 2 / height on its diagonal, so both sides span
    // 4096 here rather than the extent's own 10 units.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 4096.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 4096.0f);
    // Captured before End, which puts the viewport and matrices back. The layer fills the extent,
    // so its quad runs from 0 to 4096 and lands on 0 to 64 in the viewport; it comes back as two
    // triangles.
    const std::vector<FeedbackShape> shapes =
        ParseFeedback(Feedback([&]() { Device().OrthoRenderTexture(nullptr, &element, extent, extent); }));
    Device().EndOrthoRender2Texture(0, m_pTarget.get());

    ASSERT_EQ(shapes.size(), 2u);
    float low = 1e9f;
    float high = -1e9f;
    for (const FeedbackShape& shape : shapes)
    {
        for (const FeedbackVertex& v : shape.vertices)
        {
            low = std::min({low, v.x, v.y});
            high = std::max({high, v.x, v.y});
        }
    }
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 64.0f);
    EXPECT_EQ(StackDepths(), depths);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(IntegersOf(GL_VIEWPORT, 4), std::vector<GLint>({0, 0, kSize, kSize}));
}

TEST_F(RenderToTextureTest, WithoutProgramTheCombinerLaysTheFirstUnitOnTop)
{
    // The first unit is green with half alpha in its texels, the second opaque red.
    std::unique_ptr<EKTextureGL> top = SolidTexture(Device(), Rgba{0, 255, 0, 128});
    std::unique_ptr<EKTextureGL> bottom = SolidTexture(Device(), Rgba{255, 0, 0, 255});
    EKRenderElement element;
    element.SetTextureUnitNum(2);
    // Unit 0 is the upper layer: with alpha 128 / 255, about 0.5, its green covers half of the red
    // below, giving (127, 128, 0).
    element.SetTextureUnit(0, top.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 1.0f, 0);
    element.SetTextureUnit(1, bottom.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 1.0f, 0);

    const EKRect2d extent(0.0, 2.0, 2.0, 0.0);
    Device().BeginOrthoRender2Texture(0, m_pTarget.get(), extent);
    // The layer covers the left half of the target.
    Device().OrthoRenderTexture(nullptr, &element, extent, EKRect2d(0.0, 2.0, 1.0, 0.0));
    // The call leaves the texture matrix selected, so code that issues matrix calls before End has
    // to select its own mode.
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_TEXTURE);
    Device().EndOrthoRender2Texture(0, m_pTarget.get());

    EXPECT_TRUE(PixelNear(16, 32, 127, 128, 0, 3));
    EXPECT_TRUE(PixelNear(48, 32, 0, 0, 0));
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderToTextureTest, UnitsWithoutTextureTakeNoGLUnit)
{
    EKShader* program = Device().createGpuProgram("overlay table");
    ASSERT_NE(program, nullptr);
    // The GL objects go while the context is still current.
    struct Releaser
    {
        EKShader* program;
        ~Releaser()
        {
            // The destructor also runs when an ASSERT below returns early. Its object is declared
            // before the textures, so it is destroyed after them.
            program->DisableShader();
            program->Release();
        }
    } releaser{program};
    const char* vertex = TableVertexShader();
    const char* fragment = TableFragmentShader();
    program->InstallShader(&vertex, &fragment);
    ASSERT_TRUE(program->IsValid());
    program->EnableShader();
    ASSERT_TRUE(program->IsEnabled());
    // Stale values from an earlier draw, so the entries past the counted layers must be written.
    const float stale[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The value 9 is none of the expected ones, so an entry that was not rewritten shows up.
    program->Update1fvUniform("layerOpaque", 8, stale);

    std::unique_ptr<EKTextureGL> first = SolidTexture(Device(), Rgba{255, 0, 0, 255});
    std::unique_ptr<EKTextureGL> third = SolidTexture(Device(), Rgba{0, 0, 255, 255});
    EKRenderElement element;
    element.SetTextureUnitNum(3);
    // Unit 1 gets no texture. It uses up no GL unit, yet layerCount still reports 3.
    element.SetTextureUnit(0, first.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 0.25f, 0);
    element.SetTextureUnit(2, third.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 0.75f, 0);

    const EKRect2d extent(0.0, 1.0, 1.0, 0.0);
    Device().BeginOrthoRender2Texture(0, m_pTarget.get(), extent);
    Device().OrthoRenderTexture(program, &element, extent, extent);
    // The last unit went to GL unit 0, the first to unit 1; unit 2 was not touched. (End pops the
    // texture bindings with the attributes.)
    const GLint expectedBindings[3] = {static_cast<GLint>(third->GetBindID()), static_cast<GLint>(first->GetBindID()),
                                       0};
    for (int unit = 0; unit < 3; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), expectedBindings[unit]) << "unit " << unit;
        // A program samples bound textures without the fixed-function enable, so the flag can stay
        // off.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    Device().EndOrthoRender2Texture(0, m_pTarget.get());

    // The program is still enabled, so its GL name can be read from the current state.
    const GLint id = IntegerOf(GL_CURRENT_PROGRAM);
    GLint count = -1;
    glGetUniformiv(id, glGetUniformLocation(id, "layerCount"), &count);
    EXPECT_EQ(count, 3);
    GLfloat opaque[8];
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "layerOpaque[" + std::to_string(i) + "]";
        // glGetUniformfv returns one element per location, so each array entry is looked up by its
        // own name.
        glGetUniformfv(id, glGetUniformLocation(id, name.c_str()), &opaque[i]);
    }
    // Layers are written last to first, as the GL units are: 0.75 from unit 2, then 0.25 from unit
    // 0. The empty unit takes no entry, and the remaining ones are 0 instead of the stale 9.
    const GLfloat expected[8] = {0.75f, 0.25f, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(opaque[i], expected[i]) << "layerOpaque[" << i << "]";
    GLint useColour = -1;
    glGetUniformiv(id, glGetUniformLocation(id, "bUseColor"), &useColour);
    EXPECT_EQ(useColour, 0);
}

TEST_F(OverlayTest, OrthoMatrixZoomsAboutTheCentre)
{
    EKViewport viewport;
    viewport.SetActualWidth(kSize);
    viewport.SetActualHeight(kSize);
    const std::vector<GLint> depths = StackDepths();
    Device().PushOrthoMatrix(&viewport, EKVec3d(100.0, 100.0, 0.0), 0.0, 0.0, 2.0);
    const std::vector<FeedbackShape> points = ParseFeedback(Feedback([]() {
        glBegin(GL_POINTS);
        glVertex2d(100.0, 100.0);
        glVertex2d(120.0, 110.0);
        glEnd();
    }));
    Device().PopOrthoMatrix();
    ASSERT_EQ(points.size(), 2u);
    // The centre stays put and distances from it double: (120, 110) is 20 and 10 away and lands at
    // (140, 120).
    EXPECT_FLOAT_EQ(points[0].vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(points[0].vertices[0].y, 100.0f);
    EXPECT_FLOAT_EQ(points[1].vertices[0].x, 140.0f);
    EXPECT_FLOAT_EQ(points[1].vertices[0].y, 120.0f);
    EXPECT_EQ(StackDepths(), depths);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_PROJECTION);
    // PopOrthoMatrix leaves the projection matrix selected, so the mode is set back here for what
    // follows.
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
