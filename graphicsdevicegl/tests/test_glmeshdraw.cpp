// Mesh drawing: the four draw paths, textures, the colour-modulate path, materials, face counts.
#include <cmath>

#include "ektexturegl.h"
#include "glmeshfixture.h"
#include "gltesttexture.h"

using namespace EKC;

namespace {

// Names the four mesh draw calls so that one test body can run several of them through Draw, with
// NameOf labelling the failures. The tests build a mesh, hang colours, texture layers or a
// material on it, draw it, and then read back pixels, buffer names and GL state. Textures are
// handed over pending, so the object has to outlive the draw that uploads it. Where a test runs
// several combinations of drawing options, SetUp is called again before each, so that no pixels or
// state carry over.
enum class Path
{
    Render,
    Entity,
    Normal,
    Smooth
};

const char* NameOf(Path path)
{
    switch (path)
    {
    case Path::Render:
        return "Render";
    case Path::Entity:
        return "RenderEntity";
    case Path::Normal:
        return "RenderNormalElement";
    default:
        return "RenderSmoothNormalElement";
    }
}

void Draw(EKGraphicsDeviceGL& device, Path path, EKRenderElement& mesh)
{
    switch (path)
    {
    case Path::Render:
        device.Render(mesh);
        break;
    case Path::Entity:
        device.RenderEntity(&mesh);
        break;
    case Path::Normal:
        device.RenderNormalElement(&mesh);
        break;
    case Path::Smooth:
        device.RenderSmoothNormalElement(&mesh);
        break;
    }
}

// A texture of one opaque colour, uploaded by the first draw that needs it.
std::unique_ptr<EKTextureGL> PendingSolid(EKGraphicsDeviceGL& device, unsigned char r, unsigned char g,
                                          unsigned char b)
{
    // All four texels are equal, so neither the coordinates nor the filtering can change the
    // sampled colour.
    return PendingTexture(device, 2, 2, std::vector<Rgba>(4, Rgba{r, g, b, 255}));
}

// A 2 x 1 texture: the left texel black, the right one green.
std::unique_ptr<EKTextureGL> HalvesTexture(EKGraphicsDeviceGL& device)
{
    // The texel centres are at u = 0.25 and u = 0.75, where even linear filtering returns a pure
    // colour; the tests tell coordinate sets apart by sampling there.
    return PendingTexture(device, 2, 1, {{0, 0, 0, 255}, {0, 255, 0, 255}});
}

// Coordinates for the vertices of a mesh made by GlMeshTest::Mesh, all at (u, v) (and 0 for a
// third component).
void AddCoordinates(EKRenderElement& mesh, float u, float v, int components = 2)
{
    // The array is sized from m_nVertexNum, so the vertices have to be set first. Entries are
    // packed: with three components, vertex 2 starts at float 6.
    float* data = new float[components * mesh.m_nVertexNum];
    for (unsigned i = 0; i < mesh.m_nVertexNum; ++i)
    {
        float* coordinate = data + components * i;
        coordinate[0] = u;
        coordinate[1] = v;
        if (components == 3)
            coordinate[2] = 0.0f;
    }
    mesh.AddTexCoordUnit(data, (int)mesh.m_nVertexNum, 1, 0, components);
}

// The last argument is the index of the coordinate set the layer reads, in the order of the
// AddCoordinates calls. Nothing here checks that the set exists.
void AddLayer(EKRenderElement& mesh, EKTexture* texture, unsigned char coordinates)
{
    const EKVec3d one(1.0, 1.0, 1.0);
    mesh.AddTextureUnit(texture, 0, one, EKVec3d(), EKVec3d(), 1.0f, coordinates);
}

// Array states and bindings a draw must not leave behind.
void ExpectCleanedUp()
{
    // GL answers GL_TEXTURE_COORD_ARRAY for the client-active unit and GL_TEXTURE_2D for the
    // active one, so other units need checks of their own. Lighting is not looked at, as a lit
    // draw may leave it on.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(buffer, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(buffer, 0);
}

class GlMeshDrawTest : public GlMeshTest
{
};

TEST_F(GlMeshDrawTest, EveryPathDrawsAUniformColourTriangleFromMemoryAndFromBuffers)
{
    for (Path path : {Path::Render, Path::Entity, Path::Normal, Path::Smooth})
    {
        for (bool buffers : {false, true})
        {
            SCOPED_TRACE(testing::Message() << NameOf(path) << (buffers ? " with buffers" : " from memory"));
            SetUp();
            Device().SetUseVBO(buffers ? 1 : 0);
            auto mesh = Triangle(0.0f, 0.0f, 0.5f);
            Draw(Device(), path, *mesh);
            EXPECT_TRUE(CentroidNear(0.0f, 0.0f, 0.5f, 255, 0, 0));
            EXPECT_TRUE(PixelNear(20, 280, 0, 0, 0));
            // A vertex buffer exists exactly when the device was told to use buffers; the mesh
            // gets its device pointer either way.
            EXPECT_EQ(mesh->m_VBO.m_nVertexBufferID != 0, buffers);
            EXPECT_EQ(mesh->m_VBO.GetGraphicsDevice(), &Device());
            ExpectCleanedUp();
        }
    }
}

TEST_F(GlMeshDrawTest, IndexedMeshesDrawWithSixteenAndThirtyTwoBitIndices)
{
    for (Path path : {Path::Render, Path::Entity, Path::Smooth})
    {
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << NameOf(path) << (big ? " 32-bit" : " 16-bit"));
            SetUp();
            UseBuffers();
            // A quad of two triangles; the indices skip vertex 0, which lies off the quad.
            auto mesh = Mesh(4, {0.9f, 0.9f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f});
            mesh->m_bIndexed = 1;
            // Triangle 1, 2, 3 covers the lower right half and 1, 3, 4 the upper left, each probed
            // by one pixel below. The third pixel, at (0.8, 0.8), lies between the quad's corner
            // and vertex 0 at (0.9, 0.9).
            const unsigned indices[6] = {1, 2, 3, 1, 3, 4};
            if (big)
                mesh->SetBigIndexNum(6);
            else
                mesh->SetIndexNum(6);
            for (unsigned i = 0; i < 6; ++i)
            {
                if (big)
                    mesh->SetBigIndexValue(i, indices[i]);
                else
                    mesh->SetIndexValue(i, (unsigned short)indices[i]);
            }
            Draw(Device(), path, *mesh);
            EXPECT_TRUE(PixelNear(ToPixel(-0.3f), ToPixel(0.3f), 255, 0, 0));
            EXPECT_TRUE(PixelNear(ToPixel(0.3f), ToPixel(-0.3f), 255, 0, 0));
            EXPECT_TRUE(PixelNear(ToPixel(0.8f), ToPixel(0.8f), 0, 0, 0));
            EXPECT_NE(mesh->m_VBO.m_nIndexBufferID, 0u);
            ExpectCleanedUp();
        }
    }
}

