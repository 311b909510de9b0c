// Polygon extrusion: ring preparation, the meshes of walls, roof and floor, heights, placement,
// and index widths, read back from the saved model files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <proj.h>

#include "ekextrudebuilder.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekmaterial.h"
#include "eksimplemesh.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Extrudes small polygons with EKExtrudeBuilder, reads the saved model back and compares its
// meshes, materials and position. ConvertPolygonToModel writes the file, ScTest::ReadModel loads
// it, and the fixture's helpers pick out meshes, vertices and heights. The meshes of a ring come
// in a fixed order, floor if asked for, wall quads, wall strip, roof, and the tests index them by
// it. Three different colours show which part a material belongs to.
const EKColor3 kWall(1.0f, 0.0f, 0.0f, 1.0f);
const EKColor3 kFloor(0.0f, 1.0f, 0.0f, 1.0f);
const EKColor3 kRoof(0.0f, 0.0f, 1.0f, 1.0f);

class ScExtrude : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    EKString Path(const std::string& name) const { return (m_dir.path().toStdString() + "/" + name).c_str(); }

    // Creates the file as well as naming it. Its bytes are no picture, so a builder that had to
    // decode a texture, and not just copy it, would fail on them.
    EKString Image(const std::string& name) const
    {
        const EKString path = Path(name);
        QFile file(path.Cstr());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a picture");
        return path;
    }

    static EKTextureParam Texture(const EKString& path, float u, float v)
    {
        EKTextureParam texture;
        texture.SetTexturePath(path);
        texture.SetUSize(u);
        texture.SetVSize(v);
        return texture;
    }

    // The reference points into the model, so the model must outlive it.
    static const EKSimpleMesh& Mesh(const EKGeoModel& model, int i) { return *model.GetMeshArray()[i]; }
    static EKPoint3d Vertex(const EKSimpleMesh& mesh, uint32_t i)
    {
        // Positions are packed as x, y, z floats, three per vertex.
        const float* v = mesh.GetVertices() + 3 * i;
        return EKPoint3d(v[0], v[1], v[2]);
    }
    static std::vector<float> Heights(const EKSimpleMesh& mesh)
    {
        std::vector<float> z;
        for (uint32_t i = 0; i < mesh.GetVerticesCount(); ++i)
            z.push_back(mesh.GetVertices()[3 * i + 2]);
        return z;
    }

    // gtest builds a new fixture for each test, so a projection set on this builder does not reach
    // the next one.
    EKExtrudeBuilder builder;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScExtrude, RingsArePreparedIntoClosedPrisms)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint3d> points;
    };
    // Both inputs come down to three distinct corners. The first repeats its start as the closing
    // point; the second has a corner 1e-11 from its neighbour, which is merged, and is closed by
    // the builder. One set of expectations therefore serves both.
    const Case cases[] = {
        {"closed triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"neighbours equal within 1e-10", {{0, 0, 0}, {10, 0, 0}, {10, 1e-11, 0}, {0, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EKString path = Path("prism.gcm");
        builder.ConvertPolygonToModel(path, c.points.data(), int(c.points.size()), 5.0, false, false, kWall, kFloor,
                                      kRoof);
        auto model = ScTest::ReadModel(path);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetMeshArray().GetSize(), 2); // strip and roof
        // The closed ring has 4 points, once at the bottom and once at the top. Its 3 sides take
        // two triangles each, 3 × 2 × 3 = 18 indexes.
        EXPECT_EQ(Mesh(*model, 0).GetVerticesCount(), 8u);
        EXPECT_EQ(Mesh(*model, 0).GetIndexsCount(), 18u);
        // The roof keeps the closing point as a vertex, but its one triangle does not need it.
        EXPECT_EQ(Mesh(*model, 1).GetVerticesCount(), 4u);
        EXPECT_EQ(Mesh(*model, 1).GetIndexsCount(), 3u);
        EXPECT_EQ(Mesh(*model, 0).GetVertexOptions(), 0x81);
        // Vertices lie around the centre of the bounds, the ring closed on its first point.
        EXPECT_EQ(Vertex(Mesh(*model, 0), 0), EKPoint3d(-5, -5, 0));
        // Bottom vertices come first, then the top ones in the same order: number 3 closes the
        // bottom ring and number 7 = 3 + 4 lies above it.
        EXPECT_EQ(Vertex(Mesh(*model, 0), 3), EKPoint3d(-5, -5, 0));
        EXPECT_EQ(Vertex(Mesh(*model, 0), 7), EKPoint3d(-5, -5, 5));
    }
}

