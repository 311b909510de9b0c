// Point-cloud page-LOD cache: the tile chain, quadrants, root tile and description of point
// files, written through the fake model plug-in, with cancel and failed saves.
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "ekfeaturepageloddataset.h"
#include "ekgeomodel.h"
#include "ekpluginmanager.h"
#include "ekpointcloudcachebuilder.h"
#include "eksimplemesh.h"
#include "pointcloudfixtures.h"
#include "zobfixtures.h"

using namespace EKC;

namespace {

void CancelAtFirstReport(int64_t user, double, const EKString&)
{
    reinterpret_cast<EKPointCloudCacheBuilder*>(user)->SetEscape(true);
}

class PointCloudCache : public ZobTest::ZobFixture
{
protected:
    std::unique_ptr<EKPointCloudCacheBuilder> Builder()
    {
        std::unique_ptr<EKPointCloudCacheBuilder> builder(new EKPointCloudCacheBuilder(EkPath("src")));
        builder->SetOutputFilePath(EkPath("out"));
        return builder;
    }
    const ZobSavedNode* Saved(const std::string& name)
    {
        m_saves = m_plugin.Hook().saves();
        for (const ZobSavedNode& node : m_saves)
            if (node.path == Path("out/" + name))
                return &node;
        return nullptr;
    }
    std::string Zfp(const std::string& name) const { return ZobTest::ReadText(Path("out/" + name)); }

    std::vector<ZobSavedNode> m_saves;
};

TEST_F(PointCloudCache, ChainQuadrantsRootAndDescription)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    ASSERT_TRUE(ScTest::WritePoints(Path("src/a.gcm"), 120));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    ASSERT_TRUE(builder->Build());
    EXPECT_EQ(std::vector<std::string>({"a.osgb", "a_1.osgb", "a_2.osgb", "a_3_1.osgb", "a_3_2.osgb", "a_3_3.osgb",
                                        "a_3_4.osgb", "root.osgb", "root.zfp"}),
              ZobTest::FilesBelow(Path("out")));

    const struct
    {
        const char* tile;
        unsigned points;
        std::vector<std::string> names;
        double bound;
        std::vector<unsigned> colours;
    } chain[] = {
        {"a.osgb", 2, {"", "a_1.osgb"}, 89, {0xFF000000u, 0xFF000032u}},
        {"a_1.osgb", 4, {"", "a_2.osgb"}, 178, {0xFF000000u, 0xFF00001Eu, 0xFF00003Cu, 0xFF00005Au}},
        {"a_2.osgb", 12, {"", "a_3_1.osgb", "a_3_2.osgb", "a_3_3.osgb", "a_3_4.osgb"}, 356, {}},
    };
    for (const auto& c : chain)
    {
        SCOPED_TRACE(c.tile);
        const ZobSavedNode* node = Saved(c.tile);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(2, node->type);
        EXPECT_EQ(c.names, node->fileNames);
        ASSERT_EQ(c.names.size(), node->ranges.size());
        EXPECT_EQ(std::make_pair(0.0, c.bound), node->ranges[0]);
        for (size_t i = 1; i < node->ranges.size(); ++i)
            EXPECT_EQ(std::make_pair(c.bound, 1e30), node->ranges[i]);
        ASSERT_EQ(1u, node->meshElements.size());
        const ZobSavedElement& e = node->meshElements[0];
        EXPECT_EQ(1, e.drawType);
        EXPECT_EQ(c.points, e.vertexCount);
        EXPECT_EQ(12u, e.flags & 12u);
        if (!c.colours.empty())
        {
            EXPECT_EQ(c.colours, e.colours);
        }
        EXPECT_EQ(c.points, e.secondColours.size());
        // The model's whole box.
        EXPECT_EQ(-5.0, node->box[0]);
        EXPECT_EQ(5.0, node->box[4]);
    }

    // NW, NE, SE, SW of the centre (0, 0): points on x = 0 go east, on y = 0 south.
    const unsigned quadrants[4] = {25, 29, 36, 30};
    unsigned total = 0;
    for (int q = 0; q < 4; ++q)
    {
        const std::string tile = "a_3_" + std::to_string(q + 1) + ".osgb";
        SCOPED_TRACE(tile);
        const ZobSavedNode* node = Saved(tile);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(3, node->type);
        ASSERT_EQ(1u, node->meshElements.size());
        EXPECT_EQ(quadrants[q], node->meshElements[0].vertexCount);
        total += node->meshElements[0].vertexCount;
    }
    EXPECT_EQ(120u, total);
    // Point 60 (x 0, y 0) is the first of the south-east quadrant's row y = 0.
    const ZobSavedNode* southEast = Saved("a_3_3.osgb");
    ASSERT_NE(nullptr, southEast);
    EXPECT_NE(southEast->meshElements[0].colours.end(),
              std::find(southEast->meshElements[0].colours.begin(), southEast->meshElements[0].colours.end(),
                        0xFF000000u | 60u));

