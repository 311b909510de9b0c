// Points, textured quads, boxes, axes, grids and the globe rectangle, read back through GL
// feedback or pixels.
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "ekbbox.h"
#include "ekmath.h"
#include "ekrect.h"
#include "ekrenderelement.h"
#include "gldevicefixture.h"
#include "glfeedbackparse.h"
#include "gltesttexture.h"

using namespace EKC;

namespace {

// A feedback vertex mapped back to world coordinates.
struct WorldVertex
{
    EKVec3d point;
    std::array<float, 4> colour;
};

struct WorldPrimitive
{
    GLenum token; // GL_POINT_TOKEN, GL_LINE_TOKEN (also for resets) or GL_POLYGON_TOKEN
    std::vector<WorldVertex> vertices;
};

class PrimitiveTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        Ortho(15.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glPointSize(1.0f);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // World cube of half size s onto the 300 x 300 window, so feedback maps back to world.
    void Ortho(double s)
    {
        m_dHalf = s;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-s, s, -s, s, -s, s);
        glMatrixMode(GL_MODELVIEW);
    }

    EKVec3d ToWorld(const FeedbackVertex& v) const
    {
        const double s = m_dHalf;
        return EKVec3d(v.x / kSize * 2.0 * s - s, v.y / kSize * 2.0 * s - s, s * (1.0 - 2.0 * v.z));
    }

    template <typename Draw>
    std::vector<WorldPrimitive> Primitives(Draw draw)
    {
        std::vector<WorldPrimitive> result;
        for (const FeedbackShape& shape : ParseFeedback(Feedback(draw)))
        {
            if (shape.token == 0)
            {
                ADD_FAILURE() << "unexpected feedback token";
                break;
            }
            WorldPrimitive primitive{shape.token, {}};
            for (const FeedbackVertex& v : shape.vertices)
                primitive.vertices.push_back({ToWorld(v), {v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]}});
            result.push_back(primitive);
        }
        return result;
    }

    double m_dHalf = 15.0;
};

