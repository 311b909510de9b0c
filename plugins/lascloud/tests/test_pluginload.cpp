// The built module found through the manager, its identity and the shipped colour table.
#include <fstream>
#include <memory>

#include "ekfile.h"
#include "ekpluginmanager.h"
#include "lascloudfixture.h"
#include "laswriter.h"

using namespace EKC;

// Points the global plug-in manager at the plugins folder under the application path for each
// test. The manager outlives the test, so TearDown clears the folder again.
class LasPluginLoad : public LasCloudTest
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/"); }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }
};

TEST_F(LasPluginLoad, NameAndExtensions)
{
    EXPECT_EQ(m_plugin.GetPuginName(), EKString("LidarDataAccessor"));
    ASSERT_EQ(m_plugin.m_aExtNames.GetSize(), 3);
    EXPECT_EQ(m_plugin.m_aExtNames[0], EKString(".las"));
    EXPECT_EQ(m_plugin.m_aExtNames[1], EKString(".laz"));
    EXPECT_EQ(m_plugin.m_aExtNames[2], EKString(".txt"));
    EXPECT_TRUE(m_plugin.IsFeatureDataAccessorPlugin());
}

TEST_F(LasPluginLoad, LoadDirectlyReadsThroughTheModule)
{
    ASSERT_TRUE(LasTest::WriteLas(Path("site.las"), {{10, 20, 30, 255, 0, 0}, {11, 20, 30, 0, 255, 0}}, {}));
    // Asked for in capitals although the plug-in lists ".las", so the lookup must ignore case. The
    // instance found belongs to the caller.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".LAS"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetPuginName(), EKString("LidarDataAccessor"));

    EKGeoModel model;
    // The fixture's m_plugin takes no part here; the model has to find a reader by itself.
    ASSERT_TRUE(model.LoadDirectly(Path("site.las").c_str()));
    ASSERT_EQ(model.GetMeshArray().GetSize(), 1);
    EXPECT_EQ(PointMesh(model)->GetOpType(), EKSimpleMesh::OP_POINTS);
    EXPECT_EQ(PointMesh(model)->GetVerticesCount(), 2u);
}

TEST_F(LasPluginLoad, ShippedTableColoursTheClasses)
{
    // The constructor read the table copied beside the Common library.
    std::ofstream(Path("ground.txt")) << "116 40 50 2\n116 40 50 99\n";
    EKGeoModel model;
    ASSERT_EQ(m_plugin.ReadFileToEntity(&model, Path("ground.txt").c_str()), 1);
    // Class 2 must have some colour in the shipped table and class 99 none, which reads as 0. The
    // exact shade is left open, so the table can be retuned without touching this test.
    EXPECT_NE(PointMesh(model)->GetSecondColors()[0], 0u);
    EXPECT_EQ(PointMesh(model)->GetSecondColors()[1], 0u);
}
