// ".zop" tiles: ZOB node files by their signature, osgb tiles of the plug-in otherwise, on disk
// and as entries of a compact file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekpluginmanager.h"
#include "eksimplemesh.h"
#include "ekspnode.h"
#include "ektilestorage.h"
#include "pagelodfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// A ZOB leaf of one triangle.
std::string ZobBytes(const std::string& scratch)
{
    EKSPNode node;
    auto* mesh = new EKSPNodeMesh;
    mesh->m_nPrimitiveType = 4;
    // Nine floats make three vertices; the test later recognises a model loaded from these bytes
    // by that count of 3.
    mesh->m_vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh->m_indices16 = {0, 1, 2};
    node.GetMeshes().Add(mesh);
    // The node is saved to a scratch file and read back as bytes. A failed save gives an empty
    // string, which the caller has to check.
    if (!node.Save(scratch.c_str(), EKSPNode::IMAGE_RAW, false, 1.0f, false, false))
        return std::string();
    std::vector<uint8_t> bytes;
    EKFile::ReadAll(scratch.c_str(), bytes);
    return std::string(bytes.begin(), bytes.end());
}

// The plug-in folder is state of a global manager shared by all tests, so it is set before each
// test and cleared after it.
class ZopTiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }
    std::string PathOf(const std::string& name) const { return (m_dir.path() + "/" + name.c_str()).toStdString(); }

    QTemporaryDir m_dir;
};

} // namespace

// The same two byte strings are stored under the same ".zop" extension, on disk and in a compact
// file, so only their content can tell them apart. Each is then checked through the kind test, a
// page node and a model.
TEST_F(ZopTiles, SignatureDecidesOnDiskAndInTheCompactFile)
{
    const std::string zob = ZobBytes(PathOf("scratch.zob"));
    // The tile is made with 5 vertices against 3 in the ZOB triangle, so the vertex count at the
    // end tells which reader produced the model.
    const std::string osgb = OsgbBytes(MakeTile(5, "a.osgb"));
    ASSERT_FALSE(zob.empty());
    ASSERT_FALSE(osgb.empty());
    struct Case
    {
        const char* name;
        const std::string& bytes;
        bool zob;
    };
    const Case cases[] = {{"zob", zob, true}, {"osgb", osgb, false}};

    const EKString compact = PathOf("tiles.cpf").c_str();
    EKTileStorage storage;
    ASSERT_TRUE(storage.Create(compact, EKString()));
    for (const Case& c : cases)
    {
        EKTileContent content;
        content.SetData(c.bytes.data(), c.bytes.size());
        // The entry is stored under the bare file name, without a folder.
        ASSERT_TRUE(storage.SaveData((std::string(c.name) + ".zop").c_str(), content));
        ASSERT_TRUE(WriteBytes(PathOf(std::string(c.name) + ".zop"), c.bytes));
    }
    // The storage is closed before any node reads the compact file.
    ASSERT_TRUE(storage.Close());

    TileLayer layer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKString onDisk = PathOf(std::string(c.name) + ".zop").c_str();
        EXPECT_EQ(c.zob, EKFeaturePageLODNode::IsZOBKind(onDisk));
        // The second form judges the bytes passed in; both forms must agree.
        EXPECT_EQ(c.zob, EKFeaturePageLODNode::IsZOBKind(onDisk, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                          c.bytes.size()));
        // From disk, and from the compact file when the file is not on disk.
        for (const EKString& path : {onDisk, EKString(PathOf(std::string("packed/") + c.name + ".zop").c_str())})
        {
            SCOPED_TRACE(path.Cstr());
            auto node = layer.NewNode(path.Str());
            // The compact path is set in both rounds and before Load, which has to find it in
            // place when the disk file is absent.
            node->SetCompactPath(compact);
            EXPECT_TRUE(node->Load(true));
            // The ZOB leaf holds its triangle itself; the osgb tile holds it in its first range child.
            const EKFeaturePageLODNode* holder = c.zob ? node.get() : node->GetChildList().at(0).get();
            EXPECT_EQ(1, holder->GetRenderElementList().GetCount());
            // A ZOB leaf has no children; the osgb tile arrives as a parent of two.
            EXPECT_EQ(c.zob ? 0u : 2u, node->GetChildList().size());
        }

        EKGeoModel model;
        EXPECT_TRUE(model.LoadDirectly(onDisk));
        ASSERT_EQ(1, model.GetMeshArray().GetSize());
        EXPECT_EQ(c.zob ? 3u : 5u, model.GetMeshArray()[0]->GetVerticesCount());
    }
}
