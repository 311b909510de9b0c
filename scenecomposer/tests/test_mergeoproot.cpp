// Merged root hierarchies: level grids and group files, member nodes, tile names, resuming a
// stopped run, failed saves, the output description and the real model plug-in.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "ekfeaturedataaccessor.h"
#include "ekfeaturepageloddataset.h"
#include "ekfile.h"
#include "ekmarkup.h"
#include "ekmergeoproot.h"
#include "ekpluginmanager.h"
#include "ekspnode.h"
#include "mergerootfixtures.h"
#include "osgtilewriter.h"
#include "zobfixtures.h"

using namespace EKC;
using namespace MergeRootTest;
using ZobTest::FilesBelow;

namespace {

// Runs the builder against a test plug-in and a temporary folder. The save path is the same for
// the tests that use Run, so the description is out/merged.zfp and the group files lie below
// out/MergeRoot.
class MergeOpRoot : public ZobTest::ZobFixture
{
protected:
    // Uses a fresh builder unless the caller passes one. Returns what Process returns: false if
    // the run was stopped or a step failed.
    bool Run(const std::string& source, int levels = 1, EKMergeOpRoot* builder = nullptr)
    {
        EKMergeOpRoot local;
        EKMergeOpRoot& b = builder ? *builder : local;
        b.SetSrcPath(EKString(source));
        b.SetSavePath(EkPath("out/merged.zfp"));
        b.SetLevelNum(levels);
        b.SetGetProgressInfoFunc(ZobTest::RecordProgress, 7);
        return b.Process();
    }
    std::vector<std::string> Merged() { return FilesBelow(Path("out/MergeRoot")); }
};

// One grid of tiles with the group files and the node list expected from merging it. A level count
// of 10000 means merging until a single root is left.
struct GridCase
{
    const char* name;
    int columns, rows, levels;
    std::vector<std::string> files;    // below out/MergeRoot
    std::vector<std::string> nodeList; // of out/merged.zfp
};

TEST_F(MergeOpRoot, LevelsAndGroupFilesFollowTheGrid)
{
    // A group takes up to 2 x 2 tiles, rounded up at the edges. 5 x 3 gives 3 x 2 groups in M2,
    // then 2 x 1 in M1, then the root. With one level, 4 x 4 stops at 2 x 2 groups, and the node
    // list names the four of them. A single tile is not merged, so the list points at the tile
    // itself.
    const std::vector<GridCase> cases = {
        {"one tile", 1, 1, 1, {}, {"../src/Data/Tile_+000_+000/Tile_+000_+000.zob"}},
        {"2 x 2", 2, 2, 1, {"MergeRoot.zob"}, {"MergeRoot/MergeRoot.zob"}},
        {"5 x 3", 5, 3, 10000,
         {"M1/TileM1_0_0.zob", "M1/TileM1_1_0.zob", "M2/TileM2_0_0.zob", "M2/TileM2_0_1.zob", "M2/TileM2_1_0.zob",
          "M2/TileM2_1_1.zob", "M2/TileM2_2_0.zob", "M2/TileM2_2_1.zob", "MergeRoot.zob"},
         {"MergeRoot/MergeRoot.zob"}},
        {"4 x 4, one level", 4, 4, 1,
         {"MergeRoot.zob", "MergeRoot_0_1.zob", "MergeRoot_1_0.zob", "MergeRoot_1_1.zob"},
         {"MergeRoot/MergeRoot.zob", "MergeRoot/MergeRoot_0_1.zob", "MergeRoot/MergeRoot_1_0.zob",
          "MergeRoot/MergeRoot_1_1.zob"}},
        {"3 in a row", 3, 1, 10000, {"M1/TileM1_0_0.zob", "M1/TileM1_1_0.zob", "MergeRoot.zob"},
         {"MergeRoot/MergeRoot.zob"}},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A run keeps group files it finds, so those of the previous case would be taken for
        // finished ones.
        std::filesystem::remove_all(Path("src"));
        std::filesystem::remove_all(Path("out"));
        ASSERT_TRUE(Run(WriteZobTileSet(Path("src"), c.columns, c.rows), c.levels));
        EXPECT_EQ(Merged(), c.files);
        EXPECT_EQ(NodeListOf(Path("out/merged.zfp")), c.nodeList);
        EXPECT_EQ(ZobTest::g_progress.back().fraction, 1.0);

        // Opens the result as a dataset, which shows that the relative paths in the node list lead
        // to existing files from the place of the description.
        EKFeaturePageLODDataset dataset(EkPath("out/merged.zfp"));
        ASSERT_TRUE(dataset.Open(EkPath("out/merged.zfp")));
        ASSERT_EQ(dataset.GetNodePaths().GetSize(), EKint(c.nodeList.size()));
        for (EKint i = 0; i < dataset.GetNodePaths().GetSize(); ++i)
            EXPECT_TRUE(EKFile::IsExist(dataset.GetNodePaths()[i])) << dataset.GetNodePaths()[i].Str();
    }
    // The odd group of the row holds only the tile that is there.
    EKSPNode lastGroup;
    // Reads what the last case, 3 in a row, left behind, so that case has to stay at the end of
    // the list. Tiles 0 and 1 form the first group and tile 2 is alone in the second.
    ASSERT_TRUE(lastGroup.Load(EkPath("out/MergeRoot/M1/TileM1_1_0.zob")));
    EXPECT_EQ(lastGroup.GetChildren().GetSize(), 1);
}

TEST_F(MergeOpRoot, MembersSwitchFromTheirCopyToTheirOwnFile)
{
    // Tiles with ranges pass their own switch value on to the group; for tiles without ranges the
    // expected factor is -1.
    for (bool paged : {true, false})
    {
        SCOPED_TRACE(paged ? "tiles with ranges" : "tiles without ranges");
        std::filesystem::remove_all(Path("src"));
        std::filesystem::remove_all(Path("out"));
        ASSERT_TRUE(Run(WriteZobTileSet(Path("src"), 2, 2, paged)));
        EKSPNode group;
        ASSERT_TRUE(group.Load(EkPath("out/MergeRoot/MergeRoot.zob")));
        ASSERT_EQ(group.GetChildren().GetSize(), 4);
        // The tiles' own switch: 200 px over the radius of a 10 m x 10 m x 1 m box.
        const double base = 200.0 / std::sqrt(10.0 * 10.0 + 10.0 * 10.0 + 1.0) * 2.0;
        // Members are ordered by the first index, then by the second.
        const char* order[] = {"Tile_+000_+000", "Tile_+000_+001", "Tile_+001_+000", "Tile_+001_+001"};
        for (int i = 0; i < 4; ++i)
        {
            const EKSPNode& member = *group.GetChildren()[i];
            EXPECT_EQ(member.GetRangeMode(), 1);
            ASSERT_EQ(member.GetRangeList().GetSize(), 2);
            ASSERT_EQ(member.GetChildren().GetSize(), 2);
            // Child 0 is the simplified copy kept inside the group; file name 1 refers to the full
            // tile. The member's sphere has to match the copy's.
            const double radius = member.GetChildren()[0]->GetBoundingSphere().GetRadius();
            EXPECT_DOUBLE_EQ(member.GetBoundingSphere().GetRadius(), radius);
            const double s = member.GetRangeList()[0].y;
            // With ranges, half the diagonal of the box is about 7.09, so base is 200 / 7.09 =
            // 28.2, and s is that times half the copy's radius. Without ranges s is negative,
            // which leaves the copy's range from 0 to s empty.
            EXPECT_NEAR(s, (paged ? base : -1.0) * radius * 0.5, 1e-9);
            EXPECT_EQ(member.GetRangeList()[0].x, 0.0);
            // The second range starts exactly where the first ends, so there is neither a gap nor
            // an overlap between the copy and the tile.
            EXPECT_EQ(member.GetRangeList()[1].x, s);
            EXPECT_EQ(member.GetRangeList()[1].y, 1e30);
            // The path is relative to the group file: two folders up from out/MergeRoot, then into
            // the source folder.
            EXPECT_EQ(member.GetFileNames()[1].Str(),
                      std::string("../../src/Data/") + order[i] + "/" + order[i] + ".zob");
            // The group's sphere has to enclose its four members, so it is larger than that of
            // one.
            EXPECT_GT(group.GetBoundingSphere().GetRadius(), radius);
        }
        EXPECT_GE(group.GetMaterials().GetSize(), 1);
    }
}

// Node names with the keys and the index range they should give. The range holds minimum and
// maximum of the first, second and third index in turn; -1 stands for a missing third index. A
// lone "*" marks keys that are checked separately.
struct TitleCase
{
    const char* name;
    std::vector<std::string> nodes;
    std::vector<std::string> keys;
    int range[6];
};

TEST_F(MergeOpRoot, TileNamesGiveGridKeys)
{
    // Signs and leading zeros are read as numbers: "Tile_+002_-003" gives 2_-3. The first usable
    // name fixes the kind of name for the whole set, so after "Tile_1_2" the three-index name and
    // the one without numbers are left out.
    const std::vector<TitleCase> cases = {
        {"signed two-index", {"Data/Tile_+000_+001/Tile_+000_+001.zob", "Tile_+002_-003.zob"}, {"0_1", "2_-3"},
         {0, 2, -3, 1, -1, -1}},
        {"three indices", {"a/tile_3_4_5.osgb"}, {"3_4_5"}, {3, 3, 4, 4, 5, 5}},
        {"quadkeys of one level", {"Tile_0213.osgb", "0213.osgb", "021.osgb"}, {"*"}, {}},
        {"first kind wins", {"Tile_1_2.osgb", "Tile_1_2_3.osgb", "Tile_4_5.osgb", "tile.osgb"}, {"1_2", "4_5"},
         {1, 4, 2, 5, -1, -1}},
    };
    for (const TitleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRootDescription(Path("root.zfp"), c.nodes);
        EKMergeOpRoot::TileTable tiles;
        int r[6];
        ASSERT_TRUE(EKMergeOpRoot::ReadZfpRootData(EkPath("root.zfp"), r[0], r[1], r[2], r[3], r[4], r[5], tiles));
        std::vector<std::string> keys;
        EKString key, path;
        // GetNextAssoc moves the position on itself, so the loop has no step of its own. The keys
        // are compared in the order the table gives them.
        for (auto pos = tiles.GetStartPosition(); !tiles.IsEOF(pos);)
        {
            tiles.GetNextAssoc(pos, key, path);
            keys.push_back(key.Str());
        }
        if (c.keys == std::vector<std::string>{"*"})
        {
            // Both name the same level-4 tile; the later one wins and the level-3 key is left out.
            ASSERT_EQ(keys.size(), 1u);
            // Looks the entry up by the key just read, so the test does not depend on how quadkeys
            // are turned into keys.
            EXPECT_EQ(EKFile::GetName(*tiles.Lookup(EKString(keys[0]))).Str(), "0213.osgb");
            EXPECT_EQ(r[4], -1);
            continue;
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(std::vector<int>(r, r + 6), std::vector<int>(c.range, c.range + 6));
    }
}

TEST_F(MergeOpRoot, AnUpperCaseZfpIsAModelFolder)
{
    // A folder whose name looks like a description file. The builder has to see that it is a
    // folder of tiles; it then writes model.zfp inside it and uses that as the source.
    ZobTest::MakeTiles(Path("set.ZFP"), {"Tile_+000_+000"});
    ASSERT_TRUE(Run(Path("set.ZFP")));
    EXPECT_TRUE(EKFile::IsExist(EkPath("set.ZFP/model.zfp")));
    EXPECT_EQ(NodeListOf(Path("out/merged.zfp")),
              std::vector<std::string>{"../set.ZFP/Data/Tile_+000_+000/Tile_+000_+000.osgb"});
}

// Tells whether a file was written again. Replacing it by another file changes the inode, and
// writing into it changes the time.
struct FileStamp
{
    ino_t inode;
    timespec mtime;
};

FileStamp StampOf(const std::string& path)
{
    // If stat fails the fields stay 0, so two missing files would compare as equal. The test makes
    // sure first that the group file exists.
    struct stat st = {};
    stat(path.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

// Lets the progress callback, a lambda without captures, reach the builder. It points to a local
// object of the test below and is valid only while that test runs.
EKMergeOpRoot* g_cancelTarget = nullptr;

TEST_F(MergeOpRoot, AStoppedRunResumesWithoutRewritingGroups)
{
    const std::string source = WriteZobTileSet(Path("src"), 4, 4);
    EKMergeOpRoot builder;
    g_cancelTarget = &builder;
    // Stops the run from inside the progress report. rfind with position 0 is a test for a prefix;
    // the text is the start of the message about generating a group of level 0.
    EKProgressInfoFunc cancelAfterFirstGroup = [](int64_t, double, const EKString& message) {
        if (message.Str().rfind("生成第0层第", 0) == 0)
            g_cancelTarget->SetEscape(true);
    };
    builder.SetSrcPath(EKString(source));
    builder.SetSavePath(EkPath("out/merged.zfp"));
    builder.SetGetProgressInfoFunc(cancelAfterFirstGroup, 0);
    // A stopped run reports failure and writes no description, but the group finished before the
    // stop stays on disk for the next run.
    EXPECT_FALSE(builder.Process());
    EXPECT_EQ(Merged(), std::vector<std::string>{"MergeRoot.zob"});
    EXPECT_FALSE(EKFile::IsExist(EkPath("out/merged.zfp")));

    const FileStamp before = StampOf(Path("out/MergeRoot/MergeRoot.zob"));
    // The stop flag belongs to the builder and is cleared before the same object is used again.
    builder.SetEscape(false);
    builder.SetGetProgressInfoFunc(ZobTest::RecordProgress, 0);
    EXPECT_TRUE(builder.Process());
    // The 4 x 4 tiles give four groups: one from the first run and three from this one. The stamps
    // below show that the first was left as it was.
    EXPECT_EQ(Merged().size(), 4u);
    const FileStamp after = StampOf(Path("out/MergeRoot/MergeRoot.zob"));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
    EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
}

TEST_F(MergeOpRoot, AFailedGroupSaveStopsTheRunAndIsRebuiltNextTime)
{
    ZobTest::MakeTiles(Path("src"), GridNames(2, 2));
    std::vector<std::string> nodes;
    for (const std::string& name : GridNames(2, 2))
        nodes.push_back("Data/" + name + "/" + name + ".osgb");
    WriteRootDescription(Path("src/root.zfp"), nodes);
    // Makes the test plug-in fail when it saves exactly this file, the single group of a 2 x 2
    // grid.
    m_plugin.Hook().failSave(Path("out/MergeRoot/MergeRoot.osgb"));
    EXPECT_FALSE(Run(Path("src/root.zfp")));
    // No group file may be left after the failure; a partial one would be taken for finished by
    // the next run.
    EXPECT_TRUE(Merged().empty());
    EXPECT_FALSE(EKFile::IsExist(EkPath("out/merged.zfp")));

    m_plugin.Hook().reset();
    EXPECT_TRUE(Run(Path("src/root.zfp")));
    EXPECT_EQ(Merged(), std::vector<std::string>{"MergeRoot.osgb"});
    EXPECT_EQ(NodeListOf(Path("out/merged.zfp")), std::vector<std::string>{"MergeRoot/MergeRoot.osgb"});
}

TEST_F(MergeOpRoot, WithoutAModelPlugInNothingIsWritten)
{
    const std::string source = WriteZobTileSet(Path("src"), 2, 2);
    std::filesystem::create_directories(Path("no-plugins"));
    m_gPluginManager.SetPluginDir(EkPath("no-plugins/"));
    // The result is stored, so that the plug-in folder, which is global, is set back before
    // anything is checked.
    const bool merged = Run(source);
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-zob/");
    EXPECT_FALSE(merged);
    // Even the output folder must be missing, so the plug-in is looked for before anything is
    // created.
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

TEST_F(MergeOpRoot, TheOutputDescriptionRebasesItsPaths)
{
    WriteZobTile(Path("src/Data/Tile_+000_+000/Tile_+000_+000.zob"), 10, 64, 0, 0, 10);
    // The extra elements hold paths relative to src/root.zfp. The output lies in another folder,
    // so copying them unchanged would break them.
    WriteRootDescription(Path("src/root.zfp"), {"Data/Tile_+000_+000/Tile_+000_+000.zob"},
                         "<ChildLayer>layers/child.zfp</ChildLayer>\n"
                         "<FlattenPolygon3Ds>flat/polygons.kml</FlattenPolygon3Ds>\n");
    ASSERT_TRUE(Run(Path("src/root.zfp")));
    EKMarkup markup;
    ASSERT_TRUE(markup.Load(EkPath("out/merged.zfp")));
    ASSERT_TRUE(markup.FindElem("DataDefine"));
    EXPECT_TRUE(markup.FindChildElem("ChildLayer"));
    // The same target seen from out/merged.zfp: up one folder, then into src.
    EXPECT_EQ(markup.GetChildData().Str(), "../src/layers/child.zfp");
    EXPECT_TRUE(markup.FindChildElem("FlattenPolygon3Ds"));
    EXPECT_EQ(markup.GetChildData().Str(), "../src/flat/polygons.kml");
    // FindChildElem searches onwards from the last child found, so the position is reset to find
    // Position even if it comes earlier.
    markup.ResetChildPos();
    EXPECT_TRUE(markup.FindChildElem("Position"));
    EXPECT_EQ(markup.GetChildData().Str(), "114.300000000,30.500000000,0.0");
}

// Adds up the indices of the node's own meshes and, by recursion, those of its children, as the
// geometry of a copy may lie deeper in the tree.
uint64_t IndexCount(const EKSPNode& node)
{
    uint64_t count = 0;
    for (EKint i = 0; i < node.GetMeshes().GetSize(); ++i)
        count += node.GetMeshes()[i]->GetIndexCount();
    for (EKint i = 0; i < node.GetChildren().GetSize(); ++i)
        count += IndexCount(*node.GetChildren()[i]);
    return count;
}

TEST(MergeOpRootRealPlugin, GroupsOfOsgbTilesReadBack)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // This test does not use the fixture, so it points the global plug-in manager at the real
    // plug-ins itself.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    std::vector<std::string> nodes;
    for (const std::string& name : GridNames(2, 2))
    {
        // In a name such as Tile_+001_+000 the first number starts at character 5 and the second
        // at 10. atoi accepts the sign and stops at the underscore.
        const int x = std::atoi(name.c_str() + 5), y = std::atoi(name.c_str() + 10);
        nodes.push_back("Data/" + name + "/" + name + ".osgb");
        // The tiles are 50 units wide and placed 50 apart, so neighbours share an edge.
        ASSERT_TRUE(ZobTest::WriteOsgbTile(root + "/src/" + nodes.back(), 12, 32, x * 50.0, y * 50.0, 50.0));
    }
    WriteRootDescription(root + "/src/root.zfp", nodes);
    EKMergeOpRoot builder;
    builder.SetSrcPath(EKString(root + "/src/root.zfp"));
    builder.SetSavePath(EKString(root + "/out/merged.zfp"));
    ASSERT_TRUE(builder.Process());

    // The unique_ptr owns the plug-in; accessor is a second view of the same object and must not
    // be deleted. It is null if the plug-in is of another type.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".osgb"));
    auto* accessor = dynamic_cast<EKFeatureDataAccessor*>(plugin.get());
    ASSERT_NE(accessor, nullptr);
    EKSPNode group;
    ASSERT_TRUE(accessor->ReadPNodeFile(&group, EKString(root + "/out/MergeRoot/MergeRoot.osgb")));
    // Four members, each paging from its simplified copy to its tile.
    ASSERT_EQ(group.GetChildren().GetSize(), 4);
    for (EKint i = 0; i < 4; ++i)
    {
        const EKSPNode& member = *group.GetChildren()[i];
        ASSERT_EQ(member.GetRangeList().GetSize(), 2);
        EXPECT_EQ(member.GetRangeMode(), 1);
        ASSERT_EQ(member.GetFileNames().GetSize(), 2);
        // The members come in the order in which the tiles were listed, with paths relative to the
        // group file.
        EXPECT_EQ(member.GetFileNames()[1].Str(), "../../src/" + nodes[size_t(i)]);
        // The simplified copy must still contain geometry after being written and read by the real
        // plug-in.
        EXPECT_GT(IndexCount(*member.GetChildren()[0]), 0u);
    }
}

} // namespace