TEST_F(GlMeshDrawTest, TexturedQuadShowsItsTexture)
{
    for (Path path : {Path::Render, Path::Entity, Path::Smooth})
    {
        for (bool buffers : {false, true})
        {
            SCOPED_TRACE(testing::Message() << NameOf(path) << (buffers ? " with buffers" : " from memory"));
            SetUp();
            Device().SetUseVBO(buffers ? 1 : 0);
            auto texture = PendingSolid(Device(), 0, 200, 100);
            // White leaves the texture's colour as it is when the two are multiplied. Kind 9 is
            // drawn as GL_QUADS.
            auto mesh = Mesh(9, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, EKRenderElement::RF_TEXTURED,
                             EKColor3(1.0f, 1.0f, 1.0f));
            AddCoordinates(*mesh, 0.5f, 0.5f);
            AddLayer(*mesh, texture.get(), 0);
            Draw(Device(), path, *mesh);
            EXPECT_NE(texture->GetBindID(), 0u);
            EXPECT_TRUE(PixelNear(150, 150, 0, 200, 100));
            EXPECT_TRUE(PixelNear(20, 20, 0, 0, 0));
            EXPECT_EQ(mesh->m_VBO.m_nTexCoordBufferID != 0, buffers);
            ExpectCleanedUp();
        }
    }
}