TEST_F(ScExtrude, TexturedRingGetsFloorQuadsStripAndRoof)
{
    const std::vector<EKPoint3d> square = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    EKArray<EKTextureParam> walls;
    // Five textures for four sides, so the last one must stay unused. U grows from 2 to 6, which
    // tells the textures apart by their coordinates.
    for (int i = 0; i < 5; ++i)
        walls.Add(Texture(Image("wall" + std::to_string(i) + ".png"), 2.0f + i, 3.0f));
    const EKString path = Path("house/house.gcm");
    // Creates the model's own folder; the "tex" folder beneath it is left to the builder.
    ASSERT_TRUE(QDir().mkpath(QString(Path("house").Cstr())));
    builder.ConvertPolygonToModel(path, square.data(), 4, 6.0, false, true, kWall, kFloor, kRoof, walls,
                                  Texture(Image("floor.png"), 1, 1), Texture(Image("roof.png"), 4, 2), "tex");
    auto model = ScTest::ReadModel(path);
    ASSERT_NE(model, nullptr);
    // A floor, three quads, a strip for the fourth side and a roof.
    ASSERT_EQ(model->GetMeshArray().GetSize(), 6);
    ASSERT_EQ(model->GetMaterialArray().GetSize(), 6);
    const char* const textures[] = {"floor.png", "wall0.png", "wall1.png", "wall2.png", "wall3.png", "roof.png"};
    const EKColor3 colours[] = {kFloor, kWall, kWall, kWall, kWall, kRoof};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Mesh(*model, i).GetMaterialID(), i);
        EXPECT_EQ(Mesh(*model, i).GetVertexOptions(), 0x83);
        const EKMaterial& material = *model->GetMaterialArray()[i];
        EXPECT_EQ(std::string(EKFile::GetName(material.GetTexPath()).Cstr()), textures[i]);
        EXPECT_TRUE(material.GetDiffuse() == colours[i]);
        EXPECT_TRUE(QFile::exists(QString(Path(std::string("house/tex/") + textures[i]).Cstr())));
    }
    // Quads: four vertices, the image repeated U times along and V times up the side.
    for (int q = 1; q <= 3; ++q) {
        const EKSimpleMesh& quad = Mesh(*model, q);
        ASSERT_EQ(quad.GetVerticesCount(), 4u);
        // Quad q carries wall texture q - 1, so U is 2, 3 and 4 in turn.
        const float u = 2.0f + (q - 1);
        const std::vector<float> uv(quad.GetTexCoords(), quad.GetTexCoords() + 8);
        // The order is the two bottom corners, then the two top ones, each pair along the side.
        EXPECT_EQ(uv, (std::vector<float>{0, 0, u, 0, 0, 3, u, 3}));
    }
    // The strip covers the last side only; u follows the distance along it.
    const EKSimpleMesh& strip = Mesh(*model, 4);
    ASSERT_EQ(strip.GetVerticesCount(), 4u);
    EXPECT_FLOAT_EQ(strip.GetTexCoords()[0], 0.0f);
    // The strip uses the fourth texture, whose U is 2 + 3 = 5. This is u of the second bottom
    // vertex; element 5 below is v of the first top vertex.
    EXPECT_FLOAT_EQ(strip.GetTexCoords()[2], 5.0f);
    EXPECT_FLOAT_EQ(strip.GetTexCoords()[1], 0.0f);
    EXPECT_FLOAT_EQ(strip.GetTexCoords()[5], 3.0f);
}

