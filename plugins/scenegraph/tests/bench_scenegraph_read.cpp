// Seconds to read a 1,000,000-triangle textured OBJ through the scene-graph registry and convert
// it with ReadNodeToGeoModel, against osgconv turning the same file into ".osgb" in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <osg/Image>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include "ekgeomodel.h"
#include "ekgeomodelconverter.h"
#include "ekscenegraphplugin.h"
#include "eksimplemesh.h"
#include "ekworkspace.h"
#include "testgraphicsdevice.h"

extern char** environ;

namespace {

// 1001 x 501 vertices: 1000 x 500 cells of two triangles.
constexpr int kColumns = 1001;
constexpr int kRows = 501;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WriteTexturedGrid(const std::string& dir)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(1024, 1024, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (unsigned i = 0; i < image->getTotalSizeInBytes(); ++i)
        image->data()[i] = static_cast<unsigned char>(i * 31);
    if (!osgDB::writeImageFile(*image, dir + "/ground.png"))
        return false;
    std::ofstream(dir + "/grid.mtl") << "newmtl ground\nKd 1 1 1\nmap_Kd ground.png\n";
    std::ofstream obj(dir + "/grid.obj");
    obj << "mtllib grid.mtl\nusemtl ground\n";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            obj << "v " << c << ' ' << r << ' ' << ((c * 7 + r * 3) % 11) * 0.1 << '\n';
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            obj << "vt " << double(c) / (kColumns - 1) << ' ' << double(r) / (kRows - 1) << '\n';
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            const int a = r * kColumns + c + 1;
            const int b = a + 1;
            const int d = a + kColumns;
            const int e = d + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << e << '/' << e << '\n';
            obj << "f " << a << '/' << a << ' ' << e << '/' << e << ' ' << d << '/' << d << '\n';
        }
    return bool(obj);
}

double TimeOsgconv(const std::string& in, const std::string& out)
{
    const char* argv[] = {"osgconv", in.c_str(), out.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "osgconv", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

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
    const char* tmp = std::getenv("TMPDIR");
    char pattern[256];
    std::snprintf(pattern, sizeof pattern, "%s/bench_scenegraph_XXXXXX", tmp ? tmp : "/tmp");
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string dir = pattern;
    if (!WriteTexturedGrid(dir))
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
    std::remove((dir + "/grid.obj").c_str());
    std::remove((dir + "/grid.mtl").c_str());
    std::remove((dir + "/ground.png").c_str());
    std::remove((dir + "/grid.osgb").c_str());
    rmdir(dir.c_str());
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
