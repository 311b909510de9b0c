// Grid to gcm: the 10 × 10 lattice of a raster through the fake and the GDAL raster plug-ins,
// its strip indexes, texture coordinates and placement, and the refusals.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>

#include "ekgrid2gcm.h"
#include "ekmaterial.h"
#include "ekprojmanager.h"
#include "gdalrasterfixtures.h"
#include "gridconvfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Turns small rasters into gcm models with EKGrid2GCM, reads the files back and compares the
// single mesh with values worked out here. The first test uses a text raster whose heights follow
// from longitude and latitude, so a vertex can be checked by arithmetic; the last one sends a
// GeoTIFF through the plug-ins of the application folder and checks its orientation. Between them,
// a table of bad inputs checks that a failed conversion leaves no file. The constants here serve
// the two functions that take Mercator metres back to degrees.
constexpr double kR = 6378137.0;
constexpr double kPi = 3.14159265358979323846;
// Vertices are 32-bit floats of Mercator metres (a unit in the last place is up to 1 m there).
constexpr double kDegreeTolerance = 1e-5;

// Spherical Mercator has x = kR * longitude in radians, so x = 11131949 gives back 100 degrees.
double InverseMercatorLon(double x)
{
    return x / kR * 180.0 / kPi;
}

// Inverts the spherical Mercator northing, where sinh(y / kR) is the tangent of the latitude; y =
// 0 gives the equator.
double InverseMercatorLat(double y)
{
    return std::atan(std::sinh(y / kR)) * 180.0 / kPi;
}

class ScGrid2GCM : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    // Stores the text as the content of the named file and returns its path, so a test can make
    // its input inside the call that converts it. The extension in the name matters, because it
    // decides which plug-in serves the file.
    EKString Dem(const std::string& name, const std::string& text) const
    {
        GdalRasterTest::WriteText(QString::fromStdString(Path(name)), text);
        return Path(name).c_str();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScGrid2GCM, FakeDemGivesTheLatticeOfWholeDegrees)
{
    GridConvTest::GridConvPlugins plugins;
    // No such picture is created; the test just expects the path to come back unchanged in the
    // material.
    const EKString texture = Path("skin.jpg").c_str();
    const EKString gcm = Path("dem.gcm").c_str();
    ASSERT_TRUE(EKGrid2GCM().Grid2GCM(Dem("dem.fakedem", "100 20 109 29"), texture, gcm));

    const std::unique_ptr<EKGeoModel> model = ScTest::ReadModel(gcm);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshArray().GetSize(), 1);
    ASSERT_EQ(model->GetMaterialArray().GetSize(), 1);
    EXPECT_EQ(model->GetMaterial(0)->GetTexPath().Str(), texture.Str());
    // The mesh belongs to the model, so this reference holds only while model lives.
    const EKSimpleMesh& mesh = *model->GetMesh(0);
    EXPECT_EQ(mesh.GetOpType(), EKSimpleMesh::OP_TRIANGLE_STRIP);
    EXPECT_EQ(mesh.GetVertexOptions(), 3);
    EXPECT_EQ(mesh.GetMaterialID(), 0);
    EXPECT_TRUE(mesh.IsUseIndex());
    ASSERT_EQ(mesh.GetVerticesCount(), 100u);
    ASSERT_EQ(mesh.GetTexCoordsCount(), 100u);
    ASSERT_EQ(mesh.GetNormalCount(), 100u);

    std::vector<uint32_t> strip;
    // Nine row pairs of ten columns give 180 indexes: 10, 0, 11, 1 up to 19, 9, then 20, 10 and so
    // on. The row pairs follow one another with no restart or repeated index between them.
    for (uint32_t r = 0; r < 9; ++r)
        for (uint32_t c = 0; c < 10; ++c) {
            strip.push_back(10 * (r + 1) + c);
            strip.push_back(10 * r + c);
        }
    EXPECT_TRUE(mesh.IsIndex32());
    EXPECT_EQ(GridConvTest::IndexesOf(mesh), strip);

    // The lowest sample (100°E, 20°N) is the base: 100 × 20 + 100.
    const double zmin = 2100.0;
    const EKPoint3d& pro = model->GetProCoordPos();
    EXPECT_NEAR(pro.z, zmin, 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().z, zmin, 1e-9);
    // The model is placed at the middle of the lattice: (100 + 109) / 2 = 104.5 and (20 + 29) / 2
    // = 24.5.
    EXPECT_NEAR(model->GetGeoCoordPos().x, 104.5, 1e-12);
    EXPECT_NEAR(model->GetGeoCoordPos().y, 24.5, 1e-12);
    EXPECT_TRUE(model->IsCoordInfoValid());
    // MecatorForward takes radians. The centre is the projection of 24.5 degrees, which is not the
    // midpoint of the projected northings of 20 and 29 degrees, since Mercator stretches towards
    // the pole.
    const EKPoint2d centre = EKProjManager::Instance()->MecatorForward(104.5 * kPi / 180.0, 24.5 * kPi / 180.0);
    EXPECT_NEAR(pro.x, centre.x, 1e-6);
    EXPECT_NEAR(pro.y, centre.y, 1e-6);

    for (int j = 0; j < 10; ++j)
        for (int l = 0; l < 10; ++l) {
            SCOPED_TRACE("row " + std::to_string(j) + ", column " + std::to_string(l));
            const uint32_t k = uint32_t(10 * j + l);
            const EKPoint3d v = GridConvTest::VertexOf(mesh, k);
            // Vertices are offsets from the projected position, so it is added back before the
            // inverse projection. Row 0 is the southern edge.
            EXPECT_NEAR(InverseMercatorLon(v.x + pro.x), 100.0 + l, kDegreeTolerance);
            EXPECT_NEAR(InverseMercatorLat(v.y + pro.y), 20.0 + j, kDegreeTolerance);
            // Row 3, column 7 is 107 degrees east, 23 degrees north: its height is 2300 + 107 =
            // 2407, stored as 307 above the base.
            EXPECT_NEAR(v.z + zmin, 100.0 * (20 + j) + (100 + l), 1e-3);
            // Coordinates lie in pairs, two floats a vertex, and run from 0 to 1 across nine
            // intervals, so column 9 gives exactly 1.
            EXPECT_NEAR(mesh.GetTexCoords()[2 * k], l / 9.0, 1e-6);
            EXPECT_NEAR(mesh.GetTexCoords()[2 * k + 1], j / 9.0, 1e-6);
            // The strip faces up; the triangles that join one row pair to the next run across
            // the whole width and turn the normals of the edge columns.
            if (l > 0 && l < 9)
                EXPECT_GT(mesh.GetNormals()[3 * k + 2], 0.99f);
        }
}