testing::AssertionResult Near(const EKVec3d& actual, const EKVec3d& expected, double tolerance = 1e-3)
{
    if ((actual - expected).Length() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Corner indices of a point of the box (0, 0, 0)-(1, 2, 3), or -1.
int CornerOf(const EKVec3d& p, const std::array<EKVec3d, 8>& corners)
{
    for (int i = 0; i < 8; ++i)
        if ((p - corners[i]).Length() < 1e-3)
            return i;
    return -1;
}

TEST_F(PrimitiveTest, BoxOutlineDrawsEveryEdgeTwiceWithAnAlphaFloor)
{
    const EKBBox box(EKVec3d(0, 0, 0), EKVec3d(1, 2, 3));
    const auto corners = box.GetCorners();
    struct Case
    {
        float alpha;
        float shown;
    } cases[] = {{0.0f, 0.1f}, {0.05f, 0.1f}, {0.6f, 0.6f}};
    for (const Case& c : cases)
    {
        const auto lines = Primitives([&] { Device().RenderBoundingBox(box, c.alpha); });
        ASSERT_EQ(lines.size(), 24u) << c.alpha;
        std::map<std::pair<int, int>, int> edges;
        for (const WorldPrimitive& line : lines)
        {
            ASSERT_EQ(line.token, (GLenum)GL_LINE_TOKEN);
            EXPECT_NEAR(line.vertices[0].colour[3], c.shown, 1e-3) << c.alpha;
            EXPECT_FLOAT_EQ(line.vertices[0].colour[2], 0.0f);
            int a = CornerOf(line.vertices[0].point, corners);
            int b = CornerOf(line.vertices[1].point, corners);
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // A box edge: the two corners differ on exactly one axis.
            const EKVec3d d = corners[a] - corners[b];
            EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1) << a << "-" << b;
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
        EXPECT_EQ(edges.size(), 12u);
        for (const auto& edge : edges)
            EXPECT_EQ(edge.second, 2) << edge.first.first << "-" << edge.first.second;
    }
}

TEST_F(PrimitiveTest, TranslucentBoxHasFacesOutlinesAndAxesOfTheLargestExtent)
{
    const EKBBox box(EKVec3d(0, 0, 0), EKVec3d(1, 2, 3));
    const auto primitives = Primitives([&] { Device().RenderBoundingBox(box); });
    // The six faces come first; the driver may hand them back as quads or split into triangles.
    size_t faces = 0;
    while (faces < primitives.size() && primitives[faces].token == GL_POLYGON_TOKEN)
    {
        EXPECT_EQ(primitives[faces].vertices[0].colour[1], 1.0f);
        EXPECT_NEAR(primitives[faces].vertices[0].colour[3], 0.3f, 1e-3);
        ++faces;
    }
    EXPECT_TRUE(faces == 6 || faces == 12) << faces;
    ASSERT_EQ(primitives.size() - faces, 24u + 3u);
    for (size_t i = faces; i < faces + 24; ++i)
        EXPECT_EQ(primitives[i].vertices[0].colour, (std::array<float, 4>{1, 1, 0, 1})) << i;
    const EKVec3d centre(0.5, 1, 1.5);
    const EKVec3d tips[3] = {EKVec3d(3, 0, 0), EKVec3d(0, 3, 0), EKVec3d(0, 0, 3)};
    for (int k = 0; k < 3; ++k)
    {
        const WorldPrimitive& axis = primitives[faces + 24 + k];
        EXPECT_TRUE(Near(axis.vertices[0].point, centre));
        EXPECT_TRUE(Near(axis.vertices[1].point, centre + tips[k]));
        EXPECT_EQ(axis.vertices[0].colour[k], 1.0f);
    }
}

TEST_F(PrimitiveTest, FullScreenTextureReplacesBothMatrices)
{
    auto texture = SolidTexture(Device(), {0, 0, 255, 255});
    glEnable(GL_TEXTURE_2D);
    texture->BindTexture();
    Device().RenderTexture(kSize, kSize);
    glDisable(GL_TEXTURE_2D);
    for (int xy : {0, 150, kSize - 1})
        EXPECT_TRUE(PixelNear(xy, xy, 0, 0, 255)) << xy;
    const auto projection = DoublesOf(GL_PROJECTION_MATRIX, 16);
    EXPECT_NEAR(projection[0], 2.0 / kSize, 1e-9);
    EXPECT_NEAR(projection[12], -1.0, 1e-9);
    EXPECT_EQ(DoublesOf(GL_MODELVIEW_MATRIX, 16)[0], 1.0);
}

TEST_F(PrimitiveTest, GridHasALineAtEveryStepBothWays)
{
    const auto lines = Primitives([&] { Device().RenderPlain3DGrid(10.0, 4, EKColor3(0.2f, 0.4f, 0.6f), 1.0f); });
    ASSERT_EQ(lines.size(), 10u);
    for (int i = 0; i < 5; ++i)
    {
        const double at = -10.0 + 5.0 * i;
        EXPECT_TRUE(Near(lines[i].vertices[0].point, EKVec3d(-10, at, 0)));
        EXPECT_TRUE(Near(lines[i].vertices[1].point, EKVec3d(10, at, 0)));
        EXPECT_TRUE(Near(lines[5 + i].vertices[0].point, EKVec3d(at, -10, 0)));
        EXPECT_TRUE(Near(lines[5 + i].vertices[1].point, EKVec3d(at, 10, 0)));
    }
    EXPECT_NEAR(lines[0].vertices[0].colour[1], 0.4f, 1e-3);
}

TEST_F(PrimitiveTest, CornerBracketsAreQuarterEdgesPointingInwards)
{
    Ortho(2.0);
    const EKBBox cube(EKVec3d(0, 0, 0), EKVec3d(1, 1, 1));
    const auto corners = cube.GetCorners();
    const auto lines = Primitives([&] { Device().RenderBBoxCornerLine(cube, EKColor3(1, 0, 1)); });
    ASSERT_EQ(lines.size(), 24u);
    std::map<int, std::set<int>> axesAtCorner;
    for (const WorldPrimitive& line : lines)
    {
        const EKVec3d from = line.vertices[0].point;
        const EKVec3d d = line.vertices[1].point - from;
        EXPECT_NEAR(d.Length(), 0.25, 1e-3);
        const int corner = CornerOf(from, corners);
        ASSERT_GE(corner, 0);
        const EKVec3d inside = line.vertices[1].point;
        EXPECT_TRUE(inside.x > -1e-3 && inside.x < 1 + 1e-3 && inside.y > -1e-3 && inside.y < 1 + 1e-3);
        axesAtCorner[corner].insert(std::fabs(d.x) > 0.1 ? 0 : std::fabs(d.y) > 0.1 ? 1 : 2);
    }
    ASSERT_EQ(axesAtCorner.size(), 8u);
    for (const auto& corner : axesAtCorner)
        EXPECT_EQ(corner.second.size(), 3u) << "corner " << corner.first;
}

TEST_F(PrimitiveTest, AxesFigureHasArrowsAndLetters)
{
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        EKVec3d origin;
        double length;
    } cases[] = {
        {"plain axis", [] { Device().RenderPlain3DAxis(4.0, 0.25); }, EKVec3d(0, 0, 0), 4.0},
        {"box centre", [] { Device().RenderBBoxCenterAxisLine(EKBBox(EKVec3d(0, 0, 0), EKVec3d(4, 6, 8))); },
         EKVec3d(2, 3, 4), 4.0},
        // A flat box: axes of length 0, letters collapsed onto the centre.
        {"flat box", [] { Device().RenderBBoxCenterAxisLine(EKBBox(EKVec3d(0, 0, 1), EKVec3d(4, 6, 1))); },
         EKVec3d(2, 3, 1), 0.0},
    };
    for (const Case& c : cases)
    {
        const auto lines = Primitives(c.draw);
        ASSERT_EQ(lines.size(), 17u) << c.name;
        // X in green, Y in (0, 0.5, 1), Z in red; each starts with its axis from the origin.
        const struct
        {
            size_t first, count;
            std::array<float, 3> colour;
            EKVec3d tip;
        } axes[] = {{0, 5, {0, 1, 0}, EKVec3d(c.length, 0, 0)},
                    {5, 6, {0, 0.5f, 1}, EKVec3d(0, c.length, 0)},
                    {11, 6, {1, 0, 0}, EKVec3d(0, 0, c.length)}};
        for (const auto& axis : axes)
        {
            for (size_t i = axis.first; i < axis.first + axis.count; ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(lines[i].vertices[0].colour[k], axis.colour[k], 1e-3) << c.name << " line " << i;
            EXPECT_TRUE(Near(lines[axis.first].vertices[0].point, c.origin)) << c.name;
            EXPECT_TRUE(Near(lines[axis.first].vertices[1].point, c.origin + axis.tip)) << c.name;
        }
        if (c.length == 0.0)
        {
            for (const WorldPrimitive& line : lines)
                EXPECT_TRUE(Near(line.vertices[1].point, c.origin)) << c.name;
        }
    }
}

TEST_F(PrimitiveTest, HighlightedPointIsDrawnAgainInRedOverTheDepthBuffer)
{
    // Depth 0 everywhere hides the list; only the highlighted point clears it.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glPointSize(5.0f);
    double points[9] = {-5, 0, 0, 0, 0, 0, 5, 0, 0};
    const uint32_t faces = Device().GetFaceCount();
    Device().RenderSimplePoint(points, 3, 0, 2);
    EXPECT_EQ(Device().GetFaceCount() - faces, 6u);
    EXPECT_TRUE(PixelNear(200, 150, 255, 0, 0));
    EXPECT_TRUE(PixelNear(100, 150, 0, 0, 0));
    EXPECT_TRUE(PixelNear(150, 150, 0, 0, 0));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

TEST_F(PrimitiveTest, ElementQuadKeepsARotationOnlyWhenAsked)
{
    auto texture = SolidTexture(Device(), {255, 0, 0, 255});
    EKRenderElement quad;
    quad.SetVertexNum(4);
    const double corners[4][2] = {{5, 5}, {-5, 5}, {5, -5}, {-5, -5}};
    for (int i = 0; i < 4; ++i)
        quad.SetVertexValue(i, corners[i][0], corners[i][1], 0);
    float* coords = new float[8]{1, 1, 0, 1, 1, 0, 0, 0};
    quad.AddTexCoordUnit(coords, 4, 1, 0, 2);
    quad.AddTextureUnit(texture.get(), 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 1.0f, 0);
    quad.m_nRenderFlags = EKRenderElement::RF_TEXTURED | EKRenderElement::RF_CONSTANT_COLOR;
    quad.m_Color = EKColor3(1, 1, 1, 1);

    struct Case
    {
        double rotation;
        std::vector<GLdouble> modelView;
    } cases[] = {{0.0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                 {90.0, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    for (const Case& c : cases)
    {
        SetUp();
        const uint32_t faces = Device().GetFaceCount();
        Device().RenderTexturePoint(&quad, c.rotation);
        EXPECT_EQ(Device().GetFaceCount() - faces, 2u);
        const auto modelView = DoublesOf(GL_MODELVIEW_MATRIX, 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(modelView[i], c.modelView[i], 1e-6) << c.rotation << " element " << i;
        EXPECT_TRUE(PixelNear(150, 150, 255, 0, 0)) << c.rotation;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }

    EKRenderElement empty;
    const uint32_t faces = Device().GetFaceCount();
    Device().RenderTexturePoint(&empty, 0.0);
    Device().RenderTexturePoint(nullptr, 0.0);
    EXPECT_EQ(Device().GetFaceCount(), faces);
}

TEST_F(PrimitiveTest, GlyphQuadModulatesItsTextureByTheColour)
{
    auto texture = SolidTexture(Device(), {255, 255, 255, 255});
    float vertices[12] = {5, 5, 0, -5, 5, 0, 5, -5, 0, -5, -5, 0};
    float coords[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    const uint32_t faces = Device().GetFaceCount();
    Device().RenderTexturePoint(vertices, coords, texture.get(), EKColor3(0, 1, 0, 1), 0.0);
    EXPECT_EQ(Device().GetFaceCount() - faces, 2u);
    EXPECT_TRUE(PixelNear(150, 150, 0, 255, 0));
    EXPECT_TRUE(PixelNear(250, 150, 0, 0, 0));
    const auto colour = FloatsOf(GL_CURRENT_COLOR, 4);
    EXPECT_EQ(colour, std::vector<GLfloat>({1, 1, 1, 1}));
}

TEST_F(PrimitiveTest, TexturedBoxShowsItsSidesUprightAndSkipsNullTextures)
{
    // Looking from -y at the y0 side: world z is screen up.
    glRotated(-90.0, 1.0, 0.0, 0.0);
    auto lowRedHighBlue = MakeTexture(Device(), 1, 2, {{255, 0, 0, 255}, {0, 0, 255, 255}});
    EKTexture* textures[4] = {lowRedHighBlue.get(), nullptr, nullptr, nullptr};
    Device().RenderBoundingBox(EKBBox(EKVec3d(-5, -5, -5), EKVec3d(5, 5, 5)), textures);
    EXPECT_TRUE(PixelNear(150, 110, 255, 0, 0));
    EXPECT_TRUE(PixelNear(150, 190, 0, 0, 255));
    EXPECT_TRUE(PixelNear(150, 250, 0, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(PrimitiveTest, PickRayRunsBlueToGreenAndLeavesPointSizeTen)
{
    const auto primitives =
        Primitives([&] { Device().DrawRadia(EKVec3d(-5, 0, 0), EKVec3d(5, 0, 0), EKVec3d(1, 2, 0)); });
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].token, (GLenum)GL_LINE_TOKEN);
    EXPECT_EQ(primitives[0].vertices[0].colour, (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(primitives[0].vertices[1].colour, (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(primitives[1].token, (GLenum)GL_POINT_TOKEN);
    EXPECT_TRUE(Near(primitives[1].vertices[0].point, EKVec3d(1, 2, 0)));
    EXPECT_EQ(primitives[1].vertices[0].colour, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(FloatsOf(GL_POINT_SIZE, 1)[0], 10.0f);
}

TEST_F(PrimitiveTest, ViewRangeIsAClosedStripOnTheEarthSphere)
{
    Ortho(7.0e6);
    const EKRect2d range(100.0, 40.0, 110.0, 30.0);
    const auto lines = Primitives([&] { Device().RenderViewRange(range); });
    ASSERT_EQ(lines.size(), 4u);
    const double r = 6378137.0;
    const EKVec3d expected[5] = {EKMath::SphericalToCartesianD(100, 40, r), EKMath::SphericalToCartesianD(100, 30, r),
                                 EKMath::SphericalToCartesianD(110, 30, r), EKMath::SphericalToCartesianD(110, 40, r),
                                 EKMath::SphericalToCartesianD(100, 40, r)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(lines[i].vertices[0].point, expected[i], 100.0)) << i;
        EXPECT_TRUE(Near(lines[i].vertices[1].point, expected[i + 1], 100.0)) << i;
    }
}

TEST_F(PrimitiveTest, SpritePointsCountFacesAndRestoreState)
{
    auto texture = SolidTexture(Device(), {255, 255, 0, 255});
    texture->BindTexture();
    glPointSize(4.0f);
    double points[6] = {-5, 0, 0, 5, 0, 0};
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    const uint32_t faces = Device().GetFaceCount();
    Device().RenderSpritePoint(points, 2, 1, attenuation, 1);
    EXPECT_EQ(Device().GetFaceCount() - faces, 4u);
    // The highlighted sprite is twice as large: 8 pixels across.
    EXPECT_TRUE(PixelNear(100, 150, 255, 255, 0));
    EXPECT_TRUE(PixelNear(100 + 3, 150, 0, 0, 0));
    EXPECT_TRUE(PixelNear(200 + 3, 150, 255, 255, 0));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(FloatsOf(GL_POINT_SIZE, 1)[0], 4.0f);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace
