// Grid volume model grid: the cell of a rectangle, the face limit and file series, the file
// names, the triangles and normals, and the placement with and without a projection.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "ekgeomodel.h"
#include "ekmath.h"
#include "eknoisemodelgrid.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"
#include "gridconvfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Tests how the grid sorts rectangles into cells and turns them into model files. SetSize fixes
// the cells, AddRectangle puts two triangles into a cell and may already write a full model, and
// Save writes what is left, so folder and size have to be set before adding. The files are read
// back to check names, vertices and normals. CalcOrgModelCoord is also called directly on small
// hand-made models to check their placement with and without a projection.
const EKColor3 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const EKPoint3d kNoCentre(0.0, 0.0, 0.0);

// Corners counter-clockwise seen from above, and the centre as the fifth point.
EKArray<EKPoint3d> Square(double x, double y, double z, double side = 1.0)
{
    EKArray<EKPoint3d> points;
    points.Add(EKPoint3d(x, y, z));
    points.Add(EKPoint3d(x + side, y, z));
    points.Add(EKPoint3d(x + side, y + side, z));
    points.Add(EKPoint3d(x, y + side, z));
    points.Add(EKPoint3d(x + side / 2, y + side / 2, z));
    return points;
}

class ScNoiseModelGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_grid.SetSaveDir(Folder());
    }

    EKString Folder() const { return m_dir.path().toUtf8().constData(); }
    EKString File(const char* name) const { return Folder() + "/" + name; }
    void Add(const EKArray<EKPoint3d>& points, const EKPoint3d& centre = kNoCentre)
    {
        // Adding takes placement values just as Save does, because it writes a file itself once a
        // cell is full. The centre passed here and to SaveAll therefore has to be the same.
        m_grid.AddRectangle(points, kRed, 0, centre, EKPoint3d(), false, 0);
    }
    void SaveAll(const EKPoint3d& centre = kNoCentre) { m_grid.Save(0, centre, false, EKPoint3d(), 0); }

    QTemporaryDir m_dir;
    // Declared after the folder, so the grid is destroyed first, while the folder still exists.
    EKNoiseModelGrid m_grid;
};

} // namespace

TEST_F(ScNoiseModelGrid, CellOfAPointIsClampedToTheGrid)
{
    // 4 columns of 10, 5 rows of 10, 2 layers of 10.
    m_grid.SetSize(4, 5, 2, EKRect2d(0, 50, 40, 0), 20, 0, 10);
    ASSERT_EQ(m_grid.GetCellCount(), 40);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        EKPoint3d point;
        int x, y, z;
    } cases[] = {
        {"inside", EKPoint3d(15, 25, 5), 1, 2, 0},
        {"on the right edge", EKPoint3d(40, 25, 5), 3, 2, 0},
        {"on the top edge", EKPoint3d(15, 50, 5), 1, 4, 0},
        {"at the top height", EKPoint3d(15, 25, 20), 1, 2, 1},
        {"beyond every far side", EKPoint3d(1e300, 1e300, 1e300), 3, 4, 1},
        {"before the left and bottom edges and under the bottom", EKPoint3d(-5, -1e300, -3), 0, 0, 0},
        {"not a number", EKPoint3d(nan, nan, nan), 0, 0, 0},
        {"on an inner boundary", EKPoint3d(10, 20, 10), 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index runs through columns, then rows, then layers: (15, 25, 5) is column 1, row 2,
        // layer 0 and gives (0 * 5 + 2) * 4 + 1 = 9. An inner boundary belongs to the upper cell,
        // so (10, 20, 10) gives (1 * 5 + 2) * 4 + 1 = 29. Huge values and NaN must still end
        // inside the 40 cells.
        EXPECT_EQ(m_grid.GetCellIndex(c.point), (c.z * 5 + c.y) * 4 + c.x);
    }

    // An axis without extent is one cell along it.
    m_grid.SetSize(4, 5, 2, EKRect2d(0, 50, 40, 0), 7, 7, 10);
    EXPECT_EQ(m_grid.GetCellIndex(EKPoint3d(15, 25, 7)), (0 * 5 + 2) * 4 + 1);
    EXPECT_EQ(m_grid.GetCellIndex(EKPoint3d(15, 25, 100)), (0 * 5 + 2) * 4 + 1);
    m_grid.SetSize(4, 5, 2, EKRect2d(3, 50, 3, 0), 20, 0, 10);
    EXPECT_EQ(m_grid.GetCellIndex(EKPoint3d(3, 25, 5)), (0 * 5 + 2) * 4 + 0);

    // Counts below 1 make no cells, and rectangles then go nowhere.
    m_grid.SetSize(0, 5, 2, EKRect2d(0, 50, 40, 0), 20, 0, 10);
    EXPECT_EQ(m_grid.GetCellCount(), 0);
    EXPECT_EQ(m_grid.GetCellIndex(EKPoint3d(15, 25, 5)), -1);
    Add(Square(15, 25, 5));
    SaveAll();
    EXPECT_TRUE(ScTest::Entries(m_dir.path()).isEmpty());
}

