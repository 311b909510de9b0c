// Terrain tiles with stacked layers (program and combiner paths) and rasterising into tile textures.
#include <string>

#include "ekrect.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "gldevicefixture.h"
#include "gltesttexture.h"
#include "tableshader.h"

using namespace EKC;

namespace {

const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kClear = {0, 0, 0, 0};

// A quad over the whole viewport (identity matrices) with one coordinate array.
void MakeTileQuad(EKRenderElement& tile)
{
    // With identity matrices the corners at -1 and 1 are the edges of the viewport. The six
    // indices split the quad along the diagonal from corner 0 to corner 2, which gives the two
    // faces that the tests count.
    tile.SetVertexNum(4);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        tile.SetVertexValue(i, corners[i][0], corners[i][1], 0);
    tile.m_bIndexed = 1;
    tile.m_nPrimitiveType = 4;
    tile.SetIndexNum(6);
    const unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        tile.SetIndexValue(i, indices[i]);
    // The texture coordinates follow the corner order, so (0, 0) is at the bottom left and (1, 1)
    // at the top right. A texture's left texel therefore shows on the left of the window.
    tile.AddTexCoordUnit(new float[8]{0, 0, 1, 0, 1, 1, 0, 1}, 4, 1, 0, 2);
    tile.m_nRenderFlags = EKRenderElement::RF_TEXTURED;
}

// The order of calls matters: the layer added first lies on top, and the one added last ends up on
// texture unit 0.
void AddLayer(EKRenderElement& tile, EKTexture* texture, float opacity)
{
    tile.AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), opacity, 0);
}

class TileTest : public GlDeviceTest
{
public:
    // The device deletes its programs when it goes, after the window and its context: release
    // the table program while the context is still current.
    static void TearDownTestSuite()
    {
        // The lookup gives null when no test of the suite has created the program; then there is
        // nothing to release.
        if (EKShader* program = Device().getGpuProgram("table"))
        {
            Window().SetCurrent();
            program->Release();
        }
        GlDeviceTest::TearDownTestSuite();
    }

protected:
    // Some tests call this again inside their loops to get back to a known state, so it must stay
    // safe to repeat. White as the current colour matters for the path without a program, where it
    // can tint the texture.
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        LoadIdentityMatrices();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void TearDown() override
    {
        // The program would otherwise stay enabled for the next test. The depth test, switched off
        // in SetUp, is turned on again as well.
        if (m_pProgram)
            m_pProgram->DisableShader();
        glEnable(GL_DEPTH_TEST);
    }

    // The table program, enabled, showing mode with alpha; null (and a failure) when it cannot be made.
    EKShader* TableProgram(int mode, int layer, float alpha)
    {
        m_pProgram = Device().createGpuProgram("table");
        if (!m_pProgram)
        {
            // The fatal gtest assertions only work in functions returning void. This one records
            // the failure and returns null, and callers stop by asserting on the pointer.
            ADD_FAILURE() << "no shader support";
            return nullptr;
        }
        // The sources are installed only while the program is not valid, so one that was already
        // built is not compiled a second time.
        if (!m_pProgram->IsValid())
        {
            const char* vertex = TableVertexShader();
            const char* fragment = TableFragmentShader();
            m_pProgram->InstallShader(&vertex, &fragment);
        }
        if (!m_pProgram->IsValid())
        {
            ADD_FAILURE() << "the table program did not build";
            return nullptr;
        }
        // Uniforms are written to the program in use, so it has to be enabled before the updates.
        // They also keep their values from one use to the next, which is why each is set again
        // here.
        m_pProgram->EnableShader();
        m_pProgram->Update1iUniform("showMode", mode);
        m_pProgram->Update1iUniform("showLayer", layer);
        m_pProgram->Update1fUniform("showAlpha", alpha);
        m_pProgram->Update4fUniform("testColor", 1.0f, 1.0f, 1.0f, 1.0f);
        m_pProgram->Update1fUniform("keepWeight", 0.0f);
        return m_pProgram;
    }

    // Reads from the program in use, so call it before the program is disabled. The count must
    // match the size of the uniform, as GL writes all of its components. An unknown name leaves
    // the -1 values in place, which makes the comparison fail.
    static std::vector<GLfloat> UniformFloats(const char* name, int count)
    {
        GLint program = IntegerOf(GL_CURRENT_PROGRAM);
        std::vector<GLfloat> values(count, -1.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }

    static std::vector<GLfloat> UniformArray(const char* name, int count)
    {
        std::vector<GLfloat> values;
        for (int i = 0; i < count; ++i)
        {
            // GL returns one array element per query, so each is looked up by its own name, such
            // as "layerOpaque[2]".
            const std::string element = std::string(name) + "[" + std::to_string(i) + "]";
            values.push_back(UniformFloats(element.c_str(), 1)[0]);
        }
        return values;
    }

    static GLint UniformInt(const char* name)
    {
        GLint program = IntegerOf(GL_CURRENT_PROGRAM);
        GLint value = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &value);
        return value;
    }

