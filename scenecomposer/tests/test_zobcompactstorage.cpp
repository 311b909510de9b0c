// The ZOB cache writer's compact storage: packing, clean-up, failed commits, and both storage
// kinds read back through the paged model dataset.
#include <gtest/gtest.h>

#include <filesystem>

#include "ekfeaturepageloddataset.h"
#include "ekfile.h"
#include "ektilestorage.h"
#include "ekzobimporter.h"
#include "enginelog.h"
#include "tempappdata.h"
#include "zobfixtures.h"

using namespace EKC;
using namespace ZobTest;

namespace {

class ZOBImporterCompact : public ZobFixture
{
protected:
    void SetUp() override
    {
        // Root tiles with a lower level beside each root node.
        MakeTiles(Path("T"), {"Tile_+000_+000", "Tile_+000_+001"});
        WriteText(Path("T/Data/Tile_+000_+000/Tile_+000_+000_L17_0.osgb"), "lower level");
        WriteMetadata(Path("T"), "ENU:30.5,114.25");
    }

    uint64_t Run(StorageType type)
    {
        EKZOBImporter importer;
        importer.SetStorageType(type);
        importer.SetImgSaveType(2);
        importer.SetSrcDir(EkPath("T"));
        importer.SetSaveDir(EkPath("out/"));
        return importer.Import();
    }
    std::vector<std::string> Nodes(const std::string& zfp)
    {
        std::vector<std::string> nodes;
        const std::string text = ReadText(zfp);
        for (size_t at = text.find("<Node>"); at != std::string::npos; at = text.find("<Node>", at + 1))
            nodes.push_back(text.substr(at + 6, text.find("</Node>", at) - at - 6));
        return nodes;
    }
};

TEST_F(ZOBImporterCompact, PacksEveryNodeAndListsRootKeys)
{
    EXPECT_EQ(Run(CompactFile), 3u);

    for (const ZobConvertCall& call : m_plugin.Hook().converts())
        EXPECT_EQ(call.imageSaveType, 0);
    // Only the descriptions and the compact file remain; the node files' folders are gone.
    EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"T.cpf", "T.json", "T.zfp"}));
    EXPECT_TRUE(FoldersBelow(Path("out")).empty());
    EXPECT_EQ(Nodes(Path("out/T.zfp")), (std::vector<std::string>{"Tile_+000_+000.zob", "Tile_+000_+001.zob"}));

    EKTileStorage storage;
    ASSERT_TRUE(storage.Open(EkPath("out/T.cpf")));
    for (const char* name : {"Tile_+000_+000", "Tile_+000_+000_L17_0", "Tile_+000_+001"})
    {
        SCOPED_TRACE(name);
        EKTileContent content;
        ASSERT_TRUE(storage.ReadData(EKString(name) + ".zob", content));
        const std::string expected = "ZOB stub of " + std::string(name) + ".osgb";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.GetData()), content.GetSize()), expected);
    }
}

TEST_F(ZOBImporterCompact, CompactFileBesideAnUnslashedSaveFolder)
{
    EKZOBImporter importer;
    importer.SetStorageType(CompactFile);
    importer.SetSrcDir(EkPath("T"));
    importer.SetSaveDir(EkPath("out"));
    EXPECT_EQ(importer.Import(), 3u);
    EXPECT_TRUE(EKFile::IsExist(EkPath("outT.cpf")));
}

TEST_F(ZOBImporterCompact, FailedCommitKeepsNodeFiles)
{
    TestSupport::TempAppData appData;
    // The commit cannot rename over a folder.
    std::filesystem::create_directories(Path("out/T.cpf"));
    EXPECT_EQ(Run(CompactFile), 3u);

    EXPECT_TRUE(EKFile::IsExist(EkPath("out/Data/Tile_+000_+000/Tile_+000_+000.zob")));
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/Data/Tile_+000_+000/Tile_+000_+000_L17_0.zob")));
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/Data/Tile_+000_+001/Tile_+000_+001.zob")));
    EXPECT_EQ(Nodes(Path("out/T.zfp")), (std::vector<std::string>{"Data/Tile_+000_+000/Tile_+000_+000.zob",
                                                                 "Data/Tile_+000_+001/Tile_+000_+001.zob"}));
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/T.cpf")));
    EXPECT_EQ(TestSupport::CountInEngineLog("could not be written; the node files stay"), 1u);
}

TEST_F(ZOBImporterCompact, BothStorageKindsOpenAsPagedModels)
{
    m_plugin.SetBox("Tile_+000_+000.osgb", {0, 0, 0, 100, 200, 10});
    m_plugin.SetBox("Tile_+000_+001.osgb", {100, 0, -5, 300, 200, 20});
    for (StorageType type : {NodeFiles, CompactFile})
    {
        SCOPED_TRACE(int(type));
        std::filesystem::remove_all(Path("out"));
        Run(type);
        EKFeaturePageLODDataset dataset(EkPath("out/T.zfp"));
        ASSERT_TRUE(dataset.Open(EkPath("out/T.zfp")));
        EXPECT_NEAR(dataset.GetDataPosition().x, 114.25, 1e-9);
        EXPECT_NEAR(dataset.GetDataPosition().y, 30.5, 1e-9);
        EXPECT_NEAR(dataset.GetGeoBBox().GetGeoBounds().right, 114.253128, 1e-6);
        const EKStrings& paths = dataset.GetNodePaths();
        ASSERT_EQ(paths.GetSize(), 2);
        if (type == NodeFiles)
        {
            EXPECT_TRUE(EKFile::IsExist(paths[0]));
            EXPECT_EQ(EKFile::GetName(paths[1]).Str(), "Tile_+000_+001.zob");
            continue;
        }
        EKTileStorage storage;
        ASSERT_TRUE(storage.Open(dataset.GetCompactPath()));
        for (EKint i = 0; i < paths.GetSize(); ++i)
        {
            EXPECT_FALSE(EKFile::IsExist(paths[i]));
            EXPECT_TRUE(storage.HasData(EKFile::GetName(paths[i])));
        }
    }
}

} // namespace