TEST_F(GlMeshDrawTest, ThreeComponentCoordinatesReadBackFromTheirBuffer)
{
    UseBuffers();
    auto halves = HalvesTexture(Device());
    auto mesh = Mesh(9, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, EKRenderElement::RF_TEXTURED,
                     EKColor3(1.0f, 1.0f, 1.0f));
    AddCoordinates(*mesh, 0.75f, 0.5f, 3);
    AddLayer(*mesh, halves.get(), 0);
    Device().Render(*mesh);
    // Four vertices of three floats, 12 bytes each. Read with a step of two floats, vertex 1 would
    // get (0.0, 0.75) instead of (0.75, 0.5), and the quad would no longer sample one point of the
    // green texel.
    EXPECT_EQ(mesh->m_VBO.m_nTexCoordBufferBytes, 4u * 12u);
    EXPECT_TRUE(PixelNear(150, 150, 0, 255, 0));
    EXPECT_TRUE(PixelNear(ToPixel(-0.45f), ToPixel(-0.45f), 0, 255, 0));
}

TEST_F(GlMeshDrawTest, LayerWithoutCoordinatesIsNotDrawn)
{
    auto texture = PendingSolid(Device(), 0, 200, 100);
    auto mesh = Mesh(9, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f},
                     EKRenderElement::RF_TEXTURED | EKRenderElement::RF_CONSTANT_COLOR, EKColor3(1.0f, 0.0f, 0.0f));
    // The layer names coordinate set 0, but the mesh has none; the layer is skipped and the quad
    // keeps its constant red.
    AddLayer(*mesh, texture.get(), 0);
    Device().Render(*mesh);
    EXPECT_TRUE(PixelNear(150, 150, 255, 0, 0));
    ExpectCleanedUp();
}

// A second layer with coordinates of its own must not read the first layer's coordinate buffer.
TEST_F(GlMeshDrawTest, SecondLayerUsesItsOwnCoordinates)
{
    for (Path path : {Path::Render, Path::Smooth})
    {
        SCOPED_TRACE(NameOf(path));
        SetUp();
        UseBuffers();
        auto white = PendingSolid(Device(), 255, 255, 255);
        auto halves = HalvesTexture(Device());
        auto mesh = Mesh(9, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, EKRenderElement::RF_TEXTURED,
                         EKColor3(1.0f, 1.0f, 1.0f));
        // Set 0 points at the black texel and set 1 at the green one. White times green gives
        // green; if the second layer read the first set, the quad would come out black.
        AddCoordinates(*mesh, 0.25f, 0.5f);
        AddCoordinates(*mesh, 0.75f, 0.5f);
        AddLayer(*mesh, white.get(), 0);
        AddLayer(*mesh, halves.get(), 1);
        Draw(Device(), path, *mesh);
        EXPECT_TRUE(PixelNear(150, 150, 0, 255, 0));
        ExpectCleanedUp();
        // ExpectCleanedUp saw unit 0 only. Both selectors then have to be back at unit 0, because
        // later texture calls act on whichever unit is selected.
        glActiveTexture(GL_TEXTURE1);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        EXPECT_EQ(IntegerOf(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    }
}

TEST_F(GlMeshDrawTest, EntityColoursWithPartialOpacityBlendOverAnUntexturedUnit)
{
    std::unique_ptr<EKTextureGL> other = PendingSolid(Device(), 9, 9, 9);
    other->LoadTexture((unsigned char)1);
    ASSERT_NE(other->GetBindID(), 0u);
    // The draw has to give the same pixels and put the binding back whether or not a texture was
    // bound; the dark texels (9, 9, 9) would show if they were multiplied in.
    for (GLuint before : {0u, other->GetBindID()})
    {
        SCOPED_TRACE(testing::Message() << "texture " << before << " bound before");
        SetUp();
        // The blue background makes blending visible: half of red over half of blue gives about
        // (128, 0, 127).
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, before);
        auto mesh = Triangle(0.0f, 0.0f, 0.5f, EKRenderElement::RF_DIFFUSE_COLORS);
        SetVertexColours(*mesh, kRed);
        mesh->m_fOpacity = 0.5f;
        Device().RenderEntity(mesh.get());
        EXPECT_TRUE(CentroidNear(0.0f, 0.0f, 0.5f, 128, 0, 127));
        EXPECT_TRUE(PixelNear(20, 280, 0, 0, 255));
        EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), (GLint)before);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);
        ExpectCleanedUp();
    }
}