TEST_F(ScExtrude, StripCoordinatesFollowTheRingAndAFlatRingDividesByOne)
{
    // Sides of 3, 4 and 5: u at the corners 0, 3, 7 and 12 of 12 (times U = 6).
    const std::vector<EKPoint3d> triangle = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    EKArray<EKTextureParam> walls;
    walls.Add(Texture(Image("wall.png"), 6.0f, 2.0f));
    const EKString path = Path("strip.gcm");
    builder.ConvertPolygonToModel(path, triangle.data(), 3, 0.0, false, false, kWall, kFloor, kRoof, walls,
                                  EKTextureParam(), EKTextureParam(), "");
    auto model = ScTest::ReadModel(path);
    ASSERT_NE(model, nullptr);
    const EKSimpleMesh& strip = Mesh(*model, 0);
    ASSERT_EQ(strip.GetVerticesCount(), 8u);
    // Distance along the ring over its length of 12, times U: 3 / 12 × 6 = 1.5, 7 / 12 × 6 = 3.5,
    // and 6 at the closing point. That point needs its own vertex, because the first corner
    // already has u = 0.
    const float expected[] = {0.0f, 1.5f, 3.5f, 6.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(strip.GetTexCoords()[2 * i], expected[i]) << i;
        // The top vertices, four further on, share the u of the bottom ones below them.
        EXPECT_FLOAT_EQ(strip.GetTexCoords()[2 * (i + 4)], expected[i]) << i;
        // Height range 0: v = (z - zmin) × V / 1.
        EXPECT_FLOAT_EQ(strip.GetTexCoords()[2 * i + 1], 0.0f);
    }
    // Only the walls have a texture, so the roof keeps the vertex options of an untextured mesh.
    EXPECT_EQ(Mesh(*model, 1).GetVertexOptions(), 0x81);
}

TEST_F(ScExtrude, HeightsSetTheRoofAndTheRange)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint3d> points;
        double height;
        bool absolute;
        std::vector<float> roof;
        double zmin, zmax;
    };
    // With an absolute height the roof is flat at 10 although the corners lie at 0, 1 and 2, and
    // the range starts at the lowest corner. A negative relative height puts the roof below the
    // base, so it becomes the minimum. Four roof values stand for three corners and the closing
    // point.
    const Case cases[] = {
        {"absolute", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}, 10.0, true, {10, 10, 10, 10}, 0.0, 10.0},
        {"relative, negative", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -5.0, false, {-5, -5, -5, -5}, -5.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EKString path = Path("h.gcm");
        builder.ConvertPolygonToModel(path, c.points.data(), 3, c.height, c.absolute, false, kWall, kFloor, kRoof);
        auto model = ScTest::ReadModel(path);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Heights(Mesh(*model, 1)), c.roof);
        EXPECT_NEAR(model->GetBBox().GetMinimum().z, c.zmin, 1e-9);
        EXPECT_NEAR(model->GetBBox().GetMaximum().z, c.zmax, 1e-9);
    }
}

TEST_F(ScExtrude, PolygonRingsTakeTheirOwnOrTheLastHeight)
{
    EKGeoPolygon3D polygon;
    for (int r = 0; r < 4; ++r) {
        const double x = r * 10.0;
        const EKPoint3d ring[] = {{x, 0, 0}, {x + 5, 0, 0}, {x + 5, 5, 0}, {x, 5, 0}, {x, 0, 0}};
        polygon.AddSub(ring, 5);
    }
    // Two heights for four rings: the third and fourth have none of their own and fall back on 7.
    EKArray<double> heights;
    heights.Add(3.0);
    heights.Add(7.0);
    const EKString path = Path("rings.gcm");
    builder.ConvertPolygonToModel(path, &polygon, heights, true, false, kWall, kFloor, kRoof);
    auto model = ScTest::ReadModel(path);
    ASSERT_NE(model, nullptr);
    // Each ring adds a strip and a roof, so the roof of ring r is mesh 2r + 1.
    ASSERT_EQ(model->GetMeshArray().GetSize(), 8);
    const float expected[] = {3, 7, 7, 7};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Heights(Mesh(*model, 2 * r + 1)), std::vector<float>(5, expected[r])) << r;
    // The rings together span x from 0 to 35 and share one origin, the centre at 17.5. Centring
    // each ring by itself would stack them on top of each other.
    EXPECT_NEAR(model->GetBBox().GetMinimum().x, -17.5, 1e-9);
    EXPECT_NEAR(model->GetBBox().GetMaximum().x, 17.5, 1e-9);

    // Every ring degenerate: nothing is made, not even the texture folder.
    EKGeoPolygon3D degenerate;
    // Without its closing point only two corners remain, too few for a face.
    const EKPoint3d line[] = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    degenerate.AddSub(line, 3);
    const EKString none = Path("none/none.gcm");
    builder.ConvertPolygonToModel(none, &degenerate, heights, true, false, kWall, kFloor, kRoof, EKArray<EKTextureParam>(),
                                  EKTextureParam(), EKTextureParam(), "tex");
    EXPECT_FALSE(QFile::exists(QString(none.Cstr())));
    EXPECT_FALSE(QFile::exists(QString(Path("none/tex").Cstr())));
}

