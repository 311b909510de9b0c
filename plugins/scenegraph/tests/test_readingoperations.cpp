// The plug-in's reading operations: models from files, page-LOD tiles from files and streams.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmemstream.h"
#include "ekpluginmanager.h"
#include "ekscenegraphplugin.h"
#include "eksimplemesh.h"
#include "pagelodfixtures.h"
#include "testfiles.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Object a has two triangles and object b has one, so the two meshes differ in size and a mix-up
// of their order would show.
const char kTwoQuads[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 2\nv 1 0 2\nv 1 1 2\n"
                         "o a\nf 1 2 3\nf 1 3 4\no b\nf 5 6 7\n";

// A mesh reduced to its two counts. The comparison operator lets EXPECT_EQ compare whole vectors
// of them.
struct MeshShape
{
    uint32_t vertices;
    uint32_t indices;
    bool operator==(const MeshShape& o) const { return vertices == o.vertices && indices == o.indices; }
};

// Keeps the order of the meshes, so two models match only if they have equal meshes in the same
// places.
std::vector<MeshShape> Shapes(const EKGeoModel& model)
{
    std::vector<MeshShape> out;
    for (int i = 0; i < model.GetMeshArray().GetSize(); ++i)
        out.push_back({model.GetMeshArray()[i]->GetVerticesCount(), model.GetMeshArray()[i]->GetIndexsCount()});
    return out;
}

// Every test gets a new fixture, and with it an empty directory and a fresh plug-in.
class ReadingOperations : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        UseSystemReaders();
    }
    std::string PathOf(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    QTemporaryDir m_dir;
    EKSceneGraphPlugin m_plugin;
};

} // namespace

// Reads one file twice, by calling the plug-in and by letting the model find it through the
// manager, and expects the same meshes. This shows that the built module behaves like the class
// linked into the test.
TEST_F(ReadingOperations, ModelsFromFilesDirectlyAndThroughTheManager)
{
    const std::string obj = PathOf("two.obj");
    ASSERT_TRUE(WriteBytes(obj, kTwoQuads));
    EKGeoModel direct;
    EXPECT_EQ(1, m_plugin.ReadFileToEntity(&direct, obj.c_str()));
    // The path is a global that each read overwrites, so it names the latest file asked for.
    EXPECT_EQ(EKString(obj.c_str()), m_gCurModelPath);
    const std::vector<MeshShape> shapes = Shapes(direct);
    ASSERT_EQ(2u, shapes.size());

    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    EKGeoModel loaded;
    EXPECT_TRUE(loaded.LoadDirectly(obj.c_str()));
    m_gPluginManager.SetPluginDir("");
    EXPECT_EQ(shapes, Shapes(loaded));

    // A missing file reads nothing but still becomes the current model path.
    const std::string missing = PathOf("missing.obj");
    EKGeoModel empty;
    // The return value is 1 here as well, so it does not tell whether anything was read. Callers
    // have to look at the meshes.
    EXPECT_EQ(1, m_plugin.ReadFileToEntity(&empty, missing.c_str()));
    EXPECT_EQ(0, empty.GetMeshArray().GetSize());
    EXPECT_EQ(EKString(missing.c_str()), m_gCurModelPath);
}

// All four cases return 1. Whether a tile arrived can be seen from IsLoaded and the children, and
// a node that got nothing stays unloaded.
TEST_F(ReadingOperations, TilesFromFilesAndStreams)
{
    const std::string bytes = OsgbBytes(MakeTile(6, "a.osgb"));
    ASSERT_FALSE(bytes.empty());
    const std::string file = PathOf("root.osgb");
    ASSERT_TRUE(WriteBytes(file, bytes));
    TileLayer layer;

    {
        SCOPED_TRACE("a file into a fresh node: its own root");
        auto node = layer.NewNode(file);
        EXPECT_EQ(1, m_plugin.ReadNodeFile(node.get(), file.c_str(), 0));
        EXPECT_TRUE(node->IsLoaded());
        ASSERT_EQ(2u, node->GetChildList().size());
        // The node was made with the file's path, so the named child is expected next to it in the
        // same directory.
        EXPECT_EQ(EKString(PathOf("a.osgb").c_str()), node->GetChildList()[1]->GetDataPath());
        EXPECT_EQ(1, node->GetChildList()[0]->GetRenderElementList().GetCount());
    }
    {
        SCOPED_TRACE("a stream holding the osgb");
        // Open wants a buffer it may write to, so it gets a copy. The copy is declared before the
        // stream and therefore outlives it.
        std::string copy = bytes;
        EKMemStream stream;
        ASSERT_TRUE(stream.Open(&copy[0], copy.size(), 2));
        // A stream has no file name, so the node's path is the only hint of where the tile came
        // from.
        auto node = layer.NewNode(file);
        EXPECT_EQ(1, m_plugin.ReadNode(node.get(), stream));
        EXPECT_TRUE(node->IsLoaded());
        ASSERT_EQ(2u, node->GetChildList().size());
        EXPECT_EQ(1, node->GetChildList()[0]->GetRenderElementList().GetCount());
    }
    {
        SCOPED_TRACE("an empty stream");
        char none = 0;
        EKMemStream stream;
        // The pointer is valid but the length is 0, so this tests missing content and not a
        // missing buffer.
        stream.Open(&none, 0, 2);
        auto node = layer.NewNode(file);
        EXPECT_EQ(1, m_plugin.ReadNode(node.get(), stream));
        EXPECT_FALSE(node->IsLoaded());
        EXPECT_TRUE(node->GetChildList().empty());
    }
    {
        SCOPED_TRACE("a missing file");
        auto node = layer.NewNode(PathOf("none.osgb"));
        EXPECT_EQ(1, m_plugin.ReadNodeFile(node.get(), PathOf("none.osgb").c_str(), 0));
        EXPECT_FALSE(node->IsLoaded());
    }
}