TEST_F(GlMeshDrawTest, EntityColourScalesTheVertexColours)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto mesh = Triangle(0.0f, 0.0f, 0.5f, EKRenderElement::RF_DIFFUSE_COLORS | EKRenderElement::RF_CONSTANT_COLOR,
                         EKColor3(0.5f, 1.0f, 1.0f, 1.0f));
    // With all bits set each channel is full, whatever the channel order. The entity colour then
    // halves red to 128 and leaves green and blue at 255.
    SetVertexColours(*mesh, 0xFFFFFFFFu);
    Device().RenderEntity(mesh.get());
    EXPECT_TRUE(CentroidNear(0.0f, 0.0f, 0.5f, 128, 255, 255));
    ExpectCleanedUp();
}

TEST_F(GlMeshDrawTest, MaterialWithoutAmbientLightsWithHalfItsDiffuse)
{
    auto mesh = Triangle(0.0f, 0.0f, 0.5f, EKRenderElement::RF_NORMALS | EKRenderElement::RF_MATERIAL);
    AddNormals(*mesh);
    auto* material = new EKMaterial;
    material->SetDiffuse(0.8f, 0.4f, 0.2f, 1.0f);
    // Ambient is black, so half the diffuse takes its place: 0.8, 0.4, 0.2 become 0.4, 0.2, 0.1.
    // The diffuse itself arrives scaled by 0.7, so 0.8 gives 0.56.
    material->SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    material->SetSpecular(0.1f, 0.1f, 0.1f, 1.0f);
    // Fixed-function GL accepts a shininess from 0 to 128 and refuses more with an error, so 500
    // has to be cut to 128 before it is passed on.
    material->SetShininess(500.0f);
    mesh->m_pMaterial = material;
    Device().RenderEntity(mesh.get());

    GLfloat ambient[4], diffuse[4], emission[4], shininess = 0.0f;
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    const float wantAmbient[3] = {0.4f, 0.2f, 0.1f};
    const float wantDiffuse[3] = {0.56f, 0.28f, 0.14f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(ambient[i], wantAmbient[i], 1e-5);
        EXPECT_NEAR(diffuse[i], wantDiffuse[i], 1e-5);
        EXPECT_NEAR(emission[i], 0.0f, 1e-6);
    }
    EXPECT_NEAR(diffuse[3], 1.0f, 1e-6);
    EXPECT_NEAR(shininess, 128.0f, 1e-4);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Lighting outlives the draw, so the test switches it off itself.
    glDisable(GL_LIGHTING);
    ExpectCleanedUp();
}

