// The ZOB cache writer with the real model plug-in on tiles written with the scene-graph library.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ekbatchzobimporter.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekspnode.h"
#include "ektilestorage.h"
#include "ekzobimporter.h"
#include "osgtilewriter.h"
#include "zobfixtures.h"

using namespace EKC;

namespace {

class ZOBImporterRealPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
        for (int i = 0; i < 2; ++i)
        {
            const std::string name = "Tile_+000_+00" + std::to_string(i);
            ASSERT_TRUE(ZobTest::WriteOsgbTile(Path("T/Data/" + name + "/" + name + ".osgb"), 12, 32, i * 50.0, 0.0,
                                               50.0));
        }
        ZobTest::WriteMetadata(Path("T"), "ENU:30.5,114.25");
    }
    std::string Path(const std::string& relative) const { return m_dir.path().toStdString() + "/" + relative; }
    uint64_t Run(StorageType type)
    {
        EKZOBImporter importer;
        importer.SetStorageType(type);
        importer.SetSrcDir(EKString(Path("T")));
        importer.SetSaveDir(EKString(Path("out/")));
        return importer.Import();
    }
    static void ExpectTileNode(EKSPNode& node)
    {
        // The tile's grid in a mesh somewhere below the root, with its 11 x 11 x 2 triangles.
        uint64_t indices = 0;
        std::vector<EKSPNode*> open{&node};
        while (!open.empty())
        {
            EKSPNode* n = open.back();
            open.pop_back();
            for (EKint i = 0; i < n->GetMeshes().GetSize(); ++i)
                indices += n->GetMeshes()[i]->GetIndexCount();
            for (EKint i = 0; i < n->GetChildren().GetSize(); ++i)
                open.push_back(n->GetChildren()[i]);
        }
        EXPECT_EQ(indices, 11u * 11u * 6u);
    }

    QTemporaryDir m_dir;
};

TEST_F(ZOBImporterRealPlugin, NodeFilesLoadAsZob)
{
    EXPECT_EQ(Run(NodeFiles), 2u);
    for (const char* name : {"Tile_+000_+000", "Tile_+000_+001"})
    {
        SCOPED_TRACE(name);
        EKSPNode node;
        ASSERT_TRUE(node.Load(EKString(Path(std::string("out/Data/") + name + "/" + name + ".zob"))));
        ExpectTileNode(node);
    }
    // The range spans both tiles: 100 m east of the origin.
    const std::string zfp = ZobTest::ReadText(Path("out/T.zfp"));
    EXPECT_NE(zfp.find("<West>114.250000</West>"), std::string::npos) << zfp;
    EXPECT_NE(zfp.find("<East>114.251043</East>"), std::string::npos) << zfp;
}

TEST_F(ZOBImporterRealPlugin, PackedNodesLoadAsZob)
{
    EXPECT_EQ(Run(CompactFile), 2u);
    EKTileStorage storage;
    ASSERT_TRUE(storage.Open(EKString(Path("out/T.cpf"))));
    EKTileContent content;
    ASSERT_TRUE(storage.ReadData("Tile_+000_+001.zob", content));
    EKSPNode node;
    ASSERT_TRUE(node.LoadFromMemory(content.GetData(), content.GetSize(), EKString(Path("out/"))));
    ExpectTileNode(node);
}

TEST_F(ZOBImporterRealPlugin, DescriptionLevelsLoadAsZob)
{
    const char quad[] = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3\nf 1 3 4\n";
    ZobTest::WriteText(Path("src/L0/root.obj"), quad);
    ZobTest::WriteText(Path("src/L1/child.obj"), quad);
    ZobTest::WriteText(Path("src/model.xml"),
                       "<document><folder><extent><xmin>0</xmin><xmax>10</xmax><ymin>0</ymin><ymax>10</ymax>"
                       "</extent><resolution>1</resolution><model path=\"L0/root.obj\"/><folder><extent>"
                       "<xmin>0</xmin><xmax>5</xmax><ymin>0</ymin><ymax>5</ymax></extent><resolution>2</resolution>"
                       "<model path=\"L1/child.obj\"/></folder></folder></document>");
    EKBatchZOBImporter batch;
    ASSERT_TRUE(batch.ObjConverterToZob(EKString(Path("src/model.xml")), EKString(Path("out/"))));
    EXPECT_EQ(ZobTest::FilesBelow(Path("out")), (std::vector<std::string>{"L0/root.zob", "L1/child.zob"}));
    EKSPNode root;
    ASSERT_TRUE(root.Load(EKString(Path("out/L0/root.zob"))));
    ASSERT_EQ(root.GetRangeList().GetSize(), 2);
    EXPECT_DOUBLE_EQ(root.GetRangeList()[0].y, 512.0);
}

} // namespace
