// Blending, opacity, depth and stencil switches, frame-buffer clears, clip planes and lights.
#include "gldevicefixture.h"

#include <cmath>

#include "ekcolor3.h"
#include "eklight.h"
#include "ekplane.h"

using namespace EKC;

namespace {

using GlStateTest = GlDeviceTest;

// Each colour fills a single channel, so a pixel check can tell the drawn or cleared area from its
// background.
const EKColor3 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const EKColor3 kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const EKColor3 kBlue(0.0f, 0.0f, 1.0f, 1.0f);

// Puts the shift in row 3, the convention for a row vector multiplied from the left. A matrix laid
// out the other way round would not move the planes and lights below as expected.
EKMatrix4d Translation(double x, double y, double z)
{
    EKMatrix4d m = EKMatrix4d::IDENTITY;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

// Identity matrices and nothing that would alter a flat-coloured quad.
void PlainDrawing()
{
    // With both matrices at identity, vertex coordinates are already normalised device
    // coordinates, which DrawQuad depends on. Modelview is selected last and stays the current
    // mode for the caller.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending and the scissor test are switched off here too, so a test that wants either must
    // turn it on after this call.
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_STENCIL_TEST,
                       GL_BLEND, GL_SCISSOR_TEST})
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// A quad from window pixel centres (x0 + 0.5, y0 + 0.5) to (x1 + 0.5, y1 + 0.5) of the 300 × 300
// window, so that its outline covers exactly those pixel columns and rows.
void DrawQuad(int x0, int y0, int x1, int y1, const EKColor3& colour)
{
    // Maps a pixel centre to the range -1 to 1, with 150 pixels to half the window: pixel 50 gives
    // 50.5 / 150 - 1, about -0.663. This holds only while the viewport covers the whole window.
    const auto ndc = [](int pixel) { return (pixel + 0.5f) / 150.0f - 1.0f; };
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    glBegin(GL_QUADS);
    glVertex2f(ndc(x0), ndc(y0));
    glVertex2f(ndc(x1), ndc(y0));
    glVertex2f(ndc(x1), ndc(y1));
    glVertex2f(ndc(x0), ndc(y1));
    glEnd();
}

// glClear is limited by the scissor box and the colour mask but not by the viewport, so the
// scissor must be off for this to reach the whole window. The viewport is left at full size, and a
// test that needs a smaller one sets it afterwards.
void FillWindow(const EKColor3& colour)
{
    glViewport(0, 0, GlDeviceTest::kSize, GlDeviceTest::kSize);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Light and colour values pass through float arithmetic, hence the tolerance. The size check comes
// first, so the loop cannot index past the shorter vector.
void ExpectVectorNear(const std::vector<GLfloat>& actual, const std::vector<GLfloat>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "component " << i;
}

// GL stores a clip plane in eye coordinates, converted when it was set, and returns it in that
// form. The result is therefore not the equation the caller passed in unless the view was
// identity.
std::vector<GLdouble> ClipPlane(int index)
{
    std::vector<GLdouble> equation(4, -1.0);
    glGetClipPlane(GL_CLIP_PLANE0 + index, equation.data());
    return equation;
}

// Builds a light that is addressed by its id, unlike one in LIGHT_MODE_DEFAULT. The nine colour
// components all differ, so a mix-up of ambient, diffuse and specular would be seen, and the
// position (1, 1, 1) makes a translation easy to read off.
EKLight MakeLight(int id, EKLight::LightType type, bool on)
{
    EKLight light;
    light.SetLightMode(EKLight::LightMode(1));
    light.SetLightID(id);
    light.SetLightType(type);
    light.SetLightOn(on ? 1 : 0);
    light.SetPosition(EKVec3d(1.0, 1.0, 1.0));
    light.SetAmbientColor(EKColor3(0.1f, 0.2f, 0.3f, 1.0f));
    light.SetDiffuseColor(EKColor3(0.4f, 0.5f, 0.6f, 1.0f));
    light.SetSpecularColor(EKColor3(0.7f, 0.8f, 0.9f, 1.0f));
    return light;
}

} // namespace

TEST_F(GlStateTest, BlendFuncAndAlphaRejectSwitches)
{
    // Blending is turned on by hand, so finding it off below can only be the work of SetBlendFunc.
    glEnable(GL_BLEND);
    // Source times one plus destination times zero is plain overwriting, so the device switches
    // blending off for this pair. Zero and zero still needs blending, as it yields black whatever
    // the source is.
    Device().SetBlendFunc(SBF_ONE, SBF_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    Device().SetBlendFunc(SBF_ZERO, SBF_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(IntegerOf(GL_BLEND_SRC), GL_ZERO);
    EXPECT_EQ(IntegerOf(GL_BLEND_DST), GL_ZERO);

    // The factors are checked after switching on because the calls above left them at zero and
    // zero.
    Device().BlendAlpha(0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    Device().BlendAlpha(1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(IntegerOf(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(IntegerOf(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    Device().BlendAlpha(0);

    glEnable(GL_ALPHA_TEST);
    // CMPF_ALWAYS lets every fragment through, so the device disables the test instead of running
    // it. Any reference value given with it has no effect.
    Device().SetAlphaRejectFunc(CMPF_ALWAYS, 0.5);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    Device().SetAlphaRejectFunc(CMPF_GREATER, 0.5);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(IntegerOf(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_FLOAT_EQ(FloatsOf(GL_ALPHA_TEST_REF, 1)[0], 0.5f);
    // Leaves the alpha test off, so later drawing loses no fragments to it.
    Device().SetAlphaRejectFunc(CMPF_ALWAYS, 0.0);
}

TEST_F(GlStateTest, BlendAlphaUseDepthKeepsTheRememberedDepthWrite)
{
    // Translucent surfaces are blended with depth writes masked, so they do not hide what is drawn
    // behind them later.
    Device().EnableBlendAlphaUseDepth(1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(IntegerOf(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(IntegerOf(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // The device still remembers depth writes as on, so a depth clear does not lift the mask.
    Device().ClearFrameBuffer(2, kBlue, 0.5, 0);
    // A clear that put back the remembered setting, which is on, would leave GL_TRUE here and
    // break the blending mode that is still active.
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_FALSE);

    // Switching off ends the blending and also gives depth writes back, so no separate call is
    // needed.
    Device().EnableBlendAlphaUseDepth(0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_TRUE);
}

TEST_F(GlStateTest, OpacityBlendsWithConstantAlpha)
{
    // Whole or more than whole opacity: no blending.
    for (double opacity : {1.0, 1.0 + 1e-12, 1.5})
    {
        SCOPED_TRACE(opacity);
        glEnable(GL_BLEND);
        Device().SetOpacity(opacity);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }

    // The alpha is the blend constant expected for the opacity. It differs from the opacity where
    // that lies below zero: -0.2 becomes 0.
    struct Case
    {
        double opacity;
        float alpha;
    };
    // The last case lies just under one and must still blend, whereas 1.0 and 1.0 + 1e-12 above
    // must not.
    for (const Case& c : {Case{-0.2, 0.0f}, Case{0.25, 0.25f}, Case{1.0 - 1e-6, float(1.0 - 1e-6)}})
    {
        SCOPED_TRACE(c.opacity);
        // Starts from a wrong equation and with blending off, so SetOpacity has to set both
        // itself. With GL_FUNC_SUBTRACT left in place, the background would be taken away from the
        // source.
        glBlendEquation(GL_FUNC_SUBTRACT);
        glDisable(GL_BLEND);
        Device().SetOpacity(c.opacity);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(IntegerOf(GL_BLEND_SRC), GL_CONSTANT_ALPHA);
        EXPECT_EQ(IntegerOf(GL_BLEND_DST), GL_ONE_MINUS_CONSTANT_ALPHA);
        EXPECT_EQ(IntegerOf(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
        ExpectVectorNear(FloatsOf(GL_BLEND_COLOR, 4), {0.0f, 0.0f, 0.0f, c.alpha});
    }

    // Half a red quad over blue.
    PlainDrawing();
    // PlainDrawing turns blending off, so the opacity must be set after it.
    FillWindow(kBlue);
    Device().SetOpacity(0.5);
    DrawQuad(50, 50, 250, 250, kRed);
    // Half of 255 from the red quad and half from the blue background give 127.5 each, which
    // rounds to 128 or 127. The pixel at (20, 20) lies outside the quad and stays pure blue.
    EXPECT_TRUE(PixelNear(150, 150, 128, 0, 127));
    EXPECT_TRUE(PixelNear(20, 20, 0, 0, 255));
    Device().SetOpacity(1.0);
}

TEST_F(GlStateTest, DepthAndStencilSwitches)
{
    // The first two arguments are the depth test and the depth write. They are given opposite
    // values here and swapped in the next call, so an exchange of the two would fail.
    Device().SetDepthBufferParams(1, 0, CMPF_GREATER);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(IntegerOf(GL_DEPTH_FUNC), GL_GREATER);
    Device().SetDepthBufferParams(0, 1, CMPF_LESS_EQUAL);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_TRUE);
    Device().SetDepthBufferCheckEnabled(1);

    // Quarters are exact in binary, so the range can be compared without a tolerance. The full
    // range is put back afterwards because it affects the depth of whatever is drawn next.
    Device().SetDeptBufferRangle(0.25, 0.75);
    EXPECT_EQ(DoublesOf(GL_DEPTH_RANGE, 2), (std::vector<GLdouble>{0.25, 0.75}));
    Device().SetDeptBufferRangle(0.0, 1.0);

    // A positive bias becomes negative offset units, which pull the geometry towards the viewer.
    // GL has a separate switch for filled, point and line polygons, and the device must set all
    // three or the bias would depend on the polygon mode.
    Device().SetDepthBias(4);
    for (GLenum cap : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_POINT, GL_POLYGON_OFFSET_LINE})
        EXPECT_TRUE(glIsEnabled(cap)) << cap;
    EXPECT_FLOAT_EQ(FloatsOf(GL_POLYGON_OFFSET_FACTOR, 1)[0], 0.0f);
    EXPECT_FLOAT_EQ(FloatsOf(GL_POLYGON_OFFSET_UNITS, 1)[0], -4.0f);
    Device().SetDepthBias(0);
    for (GLenum cap : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_POINT, GL_POLYGON_OFFSET_LINE})
        EXPECT_FALSE(glIsEnabled(cap)) << cap;

    Device().SetStencilCheckEnabled(1);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    Device().SetStencilCheckEnabled(0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // The one mask 0x3C goes to both the comparison and the writing. The first operation is for a
    // failed stencil test and the third for a full pass, and the two kinds of increment keep them
    // apart.
    Device().SetStencilBufferParams(CMPF_EQUAL, 5, 0x3C, SOP_INCREMENT, SOP_KEEP, SOP_INCREMENT_WRAP, 0);
    EXPECT_EQ(IntegerOf(GL_STENCIL_WRITEMASK), 0x3C);
    EXPECT_EQ(IntegerOf(GL_STENCIL_VALUE_MASK), 0x3C);
    EXPECT_EQ(IntegerOf(GL_STENCIL_REF), 5);
    EXPECT_EQ(IntegerOf(GL_STENCIL_FAIL), GL_INCR);
    EXPECT_EQ(IntegerOf(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
    // The full write mask is restored because a stencil clear outside the device would otherwise
    // reach only the bits of 0x3C.
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
}

// glClear ignores the viewport, so the device has to confine a clear with the scissor box. That
// box belongs to the caller, and both its size and its switch must come back unchanged.
TEST_F(GlStateTest, ClearStaysInsideTheViewportAndRestoresTheScissor)
{
    struct Case
    {
        bool scissorOn;
        std::vector<GLint> box;
    };
    // The boxes are a disabled one elsewhere in the window, an enabled one larger than the
    // viewport, and an enabled one that equals it.
    const Case cases[] = {{false, {10, 20, 30, 40}}, {true, {0, 0, kSize, kSize}}, {true, {100, 100, 100, 100}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scissorOn);
        // Switches the scissor test off before the window is filled. With the box of the previous
        // round still enabled, the blue would not reach the outside pixels checked below.
        PlainDrawing();
        FillWindow(kBlue);
        glScissor(c.box[0], c.box[1], c.box[2], c.box[3]);
        if (c.scissorOn)
            glEnable(GL_SCISSOR_TEST);
        // Must follow FillWindow, which sets the viewport to the whole window.
        glViewport(100, 100, 100, 100);
        Device().ClearFrameBuffer(1, kRed, 1.0, 0);
        // The viewport covers pixels 100 to 199 in both directions. Two opposite corners must be
        // red, and the pixels one step beyond each side must still be blue, so an error of a
        // single pixel is caught.
        EXPECT_TRUE(PixelNear(100, 100, 255, 0, 0));
        EXPECT_TRUE(PixelNear(199, 199, 255, 0, 0));
        EXPECT_TRUE(PixelNear(99, 150, 0, 0, 255));
        EXPECT_TRUE(PixelNear(200, 150, 0, 0, 255));
        EXPECT_TRUE(PixelNear(150, 99, 0, 0, 255));
        EXPECT_TRUE(PixelNear(150, 200, 0, 0, 255));
        EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), c.scissorOn);
        EXPECT_EQ(IntegersOf(GL_SCISSOR_BOX, 4), c.box);
        EXPECT_EQ(IntegersOf(GL_VIEWPORT, 4), (std::vector<GLint>{100, 100, 100, 100}));
    }
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSize, kSize);
}

TEST_F(GlStateTest, ClearLiftsTheRememberedDepthWrite)
{
    // glClear obeys the depth mask, so with writes off the device must lift the mask for the clear
    // and put it back after.
    Device().SetDepthBufferWriteEnabled(0);
    // The flag 2 asks for depth alone. Red is passed along so that a colour clear made by mistake
    // would show in the pixel check below.
    Device().ClearFrameBuffer(2, kRed, 0.25, 0);
    // No depth lies below zero, so a reading that wrote nothing cannot pass.
    GLfloat depth = -1.0f;
    glReadPixels(150, 150, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-4);
    EXPECT_EQ(IntegerOf(GL_DEPTH_WRITEMASK), GL_FALSE);
    // The colour was not asked for.
    EXPECT_TRUE(PixelNear(150, 150, 0, 0, 0));
    Device().SetDepthBufferWriteEnabled(1);
}

TEST_F(GlStateTest, ClearLiftsTheRememberedColourMask)
{
    // The masks block everything, only green, and nothing. Clearing to green must get through in
    // the first two cases as well. The open mask comes last, so the test ends with colour writes
    // on.
    const std::vector<std::vector<GLint>> masks = {{0, 0, 0, 0}, {1, 0, 1, 1}, {1, 1, 1, 1}};
    for (const std::vector<GLint>& mask : masks)
    {
        SCOPED_TRACE(testing::Message() << mask[0] << mask[1] << mask[2] << mask[3]);
        FillWindow(kBlue);
        Device().SetColourBufferWriteEnabled(mask[0], mask[1], mask[2], mask[3]);
        Device().ClearFrameBuffer(1, kGreen, 1.0, 0);
        EXPECT_TRUE(PixelNear(150, 150, 0, 255, 0));
        // The device lifts the mask only for the clear, and the caller's own setting has to be
        // back afterwards.
        EXPECT_EQ(IntegersOf(GL_COLOR_WRITEMASK, 4), mask);
    }
}

TEST_F(GlStateTest, ClearLiftsTheRememberedStencilMask)
{
    // The clear value 0xAB needs all eight bits, and with fewer planes the reading would be cut
    // short.
    ASSERT_GE(IntegerOf(GL_STENCIL_BITS), 8);
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0x0F, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
    // Under the mask 0x0F a plain glClear would change the low four bits only and write the B
    // without the A. Reading the full 0xAB shows that the device opened the mask first.
    Device().ClearFrameBuffer(4, kRed, 1.0, 0xAB);
    GLubyte stencil = 0;
    glReadPixels(150, 150, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0xAB);
    EXPECT_EQ(IntegerOf(GL_STENCIL_WRITEMASK), 0x0F);
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
}

TEST_F(GlStateTest, DeviceWideWireframeWinsOverTheRequestedMode)
{
    PlainDrawing();
    // Has to come after PlainDrawing, which sets the fill mode directly in GL and would undo the
    // wireframe.
    Device().SetEntirePolygonMode(PM_WIREFRAME);
    Device().SetPolygonMode(PM_POINTS);
    DrawQuad(75, 75, 224, 224, EKColor3::White);
    // In wireframe the middle stays black while the left and top edges are white. Had the
    // requested point mode won, only the four corners would be painted and both edge checks would
    // fail.
    EXPECT_TRUE(PixelNear(150, 150, 0, 0, 0));
    EXPECT_TRUE(PixelNear(75, 150, 255, 255, 255));
    EXPECT_TRUE(PixelNear(150, 224, 255, 255, 255));

    // The same quad fills once the device-wide mode is solid again.
    Device().SetEntirePolygonMode(PM_SOLID);
    Device().SetPolygonMode(PM_SOLID);
    DrawQuad(75, 75, 224, 224, EKColor3::White);
    EXPECT_TRUE(PixelNear(150, 150, 255, 255, 255));
}

// The planes are given in world space, and GL converts a plane with the modelview matrix in force
// when it is set. The device must therefore load its view matrix for the call and restore the
// caller's matrix afterwards.
TEST_F(GlStateTest, ClipPlanesAreTakenIntoEyeSpace)
{
    Device().GetViewMatrix() = Translation(0.0, 0.0, -10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // This shift in x is a decoy. If the device used the current matrix and not its view, the
    // second plane would come out with -6 in place of -1.
    glTranslated(5.0, 0.0, 0.0);
    const std::vector<GLdouble> modelView = DoublesOf(GL_MODELVIEW_MATRIX, 16);
    for (int i = 0; i < 6; ++i)
        glEnable(GL_CLIP_PLANE0 + i);

    EKArray<EKPlane> planes;
    planes.Add(EKPlane(0.0, 0.0, 1.0, 0.0));
    planes.Add(EKPlane(1.0, 0.0, 0.0, -1.0));
    Device().setClipPlanes(planes);
    // The view moves points by -10 in z, so z >= 0 in the world becomes z + 10 >= 0 in eye space.
    // The second plane faces along x, which the view does not shift, and keeps its -1.
    EXPECT_EQ(ClipPlane(0), (std::vector<GLdouble>{0.0, 0.0, 1.0, 10.0}));
    EXPECT_EQ(ClipPlane(1), (std::vector<GLdouble>{1.0, 0.0, 0.0, -1.0}));
    // All six were enabled above, so the four without an entry in the array must have been
    // switched off by the call.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bool(glIsEnabled(GL_CLIP_PLANE0 + i)), i < 2) << "plane " << i;
    EXPECT_EQ(DoublesOf(GL_MODELVIEW_MATRIX, 16), modelView);

    // An empty array means no clipping, so the two planes set before must go as well.
    Device().setClipPlanes(EKArray<EKPlane>());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + i)) << "plane " << i;

    for (int i = 0; i < 6; ++i)
        glEnable(GL_CLIP_PLANE0 + i);
    Device().resetClipPlanes();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + i)) << "plane " << i;
    // GetViewMatrix gives access to the device's own matrix, so the translation has to be taken
    // out again for later tests.
    Device().GetViewMatrix() = EKMatrix4d::IDENTITY;
    glLoadIdentity();
}

TEST_F(GlStateTest, SmoothingAndColourSwitches)
{
    // Both hints start at GL_FASTEST, so GL_NICEST can only come from the device.
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    Device().SetLineSmoothEnable(1);
    Device().SetPointSmoothEnable(1);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_EQ(IntegerOf(GL_LINE_SMOOTH_HINT), GL_NICEST);
    EXPECT_EQ(IntegerOf(GL_POINT_SMOOTH_HINT), GL_NICEST);
    // Switching off leaves the hints alone.
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    Device().SetLineSmoothEnable(0);
    Device().SetPointSmoothEnable(0);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_EQ(IntegerOf(GL_LINE_SMOOTH_HINT), GL_FASTEST);
    EXPECT_EQ(IntegerOf(GL_POINT_SMOOTH_HINT), GL_FASTEST);

    Device().SetPointSize(3.0);
    Device().SetLineWidth(2.0);
    EXPECT_FLOAT_EQ(FloatsOf(GL_POINT_SIZE, 1)[0], 3.0f);
    EXPECT_FLOAT_EQ(FloatsOf(GL_LINE_WIDTH, 1)[0], 2.0f);
    Device().SetPointSize(1.0);
    Device().SetLineWidth(1.0);

    // The four components differ and are exact in binary, so the comparison can be exact and
    // swapped channels would show.
    EKColor3 colour(0.25f, 0.5f, 0.75f, 0.125f);
    Device().SetRenderColor(colour);
    EXPECT_EQ(FloatsOf(GL_CURRENT_COLOR, 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 0.125f}));
}

TEST_F(GlStateTest, BindTextureLeavesItsUnitActive)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Unlike the SetTexture of EKShaderGL, this leaves the chosen unit active, and later texture
    // calls act on that unit until another is selected.
    Device().BindTexture(int(texture), 2);
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), GLint(texture));
    Device().BindTexture(0, 2);
    // Unit 0 is selected by hand, because the device stays on unit 2 and following tests would
    // bind their textures there.
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

TEST_F(GlStateTest, DefaultLightIsTwoDirectionsInEyeSpace)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL transforms a light position by the modelview matrix at the time it is set. The shift and
    // rotation would bend the directions checked below unless the device loaded identity first.
    glTranslated(1.0, 2.0, 3.0);
    glRotated(45.0, 0.0, 1.0, 0.0);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    Device().SetDefaultLight();

    const double root3 = 1.0 / std::sqrt(3.0);
    // Both vectors have unit length, here 0.25 + 0.75 = 1, and the w of 0 makes them directions
    // and not positions.
    ExpectVectorNear(LightVector(GL_LIGHT0, GL_POSITION), {0.5f, 0.0f, float(std::sqrt(3.0) / 2.0), 0.0f});
    ExpectVectorNear(LightVector(GL_LIGHT1, GL_POSITION), {float(-root3), float(root3), float(root3), 0.0f});
    ExpectVectorNear(LightVector(GL_LIGHT0, GL_DIFFUSE), {0.7f, 0.7f, 0.7f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT1, GL_DIFFUSE), {0.78431374f, 0.78431374f, 0.78431374f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT0, GL_SPECULAR), {0.2f, 0.2f, 0.2f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT1, GL_SPECULAR), {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);
    const std::vector<GLdouble> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The caller's matrix is not restored: modelview is identity after the call, so a caller must
    // set its own transform again.
    EXPECT_EQ(DoublesOf(GL_MODELVIEW_MATRIX, 16), identity);
    // SetDefaultLight only fills in the parameters. The two lights shine after
    // SetDefaultLightEnable has switched them on together.
    EXPECT_FALSE(Device().GetLightEnabled(0));
    EXPECT_FALSE(Device().GetLightEnabled(1));

    Device().SetDefaultLightEnable(1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    Device().SetDefaultLightEnable(0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(GlStateTest, UseLightByTypeAndSwitch)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Marks a position that UseLight must not touch.
    const std::vector<GLfloat> sentinel = {9.0f, 9.0f, 9.0f, 9.0f};

    // A point light with its view pushed: the position is taken in that view's frame.
    EKLight point = MakeLight(2, EKLight::LIGHT_POINT, true);
    // The last argument asks for the given view to be pushed. The light at (1, 1, 1) then lands at
    // (2, 3, 4), with w = 1 for a point light.
    Device().UseLight(point, Translation(1.0, 2.0, 3.0), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    ExpectVectorNear(LightVector(GL_LIGHT2, GL_POSITION), {2.0f, 3.0f, 4.0f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT2, GL_AMBIENT), {0.1f, 0.2f, 0.3f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT2, GL_DIFFUSE), {0.4f, 0.5f, 0.6f, 1.0f});
    ExpectVectorNear(LightVector(GL_LIGHT2, GL_SPECULAR), {0.7f, 0.8f, 0.9f, 1.0f});
    const std::vector<GLdouble> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The pushed matrix has been popped again, so the caller's identity is back.
    EXPECT_EQ(DoublesOf(GL_MODELVIEW_MATRIX, 16), identity);

    // Directional without pushing: w = 0 in the current frame.
    Device().UseLight(MakeLight(3, EKLight::LIGHT_DIRECTIONAL, true), Translation(1.0, 2.0, 3.0), 0);
    ExpectVectorNear(LightVector(GL_LIGHT3, GL_POSITION), {1.0f, 1.0f, 1.0f, 0.0f});

    // Another type sets no position but still its colours.
    Device().SetLightPos(4, 9.0f, 9.0f, 9.0f, 9.0f);
    // This type value is neither point nor directional. The position keeps the 9s written just
    // before, while the colours and the switch are still applied.
    Device().UseLight(MakeLight(4, EKLight::LightType(2), true), EKMatrix4d::IDENTITY, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT4));
    ExpectVectorNear(LightVector(GL_LIGHT4, GL_POSITION), sentinel);
    ExpectVectorNear(LightVector(GL_LIGHT4, GL_DIFFUSE), {0.4f, 0.5f, 0.6f, 1.0f});

    // A light that is off is disabled and keeps its parameters.
    Device().UseLight(MakeLight(2, EKLight::LIGHT_POINT, false), EKMatrix4d::IDENTITY, 0);
    // The light passed here sits at (1, 1, 1), so a position still at (2, 3, 4) shows that nothing
    // but the switch was changed.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    ExpectVectorNear(LightVector(GL_LIGHT2, GL_POSITION), {2.0f, 3.0f, 4.0f, 1.0f});

    // Ids beyond 8, negative ones included, never reach GL.
    for (int id : {9, -1})
    {
        // The view is asked to be pushed here too, so that an early exit for a bad id which
        // skipped the pop would show in the stack depth.
        Device().UseLight(MakeLight(id, EKLight::LIGHT_POINT, true), EKMatrix4d::IDENTITY, 1);
        Device().TurnOffLight(MakeLight(id, EKLight::LIGHT_POINT, true));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "id " << id;
        // A depth of 1 means only the base matrix is left.
        EXPECT_EQ(IntegerOf(GL_MODELVIEW_STACK_DEPTH), 1) << "id " << id;
    }
    // Lights 3 and 4 are still on at this point, while light 2 was switched off above.
    Device().SetLightEnable(3, 0);
    Device().SetLightEnable(4, 0);
}

TEST_F(GlStateTest, TurnOffLightDefaultOrById)
{
    // Light 5 stands for an ordinary light beside the default pair 0 and 1, so each call can be
    // seen to leave the other group alone.
    const auto enableAll = [] {
        for (GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT5})
            glEnable(light);
    };
    enableAll();
    EKLight defaultLight = MakeLight(5, EKLight::LIGHT_DIRECTIONAL, true);
    // In the default mode the id of 5 is ignored and the pair 0 and 1 is switched off in its
    // place.
    defaultLight.SetLightMode(EKLight::LIGHT_MODE_DEFAULT);
    Device().TurnOffLight(defaultLight);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT5));

    enableAll();
    Device().TurnOffLight(MakeLight(5, EKLight::LIGHT_DIRECTIONAL, true));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5));
    // The call by id left lights 0 and 1 burning, so they are switched off here for the next test.
    Device().SetDefaultLightEnable(0);
}

TEST_F(GlStateTest, RawLightOperations)
{
    Device().SetLightingEnabled(1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(Device().IsLightingEnable(), 1);
    Device().SetLightingEnabled(0);
    EXPECT_EQ(Device().IsLightingEnable(), 0);

    // Only three components are passed, and the device completes them with an alpha of 1.
    Device().SetAmbientLight(0.1f, 0.2f, 0.3f);
    ExpectVectorNear(FloatsOf(GL_LIGHT_MODEL_AMBIENT, 4), {0.1f, 0.2f, 0.3f, 1.0f});

    // SetLightPos hands the position to GL under the current modelview matrix, so it reads back
    // unchanged only with identity loaded.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Device().SetLightPos(6, 1.0f, 2.0f, 3.0f, 0.0f);
    ExpectVectorNear(LightVector(GL_LIGHT6, GL_POSITION), {1.0f, 2.0f, 3.0f, 0.0f});
    Device().SetLightEnable(6, 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT6));
    EXPECT_EQ(Device().GetLightEnabled(6), 1);
    Device().SetLightEnable(6, 0);
    EXPECT_EQ(Device().GetLightEnabled(6), 0);
}
