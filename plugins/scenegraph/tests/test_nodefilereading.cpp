// Model files into SP and binary nodes, saved and loaded back in the system's formats.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <osg/Image>
#include <osgDB/WriteFile>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekfile.h"
#include "ekscenegraphplugin.h"
#include "ekspnode.h"
#include "pagelodfixtures.h"
#include "scenegraphpluginaccess.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Two textured quads of one material and a triangle of another.
const char kObj[] = "mtllib m.mtl\n"
                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 2\nv 1 0 2\nv 1 1 2\n"
                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                    "o a\nusemtl wall\nf 1/1 2/2 3/3 4/4\n"
                    "o b\nusemtl roof\nf 5 6 7\n";
// Only wall names a texture, so the tests expect two materials but a single image.
const char kMtl[] = "newmtl wall\nKd 1 1 1\nmap_Kd wall.png\nnewmtl roof\nKd 0.5 0.25 0.125\n";

// Gives each test its own temporary folder with the model, its material library and its texture.
// The folder is removed with the fixture, so files written by one test cannot affect another.
class NodeFileReading : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // files being there.
        ASSERT_TRUE(m_dir.isValid());
        UseSystemReaders();
        osg::ref_ptr<osg::Image> wall = new osg::Image;
        wall->allocateImage(4, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
        // Neighbouring bytes differ. The 4 x 2 RGB image has 24 bytes, and the last value, 23 * 20
        // = 460, wraps to 204.
        for (unsigned i = 0; i < wall->getTotalSizeInBytes(); ++i)
            wall->data()[i] = static_cast<unsigned char>(i * 20);
        // The three files refer to each other by bare name, model.obj to m.mtl and that to
        // wall.png, so they must lie in the same folder.
        ASSERT_TRUE(osgDB::writeImageFile(*wall, PathOf("wall.png")));
        ASSERT_TRUE(WriteBytes(PathOf("m.mtl"), kMtl));
        ASSERT_TRUE(WriteBytes(PathOf("model.obj"), kObj));
    }
    // Returns a temporary string: c_str() on the result is valid only until the end of the full
    // expression. Keep the string in a local, as the tests do with zob and zmb, when the path is
    // needed again.
    std::string PathOf(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    QTemporaryDir m_dir;
    EKSceneGraphPlugin m_plugin;
};

// Depth first, a node's own meshes before those of its children. Two trees of the same shape
// therefore give lists that can be compared index by index. The pointers are borrowed and valid
// only as long as the node.
void CollectMeshes(const EKSPNode& node, std::vector<const EKSPNodeMesh*>& out)
{
    for (EKint i = 0; i < node.GetMeshes().GetSize(); ++i)
        out.push_back(node.GetMeshes()[i]);
    for (EKint i = 0; i < node.GetChildren().GetSize(); ++i)
        CollectMeshes(*node.GetChildren()[i], out);
}

// Visits in the same order as the SP overload, so a mesh's position means the same for both node
// kinds.
void CollectMeshes(const EKBinModelNode& node, std::vector<const EKBinMesh*>& out)
{
    for (const auto& mesh : node.m_meshes)
        out.push_back(mesh.get());
    for (const auto& child : node.GetChildren())
        CollectMeshes(*child, out);
}

// Mesh appears only in the return type and cannot be deduced, so callers have to name both
// arguments. Node then picks the CollectMeshes overload.
template <typename Node, typename Mesh>
std::vector<const Mesh*> Meshes(const Node& node)
{
    std::vector<const Mesh*> out;
    CollectMeshes(node, out);
    return out;
}

} // namespace

TEST_F(NodeFileReading, SPNodeSavesAndLoadsWithTheSameMeshes)
{
    EKSPNode node;
    ASSERT_EQ(1, m_plugin.ReadPNodeFile(&node, PathOf("model.obj").c_str()));
    const auto meshes = Meshes<EKSPNode, EKSPNodeMesh>(node);
    ASSERT_EQ(2u, meshes.size());
    ASSERT_EQ(2, node.GetMaterials().GetSize());
    int textured = 0;
    // Which of the two materials comes first is left open; the loop only requires that exactly one
    // has an image and that its path is the full one.
    for (EKint i = 0; i < node.GetMaterials().GetSize(); ++i)
        if (node.GetMaterials()[i]->m_images.GetSize() == 1)
        {
            ++textured;
            EXPECT_EQ(EKString(PathOf("wall.png").c_str()), node.GetMaterials()[i]->m_images[0]->m_strPath);
        }
    EXPECT_EQ(1, textured);

    const std::string zob = PathOf("model.zob");
    ASSERT_TRUE(node.Save(zob.c_str(), EKSPNode::IMAGE_ENCODED, false, 0.9f, false, true));
    EKSPNode loaded;
    ASSERT_TRUE(loaded.Load(zob.c_str()));
    const auto back = Meshes<EKSPNode, EKSPNodeMesh>(loaded);
    // Must be fatal, because the loop indexes back with positions taken from meshes.
    ASSERT_EQ(meshes.size(), back.size());
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(meshes[i]->m_vertices, back[i]->m_vertices);
        EXPECT_EQ(meshes[i]->m_normals, back[i]->m_normals);
        EXPECT_EQ(meshes[i]->m_texCoords, back[i]->m_texCoords);
        // Both index arrays are compared, so indices that moved from one width to the other in the
        // file would be noticed.
        EXPECT_EQ(meshes[i]->m_indices16, back[i]->m_indices16);
        EXPECT_EQ(meshes[i]->m_indices32, back[i]->m_indices32);
        EXPECT_EQ(meshes[i]->m_nPrimitiveType, back[i]->m_nPrimitiveType);
        EXPECT_EQ(meshes[i]->m_nMatIndex, back[i]->m_nMatIndex);
    }
    EXPECT_EQ(2, loaded.GetMaterials().GetSize());
}