    // Not owned: the device keeps the program, and the fixture only disables it.
    EKShader* m_pProgram = nullptr;
};

TEST_F(TileTest, LastLayerLandsOnUnitZeroWithItsOpacity)
{
    auto red = SolidTexture(Device(), kRed);
    auto green = SolidTexture(Device(), kGreen);
    auto blue = SolidTexture(Device(), kBlue);
    EKRenderElement tile;
    MakeTileQuad(tile);
    AddLayer(tile, red.get(), 0.25f);
    AddLayer(tile, green.get(), 0.5f);
    AddLayer(tile, blue.get(), 0.75f);

    // The layers were added as red, green, blue and are bound in reverse, so unit 0 holds blue and
    // unit 2 red.
    const struct
    {
        int unit;
        Rgba shown;
    } cases[] = {{0, kBlue}, {1, kGreen}, {2, kRed}};
    for (const auto& c : cases)
    {
        SetUp();
        EKShader* program = TableProgram(0, c.unit, 1.0f);
        ASSERT_NE(program, nullptr);
        // The face counter is not reset between rounds, so only the difference is checked.
        const uint32_t faces = Device().GetFaceCount();
        Device().RenderTerrainTile(program, &tile);
        EXPECT_EQ(Device().GetFaceCount() - faces, 2u);
        EXPECT_TRUE(PixelNear(150, 150, c.shown[0], c.shown[1], c.shown[2])) << "unit " << c.unit;
        // The opacities are reversed together with the textures, and the slots without a layer are
        // set to 0.
        EXPECT_EQ(UniformArray("layerOpaque", 8), std::vector<GLfloat>({0.75f, 0.5f, 0.25f, 0, 0, 0, 0, 0}));
        EXPECT_EQ(UniformInt("layerCount"), 3);
        // The samplers are numbered through to the last slot, even though only three layers are in
        // use.
        EXPECT_EQ(UniformInt("layerTexs[7]"), 7);
    }
    // Every unit is back to plain modulation without texturing.
    for (int unit = 2; unit >= 0; --unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE) << unit;
    }
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TileTest, OpacityAndColourFlagChooseTerrainColourAndBlending)
{
    auto white = SolidTexture(Device(), {255, 255, 255, 255});
    // At half opacity, white over black gives about 128. The opaque tile is drawn without
    // blending, so the shader's alpha of 0.5 has no effect and the pixel stays 255. The coloured
    // tile multiplies the alpha of its colour by the tile opacity: 0.8 × 0.5 = 0.4.
    const struct
    {
        const char* name;
        float opacity;
        bool coloured;
        std::vector<GLfloat> terrainColour; // empty: not read
        int useColour;
        Rgba pixel; // showing "terrainColor" (or white) at alpha 0.5 over black
    } cases[] = {
        {"half opacity", 0.5f, false, {1, 1, 1, 0.5f}, 1, {128, 128, 128, 0}},
        {"opaque", 1.0f, false, {}, 0, {255, 255, 255, 0}},
        {"coloured", 0.5f, true, {1, 0, 0, 0.4f}, 1, {128, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SetUp();
        EKRenderElement tile;
        MakeTileQuad(tile);
        AddLayer(tile, white.get(), 1.0f);
        tile.m_fOpacity = c.opacity;
        if (c.coloured)
        {
            tile.m_nRenderFlags |= EKRenderElement::RF_CONSTANT_COLOR;
            tile.m_Color = EKColor3(1.0f, 0.0f, 0.0f, 0.8f);
        }
        EKShader* program = TableProgram(3, 0, 0.5f);
        ASSERT_NE(program, nullptr);
        Device().RenderTerrainTile(program, &tile);
        EXPECT_EQ(UniformInt("bUseColor"), c.useColour) << c.name;
        if (!c.terrainColour.empty())
        {
            const auto colour = UniformFloats("terrainColor", 4);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(colour[k], c.terrainColour[k], 1e-6) << c.name;
        }
        EXPECT_TRUE(PixelNear(150, 150, c.pixel[0], c.pixel[1], c.pixel[2])) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.name;
    }
}

TEST_F(TileTest, AlmostInvisibleTwoTextureTileBlendsWithoutTheAlphaTest)
{
    auto white = SolidTexture(Device(), {255, 255, 255, 255});
    EKRenderElement tile;
    MakeTileQuad(tile);
    // An opacity this low would fall to an alpha test with even a small threshold. Blending it
    // changes a channel by at most about 0.26 of 255, too little to see in the pixel, so a query
    // counts the samples that got through.
    tile.m_fOpacity = 0.001f;
    EKTexture* textures[2] = {white.get(), nullptr};
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    for (bool withProgram : {true, false})
    {
        glClear(GL_COLOR_BUFFER_BIT);
        EKShader* program = nullptr;
        if (withProgram)
        {
            program = TableProgram(2, 0, 0.0005f);
            ASSERT_NE(program, nullptr);
        }
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        Device().RenderTerrainTile(program, &tile, textures, 1);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        EXPECT_GT(samples, 0u) << withProgram;
        if (withProgram)
        {
            EXPECT_NEAR(UniformFloats("fOpaque", 1)[0], 0.001f, 1e-7);
            // The second round must run without any program, so this one is disabled before the
            // loop continues.
            program->DisableShader();
        }
        // This is the clear colour: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
        EXPECT_TRUE(PixelNear(150, 150, 51, 102, 153)) << withProgram;
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(FloatsOf(GL_CURRENT_COLOR, 4), std::vector<GLfloat>({1, 1, 1, 1}));
    }
}

// The element's first layer (upper) is clear on the left and green on the right; the second
// (lower) is red.
struct TwoLayers
{
    explicit TwoLayers(EKGraphicsDeviceGL& device)
        : upper(MakeTexture(device, 2, 1, {kClear, kGreen})),
          lower(SolidTexture(device, kRed))
    {
    }
    // Upper goes in first because the first layer lies on top. The element is handed raw pointers
    // while the textures belong to this struct, so keep it alive until drawing is done.
    void AddTo(EKRenderElement& element) const
    {
        AddLayer(element, upper.get(), 1.0f);
        AddLayer(element, lower.get(), 1.0f);
    }
    std::unique_ptr<EKTextureGL> upper;
    std::unique_ptr<EKTextureGL> lower;
};

TEST_F(TileTest, CombinersLayTheUpperLayerOverTheLowerWithoutAProgram)
{
    TwoLayers layers(Device());
    EKRenderElement tile;
    MakeTileQuad(tile);
    layers.AddTo(tile);
    // The null program selects the texture combiners. On the left the upper layer is transparent
    // and the red one shows through; on the right its opaque green hides the red.
    Device().RenderTerrainTile(nullptr, &tile);
    EXPECT_TRUE(PixelNear(75, 150, 255, 0, 0));
    EXPECT_TRUE(PixelNear(225, 150, 0, 255, 0));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A square of side 16 in area units at the element's origin, in a constant colour.
void MakeSquare(EKRenderElement& square, const EKVec3d& origin, const EKColor3& colour)
{
    // The vertices stay small and relative to the element, while the position in the area is held
    // in m_vOrigin. This is what lets a square far from zero keep exact corners.
    square.SetVertexNum(4);
    const float corners[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    for (int i = 0; i < 4; ++i)
        square.SetVertexValue(i, corners[i][0], corners[i][1], 0);
    square.m_nPrimitiveType = 5;
    square.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    square.m_Color = colour;
    square.m_nFrontFace = 1;
    square.m_vOrigin = origin;
}

// Expects four bytes per pixel in packed rows, which matches the RGBA format of the target.
Rgba TexelOf(const EKImageData& image, int x, int y)
{
    const unsigned char* p = image.GetData() + 4 * (y * image.GetWidth() + x);
    return {p[0], p[1], p[2], p[3]};
}

class RasterTest : public TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        m_pTarget.reset(new EKTextureGL("target", Device().GetSupport(), nullptr));
        m_pTarget->GenGPUTexture(64, 64, EKPF_R8G8B8A8);
    }

    // ASSERT_TRUE needs a function returning void, hence the image as an output parameter.
    void Download(EKImageData& image) const { ASSERT_TRUE(m_pTarget->downloadGpuData(image)); }

    std::unique_ptr<EKTextureGL> m_pTarget;
};

TEST_F(RasterTest, BackBufferPathPaintsTheCornerAndCopiesIt)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Area coordinates: the target covers (100, 200)-(164, 264).
    const EKRect2d area(100.0, 264.0, 164.0, 200.0);
    EKRenderElement square;
    MakeSquare(square, EKVec3d(100.0, 200.0, 0.0), EKColor3(1, 0, 0));
    Device().BeginRasterlizeTileData(0, nullptr, m_pTarget.get(), area, nullptr);
    Device().RasterlizeRender(&square, 0, 0, area);
    // The corner is read after drawing but before the end call copies it, so it can be compared
    // with the texture byte for byte.
    const std::vector<unsigned char> corner = RgbaPixels(0, 0, 64, 64);
    Device().EndRasterlizeTileData(0, m_pTarget.get());

    EXPECT_TRUE(PixelNear(8, 8, 255, 0, 0));
    // Inside the target but outside the square. Black instead of the blue set above shows that the
    // corner was cleared before painting.
    EXPECT_TRUE(PixelNear(40, 40, 0, 0, 0));
    EKImageData image;
    Download(image);
    ASSERT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(0, memcmp(image.GetData(), corner.data(), corner.size()));
    // Rasterising needs a viewport and projection of its own; both have to be back afterwards,
    // with the model-view matrix selected.
    EXPECT_EQ(IntegersOf(GL_VIEWPORT, 4), std::vector<GLint>({0, 0, kSize, kSize}));
    const auto projection = DoublesOf(GL_PROJECTION_MATRIX, 16);
    EXPECT_EQ(projection[0], 1.0);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(RasterTest, FrameBufferPathLeavesTheWindowAlone)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    const EKRect2d area(0.0, 64.0, 64.0, 0.0);
    EKRenderElement square;
    MakeSquare(square, EKVec3d(0.0, 0.0, 0.0), EKColor3(0, 1, 0));
    // A frame buffer name other than 0 selects drawing into the texture; 0 selects the back
    // buffer, as in the test before.
    Device().BeginRasterlizeTileData((int)fbo, nullptr, m_pTarget.get(), area, nullptr);
    Device().RasterlizeRender(&square, 0, 0, area);
    Device().EndRasterlizeTileData((int)fbo, m_pTarget.get());
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 0);
    glDeleteFramebuffersEXT(1, &fbo);

    // The window keeps its blue even at a place the square would cover in the back-buffer path.
    EXPECT_TRUE(PixelNear(8, 8, 0, 0, 255));
    EKImageData image;
    Download(image);
    EXPECT_EQ(TexelOf(image, 8, 8), kGreen);
    EXPECT_EQ(TexelOf(image, 40, 40), kClear);
}