TEST_F(GlMeshDrawTest, FaceCountsFollowThePrimitiveTable)
{
    struct Case
    {
        int kind;
        bool indexed;
        unsigned count;
        GLenum primitive;
        uint32_t faces;
    };
    // Points count 2 faces each, triangles count / 3, strips and fans count - 2, quad strips
    // (count - 2) / 2 and quads count / 4, rounded down: 10 indices give 3 triangles and 9
    // vertices give 2 quads. Lines and polygons add none. Kinds 7 and 0 fall back to GL_TRIANGLES
    // with no faces. In the last row 1 - 2 would wrap round in unsigned arithmetic, so the result
    // has to be held at 0.
    const Case cases[] = {
        {1, false, 10, GL_POINTS, 20},        {1, true, 10, GL_POINTS, 6},
        {2, false, 10, GL_LINES, 0},          {3, false, 10, GL_LINE_STRIP, 0},
        {4, false, 9, GL_TRIANGLES, 3},       {4, true, 10, GL_TRIANGLES, 3},
        {5, true, 12, GL_TRIANGLE_STRIP, 10}, {6, false, 7, GL_TRIANGLE_FAN, 5},
        {8, true, 12, GL_QUAD_STRIP, 5},      {9, false, 9, GL_QUADS, 2},
        {10, false, 6, GL_POLYGON, 0},        {7, false, 9, GL_TRIANGLES, 0},
        {0, false, 9, GL_TRIANGLES, 0},       {5, true, 1, GL_TRIANGLE_STRIP, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.indexed ? " indexed " : " ") << c.count);
        EKRenderElement mesh(c.indexed ? 1 : 0, c.kind, 0, 0);
        // Points count their vertices (3 here) even when indexed; the other kinds their indices.
        mesh.SetVertexNum(c.indexed ? 3 : c.count);
        if (c.indexed)
            mesh.SetIndexNum(c.count);
        Device().EndFrame();
        // GetInnerDrawType adds the faces itself, so nothing has to be drawn; the EndFrame before
        // it drops the count of the previous row.
        EXPECT_EQ(Device().GetInnerDrawType(mesh), c.primitive);
        EXPECT_EQ(Device().GetFaceCount(), c.faces);
    }
}

TEST_F(GlMeshDrawTest, FrameBracketsSetTheFlagAndEndFrameResetsTheFaceCount)
{
    Device().EndFrame();
    Device().BeginFrame();
    EXPECT_TRUE(Device().IsBeginFrame());
    auto mesh = Triangle(0.0f, 0.0f, 0.5f);
    Device().Render(*mesh);
    Device().RenderEntity(mesh.get());
    EXPECT_EQ(Device().GetFaceCount(), 2u);
    Device().EndFrame();
    EXPECT_EQ(Device().GetFaceCount(), 0u);
    EXPECT_FALSE(Device().IsBeginFrame());
}

TEST_F(GlMeshDrawTest, EmptyMeshesDrawNothing)
{
    Device().EndFrame();
    // No vertices are set, so the draws have to return before they add to the face count.
    EKRenderElement empty(0, 4, EKRenderElement::RF_CONSTANT_COLOR, 0);
    Device().Render(empty);
    Device().RenderEntity(&empty);
    Device().RenderEntity(nullptr);
    Device().RenderNormalElement(&empty);
    Device().RenderSmoothNormalElement(&empty);
    // Indexed without any index list.
    auto mesh = Triangle(0.0f, 0.0f, 0.5f);
    // The vertices are there but no index list is, so the draw must give up rather than fall back
    // to the plain vertex order, which would paint the centre.
    mesh->m_bIndexed = 1;
    Device().Render(*mesh);
    Device().RenderNormalElement(mesh.get());
    EXPECT_TRUE(PixelNear(150, 140, 0, 0, 0));
    EXPECT_EQ(Device().GetFaceCount(), 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlMeshDrawTest, DisplayListsAreCalledAndDeleted)
{
    const GLuint list = glGenLists(1);
    // GL_COMPILE only records, so the rectangle appears when CallList runs the list and not
    // before.
    glNewList(list, GL_COMPILE);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
    glEndList();
    Device().CallList((int)list);
    EXPECT_TRUE(PixelNear(150, 150, 0, 255, 0));
    Device().DeleteList((int)list);
    EXPECT_FALSE(glIsList(list));
}

} // namespace
