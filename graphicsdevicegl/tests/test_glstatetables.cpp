// The device's enumeration tables, each read back from GL state, fall-backs included.
#include "gldevicefixture.h"

#include "ekcolor3.h"

using namespace EKC;

namespace {

using GlStateTables = GlDeviceTest;

// Pairs a raw enumeration value with the GL value read back after the device has handled it. The
// value is a plain int so that the tables can also hold numbers outside the enumeration, such as
// -1, and check the fall-back. In the fog and line stipple tables an expected 0 means that the
// feature must end up switched off.
struct EnumCase
{
    int value;
    GLint expected;
};

} // namespace

// Runs the whole factor table twice over, first as the source and then as the destination factor.
// Values past the end of the table, 10 and -1, must fall back to GL_ONE in both places.
TEST_F(GlStateTables, BlendFactors)
{
    const EnumCase cases[] = {{0, GL_ONE},
                              {1, GL_ZERO},
                              {2, GL_DST_COLOR},
                              {3, GL_SRC_COLOR},
                              {4, GL_ONE_MINUS_DST_COLOR},
                              {5, GL_ONE_MINUS_SRC_COLOR},
                              {6, GL_DST_ALPHA},
                              {7, GL_SRC_ALPHA},
                              {8, GL_ONE_MINUS_DST_ALPHA},
                              {9, GL_ONE_MINUS_SRC_ALPHA},
                              {10, GL_ONE},
                              {-1, GL_ONE}};
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Blending starts off in each round, so finding it on afterwards shows that SetBlendFunc
        // enabled it.
        glDisable(GL_BLEND);
        // Partners chosen so that the pair is never (one, zero), which switches blending off.
        Device().SetBlendFunc(RDBlendFactor(c.value), SBF_SOURCE_ALPHA);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(IntegerOf(GL_BLEND_SRC), c.expected);
        EXPECT_EQ(IntegerOf(GL_BLEND_DST), GL_SRC_ALPHA);
        // With destination alpha as the source, even value 1 gives (GL_DST_ALPHA, GL_ZERO) and
        // value 0 gives (GL_DST_ALPHA, GL_ONE), so the pair that turns blending off does not occur
        // here either.
        Device().SetBlendFunc(SBF_DEST_ALPHA, RDBlendFactor(c.value));
        EXPECT_EQ(IntegerOf(GL_BLEND_SRC), GL_DST_ALPHA);
        EXPECT_EQ(IntegerOf(GL_BLEND_DST), c.expected);
    }
    glDisable(GL_BLEND);
}

// One table serves the depth, stencil and alpha tests, because all three must translate a compare
// function the same way. The static conversion is checked first, which tells a wrong table entry
// from a setter that fails to pass it on.
TEST_F(GlStateTables, CompareFunctionsForDepthStencilAndAlpha)
{
    const EnumCase cases[] = {{0, GL_NEVER},  {1, GL_ALWAYS},   {2, GL_LESS},    {3, GL_LEQUAL},
                              {4, GL_EQUAL},  {5, GL_NOTEQUAL}, {6, GL_GEQUAL},  {7, GL_GREATER},
                              {8, GL_ALWAYS}, {-1, GL_ALWAYS}};
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        const RDCompareFunction function = RDCompareFunction(c.value);
        EXPECT_EQ(GLint(EKGraphicsDeviceGL::convertCompareFunction(function)), c.expected);
        Device().SetDepthBufferFunction(function);
        EXPECT_EQ(IntegerOf(GL_DEPTH_FUNC), c.expected);
        Device().SetStencilBufferParams(function, 3, 0xFF, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
        EXPECT_EQ(IntegerOf(GL_STENCIL_FUNC), c.expected);
        // Only the real CMPF_ALWAYS is skipped. The unknown values 8 and -1 also translate to
        // GL_ALWAYS, but they go on to the checks below and must leave the alpha test enabled.
        if (function == CMPF_ALWAYS)
            continue; // switches the alpha test off instead, see the blending tests
        // Turned off again each round, otherwise the state left by the previous row would satisfy
        // the check that the call enables it.
        glDisable(GL_ALPHA_TEST);
        Device().SetAlphaRejectFunc(function, 0.25);
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_EQ(IntegerOf(GL_ALPHA_TEST_FUNC), c.expected);
    }
    // Puts back an accept-all stencil test and a less-or-equal depth test, so that the last row's
    // functions do not outlive the test.
    glDisable(GL_ALPHA_TEST);
    Device().SetDepthBufferFunction(CMPF_LESS_EQUAL);
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
}