TEST_F(NodeFileReading, BinaryNodeSavesAndLoadsWithTheSameMeshes)
{
    EKBinModelNode node;
    ASSERT_EQ(1, EKSceneGraphPluginAccess::ReadBinNodeFile(m_plugin, &node, PathOf("model.obj").c_str()));
    const auto meshes = Meshes<EKBinModelNode, EKBinMesh>(node);
    ASSERT_EQ(2u, meshes.size());
    ASSERT_EQ(2, node.m_materials.GetSize());
    ASSERT_EQ(1, node.m_images.GetSize());
    EXPECT_TRUE(node.m_images[0]->HasPixels());
    // The width of the image that SetUp wrote, which shows that the texture file was really
    // decoded.
    EXPECT_EQ(4, node.m_images[0]->m_nWidth);
    // Boxes belong to the nodes that hold meshes.
    ASSERT_EQ(2u, node.GetChildren().size());
    for (const auto& child : node.GetChildren())
        EXPECT_FALSE(child->m_BBox.IsEmpty());

    // Nothing here creates the out folder, so the save is expected to make it.
    const std::string zmb = PathOf("out/model.zmb");
    ASSERT_TRUE(node.Save(zmb.c_str(), EKVec3d(1, 2, 3), 0, "tex", 0, 0, 1.0f));
    EKBinModelNode loaded;
    ASSERT_TRUE(loaded.Load(zmb.c_str()));
    const auto back = Meshes<EKBinModelNode, EKBinMesh>(loaded);
    ASSERT_EQ(meshes.size(), back.size());
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The vertices must come back unchanged: the vector (1, 2, 3) passed to Save does not
        // shift them.
        EXPECT_EQ(meshes[i]->m_vertices, back[i]->m_vertices);
        EXPECT_EQ(meshes[i]->m_normals, back[i]->m_normals);
        EXPECT_EQ(meshes[i]->m_texCoords, back[i]->m_texCoords);
        EXPECT_EQ(meshes[i]->m_nIndexKind, back[i]->m_nIndexKind);
        EXPECT_EQ(meshes[i]->m_indices16, back[i]->m_indices16);
        EXPECT_EQ(meshes[i]->m_texRefs, back[i]->m_texRefs);
        EXPECT_EQ(meshes[i]->m_nMaterialIndex, back[i]->m_nMaterialIndex);
    }
    ASSERT_EQ(1, loaded.m_images.GetSize());
    // The pixels have to survive the trip through the file, not just the image record.
    EXPECT_TRUE(loaded.m_images[0]->HasPixels());
    ASSERT_EQ(2u, loaded.GetChildren().size());
    EXPECT_EQ(node.GetChildren()[1]->m_BBox, loaded.GetChildren()[1]->m_BBox);
}

TEST_F(NodeFileReading, UnreadableFiles)
{
    ASSERT_TRUE(WriteBytes(PathOf("notes.xyz123"), "not a model"));
    // One file does not exist; the other exists but holds no model.
    for (const char* name : {"missing.obj", "notes.xyz123"})
    {
        SCOPED_TRACE(name);
        EKSPNode node;
        // A child added beforehand shows that a failed read leaves the node's existing content in
        // place.
        node.AddChild(new EKSPNode, "kept.osgb");
        EXPECT_EQ(0, m_plugin.ReadPNodeFile(&node, PathOf(name).c_str()));
        EXPECT_EQ(1, node.GetChildren().GetSize());
        EXPECT_EQ(0, node.GetMaterials().GetSize());
        EXPECT_EQ(0, node.GetMeshes().GetSize());
    }
    EKBinModelNode bin;
    // Unlike ReadPNodeFile, this returns 1 even for a missing file and leaves the node empty.
    // Callers cannot detect a failed read from the result; ConvertToZMB shows the same behaviour
    // below.
    EXPECT_EQ(1, EKSceneGraphPluginAccess::ReadBinNodeFile(m_plugin, &bin, PathOf("missing.obj").c_str()));
    EXPECT_TRUE(bin.GetChildren().empty());
    EXPECT_TRUE(bin.m_meshes.empty());
    EXPECT_EQ(0, bin.m_materials.GetSize());
}

