// LOD model descriptions to page-LOD ZOB nodes, over the fake model plug-in.
#include <gtest/gtest.h>

#include "ekbatchzobimporter.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "zobfixtures.h"

using namespace EKC;
using namespace ZobTest;

namespace {

std::string Extent(double half)
{
    const std::string h = std::to_string(half);
    return "<extent><xmin>-" + h + "</xmin><xmax>" + h + "</xmax><ymin>-" + h + "</ymin><ymax>" + h +
           "</ymax><zmin>-" + h + "</zmin><zmax>" + h + "</zmax></extent>";
}

// A root level (resolution 0.5) over a child with twice the resolution and half the radius.
const std::string kTwoLevels = "<?xml version=\"1.0\"?>\n<document><folder>" + Extent(100) +
                               "<resolution>0.5</resolution><model path=\"L0/root.obj\"/><folder>" + Extent(50) +
                               "<resolution>1.0</resolution><model path=\"L1/child.obj\"/></folder></folder></document>";

// The same with a leaf below the child, so that the child's threshold shows in its ranges.
const std::string kThreeLevels = "<document><folder>" + Extent(100) +
                                 "<resolution>0.5</resolution><model path=\"L0/root.obj\"/><folder>" + Extent(50) +
                                 "<resolution>1.0</resolution><model path=\"L1/child.obj\"/><folder>" + Extent(25) +
                                 "<model path=\"L2/leaf.obj\"/></folder></folder></folder></document>";

class ObjConverterToZob : public ZobFixture
{
protected:
    void SetUp() override
    {
        WriteText(Path("src/L0/root.obj"), "root model");
        WriteText(Path("src/L1/child.obj"), "child model");
    }
    bool Convert(const std::string& description)
    {
        WriteText(Path("src/model.xml"), description);
        EKBatchZOBImporter batch;
        return batch.ObjConverterToZob(EkPath("src/model.xml"), EkPath("out/"));
    }
};

TEST_F(ObjConverterToZob, LevelsBecomePagedNodes)
{
    ASSERT_TRUE(Convert(kTwoLevels));

    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L0/root.zob", "L1/child.zob"}));
    const std::vector<ZobSavedNode> saves = m_plugin.Hook().saves();
    ASSERT_EQ(saves.size(), 2u);
    const ZobSavedNode& root = saves[0];
    EXPECT_EQ(root.path, Path("out/L0/root.osgb"));
    EXPECT_EQ(root.type, 2);
    EXPECT_EQ(root.fileNames, (std::vector<std::string>{"", "../L1/child.osgb"}));
    ASSERT_EQ(root.ranges.size(), 2u);
    EXPECT_DOUBLE_EQ(root.ranges[0].second, 512.0);
    EXPECT_DOUBLE_EQ(root.ranges[1].first, 512.0);
    EXPECT_EQ(root.ranges[1].second, 1e30);
    EXPECT_EQ(root.box[0], -100.0);
    EXPECT_EQ(root.box[5], 100.0);
    // The fake's box mesh, lent to the node without handing over its arrays.
    EXPECT_EQ(root.elements, 1);
    EXPECT_EQ(root.externalElements, 1);

    const ZobSavedNode& child = saves[1];
    EXPECT_EQ(child.fileNames, (std::vector<std::string>{""}));
    ASSERT_EQ(child.ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(child.ranges[0].first, 0.0);
    EXPECT_EQ(child.ranges[0].second, 1e30);

    const std::vector<ZobConvertCall> calls = m_plugin.Hook().converts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].imageSaveType, 1);
    EXPECT_EQ(calls[0].source, Path("out/L0/root.osgb"));
    EXPECT_EQ(calls[0].target, Path("out/L0/root.zob"));
    // The writer's other settings keep their starting values.
    EXPECT_FALSE(calls[0].zip);
    EXPECT_FLOAT_EQ(calls[0].jpgRatio, 0.9f);
}

TEST_F(ObjConverterToZob, ThresholdFollowsRadiusAndResolution)
{
    WriteText(Path("src/L2/leaf.obj"), "leaf model");
    ASSERT_TRUE(Convert(kThreeLevels));
    const std::vector<ZobSavedNode> saves = m_plugin.Hook().saves();
    ASSERT_EQ(saves.size(), 3u);
    // 512 x (radius / base radius) x (base resolution / resolution); a leaf has no threshold.
    const double expected[] = {512.0, 128.0, 1e30};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(saves[i].path);
        ASSERT_FALSE(saves[i].ranges.empty());
        EXPECT_DOUBLE_EQ(saves[i].ranges[0].second, expected[i]);
    }
    EXPECT_EQ(saves[1].fileNames, (std::vector<std::string>{"", "../L2/leaf.osgb"}));
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L0/root.zob", "L1/child.zob", "L2/leaf.zob"}));
}

TEST_F(ObjConverterToZob, SingleLevelWithoutResolution)
{
    ASSERT_TRUE(Convert("<document><folder>" + Extent(10) + "<model path=\"L0/root.obj\"/></folder></document>"));
    const std::vector<ZobSavedNode> saves = m_plugin.Hook().saves();
    ASSERT_EQ(saves.size(), 1u);
    ASSERT_EQ(saves[0].ranges.size(), 1u);
    EXPECT_EQ(saves[0].ranges[0], std::make_pair(0.0, 1e30));
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L0/root.zob"}));
}

TEST_F(ObjConverterToZob, PathsLeavingTheDestinationAreSkipped)
{
    WriteText(Path("x.obj"), "outside model");
    ASSERT_TRUE(Convert("<document><folder>" + Extent(10) +
                        "<model path=\"../x.obj\"/><folder>" + Extent(5) +
                        "<model path=\"L1/child.obj\"/></folder></folder></document>"));
    // The child level is still converted; nothing appears beside the destination.
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L1/child.zob"}));
    EXPECT_FALSE(EKFile::IsExist(EkPath("x.zob")));
    EXPECT_FALSE(EKFile::IsExist(EkPath("x.osgb")));
}

TEST_F(ObjConverterToZob, FailedSaveIsReported)
{
    m_plugin.Hook().failSave(Path("out/L1/child.osgb"));
    EXPECT_FALSE(Convert(kTwoLevels));
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L0/root.zob"}));
    const std::vector<ZobConvertCall> calls = m_plugin.Hook().converts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, Path("out/L0/root.osgb"));
}

TEST_F(ObjConverterToZob, FolderWithoutModelWritesNothingButItsChildren)
{
    ASSERT_TRUE(Convert("<document><folder><resolution>2</resolution><folder>" + Extent(5) +
                        "<resolution>4</resolution><model path=\"L1/child.obj\"/></folder></folder></document>"));
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"L1/child.zob"}));
}

TEST_F(ObjConverterToZob, WithoutPluginOrDescriptionNothingIsWritten)
{
    EXPECT_FALSE(Convert("<document><folder"));
    m_gPluginManager.SetPluginDir(EkPath("no-plugins/"));
    EXPECT_FALSE(Convert(kTwoLevels));
    EXPECT_FALSE(EKFile::IsExist(EkPath("out")));
}

} // namespace