// Walks the table with three neighbouring entries at a time, one for each stencil outcome, and
// reads the three GL slots separately. Values 8 and -1 lie outside the table and must become
// GL_ZERO.
TEST_F(GlStateTables, StencilOperationsInEachSlot)
{
    const EnumCase cases[] = {{0, GL_KEEP},      {1, GL_ZERO},      {2, GL_REPLACE}, {3, GL_INCR},
                              {4, GL_DECR},      {5, GL_INCR_WRAP}, {6, GL_DECR_WRAP}, {7, GL_INVERT},
                              {8, GL_ZERO},      {-1, GL_ZERO}};
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    // Each slot gets a different entry, so swapped arguments show.
    for (int i = 0; i < count; ++i)
    {
        const EnumCase& fail = cases[i];
        // The modulo wraps the neighbours round, so over the loop each entry visits each slot.
        // With ten rows, i = 9 passes -1, 0 and 1 and expects GL_ZERO, GL_KEEP and GL_ZERO.
        const EnumCase& depthFail = cases[(i + 1) % count];
        const EnumCase& pass = cases[(i + 2) % count];
        SCOPED_TRACE(testing::Message() << fail.value << ", " << depthFail.value << ", " << pass.value);
        Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, StencilOperation(fail.value),
                                        StencilOperation(depthFail.value), StencilOperation(pass.value), 1);
        EXPECT_EQ(IntegerOf(GL_STENCIL_FAIL), fail.expected);
        EXPECT_EQ(IntegerOf(GL_STENCIL_PASS_DEPTH_FAIL), depthFail.expected);
        EXPECT_EQ(IntegerOf(GL_STENCIL_PASS_DEPTH_PASS), pass.expected);
    }

    // Increments stay increments: the two-sided flag inverts nothing.
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, SOP_INCREMENT, SOP_KEEP, SOP_INCREMENT_WRAP, 1);
    EXPECT_EQ(IntegerOf(GL_STENCIL_FAIL), GL_INCR);
    EXPECT_EQ(IntegerOf(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
    // Back to keeping the stencil value in all three slots, with the two-sided flag off.
    Device().SetStencilBufferParams(CMPF_ALWAYS, 0, 0xFFFFFFFFu, SOP_KEEP, SOP_KEEP, SOP_KEEP, 0);
}

// Checks the three wrap directions independently, then that addressing one texture unit leaves the
// other unit's texture and the active unit alone. Unknown modes, here 4 and -1, fall back to
// GL_REPEAT.
TEST_F(GlStateTables, TextureAddressingModes)
{
    const EnumCase cases[] = {{0, GL_REPEAT},          {1, GL_MIRRORED_REPEAT}, {2, GL_CLAMP_TO_EDGE},
                              {3, GL_CLAMP_TO_BORDER}, {4, GL_REPEAT},          {-1, GL_REPEAT}};
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    GLuint textures[2];
    glGenTextures(2, textures);
    glActiveTexture(GL_TEXTURE0);
    // Wrap modes are stored in the bound texture object, not in the unit, so the test binds
    // textures of its own to receive them.
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    for (int i = 0; i < count; ++i)
    {
        const EnumCase& u = cases[i];
        // The three directions take neighbouring entries so that mixed-up axes show. With six
        // rows, i = 5 passes -1, 0 and 1 and expects repeat, repeat and mirrored repeat.
        const EnumCase& v = cases[(i + 1) % count];
        const EnumCase& w = cases[(i + 2) % count];
        SCOPED_TRACE(testing::Message() << u.value << ", " << v.value << ", " << w.value);
        Device().setTextureAddressingMode(0, TextureAddressingMode(u.value), TextureAddressingMode(v.value),
                                          TextureAddressingMode(w.value));
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), u.expected);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), v.expected);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_R), w.expected);
    }

    // Another unit: its texture changes, unit 0's does not, and unit 0 is active afterwards.
    Device().setTextureAddressingMode(0, TAM_WRAP, TAM_WRAP, TAM_WRAP);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    // Called while unit 0 is active, so the device has to switch to unit 1 to reach the second
    // texture and then switch back. Three different modes are used, none of them the repeat that
    // unit 0's texture was just given.
    Device().setTextureAddressingMode(1, TAM_CLAMP, TAM_MIRROR, TAM_BORDER);
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // Still reads through unit 0. Had the call written to the active unit instead of the requested
    // one, this would be GL_CLAMP_TO_EDGE.
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_R), GL_CLAMP_TO_BORDER);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, textures);
}

