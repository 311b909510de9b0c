// LAS files of several versions and point formats, and the ones that must be refused.
#include <fstream>

#include "enginelog.h"
#include "lascloudfixture.h"
#include "laswriter.h"

using namespace EKC;
using LasTest::Layout;
using LasTest::Point;

namespace {

// Only the first point's red varies: 255 keeps the cloud within 8 bits per colour part, 65535
// makes it a 16-bit one.
std::vector<Point> SamplePoints(uint16_t red)
{
    return {
        {500000, 4000000, 20, red, 0, 0},
        {500010, 4000005, 18, 0, 0, 0},
        {499990, 4000001, 25, 0, 0, 255},
    };
}

} // namespace

// Sends the same three points through the 227-, 235- and 375-byte headers and through three record
// layouts, so the expected mesh is the same in each case.
TEST_F(LasCloudTest, FormatsAndVersions)
{
    struct Case
    {
        const char* name;
        int minor;
        uint8_t format;
        bool legacyZero;
    };
    const Case cases[] = {
        {"v12f2.las", 2, 2, false},
        {"v12f3.las", 2, 3, false},
        {"v14f7.las", 4, 7, true},
        {"v13f2.las", 3, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.minor = c.minor;
        layout.format = c.format;
        layout.legacyZero = c.legacyZero;
        layout.offset[0] = 400000;
        layout.offset[1] = 3000000;
        ASSERT_TRUE(LasTest::WriteLas(Path(c.name), SamplePoints(255), layout));

        EKGeoModel model;
        model.SetPosition(1, 2, 3);
        ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path(c.name).c_str()), 1);
        ASSERT_EQ(model.GetMeshArray().GetSize(), 1);
        const EKSimpleMesh* mesh = PointMesh(model);
        EXPECT_EQ(mesh->GetOpType(), EKSimpleMesh::OP_POINTS);
        EXPECT_FALSE(mesh->IsUseIndex());
        ASSERT_EQ(mesh->GetVerticesCount(), 3u);
        const float* v = mesh->GetVertices();
        // Vertices are relative to the first point, which therefore lands on the origin. The
        // second gives 500010 - 500000 = 10, 4000005 - 4000000 = 5 and 18 - 20 = -2.
        EXPECT_FLOAT_EQ(v[0], 0.0f);
        EXPECT_FLOAT_EQ(v[2], 0.0f);
        EXPECT_FLOAT_EQ(v[3], 10.0f);
        EXPECT_FLOAT_EQ(v[4], 5.0f);
        EXPECT_FLOAT_EQ(v[5], -2.0f);
        // The third point is (-10, 1, 5) from the first, so it supplies the lowest x and the
        // highest z, while the second supplies the other extremes.
        EXPECT_EQ(model.GetBBox().GetMinimum(), EKVec3d(-10, 0, -2));
        EXPECT_EQ(model.GetBBox().GetMaximum(), EKVec3d(10, 5, 5));
        // The points are not geo-referenced: the caller's position stays.
        EXPECT_EQ(EKVec3d(model.GetPosition()), EKVec3d(1, 2, 3));

        ASSERT_EQ(mesh->GetColorsCount(), 3u);
        EXPECT_TRUE(mesh->GetVertexOptions() & EKSimpleMesh::VO_COLORS);
        EXPECT_EQ(mesh->GetColors()[0], Rgba(1, 0, 0));
        // A record whose three colour parts are all 0 is expected as white, not black.
        EXPECT_EQ(mesh->GetColors()[1], Rgba(1, 1, 1));
        EXPECT_EQ(mesh->GetColors()[2], Rgba(0, 0, 1));
    }
}

// One colour part above 255 anywhere makes the whole file count as 16-bit, and each part is then
// divided by 65535 instead of 255.
TEST_F(LasCloudTest, SixteenBitColoursScaleTheWholeFile)
{
    std::vector<Point> points = SamplePoints(65535);
    points[2].red = 100;
    points[2].blue = 0;
    ASSERT_TRUE(LasTest::WriteLas(Path("deep.las"), points, Layout()));
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("deep.las").c_str()), 1);
    const uint32_t* colors = PointMesh(model)->GetColors();
    EXPECT_EQ(colors[0], Rgba(1, 0, 0));
    EXPECT_EQ(colors[1], Rgba(1, 1, 1));
    EXPECT_EQ(colors[2], Rgba(float(100 / 65535.0), 0, 0));

    // The first part above 255 comes late: the points before it are scaled as 16-bit too.
    const std::vector<Point> late = {
        {0, 0, 0, 255, 255, 255}, {1, 0, 0, 0, 0, 0}, {2, 0, 0, 100, 0, 0}, {3, 0, 0, 0, 256, 0}};
    ASSERT_TRUE(LasTest::WriteLas(Path("late.las"), late, Layout()));
    // The same model is read into again, so its first mesh must now be the new cloud. The colour
    // pointer is fetched afresh because the old one belonged to the earlier mesh.
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("late.las").c_str()), 1);
    const uint32_t* rescaled = PointMesh(model)->GetColors();
    // Under 8-bit scaling the first point would be full white; the 256 in the last record turns
    // its 255 into 255 / 65535, about 0.004.
    const float p255 = float(255 / 65535.0);
    EXPECT_EQ(rescaled[0], Rgba(p255, p255, p255));
    EXPECT_EQ(rescaled[1], Rgba(1, 1, 1));
    EXPECT_EQ(rescaled[2], Rgba(float(100 / 65535.0), 0, 0));
    EXPECT_EQ(rescaled[3], Rgba(0, float(256 / 65535.0), 0));
}

