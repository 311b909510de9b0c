// Text point clouds and the classification colour table.
#include <fstream>

#include "enginelog.h"
#include "lascloudfixture.h"

using namespace EKC;

namespace {

// Binary mode keeps each line end as a single newline on every platform, and the temporary stream
// closes the file before the function returns.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

class TextCloudTest : public LasCloudTest
{
protected:
    // Table lines are a class number, then red, green and blue from 0 to 255. Class 5 comes twice
    // and the last line does not parse, so duplicates and bad lines are present in each test.
    void SetUp() override
    {
        WriteText(Path("table.txt"), "2 0 128 255\n5 10 10 10\n5 255 0 0\nbad line\n");
        m_plugin.LoadColorTable(Path("table.txt").c_str());
    }
};

// Fields are longitude, latitude, height, class, red, green and blue. With the model at zero the
// first point becomes its position, which puts that point's vertex at the origin.
TEST_F(TextCloudTest, FirstLineSetsThePositionOfAModelAtZero)
{
    WriteText(Path("one.txt"), "116.0 40.0 50.0 2 255 255 255\n");
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("one.txt").c_str()), 1);
    EXPECT_EQ(EKVec3d(model.GetPosition()), EKVec3d(116, 40, 50));
    const EKSimpleMesh* mesh = PointMesh(model);
    ASSERT_EQ(mesh->GetVerticesCount(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(mesh->GetVertices()[i], 0.0f, 1e-6);
    EXPECT_EQ(mesh->GetColors()[0], Rgba(1, 1, 1));
    ASSERT_EQ(mesh->GetSecondColorsCount(), 1u);
    EXPECT_EQ(mesh->GetSecondColors()[0], EKColor3(0, 128 / 255.0f, 1).GetAsRGBA());
    EXPECT_EQ(mesh->GetVertexOptions(), EKSimpleMesh::VO_COLORS | EKSimpleMesh::VO_SECOND_COLORS);
}

TEST_F(TextCloudTest, ModelWithAPositionKeepsItAndPointsAreLocal)
{
    WriteText(Path("up.txt"), "116.0 40.0 50.0 5 255 0 0\n116.001 40.0 0.0\n");
    EKGeoModel model;
    model.SetPosition(116, 40, 0);
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("up.txt").c_str()), 1);
    EXPECT_EQ(EKVec3d(model.GetPosition()), EKVec3d(116, 40, 0));
    const float* v = PointMesh(model)->GetVertices();
    // 50 m straight up, then about 85 m east.
    EXPECT_NEAR(v[0], 0.0, 1e-3);
    EXPECT_NEAR(v[1], 0.0, 1e-3);
    EXPECT_NEAR(v[2], 50.0, 1e-3);
    // At latitude 40 a thousandth of a degree of longitude is about 111.3 m * cos(40°), or 85.3 m.
    EXPECT_NEAR(v[3], 85.3, 0.5);
    EXPECT_NEAR(v[4], 0.0, 0.1);
    // The later line of class 5 wins; three fields give white and no class colour.
    EXPECT_EQ(PointMesh(model)->GetSecondColors()[0], Rgba(1, 0, 0));
    EXPECT_EQ(PointMesh(model)->GetSecondColors()[1], 0u);
    EXPECT_EQ(PointMesh(model)->GetColors()[0], Rgba(1, 0, 0));
    EXPECT_EQ(PointMesh(model)->GetColors()[1], Rgba(1, 1, 1));
    EXPECT_GT(model.GetBBox().GetMaximum().x, 85.0);
}

// The one plug-in object serves all reads, so a position remembered from the first file would
// wrongly place the second model at (116, 40, 50).
TEST_F(TextCloudTest, NothingCarriesOverFromAnEarlierRead)
{
    WriteText(Path("first.txt"), "116.0 40.0 50.0\n");
    WriteText(Path("second.txt"), "10.0 20.0 30.0 1\n");
    EKGeoModel first;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&first, Path("first.txt").c_str()), 1);

    EKGeoModel second;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&second, Path("second.txt").c_str()), 1);
    EXPECT_EQ(EKVec3d(second.GetPosition()), EKVec3d(10, 20, 30));

    // A file without data lines keeps the model's own position and gives an empty mesh.
    WriteText(Path("blank.txt"), "\n1 2\n");
    EKGeoModel third;
    third.SetPosition(5, 6, 7);
    ASSERT_EQ(m_plugin.ReadFileToEntity(&third, Path("blank.txt").c_str()), 1);
    EXPECT_EQ(EKVec3d(third.GetPosition()), EKVec3d(5, 6, 7));
    EXPECT_EQ(PointMesh(third)->GetVerticesCount(), 0u);
    // With no points the box must be plain zero, not the inverted limits a min/max search starts
    // from.
    EXPECT_EQ(third.GetBBox().GetMaximum(), EKVec3d(0, 0, 0));
}

// Unlike a file without data lines, one that cannot be opened returns 0, adds no mesh and logs one
// entry.
TEST_F(TextCloudTest, UnopenableFileLeavesTheModelUntouched)
{
    EKGeoModel model;
    model.SetPosition(1, 2, 3);
    const size_t before = TestSupport::CountInEngineLog("nowhere.txt");
    EXPECT_EQ(m_plugin.ReadFileToEntity(&model, Path("nowhere.txt").c_str()), 0);
    EXPECT_EQ(model.GetMeshArray().GetSize(), 0);
    EXPECT_EQ(EKVec3d(model.GetPosition()), EKVec3d(1, 2, 3));
    EXPECT_EQ(TestSupport::CountInEngineLog("nowhere.txt"), before + 1);
}

TEST_F(TextCloudTest, MissingTableGivesNoClassColours)
{
    // SetUp has already loaded a colour for class 2, so the 0 below shows that a failed load also
    // drops the earlier table.
    m_plugin.LoadColorTable(Path("absent.txt").c_str());
    WriteText(Path("classed.txt"), "116.0 40.0 50.0 2 1 2 3\n");
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("classed.txt").c_str()), 1);
    EXPECT_EQ(PointMesh(model)->GetSecondColors()[0], 0u);
}