// The minification filter is written only when both the min and the mip option lie in the range 0
// to 3. Options 0 and 1 then give GL_NEAREST, 2 and 3 give GL_LINEAR, and the mip option has no
// further influence on the result.
TEST_F(GlStateTables, TextureFilters)
{
    // A marker that no accepted pair produces. If it is still there after the call, the
    // minification filter was not touched.
    const GLint unchanged = GL_LINEAR_MIPMAP_LINEAR;
    struct Case
    {
        int minFilter;
        int mipFilter;
        GLint expectedMin;
    };
    // The first four rows are accepted. The others are refused because of the min option (4, -1)
    // or the mip option (5, 4, -1), so a valid min option alone is not enough: (2, 5) leaves the
    // marker in place.
    const Case cases[] = {{0, 0, GL_NEAREST}, {1, 3, GL_NEAREST}, {2, 0, GL_LINEAR},  {3, 2, GL_LINEAR},
                          {4, 0, unchanged},  {-1, 1, unchanged}, {2, 5, unchanged},  {0, 4, unchanged},
                          {2, -1, unchanged}};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minFilter << ", " << c.mipFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, unchanged);
        // Starts linear, and the call below also asks for linear, so GL_NEAREST can only come from
        // the device itself. This holds for the refused rows too.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The magnification argument is ignored: always nearest.
        Device().setTextureFiltering(0, TextureFilterOptions(c.minFilter), TFO_LINEAR,
                                     TextureFilterOptions(c.mipFilter));
        EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), c.expectedMin);
        EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    }

    // Another unit: its texture changes and unit 0 is active afterwards.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, unchanged);
    glActiveTexture(GL_TEXTURE1);
    // The same texture moves to unit 1 and brings the marker along, since filters belong to the
    // texture object. Unit 0 is then left without it, so a write to the wrong unit would miss this
    // texture and the marker would survive.
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    Device().setTextureFiltering(1, TFO_POINT, TFO_POINT, TFO_NONE);
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

// Values 1 to 3 select a fog equation, and anything else switches fog off. Density, start and end
// are expected in all three modes, although GL itself uses only the density for the exponential
// ones and only the distances for the linear one.
TEST_F(GlStateTables, FogModes)
{
    const EnumCase cases[] = {{1, GL_EXP}, {2, GL_EXP2}, {3, GL_LINEAR}, {0, 0}, {4, 0}, {-1, 0}};
    const EKColor3 colour(0.25f, 0.5f, 0.75f, 0.125f);
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Fog starts on with a density of 1, which differs from the 0.5 passed below. The off rows
        // can thus show that fog was disabled and that the density was not written.
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_DENSITY, 1.0f);
        Device().SetFog(FogMode(c.value), colour, 0.5, 10.0, 20.0);
        if (!c.expected)
        {
            EXPECT_FALSE(glIsEnabled(GL_FOG));
            // Nothing else is set when fog goes off.
            EXPECT_EQ(IntegerOf(GL_FOG_MODE), GL_LINEAR);
            EXPECT_FLOAT_EQ(FloatsOf(GL_FOG_DENSITY, 1)[0], 1.0f);
            continue;
        }
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        EXPECT_EQ(IntegerOf(GL_FOG_MODE), c.expected);
        EXPECT_EQ(FloatsOf(GL_FOG_COLOR, 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 0.125f}));
        EXPECT_FLOAT_EQ(FloatsOf(GL_FOG_DENSITY, 1)[0], 0.5f);
        EXPECT_FLOAT_EQ(FloatsOf(GL_FOG_START, 1)[0], 10.0f);
        EXPECT_FLOAT_EQ(FloatsOf(GL_FOG_END, 1)[0], 20.0f);
    }
    glDisable(GL_FOG);
}