TEST_F(RasterTest, ElementAtTheAreaCornerLandsAtTheTargetOrigin)
{
    // Far from the origin, where a local projection keeps float precision.
    const EKRect2d area(500000.0, 3000064.0, 500064.0, 3000000.0);
    for (unsigned char local : {1, 0})
    {
        EKRenderElement square;
        MakeSquare(square, EKVec3d(area.left, area.bottom, 0.0), EKColor3(1, 1, 0));
        Device().BeginRasterlizeTileData(0, nullptr, m_pTarget.get(), area, nullptr);
        Device().RasterlizeRender(&square, local, 1, area);
        Device().EndRasterlizeTileData(0, m_pTarget.get());
        EKImageData image;
    Download(image);
        // Texels 0 and 15 are the first and last of the square and 16 is the first beyond it, so a
        // shift by a single texel in either direction is caught.
        EXPECT_EQ(TexelOf(image, 0, 0), (Rgba{255, 255, 0, 255})) << (int)local;
        EXPECT_EQ(TexelOf(image, 15, 15), (Rgba{255, 255, 0, 255})) << (int)local;
        EXPECT_EQ(TexelOf(image, 16, 16), kClear) << (int)local;
    }
}

TEST_F(RasterTest, BaseLayersFillTheTargetBeforeTheVectors)
{
    TwoLayers layers(Device());
    EKRenderElement base;
    // The base element has layers but no vertices or indices. The begin call has to supply the
    // quad over the target itself, which accounts for the two faces counted below.
    base.m_nRenderFlags = EKRenderElement::RF_TEXTURED;
    layers.AddTo(base);
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    const uint32_t faces = Device().GetFaceCount();
    Device().BeginRasterlizeTileData((int)fbo, nullptr, m_pTarget.get(), EKRect2d(0, 64, 64, 0), &base);
    Device().EndRasterlizeTileData((int)fbo, m_pTarget.get());
    glDeleteFramebuffersEXT(1, &fbo);
    EXPECT_EQ(Device().GetFaceCount() - faces, 2u);
    EKImageData image;
    Download(image);
    // Both probes keep away from the middle, where the clear and the green texel of the upper
    // layer meet.
    EXPECT_EQ(TexelOf(image, 8, 32), kRed);
    EXPECT_EQ(TexelOf(image, 56, 32), kGreen);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RasterTest, TileFrameBufferOnlyWithTheFlagAndABoundTexture)
{
    // The calls cover the flag being off, then on with no texture, then on with a real one. After
    // all of them no frame buffer may remain bound.
    Device().SetUseFBO(0);
    Device().CreateTileFBO(m_pTarget.get(), 0);
    Device().SetUseFBO(1);
    Device().CreateTileFBO(nullptr, 0);
    Device().CreateTileFBO(m_pTarget.get(), 0);
    // The device is shared by the tests of the suite, so the flag is put back to 0 for those that
    // follow.
    Device().SetUseFBO(0);
    EXPECT_EQ(IntegerOf(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