namespace {

// Reads the 32-bit flags at byte offset 8 of the file, in the byte order of the machine running
// the test.
uint32_t ZobFlags(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[12] = {};
    in.read(header, sizeof header);
    uint32_t flags = 0;
    std::memcpy(&flags, header + 8, sizeof flags);
    // A missing file or one shorter than 12 bytes fails the read. The all-ones value then differs
    // from each of the expected flags 1, 3 and 5.
    return in ? flags : 0xFFFFFFFFu;
}

// Flattens the images in material order, then image order, so the pixels of two files can be
// compared directly.
std::vector<std::vector<uint8_t>> StoredPixels(const EKSPNode& node)
{
    std::vector<std::vector<uint8_t>> out;
    for (EKint m = 0; m < node.GetMaterials().GetSize(); ++m)
        for (EKint i = 0; i < node.GetMaterials()[m]->m_images.GetSize(); ++i)
            out.push_back(node.GetMaterials()[m]->m_images[i]->m_pixels);
    return out;
}

} // namespace

TEST_F(NodeFileReading, ConvertToZOBInBothFormsAndWithDxtAsked)
{
    const std::string source = PathOf("model.obj");
    const struct
    {
        const char* name;
        unsigned char dxt;
        unsigned char indexed;
        // Bit 1 is set in all three files; indexed adds 2 and dxt adds 4, giving 1, 3 and 5.
        uint32_t flags;
    } cases[] = {{"plain.zob", 0, 0, 1}, {"indexed.zob", 0, 1, 3}, {"dxt.zob", 1, 0, 5}};
    std::vector<std::vector<std::vector<uint8_t>>> pixels;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string target = PathOf(k.name);
        EXPECT_EQ(1, m_plugin.ConvertToZOB(target.c_str(), source.c_str(), EKSPNode::IMAGE_RAW, 0, 0.9f, k.dxt, 1,
                                           k.indexed));
        EXPECT_EQ(k.flags, ZobFlags(target));
        EKSPNode loaded;
        // Leaving the whole test on failure matters here: the comparison after the loop needs one
        // entry in pixels for each case.
        ASSERT_TRUE(loaded.Load(target.c_str()));
        EXPECT_EQ(2u, (Meshes<EKSPNode, EKSPNodeMesh>(loaded).size()));
        pixels.push_back(StoredPixels(loaded));
    }
    // Asking for DXT changes the flags but not the stored pixels, which equal those of the plain
    // file.
    EXPECT_EQ(pixels[0], pixels[2]);

    // Here a missing source is an error, and no target file may be left behind.
    EXPECT_EQ(0, m_plugin.ConvertToZOB(PathOf("none.zob").c_str(), PathOf("missing.obj").c_str(), 0, 0, 0.9f, 0, 1, 0));
    EXPECT_FALSE(EKFile::IsExist(PathOf("none.zob").c_str()));
}

TEST_F(NodeFileReading, ConvertToZMBMakesOnlyTheTextureFolderItIsGiven)
{
    // The trailing slash is needed because file names are appended directly.
    const std::string plainDir = PathOf("plain/");
    ASSERT_TRUE(EKFile::MkDirEx(plainDir.c_str()));
    EXPECT_EQ(1, m_plugin.ConvertToZMB((plainDir + "m.zmb").c_str(), PathOf("model.obj").c_str(), EKVec3d(), 0, "",
                                       0, 0, 1.0f));
    // Without NoDotAndDotDot the list would contain the . and .. entries and never be empty.
    EXPECT_TRUE(QDir(plainDir.c_str()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EKBinModelNode loaded;
    ASSERT_TRUE(loaded.Load((plainDir + "m.zmb").c_str()));
    EXPECT_EQ(2u, (Meshes<EKBinModelNode, EKBinMesh>(loaded).size()));

    // An unreadable source still saves an empty node, and the folder is made before the save.
    const std::string emptyDir = PathOf("empty/");
    ASSERT_TRUE(EKFile::MkDirEx(emptyDir.c_str()));
    EXPECT_EQ(1, m_plugin.ConvertToZMB((emptyDir + "m.zmb").c_str(), PathOf("missing.obj").c_str(), EKVec3d(), 0,
                                       "tex", 0, 0, 1.0f));
    EXPECT_TRUE(QDir((emptyDir + "tex").c_str()).exists());
    EKBinModelNode empty;
    // A node without meshes or children must still make a file that loads.
    ASSERT_TRUE(empty.Load((emptyDir + "m.zmb").c_str()));
    EXPECT_TRUE(empty.m_meshes.empty() && empty.GetChildren().empty());
}
