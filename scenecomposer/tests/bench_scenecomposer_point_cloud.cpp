// Point-cloud cache building through the real model plug-in (5 files of 2 million points)
// against gzip -6 of the same source files in the same run: no outside tool builds these
// caches, and the tiles are zlib-compressed as gzip compresses. Then height clamping on a
// three-level page-LOD model of 64 leaves against a brute-force ray test of every leaf's
// elements (each query reads its nodes from disk in both).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchsupport.h"
#include "ekbsphere.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekpointclamppagelod.h"
#include "ekrenderelementlist.h"
#include "ekspnode.h"
#include "ekpluginmanager.h"
#include "ekpointcloudcachebuilder.h"
#include "pointcloudfixtures.h"

using namespace EKC;

namespace {

const int kFiles = 5;
const int kPoints = 2000000;
const int kQueries = 2000;

// A grid mesh of n × n cells over [x0, x0 + side] × [y0, y0 + side] at heights rising in x.
EKSPNode* GridNode(double x0, double y0, double side, int n, float z)
{
    auto* node = new EKSPNode;
    auto* mesh = new EKSPNodeMesh;
    mesh->m_nPrimitiveType = 4;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            mesh->m_vertices.insert(mesh->m_vertices.end(), {float(x0 + side * c / n), float(y0 + side * r / n),
                                                             z + float(c) * 0.01f});
    std::vector<uint16_t> indices;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            const uint16_t a = uint16_t(r * (n + 1) + c), b = uint16_t(a + 1), d = uint16_t(a + n + 1);
            indices.insert(indices.end(), {a, b, d, b, uint16_t(d + 1), d});
        }
    mesh->SetIndices16(indices);
    node->GetMeshes().Add(mesh);
    const double h = side / 2;
    node->SetBoundingSphere(EKBSphere(EKVec3d(x0 + h, y0 + h, z), h * 1.5));
    return node;
}

// root.zob, a coarse grid over 160 m × 160 m, over 8 mid nodes (4 × 2 blocks of 40 m × 80 m with
// a coarse 80 m grid each) over 8 leaves each (2 × 4 squares of 20 m, 32 × 32 cells).
bool WriteClampModel(const std::string& dir, std::vector<std::string>& leaves)
{
    std::unique_ptr<EKSPNode> root(GridNode(0, 0, 160, 8, 1.0f));
    for (int m = 0; m < 8; ++m)
    {
        const double mx = (m % 4) * 40.0, my = (m / 4) * 80.0;
        std::unique_ptr<EKSPNode> mid(GridNode(mx, my, 80, 8, 2.0f));
        for (int l = 0; l < 8; ++l)
        {
            const double lx = mx + (l % 2) * 20.0, ly = my + (l / 2) * 20.0;
            const std::string name = "leaf" + std::to_string(m) + "_" + std::to_string(l) + ".zob";
            std::unique_ptr<EKSPNode> leaf(GridNode(lx, ly, 20, 32, 3.0f));
            if (!leaf->Save((dir + name).c_str(), 0, false, 0.9f, false, false))
                return false;
            leaves.push_back(dir + name);
            mid->GetRangeList().Add(EKPoint2d(0.0, 1e30));
            mid->AddChild(new EKSPNode, name.c_str());
        }
        const std::string midName = "mid" + std::to_string(m) + ".zob";
        if (!mid->Save((dir + midName).c_str(), 0, false, 0.9f, false, false))
            return false;
        root->GetRangeList().Add(EKPoint2d(0.0, 1e30));
        root->AddChild(new EKSPNode, midName.c_str());
    }
    if (!root->Save((dir + "root.zob").c_str(), 0, false, 0.9f, false, false))
        return false;
    FILE* zfp = std::fopen((dir + "model.zfp").c_str(), "wb");
    if (!zfp)
        return false;
    std::fputs("<DataDefine><Position>116.3,39.9,0</Position><NodeList><Node>root.zob</Node></NodeList>"
               "</DataDefine>",
               zfp);
    return std::fclose(zfp) == 0;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/bench_point_cloud_XXXXXX";
    const char* tmp = mkdtemp(pattern);
    if (!tmp)
        return 1;
    const std::string root = tmp;
    const std::string src = root + "/src";
    EKFile::MkDir(src.c_str());
    std::string files;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string path = src + "/cloud" + std::to_string(i) + ".gcm";
        if (!ScTest::WritePoints(path, kPoints))
            return 1;
        files += " " + path;
    }
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    EKPointCloudCacheBuilder builder(src.c_str());
    builder.SetOutputFilePath((root + "/out").c_str());
    const double start = ScBench::Now();
    const bool built = builder.Build();
    const double ours = ScBench::Now() - start;
    const double gzip = ScBench::RunCommand("gzip -6 -k -f" + files);
    const double points = double(kFiles) * kPoints;
    std::printf("point cloud cache: %d files of %d points, ours %.2f s (%.0f points/s), built %s\n", kFiles, kPoints,
                ours, points / ours, built ? "yes" : "no");
    std::printf("point cloud cache: ours %.3f s, gzip -6 %.3f s, ratio %.2f (target <= 3.0)\n", ours, gzip,
                gzip > 0 ? ours / gzip : -1.0);

    // Height clamping against every leaf tested in turn.
    const std::string clampDir = root + "/clamp/";
    EKFile::MkDir(clampDir.c_str());
    std::vector<std::string> leaves;
    if (!WriteClampModel(clampDir, leaves))
        return 1;
    EKPointClampPageLod clamp;
    clamp.SetBaseModel((clampDir + "model.zfp").c_str());
    if (!clamp.CreateIndex())
        return 1;
    size_t hits = 0;
    const double clampStart = ScBench::Now();
    for (int q = 0; q < kQueries; ++q)
        hits += size_t(clamp.GetHeight(1.0 + (q * 37) % 158, 1.0 + (q * 53) % 158).GetSize());
    const double indexed = ScBench::Now() - clampStart;
    size_t bruteHits = 0;
    const double bruteStart = ScBench::Now();
    for (int q = 0; q < kQueries; ++q)
    {
        const EKVec3d origin(1.0 + (q * 37) % 158, 1.0 + (q * 53) % 158, -10000), direction(0, 0, 20000);
        for (const std::string& path : leaves)
        {
            EKFeaturePageLODNode leaf;
            leaf.SetDataPath(path.c_str());
            leaf.Load(true);
            bruteHits += size_t(leaf.GetRenderElementList().IntersectWithRay(origin, direction, 0).GetSize());
        }
    }
    const double brute = ScBench::Now() - bruteStart;
    std::printf("clamp: %d queries on 64 leaves, ours %.0f queries/s (%zu hits), brute force %zu hits\n", kQueries,
                kQueries / indexed, hits, bruteHits);
    std::printf("clamp: ours %.3f s, brute force %.3f s, ratio %.3f (target <= 0.2)\n", indexed, brute,
                indexed / brute);
    EKFile::RmDir(root.c_str());
    return built && gzip > 0 && hits == bruteHits ? 0 : 1;
}