TEST_F(ScGrid2GCM, RefusalsWriteNothing)
{
    GridConvTest::GridConvPlugins plugins;
    struct Case
    {
        const char* what;
        const char* name;
        const char* text;
    } cases[] = {
        {"no plug-in serves the extension", "dem.nosuch", "100 20 109 29"},
        {"the plug-in is not a raster source", "model.skp", "100 20 109 29"},
        {"the raster does not open for reading", "bad.fakedem", "not a raster"},
        {"the raster delivers no heights", "empty.fakedem", "100 20 109 29 nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Appending to the full name keeps the outputs of the cases apart, as in dem.nosuch.gcm,
        // so a file left by one case cannot be mistaken for another's.
        const EKString gcm = Path(std::string(c.name) + ".gcm").c_str();
        EXPECT_FALSE(EKGrid2GCM().Grid2GCM(Dem(c.name, c.text), "skin.jpg", gcm));
        EXPECT_FALSE(EKFile::IsExist(gcm));
    }
}

TEST_F(ScGrid2GCM, GdalGeoTiffThroughTheRealPlugin)
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = 10;
    spec.nHeight = 10;
    spec.eType = GDT_Int16;
    spec.strSrs = "EPSG:4326";
    // GDAL order: west edge, pixel width, rotation, north edge, rotation, pixel height. The height
    // is negative because raster rows run southwards from 30 degrees.
    const double transform[6] = {100.0, 1.0, 0.0, 30.0, 0.0, -1.0};
    std::copy(transform, transform + 6, spec.transform);
    // Heights grow northwards: the top row is the highest.
    spec.value = [](int, int col, int row) { return (9 - row) * 100.0 + col; };
    const QString tif = QString::fromStdString(Path("dem.tif"));
    ASSERT_TRUE(GdalRasterTest::MakeRaster(tif, "GTiff", spec));

    const EKString gcm = Path("dem.gcm").c_str();
    ASSERT_TRUE(EKGrid2GCM().Grid2GCM(ScTest::Ek(tif), Path("skin.png").c_str(), gcm));
    const std::unique_ptr<EKGeoModel> model = ScTest::ReadModel(gcm);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshArray().GetSize(), 1);
    const EKSimpleMesh& mesh = *model->GetMesh(0);
    // Stops here on a smaller mesh, since the loop below reads vertices up to 99. The source
    // heights differ by 900 between the top and bottom rows, so the margin of 500 shows the
    // direction without fixing exact sample values; a flipped raster would give a negative
    // difference.
    ASSERT_EQ(mesh.GetVerticesCount(), 100u);
    // Row 9 of the lattice is the northern edge.
    for (uint32_t l = 0; l < 10; ++l)
        EXPECT_GT(GridConvTest::VertexOf(mesh, 90 + l).z, GridConvTest::VertexOf(mesh, l).z + 500.0) << l;
}