// A device-wide mode of 3 lets the requested mode through, and any other device-wide value decides
// alone. So (3, 2) draws lines because they were requested, while (2, 3) draws lines although
// solid was requested. A value outside the known modes ends as GL_FILL on either side, as in (3,
// 9) and (0, 1).
TEST_F(GlStateTables, PolygonModesWithDeviceWideOverride)
{
    struct Case
    {
        int deviceWide;
        int requested;
        GLint expected;
    };
    const Case cases[] = {{3, 1, GL_POINT}, {3, 2, GL_LINE}, {3, 3, GL_FILL},  {3, 0, GL_FILL},
                          {3, 9, GL_FILL},  {2, 3, GL_LINE}, {2, 1, GL_LINE},  {1, 2, GL_POINT},
                          {0, 1, GL_FILL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.deviceWide << ", " << c.requested);
        Device().SetEntirePolygonMode(PolygonMode(c.deviceWide));
        Device().SetPolygonMode(PolygonMode(c.requested));
        // GL reports one polygon mode for front faces and one for back faces, and both must have
        // been set.
        EXPECT_EQ(IntegersOf(GL_POLYGON_MODE, 2), (std::vector<GLint>{c.expected, c.expected}));
    }
    // The device-wide mode stays in force for later SetPolygonMode calls, so it has to be solid
    // again before the second call can restore plain filling.
    Device().SetEntirePolygonMode(PM_SOLID);
    Device().SetPolygonMode(PM_SOLID);
}

// Face value 1 turns culling off. The others cull back faces, with clockwise fronts for 2 and
// counter-clockwise ones for 3 and for the fall-backs 0 and 7. The table runs once with lighting
// on and once with it off, because lighting decides whether the two-sided flag is touched.
TEST_F(GlStateTables, FrontFacesAndCulling)
{
    struct Case
    {
        int face;
        bool culled;
        GLint frontFace;
    };
    // The 0 in the first row is a filler: the winding is compared only in rows that cull.
    const Case cases[] = {{1, false, 0}, {2, true, GL_CW}, {3, true, GL_CCW}, {0, true, GL_CCW}, {7, true, GL_CCW}};
    for (bool lighting : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "lighting " << lighting << ", face " << c.face);
            // The opposite of what the device writes under lighting: face 1 should end at 1 and
            // starts at 0, the culling rows should end at 0 and start at 1. An unwanted write with
            // lighting off therefore shows as well.
            const GLint twoSideBefore = c.face == 1 ? 0 : 1;
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSideBefore);
            glFrontFace(GL_CCW);
            // Starts with the wrong faces culled, and culling itself starts in the opposite state
            // to the expected one, so both results must come from the call.
            glCullFace(GL_FRONT);
            glDisable(GL_CULL_FACE);
            if (!c.culled)
                glEnable(GL_CULL_FACE);
            if (lighting)
                glEnable(GL_LIGHTING);
            else
                glDisable(GL_LIGHTING);

            Device().SetPolyFrontFace(PolygonFrontFace(c.face));
            EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), c.culled);
            if (c.culled)
            {
                EXPECT_EQ(IntegerOf(GL_CULL_FACE_MODE), GL_BACK);
                EXPECT_EQ(IntegerOf(GL_FRONT_FACE), c.frontFace);
            }
            // Two-sided lighting is set only while lighting is on.
            const GLint twoSide = lighting ? (c.culled ? 0 : 1) : twoSideBefore;
            // For face 2 this expects 0 with lighting on, and the starting value 1 with lighting
            // off.
            EXPECT_EQ(IntegerOf(GL_LIGHT_MODEL_TWO_SIDE), twoSide);
        }
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
}

