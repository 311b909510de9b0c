// Seconds to read a 1,000,000-triangle textured OBJ through the scene-graph registry and convert
// it with ReadNodeToGeoModel, against osgconv turning the same file into ".osgb" in the same run.
#include <cstdio>
#include <string>

#include <osgDB/ReadFile>

#include "benchgrid.h"
#include "ekgeomodel.h"
#include "ekgeomodelconverter.h"
#include "ekscenegraphplugin.h"
#include "eksimplemesh.h"
#include "ekworkspace.h"
#include "testgraphicsdevice.h"

using namespace SceneGraphBench;

namespace {

double TimeConversion(const std::string& path, size_t& triangles)
{
    const auto start = std::chrono::steady_clock::now();
    EKC::m_gCurModelPath = path.c_str();
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(path);
    EKC::EKGeoModel model;
    EKC::ReadNodeToGeoModel(&model, node.get());
    const double seconds = Seconds(start);
    triangles = 0;
    for (int i = 0; i < model.GetMeshArray().GetSize(); ++i)
        triangles += model.GetMesh(i)->GetIndexsCount() / 3;
    return seconds;
}

} // namespace

int main()
{
    const std::string dir = MakeTempDir();
    if (dir.empty())
        return 1;
    if (!WriteTexturedGrid(dir, 1))
    {
        std::printf("cannot write the OBJ fixture\n");
        return 1;
    }
    // Textures are filled into a registry, as in the program; no GL is needed for that.
    GDTest::UseFakeGraphicsDevice();
    EKC::EKWorkSpace::Instance()->AcquireGraphicsDevice();

    size_t triangles = 0;
    const double ours = TimeConversion(dir + "/grid.obj", triangles);
    const double tool = TimeOsgconv(dir + "/grid.obj", dir + "/grid.osgb");
    std::vector<std::string> files = GridFiles(1);
    files.push_back("grid.osgb");
    RemoveAll(dir, files);
    std::printf("registry read + ReadNodeToGeoModel: %.2f s (%zu triangles)\n", ours, triangles);
    if (tool < 0)
    {
        std::printf("osgconv failed\n");
        return 1;
    }
    std::printf("osgconv to .osgb: %.2f s\n", tool);
    std::printf("ratio ours/osgconv: %.2f (target <= 1.0)\n", ours / tool);
    return 0;
}