TEST_F(ScNoiseModelGrid, FileNamesCarryColumnRowLayerAndCounter)
{
    // Layer 1, row 3, column 2 of 4 × 5 × 2 cells of 10.
    m_grid.SetSize(4, 5, 2, EKRect2d(0, 50, 40, 0), 20, 0, 0);
    // With a face limit of 0 two rectangles cannot share a file: the first is on disk before Save,
    // which then writes the second under counter 1. 24, 34 and 15 divided by the cell size 10 give
    // 2, 3 and 1.
    Add(Square(24, 34, 15));
    Add(Square(24, 34, 15));
    EXPECT_TRUE(EKFile::IsExist(File("2_3_1_0.gcm")));
    SaveAll();
    EXPECT_EQ(ScTest::Entries(m_dir.path()), QStringList({"2_3_1_0.gcm", "2_3_1_1.gcm"}));
}

TEST_F(ScNoiseModelGrid, FaceLimitStartsTheNextFileOfTheCell)
{
    m_grid.SetSize(2, 2, 1, EKRect2d(0, 20, 20, 0), 10, 0, 10000);
    for (int i = 0; i < 5000; ++i)
        Add(Square(1, 1, 5));
    EXPECT_TRUE(ScTest::Entries(m_dir.path()).isEmpty());
    // The limit counts triangles: 5000 rectangles of 2 make 10000 and still fit. One more causes
    // the full model to be written, with 10000 * 3 = 30000 vertices, and starts the next file with
    // its own 6.
    Add(Square(1, 1, 5));
    const std::unique_ptr<EKGeoModel> first = ScTest::ReadModel(File("0_0_0_0.gcm"));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetMeshArray().GetSize(), 1);
    EXPECT_EQ(first->GetMesh(0)->GetVerticesCount(), 30000u);
    SaveAll();
    const std::unique_ptr<EKGeoModel> second = ScTest::ReadModel(File("0_0_0_1.gcm"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetMesh(0)->GetVerticesCount(), 6u);
    EXPECT_EQ(ScTest::Entries(m_dir.path()).size(), 2);
}

TEST_F(ScNoiseModelGrid, NoRectangleWritesNoFile)
{
    m_grid.SetSize(10, 10, 1, EKRect2d(0, 10, 10, 0), 1, 0, 10000);
    // An empty point list is ignored, and Save passes over cells that hold nothing.
    Add(EKArray<EKPoint3d>());
    SaveAll();
    EXPECT_TRUE(ScTest::Entries(m_dir.path()).isEmpty());
}