TEST_F(GlStateTables, ShadeModels)
{
    const EnumCase cases[] = {{0, GL_FLAT}, {1, GL_SMOOTH}, {2, GL_SMOOTH}, {-1, GL_SMOOTH}};
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Starts from the opposite shade model, so a call that did nothing would fail for each
        // row.
        glShadeModel(c.expected == GL_FLAT ? GL_SMOOTH : GL_FLAT);
        Device().SetShadingType(ShadeOptions(c.value));
        EXPECT_EQ(IntegerOf(GL_SHADE_MODEL), c.expected);
    }
    glShadeModel(GL_SMOOTH);
}

// Types 1 to 4 switch stippling on with a pattern of their own and a repeat factor of 2. Any other
// value must switch it off, which the table marks with an expected 0.
TEST_F(GlStateTables, LineStipples)
{
    const EnumCase cases[] = {{1, 0x7777}, {2, 0x5555}, {3, 0x75D7}, {4, 0x5757}, {0, 0}, {5, 0}, {-1, 0}};
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        glEnable(GL_LINE_STIPPLE);
        // Neither this pattern nor the repeat factor 1 is an expected result, so both have to be
        // replaced by SetLineType.
        glLineStipple(1, 0x00FF);
        Device().SetLineType(EKELineType(c.value));
        if (!c.expected)
        {
            EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
            continue;
        }
        EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
        EXPECT_EQ(IntegerOf(GL_LINE_STIPPLE_PATTERN), c.expected);
        EXPECT_EQ(IntegerOf(GL_LINE_STIPPLE_REPEAT), 2);
    }
    glDisable(GL_LINE_STIPPLE);
}

