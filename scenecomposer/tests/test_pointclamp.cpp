// Page-LOD point clamping: the node index of a two-level ZOB model and the heights a vertical
// line meets, on the plane and from the sphere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ekfile.h"
#include "ekpointclamppagelod.h"
#include "pointclampfixtures.h"

using namespace EKC;

namespace {

std::string ReadText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class PointClamp : public ::testing::Test
{
protected:
    // The fixture model in the test's folder; answers its description's path.
    std::string WriteModel(bool rootHasData = true, bool projected = false)
    {
        const std::string path = ScTest::WriteClampModel(m_dir.path().toStdString() + "/", rootHasData, projected);
        EXPECT_FALSE(path.empty());
        return path;
    }
    std::unique_ptr<EKPointClampPageLod> Clamp(const std::string& model)
    {
        std::unique_ptr<EKPointClampPageLod> clamp(new EKPointClampPageLod);
        clamp->SetBaseModel(model.c_str());
        return clamp;
    }
    static std::vector<double> Heights(const EKArray<EKPoint3d>& points)
    {
        std::vector<double> z;
        for (EKint i = 0; i < points.GetSize(); ++i)
            z.push_back(points[i].z);
        return z;
    }

    QTemporaryDir m_dir;
};

TEST_F(PointClamp, BoxTextPutsTheMaximumCornerFirst)
{
    EXPECT_STREQ("x:4.00000000,y:5.00000000,z:6.00000000;x:1.00000000,y:2.00000000,z:3.00000000",
                 EKPointClampPageLod::FormatBox(EKVec3d(1, 2, 3), EKVec3d(4, 5, 6)).Cstr());
    EKVec3d minimum, maximum;
    ASSERT_TRUE(EKPointClampPageLod::ParseBox("x:4.5,y:5,z:6;x:1,y:2,z:-3", minimum, maximum));
    EXPECT_EQ(EKVec3d(1, 2, -3), minimum);
    EXPECT_EQ(EKVec3d(4.5, 5, 6), maximum);
}

TEST_F(PointClamp, IndexHoldsTheNodesWithData)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel());
    EXPECT_FALSE(clamp->IsIndexFileExisted());
    ASSERT_TRUE(clamp->CreateIndex());
    ASSERT_TRUE(clamp->IsIndexFileExisted());
    const char* quad10 = "x:10.00000000,y:10.00000000,z:10.00000000;x:-10.00000000,y:-10.00000000,z:10.00000000";
    const char* quad2 = "x:10.00000000,y:10.00000000,z:2.00000000;x:-10.00000000,y:-10.00000000,z:2.00000000";
    EXPECT_EQ(std::string("<Nodes>\n<root>\n<Node>\n<path>root.zob</path>\n<bbox>") + quad10 +
                  "</bbox>\n<Nodes>\n<Node>\n<path>roof.zob</path>\n<bbox>" + quad10 +
                  "</bbox>\n</Node>\n<Node>\n<path>floor.zob</path>\n<bbox>" + quad2 +
                  "</bbox>\n</Node>\n</Nodes>\n</Node>\n</root>\n</Nodes>\n",
              ReadText(m_dir.path().toStdString() + "/model.xml"));
}

TEST_F(PointClamp, PlaneHeightsComeHighestFirst)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel());
    // No index yet: nothing.
    EXPECT_EQ(0, clamp->GetHeight(1, 1).GetSize());
    ASSERT_TRUE(clamp->CreateIndex());
    const EKArray<EKPoint3d> heights = clamp->GetHeight(1, 1);
    ASSERT_EQ(2, heights.GetSize());
    const double expected[2] = {10, 2};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(1.0, heights[i].x);
        EXPECT_EQ(1.0, heights[i].y);
        EXPECT_NEAR(expected[i], heights[i].z, 1e-5);
    }
    EXPECT_EQ(0, clamp->GetHeight(50, 50).GetSize());
}

TEST_F(PointClamp, SphereHeightsAtTheModelsPosition)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel());
    ASSERT_TRUE(clamp->CreateIndex());
    const EKArray<EKPoint3d> heights = clamp->GetAltutide(116.3, 39.9);
    ASSERT_EQ(2, heights.GetSize());
    EXPECT_NEAR(10.0, heights[0].z, 1e-3);
    EXPECT_NEAR(2.0, heights[1].z, 1e-3);
    EXPECT_EQ(116.3, heights[0].x);
    EXPECT_EQ(39.9, heights[0].y);
}

TEST_F(PointClamp, ProjectedModelTakesPlaneCoordinates)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel(true, true));
    ASSERT_TRUE(clamp->CreateIndex());
    const EKArray<EKPoint3d> heights = clamp->GetHeight(500001, 4000001);
    ASSERT_EQ(2, heights.GetSize());
    EXPECT_EQ(500001.0, heights[0].x);
    EXPECT_EQ(4000001.0, heights[0].y);
    EXPECT_NEAR(10.0, heights[0].z, 1e-5);
    EXPECT_NEAR(2.0, heights[1].z, 1e-5);
}

TEST_F(PointClamp, BareRootPutsItsLeavesUnderRootAndOnlyTheFirstIsTested)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel(false));
    ASSERT_TRUE(clamp->CreateIndex());
    const std::string index = ReadText(m_dir.path().toStdString() + "/model.xml");
    EXPECT_EQ(0u, index.find("<Nodes>\n<root>\n<Node>\n<path>roof.zob</path>")) << index;
    EXPECT_NE(std::string::npos, index.find("</Node>\n<Node>\n<path>floor.zob</path>")) << index;
    const EKArray<EKPoint3d> heights = clamp->GetHeight(1, 1);
    ASSERT_EQ(1, heights.GetSize());
    EXPECT_NEAR(10.0, heights[0].z, 1e-5);
}

TEST_F(PointClamp, ModelThatDoesNotOpenGivesNothing)
{
    const std::string path = m_dir.path().toStdString() + "/broken.zfp";
    ASSERT_TRUE(ScTest::WriteClampText(path, "not a description"));
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(path);
    EXPECT_FALSE(clamp->CreateIndex());
    EXPECT_EQ(0, clamp->GetHeight(1, 1).GetSize());
    EXPECT_EQ(0, clamp->GetAltutide(116.3, 39.9).GetSize());
    // A path that does not exist leaves the stored one.
    clamp->SetBaseModel((m_dir.path().toStdString() + "/absent.zfp").c_str());
    EXPECT_STREQ(path.c_str(), clamp->GetBaseModel().Cstr());
}

TEST_F(PointClamp, CopiesOpenTheModelThemselves)
{
    std::unique_ptr<EKPointClampPageLod> clamp = Clamp(WriteModel());
    ASSERT_TRUE(clamp->CreateIndex());
    ASSERT_EQ(2, clamp->GetHeight(1, 1).GetSize());
    {
        EKPointClampPageLod early(*clamp);
        EXPECT_EQ(2, early.GetHeight(1, 1).GetSize());
    }
    std::unique_ptr<EKPointClampPageLod> late(new EKPointClampPageLod);
    *late = *clamp;
    clamp.reset();
    EXPECT_EQ(2, late->GetHeight(1, 1).GetSize());
}

} // namespace