TEST_F(ScNoiseModelGrid, TrianglesRunAgainstTheCornerOrder)
{
    m_grid.SetSize(1, 1, 1, EKRect2d(100, 210, 110, 200), 10, 0, 100);
    const EKPoint3d centre(105, 205, 0);
    Add(Square(104, 204, 3, 2), centre);
    SaveAll(centre);
    const std::unique_ptr<EKGeoModel> model = ScTest::ReadModel(File("0_0_0_0.gcm"));
    ASSERT_TRUE(model);
    const EKSimpleMesh& mesh = *model->GetMesh(0);
    EXPECT_EQ(mesh.GetOpType(), EKSimpleMesh::OP_TRIANGLES);
    EXPECT_EQ(mesh.GetVertexOptions(), EKSimpleMesh::VO_NORMALS | EKSimpleMesh::VO_COLORS);
    EXPECT_FALSE(mesh.IsUseIndex());
    ASSERT_EQ(mesh.GetVerticesCount(), 6u);
    ASSERT_EQ(mesh.GetNormalCount(), 6u);
    ASSERT_EQ(mesh.GetColorsCount(), 6u);
    // Corners p0 (104, 204), p1 (106, 204), p2 (106, 206), p3 (104, 206); the box centre
    // (105, 205) is the vertices' origin: p0 p3 p2, p0 p2 p1.
    const EKPoint3d expected[6] = {{-1, -1, 3}, {-1, 1, 3}, {1, 1, 3}, {-1, -1, 3}, {1, 1, 3}, {1, -1, 3}};
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const EKPoint3d v = GridConvTest::VertexOf(mesh, i);
        EXPECT_NEAR(v.x, expected[i].x, 1e-6);
        EXPECT_NEAR(v.y, expected[i].y, 1e-6);
        EXPECT_NEAR(v.z, expected[i].z, 1e-6);
        // Counter-clockwise corners seen from above: the normals point down.
        EXPECT_FLOAT_EQ(mesh.GetNormals()[3 * i + 2], -1.0f);
        EXPECT_EQ(mesh.GetColors()[i], kRed.GetAsRGBA());
    }
}