    const ZobSavedNode* root = Saved("root.osgb");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(0, root->type);
    EXPECT_EQ(std::vector<int>({2}), root->childTypes);
    ASSERT_EQ(1u, root->pagedChildren.size());
    EXPECT_EQ(std::vector<std::string>({"a.osgb"}), root->pagedChildren[0].fileNames);
    const std::vector<std::pair<double, double>> whole = {{0.0, 1e30}};
    EXPECT_EQ(whole, root->pagedChildren[0].ranges);

    EXPECT_NE(std::string::npos, Zfp("root.zfp").find("<Position>116.300000000,39.900000000,50.000000000</Position>"));
}

TEST_F(PointCloudCache, FewPointsLeaveTheFirstTileEmptyAndMissingColoursAreWhite)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    ASSERT_TRUE(ScTest::WritePoints(Path("src/a.gcm"), 40, false));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    ASSERT_TRUE(builder->Build());
    const ZobSavedNode* first = Saved("a.osgb");
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1u, first->meshElements.size());
    EXPECT_EQ(0u, first->meshElements[0].vertexCount);
    const ZobSavedNode* second = Saved("a_1.osgb");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(std::vector<unsigned>({0xFFFFFFFFu}), second->meshElements[0].colours);
    EXPECT_EQ(std::vector<unsigned>({0u}), second->meshElements[0].secondColours);
    const ZobSavedNode* quadrant = Saved("a_3_1.osgb");
    ASSERT_NE(nullptr, quadrant);
    for (unsigned colour : quadrant->meshElements[0].colours)
        EXPECT_EQ(0xFFFFFFFFu, colour);
}

TEST_F(PointCloudCache, CacheNameAndOriginReachTheDescription)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    ASSERT_TRUE(ScTest::WritePoints(Path("src/a.gcm"), 120));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    builder->SetCacheName("cloud");
    ASSERT_TRUE(builder->Build());
    EKFeaturePageLODDataset dataset(EkPath("out/cloud.zfp"));
    ASSERT_TRUE(dataset.Open(EkPath("out/cloud.zfp")));
    EXPECT_NEAR(116.3, dataset.GetDataPosition().x, 1e-9);
    EXPECT_NEAR(39.9, dataset.GetDataPosition().y, 1e-9);
    EXPECT_NEAR(50.0, dataset.GetDataPosition().z, 1e-9);
    ASSERT_EQ(1, dataset.GetNodePaths().GetSize());
    EXPECT_TRUE(QString(dataset.GetNodePaths()[0].Cstr()).endsWith("/root.osgb"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out/root.zfp"))));

    std::unique_ptr<EKPointCloudCacheBuilder> placed = Builder();
    placed->SetOrigin(EKPoint3d(1, 2, 3));
    ASSERT_TRUE(placed->Build());
    EXPECT_NE(std::string::npos, Zfp("root.zfp").find("<Position>1.000000000,2.000000000,3.000000000</Position>"));
}

TEST_F(PointCloudCache, CancelStopsAfterTheFileInHand)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(ScTest::WritePoints(Path(std::string("src/") + name + ".gcm"), 120));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    builder->SetGetProgressInfoFunc(&CancelAtFirstReport, reinterpret_cast<int64_t>(builder.get()));
    EXPECT_FALSE(builder->Build());
    const std::vector<std::string> files = ZobTest::FilesBelow(Path("out"));
    std::vector<std::string> expected;
    for (const char* name : {"a", "b"})
        for (const char* suffix : {"", "_1", "_2", "_3_1", "_3_2", "_3_3", "_3_4"})
            expected.push_back(std::string(name) + suffix + ".osgb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files);
}

TEST_F(PointCloudCache, FailedTileSaveIsReportedAndTheRestIsWritten)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    ASSERT_TRUE(ScTest::WritePoints(Path("src/a.gcm"), 120));
    m_plugin.Hook().failSave(Path("out/a_2.osgb"));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    EXPECT_FALSE(builder->Build());
    EXPECT_EQ(std::vector<std::string>({"a.osgb", "a_1.osgb", "a_3_1.osgb", "a_3_2.osgb", "a_3_3.osgb", "a_3_4.osgb",
                                        "root.osgb", "root.zfp"}),
              ZobTest::FilesBelow(Path("out")));
}

TEST_F(PointCloudCache, EmptyFolderOrNoPluginIsAFailure)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("src"))));
    std::unique_ptr<EKPointCloudCacheBuilder> builder = Builder();
    EXPECT_FALSE(builder->Build());
    EXPECT_TRUE(QDir(QString::fromStdString(Path("out"))).exists());

    ASSERT_TRUE(ScTest::WritePoints(Path("src/a.gcm"), 120));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("no-plugins"))));
    m_gPluginManager.SetPluginDir(EkPath("no-plugins/"));
    std::unique_ptr<EKPointCloudCacheBuilder> none = Builder();
    none->SetOutputFilePath(EkPath("none"));
    EXPECT_FALSE(none->Build());
    EXPECT_FALSE(QDir(QString::fromStdString(Path("none"))).exists());
}

} // namespace