// The extension chooses between the LAS and the text reader, so the match has to ignore case.
TEST_F(LasCloudTest, CapitalExtensionGoesToTheLasReader)
{
    ASSERT_TRUE(LasTest::WriteLas(Path("CLOUD.LAS"), SamplePoints(255), Layout()));
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("CLOUD.LAS").c_str()), 1);
    EXPECT_EQ(PointMesh(model)->GetVerticesCount(), 3u);
}

TEST_F(LasCloudTest, DeclaredCountIsClampedToTheFile)
{
    Layout layout;
    // The header claims a thousand million records, but the file holds 30, or 227 + 30 * 26 = 1007
    // bytes. The reader must go by what fits.
    layout.declared = 1000000000;
    const std::vector<Point> points(30, Point{1, 2, 3, 9, 9, 9});
    ASSERT_TRUE(LasTest::WriteLas(Path("liar.las"), points, layout));
    // Counting before and after lets the test ask for exactly one new entry naming the file,
    // whatever the log already holds.
    const size_t before = TestSupport::CountInEngineLog("liar.las");
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("liar.las").c_str()), 1);
    EXPECT_EQ(PointMesh(model)->GetVerticesCount(), 30u);
    EXPECT_EQ(TestSupport::CountInEngineLog("liar.las"), before + 1);

    // More records than declared: only the declared ones.
    layout.declared = 2;
    ASSERT_TRUE(LasTest::WriteLas(Path("extra.las"), points, layout));
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("extra.las").c_str()), 1);
    // The model still held the mesh of the previous read, so a size of 1 shows that a read
    // replaces meshes rather than adding to them.
    EXPECT_EQ(model.GetMeshArray().GetSize(), 1);
    EXPECT_EQ(PointMesh(model)->GetVerticesCount(), 2u);
}

TEST_F(LasCloudTest, RefusedFilesLeaveTheModelUntouched)
{
    // A complete, readable file is the base for most cases, so each of those fails for the one
    // thing changed in it.
    const std::string good = LasTest::MakeLas(SamplePoints(255), Layout());
    Layout v14;
    v14.minor = 4;
    v14.format = 7;
    std::string compressed = good;
    // Byte 104 is the point format; 0x83 is format 3 with the high bit set, the usual mark of
    // compressed points.
    compressed[104] = char(0x83);
    std::string shortRecords = good;
    // Bytes 105 and 106 are the record length, low byte first. A record of 8 bytes cannot even
    // hold the three 4-byte coordinates.
    shortRecords[105] = 8;
    shortRecords[106] = 0;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first cut ends before the point count at byte 107, the second inside the 375-byte
    // header. The last case has unchanged bytes and is refused for its extension alone.
    const Case cases[] = {
        {"nolasf.las", "LASX" + good.substr(4)},
        {"cut.las", good.substr(0, 100)},
        {"cut14.las", LasTest::MakeLas({}, v14).substr(0, 300)},
        {"packed.las", compressed},
        {"narrow.las", shortRecords},
        {"points.laz", good},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the plug-in opens it.
        std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
        EKGeoModel model;
        // A position other than zero, so that a refused read which reset it would show.
        model.SetPosition(7, 8, 9);
        const size_t before = TestSupport::CountInEngineLog(c.name);
        EXPECT_EQ(m_plugin.ReadFileToEntity(&model, Path(c.name).c_str()), 0);
        EXPECT_EQ(model.GetMeshArray().GetSize(), 0);
        EXPECT_EQ(EKVec3d(model.GetPosition()), EKVec3d(7, 8, 9));
        EXPECT_EQ(TestSupport::CountInEngineLog(c.name), before + 1);
    }
    EKGeoModel model;
    EXPECT_EQ(m_plugin.ReadFileToEntity(&model, Path("missing.las").c_str()), 0);
    EXPECT_EQ(m_plugin.ReadFileToEntity(nullptr, Path("nolasf.las").c_str()), 0);
    EXPECT_EQ(m_plugin.ReadFileToEntity(&model, ""), 0);
}

// A header with no records is a valid file: the read succeeds and leaves one mesh with 0 vertices,
// whereas a refused file leaves no mesh at all.
TEST_F(LasCloudTest, EmptyCloudGivesAnEmptyPointMesh)
{
    ASSERT_TRUE(LasTest::WriteLas(Path("empty.las"), {}, Layout()));
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("empty.las").c_str()), 1);
    ASSERT_EQ(model.GetMeshArray().GetSize(), 1);
    EXPECT_EQ(PointMesh(model)->GetVerticesCount(), 0u);
}