TEST_F(ScNoiseModelGrid, PlacementWithoutProjectionKeepsDataCoordinates)
{
    struct Case
    {
        const char* what;
        bool useOrigin;
        EKPoint3d origin;
        EKPoint3d proPosition;
        EKPoint3d offset;
    } cases[] = {
        // The box centre (relative 0, 0) plus the data centre, at the base.
        {"at the box centre", false, EKPoint3d(), EKPoint3d(1000, 2000, 3), EKPoint3d(0, 0, 0)},
        {"at a given origin", true, EKPoint3d(990, 1995, 50), EKPoint3d(990, 1995, 3), EKPoint3d(10, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EKGeoModel model;
        auto* mesh = new EKSimpleMesh;
        model.AddMesh(mesh);
        for (const EKPoint3d& p : {EKPoint3d(-2, -1, 3), EKPoint3d(2, 1, 7)})
            EKNoiseModelGrid::AddPoint(mesh, p, EKVec3d(0, 0, 1), kRed);
        // The box is given by hand. Its centre (0, 0) plus the data centre gives (1000, 2000), and
        // its lowest z gives the base 3.
        model.GetBBox().Merge(EKVec3d(-2, -1, 3), EKVec3d(2, 1, 7));
        EKNoiseModelGrid::CalcOrgModelCoord(2, EKPoint3d(1000, 2000, 0), c.useOrigin, c.origin, &model, 0);
        EXPECT_FALSE(model.IsCoordInfoValid());
        EXPECT_EQ(model.GetAltitudeMode(), 2);
        EXPECT_TRUE(model.GetProCoordPos().IsEqual(c.proPosition, 1e-9));
        EXPECT_TRUE(model.GetGeoCoordPos().IsEqual(EKPoint3d(0, 0, 3), 1e-9));
        // With the origin (990, 1995, 50) the model stands at the origin and the rest becomes the
        // offset: 1000 - 990 = 10 and 2000 - 1995 = 5. The origin's height 50 plays no part, the
        // base stays 3.
        EXPECT_TRUE(model.GetGCMOffsetMeters().IsEqual(c.offset, 1e-9));
        EXPECT_TRUE(model.GetOffsetMeters().IsEqual(c.offset, 1e-9));
        EXPECT_TRUE(model.IsOffsetMetersUsed());
        EXPECT_TRUE(GridConvTest::VertexOf(*mesh, 1).IsEqual(EKPoint3d(2, 1, 7), 1e-6));
        EXPECT_NEAR(model.GetBBox().GetMinimum().x, -2, 1e-9);
        EXPECT_NEAR(model.GetBBox().GetMaximum().z, 7, 1e-9);
    }
}

TEST_F(ScNoiseModelGrid, ProjectedModelsTurnIntoTheLocalFrame)
{
    EKProjManager* proj = EKProjManager::Instance();
    const int id = proj->AddProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    // An id of 0 is what the other tests pass for no projection, so a real one has to be above it.
    ASSERT_GT(id, 0);
    proj->SetProject(id);
    const EKPoint3d centre(450000, 4400000, 0);
    struct Case
    {
        int altitudeMode;
        double height;
    } cases[] = {{0, 12.0}, {1, 12.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitudeMode);
        EKGeoModel model;
        auto* mesh = new EKSimpleMesh;
        model.AddMesh(mesh);
        // 100 m west and east of the centre, at one height.
        for (const EKPoint3d& p : {EKPoint3d(-100, 0, c.height), EKPoint3d(100, 0, c.height)})
            EKNoiseModelGrid::AddPoint(mesh, p, EKVec3d(0, 0, 1), kRed);
        model.GetBBox().Merge(EKVec3d(-100, 0, c.height), EKVec3d(100, 0, c.height));
        EKNoiseModelGrid::CalcOrgModelCoord(c.altitudeMode, centre, false, EKPoint3d(), &model, id);

        EXPECT_TRUE(model.IsCoordInfoValid());
        const EKPoint2d lonLat = proj->Inverse(EKPoint2d(centre.x, centre.y));
        // Inverse returns radians, and 57.29577951308232 is 180 / pi. It takes no id, so
        // SetProject has to select the projection first.
        EXPECT_NEAR(model.GetGeoCoordPos().x, lonLat.x * 57.29577951308232, 1e-9);
        EXPECT_NEAR(model.GetGeoCoordPos().y, lonLat.y * 57.29577951308232, 1e-9);
        EXPECT_NEAR(model.GetPosition().x, model.GetGeoCoordPos().x, 1e-12);
        EXPECT_TRUE(model.GetProCoordPos().IsEqual(EKPoint3d(centre.x, centre.y, c.height), 1e-9));
        // Metres east along the ground, scaled by the projection's factor; heights stay.
        const EKPoint3d west = GridConvTest::VertexOf(*mesh, 0), east = GridConvTest::VertexOf(*mesh, 1);
        // The UTM scale is about 0.9996 here, so 200 m on the grid are about 200.07 m on the
        // ground. Grid north is about 0.37 degrees off true north at this place, which moves the
        // east point about 0.65 m in y; hence the tolerance of 1 below.
        EXPECT_NEAR(east.x - west.x, 200.0, 0.5);
        EXPECT_NEAR(west.x, -east.x, 0.01);
        EXPECT_NEAR(east.y, 0.0, 1.0);
        EXPECT_FLOAT_EQ(float(east.z), float(c.height));
        // The box has to follow the turned vertices; the one merged above would still end at x
        // 100.
        EXPECT_NEAR(model.GetBBox().GetMaximum().x, east.x, 1e-3);
        EXPECT_NEAR(model.GetBBox().GetMinimum().z, c.height, 1e-9);
    }
    // The manager is one shared instance, so a projection left in it would remain for later tests.
    proj->RemovePorject(id);
}
