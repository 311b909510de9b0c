// An OBJ file written here, read through the scene-graph registry and converted.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include "ekgeomodelconverter.h"
#include "ekmath.h"
#include "eksimplemesh.h"
#include "scenegraphfixtures.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// Eight corners and twelve triangles, two for each side. OBJ indices count from 1, so "f 1 3 2"
// joins (0,0,0), (1,1,0) and (1,0,0), which faces down, away from the cube.
const char kCube[] =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
    "f 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";

} // namespace

TEST(ObjFile, CubeGivesTwelveTriangles)
{
    // The registry is one object for the whole process, so the directory is added only while no
    // reader for obj can be found.
    if (osgDB::Registry::instance()->getReaderWriterForExtension("obj") == nullptr)
        osgDB::Registry::instance()->getLibraryFilePathList().push_back(OSG_PLUGIN_DIR);
    QTemporaryDir dir;
    const QString path = dir.path() + "/cube.obj";
    ASSERT_TRUE(TestSupport::WriteFile(path, kCube));
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(path.toStdString());
    ASSERT_TRUE(node.valid());

    auto model = SceneGraphTest::ConvertNode(node.get());
    // The sum runs over all meshes, so the result does not depend on how the converter splits the
    // cube. Index use and primitive type go into the count, because the vertex number alone does
    // not give the triangles.
    uint32_t triangles = 0;
    for (int i = 0; i < model->GetMeshArray().GetSize(); ++i)
    {
        const EKSimpleMesh* mesh = model->GetMesh(i);
        triangles += EKMath::ComputeTraingleNum(mesh->GetVerticesCount(), mesh->GetIndexsCount(),
                                                mesh->IsUseIndex(), mesh->GetOpType());
    }
    EXPECT_EQ(triangles, 12u);
    // The reader turns the y-up file z-up; the extent stays one unit each way.
    EXPECT_EQ(model->GetBBox().GetSize(), EKVec3d(1, 1, 1));
}