TEST_F(ScExtrude, PlacementFollowsTheKindOfCoordinates)
{
    // Projected: UTM 50N, the origin (the centre) inverted through PROJ.
    const std::vector<EKPoint3d> utm = {{440000, 4420000, 0}, {440100, 4420000, 0}, {440100, 4420050, 0}};
    // The definition has to describe the same system as EPSG:32650, which the expected position
    // below is computed from.
    ASSERT_TRUE(builder.SetProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    builder.ConvertPolygonToModel(Path("utm.gcm"), utm.data(), 3, 5.0, false, false, kWall, kFloor, kRoof);
    auto model = ScTest::ReadModel(Path("utm.gcm"));
    ASSERT_NE(model, nullptr);
    PJ* pj = proj_create_crs_to_crs(nullptr, "EPSG:32650", "EPSG:4326", nullptr);
    ASSERT_NE(pj, nullptr);
    // The centre of the bounds: (440000 + 440100) / 2 and (4420000 + 4420050) / 2.
    const PJ_COORD lonLat = proj_trans(pj, PJ_FWD, proj_coord(440050, 4420025, 0, 0));
    proj_destroy(pj);
    // EPSG:4326 has latitude first.
    EXPECT_NEAR(model->GetGeoCoordPos().x, lonLat.v[1], 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().y, lonLat.v[0], 1e-9);
    EXPECT_TRUE(model->IsCoordInfoValid());

    // Longitude/latitude: the centre of the geographic bounds.
    EKExtrudeBuilder geographic;
    geographic.SetLatLonData(true);
    const std::vector<EKPoint3d> lonLatRing = {{116.0, 39.0, 20}, {116.2, 39.0, 20}, {116.2, 39.1, 20}};
    geographic.ConvertPolygonToModel(Path("ll.gcm"), lonLatRing.data(), 3, 5.0, false, false, kWall, kFloor, kRoof);
    model = ScTest::ReadModel(Path("ll.gcm"));
    ASSERT_NE(model, nullptr);
    // The middle of 116.0 and 116.2; latitude likewise gives 39.05, and the common height of 20
    // becomes the z of the position.
    EXPECT_NEAR(model->GetGeoCoordPos().x, 116.1, 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().y, 39.05, 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().z, 20.0, 1e-9);
    EXPECT_TRUE(model->IsCoordInfoValid());

    // Local data.
    EKExtrudeBuilder local;
    // The same points as in the projected case, but with neither a projection nor the
    // longitude/latitude switch, so the model must not claim a position on the globe.
    local.ConvertPolygonToModel(Path("local.gcm"), utm.data(), 3, 5.0, false, false, kWall, kFloor, kRoof);
    model = ScTest::ReadModel(Path("local.gcm"));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsCoordInfoValid());
}

TEST_F(ScExtrude, LargeMeshesGetWideIndexes)
{
    // Chosen so that the two meshes fall on different sides of the 16-bit limit of 65536 vertices:
    // the strip has 2 × 33001 = 66002, the roof 33001.
    const int n = 33000;
    std::vector<EKPoint3d> circle;
    for (int i = 0; i < n; ++i)
        circle.emplace_back(std::cos(i * 2 * M_PI / n) * 500, std::sin(i * 2 * M_PI / n) * 500, 0);
    const EKString path = Path("circle.gcm");
    builder.ConvertPolygonToModel(path, circle.data(), n, 10.0, false, false, kWall, kFloor, kRoof);
    auto model = ScTest::ReadModel(path);
    ASSERT_NE(model, nullptr);
    const EKSimpleMesh& strip = Mesh(*model, 0);
    ASSERT_EQ(strip.GetVerticesCount(), 66002u);
    ASSERT_TRUE(strip.IsIndex32());
    // The highest index must reach the last vertex; cut to 16 bits, 66001 would turn into 465.
    EXPECT_EQ(*std::max_element(strip.GetIndexes32(), strip.GetIndexes32() + strip.GetIndexsCount()), 66001u);
    const EKSimpleMesh& roof = Mesh(*model, 1);
    EXPECT_EQ(roof.GetVerticesCount(), 33001u);
    EXPECT_FALSE(roof.IsIndex32());
    // A simple polygon of n corners splits into n - 2 triangles, here 32998, or 98994 indexes.
    // Their number may exceed 65536, since only the vertex count decides the index width.
    EXPECT_EQ(roof.GetIndexsCount(), 3u * (n - 2));
}
