// Seconds to read a 1,000,000-triangle OBJ with two textures into an SP node (ReadPNodeFile) and
// into a binary node (ReadBinNodeFile), each against osgconv turning the same file into ".osgb"
// in the same run.
#include <cstdio>
#include <string>

#include "benchgrid.h"
#include "ekbinmodelnode.h"
#include "ekscenegraphplugin.h"
#include "ekspnode.h"
#include "scenegraphpluginaccess.h"

using namespace SceneGraphBench;

namespace {

size_t Triangles(const EKC::EKSPNode& node)
{
    size_t n = 0;
    for (EKC::EKint i = 0; i < node.GetMeshes().GetSize(); ++i)
        n += node.GetMeshes()[i]->GetIndexCount() / 3;
    for (EKC::EKint i = 0; i < node.GetChildren().GetSize(); ++i)
        n += Triangles(*node.GetChildren()[i]);
    return n;
}

size_t Triangles(const EKC::EKBinModelNode& node)
{
    size_t n = 0;
    for (const auto& mesh : node.m_meshes)
        n += mesh->GetIndexCount() / 3;
    for (const auto& child : node.GetChildren())
        n += Triangles(*child);
    return n;
}

} // namespace

int main()
{
    const std::string dir = MakeTempDir();
    if (dir.empty())
        return 1;
    if (!WriteTexturedGrid(dir, 2))
    {
        std::printf("cannot write the OBJ fixture\n");
        return 1;
    }
    const std::string obj = dir + "/grid.obj";
    EKC::EKSceneGraphPlugin plugin;

    // The first reading of a process also grows its heap by the size of the parsed model; the
    // cache builders read many files in one process, so the later readings are the ones compared.
    double spCold = 0.0, sp = 0.0;
    size_t spTriangles = 0;
    for (double* seconds : {&spCold, &sp})
    {
        const auto start = std::chrono::steady_clock::now();
        EKC::EKSPNode node;
        plugin.ReadPNodeFile(&node, obj.c_str());
        spTriangles = Triangles(node);
        *seconds = Seconds(start);
    }

    const auto start = std::chrono::steady_clock::now();
    size_t binTriangles = 0;
    {
        EKC::EKBinModelNode node;
        EKC::EKSceneGraphPluginAccess::ReadBinNodeFile(plugin, &node, obj.c_str());
        binTriangles = Triangles(node);
    }
    const double bin = Seconds(start);

    const double tool = TimeOsgconv(obj, dir + "/grid.osgb");
    std::vector<std::string> files = GridFiles(2);
    files.push_back("grid.osgb");
    RemoveAll(dir, files);
    std::printf("ReadPNodeFile, first in the process: %.2f s\n", spCold);
    std::printf("ReadPNodeFile: %.2f s (%zu triangles)\n", sp, spTriangles);
    std::printf("ReadBinNodeFile: %.2f s (%zu triangles)\n", bin, binTriangles);
    if (tool < 0)
    {
        std::printf("osgconv failed\n");
        return 1;
    }
    std::printf("osgconv to .osgb: %.2f s\n", tool);
    std::printf("ratio ReadPNodeFile/osgconv: %.2f (target <= 1.0)\n", sp / tool);
    std::printf("ratio ReadBinNodeFile/osgconv: %.2f (target <= 1.0)\n", bin / tool);
    return 0;
}