// The window is double-buffered without stereo: the right buffers do not exist.
TEST_F(GlStateTables, DrawAndReadBuffers)
{
    struct Case
    {
        int mode;
        GLint glMode;
        bool drawable;
        bool readable;
    };
    // A combined name is accepted for drawing as long as one of its buffers exists, which is why
    // GL_LEFT and GL_FRONT_AND_BACK pass without stereo and GL_RIGHT does not. Modes 10 and -1
    // name no GL buffer and are refused as well.
    const Case cases[] = {{0, GL_NONE, true, true},
                          {1, GL_FRONT_LEFT, true, true},
                          {2, GL_FRONT_RIGHT, false, false},
                          {3, GL_BACK_LEFT, true, true},
                          {4, GL_BACK_RIGHT, false, false},
                          {5, GL_FRONT, true, true},
                          {6, GL_BACK, true, true},
                          {7, GL_LEFT, true, true},
                          {8, GL_RIGHT, false, false},
                          {9, GL_FRONT_AND_BACK, true, true},
                          {10, 0, false, false},
                          {-1, 0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Both selections start at the back buffer in each round, so a refused mode must return 0
        // and leave GL_BACK selected.
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        const auto mode = EKGraphicsDevice::_BufferMode(c.mode);
        EXPECT_EQ(Device().SetDrawBuffer(mode), c.drawable ? 1 : 0);
        EXPECT_EQ(IntegerOf(GL_DRAW_BUFFER), c.drawable ? c.glMode : GL_BACK);
        EXPECT_EQ(Device().SetReadBuffer(mode), c.readable ? 1 : 0);
        EXPECT_EQ(IntegerOf(GL_READ_BUFFER), c.readable ? c.glMode : GL_BACK);
        // A refused buffer's error was consumed.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

TEST_F(GlStateTables, DeviceStates)
{
    // The order matters: the position in this list is the GraphicsDeviceState value that must
    // switch the capability, and the expected vectors below are indexed by it.
    const std::vector<GLenum> caps = {GL_TEXTURE_2D,   GL_BLEND,        GL_LIGHTING,          GL_VERTEX_ARRAY,
                                      GL_NORMAL_ARRAY, GL_COLOR_ARRAY,  GL_TEXTURE_COORD_ARRAY};
    const auto setAll = [&](bool on) {
        // The texture coordinate array has a separate switch for each client texture unit, so the
        // unit is chosen before anything is set.
        glClientActiveTexture(GL_TEXTURE0);
        for (GLenum cap : caps)
        {
            // The vertex arrays are client state and need their own enable call, while the first
            // three capabilities go through glEnable.
            const bool client = cap != GL_TEXTURE_2D && cap != GL_BLEND && cap != GL_LIGHTING;
            if (client && on)
                glEnableClientState(cap);
            else if (client)
                glDisableClientState(cap);
            else if (on)
                glEnable(cap);
            else
                glDisable(cap);
        }
    };
    const auto states = [&] {
        // Selects unit 0 as a side effect. Checks on the client unit that the device left active
        // must therefore run before this is called.
        glClientActiveTexture(GL_TEXTURE0);
        std::vector<bool> result;
        for (GLenum cap : caps)
            result.push_back(glIsEnabled(cap) == GL_TRUE);
        return result;
    };
    // The seven capabilities have the indices 0 to 6, so -1 and 7 are the unknown states on either
    // side and must change nothing.
    for (int state = -1; state <= 7; ++state)
    {
        SCOPED_TRACE(state);
        const bool known = state >= 0 && state < int(caps.size());
        std::vector<bool> expected(caps.size(), false);
        if (known)
            expected[state] = true;
        setAll(false);
        // Unit 1 is made current on purpose: for the texture coordinate array the device must move
        // to unit 0 and stay there.
        glClientActiveTexture(GL_TEXTURE1);
        Device().EnableState(GraphicsDeviceState(state));
        if (state == GDS_TEXTURE_COORD_ARRAY)
        {
            EXPECT_EQ(IntegerOf(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
        }
        EXPECT_EQ(states(), expected);

        // Now everything starts on and only the tested one may go off. For state 2 the flipped
        // vector is true everywhere except at index 2.
        expected.flip();
        setAll(true);
        glClientActiveTexture(GL_TEXTURE1);
        Device().DisableState(GraphicsDeviceState(state));
        if (state == GDS_TEXTURE_COORD_ARRAY)
        {
            EXPECT_EQ(IntegerOf(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
        }
        EXPECT_EQ(states(), known ? expected : std::vector<bool>(caps.size(), true));
    }
    setAll(false);
    // setAll reaches only client unit 0, so the array of unit 1 is switched off separately.
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
}

// Kinds 0, 1 and 2 set the ambient, diffuse and specular colour of a light, and the kinds -1 and 3
// must set none. All three colours are read after each call, so a write to the wrong one shows.
TEST_F(GlStateTables, LightColourKinds)
{
    const GLenum names[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    const EKColor3 colour(0.1f, 0.2f, 0.3f, 0.4f);
    const std::vector<GLfloat> grey = {0.5f, 0.5f, 0.5f, 0.5f};
    for (int kind = -1; kind <= 3; ++kind)
    {
        SCOPED_TRACE(kind);
        // Grey again for each kind, otherwise the colour written in the previous round would still
        // be there.
        for (GLenum name : names)
            glLightfv(GL_LIGHT3, name, grey.data());
        Device().SetLightColor(3, kind, colour);
        for (int i = 0; i < 3; ++i)
        {
            const std::vector<GLfloat> expected =
                i == kind ? std::vector<GLfloat>{0.1f, 0.2f, 0.3f, 0.4f} : grey;
            // Exact comparison works because GL stores light colours as given, without
            // transforming them as it does light positions.
            EXPECT_EQ(LightVector(GL_LIGHT3, names[i]), expected) << "colour " << i;
        }
    }
}
