// Seconds to reduce a 200,000-triangle textured grid to 5,000 triangles (join, simplify,
// compact) and to bake its atlas, against a bare meshopt_simplify of the joined arrays and
// gltfpack -si 0.025 on the same mesh as OBJ, in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <meshoptimizer.h>

#include "ekmeshreduction.h"
#include "eksimplygon.h"
#include "ekspnode.h"

// POSIX leaves this declaration to the program. It hands our own environment to gltfpack.
extern char** environ;

using namespace EKC;

namespace {

// 500 x 200 cells of two triangles each give the 200,000 triangles; kTarget and the "0.025" passed
// to gltfpack both belong to that count.
constexpr int kColumns = 500;
constexpr int kRows = 200;
constexpr float kRatio = 0.5f;
// What DoReduce caps the caller's ratio to for 200,000 triangles.
constexpr float kTarget = 0.025f;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds the input mesh with its material and image. The returned node holds all of them, and main
// keeps it alive for the whole run because the inputs array has just a bare pointer to it.
std::unique_ptr<EKSPNode> Grid()
{
    auto node = std::make_unique<EKSPNode>();
    auto* material = new EKSPNodeMat;
    auto* image = new EKSImgUnit;
    image->m_nWidth = image->m_nHeight = 1024;
    image->m_nFormat = 20;
    image->m_pixels.resize(1024 * 1024 * 3);
    // The bytes wrap at 256, which fills the image with a repeating pattern instead of one flat
    // colour.
    for (size_t i = 0; i < image->m_pixels.size(); ++i)
        image->m_pixels[i] = uint8_t(i * 31);
    material->m_images.Add(image);
    node->GetMaterials().Add(material);
    auto* mesh = new EKSPNodeMesh;
    mesh->m_nMatIndex = 0;
    mesh->m_nPrimitiveType = 4;
    std::vector<float> uvs;
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x)
        {
            // Heights jump between 0 and 1.0 in steps of 0.1, so the grid has no large flat areas
            // that would collapse without error.
            mesh->m_vertices.insert(mesh->m_vertices.end(), {float(x), float(y), float((x * 7 + y * 3) % 11) * 0.1f});
            uvs.insert(uvs.end(), {float(x) / kColumns, float(y) / kRows});
        }
    mesh->m_texCoords.push_back(uvs);
    std::vector<uint32_t> indices;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
        {
            // a is the cell's first corner and d the vertex one row further on. For x = 2, y = 1
            // they are 503 and 1004, giving triangles 503 504 1004 and 1004 504 1005, both wound
            // the same way.
            const uint32_t a = uint32_t(y * (kColumns + 1) + x), d = a + kColumns + 1;
            indices.insert(indices.end(), {a, a + 1, d, d, a + 1, d + 1});
        }
    // The grid has 501 x 201 = 100,701 vertices, more than 16-bit indices can address.
    mesh->SetIndices32(indices);
    node->GetMeshes().Add(mesh);
    return node;
}

// Needs a mesh with 32-bit indices and a first set of texture coordinates, since it reads just
// those arrays.
bool WriteObj(const EKSPNodeMesh& mesh, const std::string& path)
{
    std::ofstream obj(path);
    for (size_t i = 0; i < mesh.m_vertices.size(); i += 3)
        obj << "v " << mesh.m_vertices[i] << ' ' << mesh.m_vertices[i + 1] << ' ' << mesh.m_vertices[i + 2] << '\n';
    for (size_t i = 0; i < mesh.m_texCoords[0].size(); i += 2)
        obj << "vt " << mesh.m_texCoords[0][i] << ' ' << mesh.m_texCoords[0][i + 1] << '\n';
    for (size_t i = 0; i < mesh.m_indices32.size(); i += 3)
    {
        obj << 'f';
        // OBJ counts from 1, hence the + 1. Position and texture coordinate share one index
        // because the grid stores one pair per vertex.
        for (int k = 0; k < 3; ++k)
            obj << ' ' << mesh.m_indices32[i + k] + 1 << '/' << mesh.m_indices32[i + k] + 1;
        obj << '\n';
    }
    return bool(obj);
}

double TimeGltfpack(const std::string& in, const std::string& out)
{
    // The list must end with a null pointer. posix_spawnp looks the program up in PATH.
    const char* argv[] = {"gltfpack", "-i", in.c_str(), "-o", out.c_str(), "-si", "0.025", nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gltfpack", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(start);
    // A tool that was killed by a signal or returned an error gives -1, so that a failed run is
    // not mistaken for a fast one.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

} // namespace

int main()
{
    std::unique_ptr<EKSPNode> grid = Grid();
    EKArray<EKSPNode*> inputs;
    inputs.Add(grid.get());

    // A warm-up of the whole reducer, then its steps one by one.
    {
        EKSimplygon reducer;
        EKArray<EKSPNodeMat*> materials;
        EKSPNode* out = nullptr;
        // The results of this run are not timed. The caller receives the output node and material
        // and deletes them below.
        if (!reducer.DoReduce(out, materials, inputs, kRatio) || out == nullptr)
        {
            std::printf("the reduction failed\n");
            return 1;
        }
        std::printf("DoReduce: %u triangles in %u vertices\n", out->GetMeshes()[0]->GetIndexCount() / 3,
                    out->GetMeshes()[0]->GetVertexCount());
        delete out;
        delete materials[0];
    }
    // Each measured five times, alternating, the fastest kept: the machine may be shared.
    double reduction = 1e30, simplify = 1e30;
    EKJoinedMesh joined;
    size_t kept = 0;
    for (int round = 0; round < 5; ++round)
    {
        auto start = std::chrono::steady_clock::now();
        // A fresh mesh for each round, because SimplifyJoined changes the mesh it is given and a
        // second pass would start from the reduced one.
        EKJoinedMesh mesh;
        JoinMeshes(inputs, mesh);
        SimplifyJoined(mesh, kTarget);
        reduction = std::min(reduction, Seconds(start));

        EKJoinedMesh source;
        // This join and the buffer below stay outside the clock, so the bare figure is the
        // simplifier alone while ours includes joining and compacting.
        JoinMeshes(inputs, source);
        // meshopt_simplify needs room for the full index count, not just for the target.
        std::vector<unsigned> bare(source.indices.size());
        // Counting in whole triangles first keeps the target a multiple of 3: 200,000 * 0.025 =
        // 5,000 triangles, or 15,000 indices.
        const size_t target = 3 * size_t(double(source.indices.size() / 3) * kTarget);
        start = std::chrono::steady_clock::now();
        // The error limit of 1e-2 can stop the simplifier before it reaches the target, so the
        // count it returns is kept and printed next to its time.
        kept = meshopt_simplify(bare.data(), source.indices.data(), source.indices.size(), source.positions.data(),
                                source.VertexCount(), 3 * sizeof(float), target, 1e-2f, 0, nullptr);
        simplify = std::min(simplify, Seconds(start));
        // Moved after the timing; the mesh of the last round is the one that gets baked.
        joined = std::move(mesh);
    }

    const auto start = std::chrono::steady_clock::now();
    EKBakedAtlas atlas;
    const bool baked = BakeAtlas(joined, 512, 512, atlas);
    const double bake = Seconds(start);

    const char* tmp = std::getenv("TMPDIR");
    char pattern[256];
    std::snprintf(pattern, sizeof pattern, "%s/bench_meshreduce_XXXXXX", tmp ? tmp : "/tmp");
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string dir = pattern;
    // Stays negative when the OBJ cannot be written, which the check below treats like a failed
    // tool.
    double tool = -1.0;
    if (WriteObj(*grid->GetMeshes()[0], dir + "/grid.obj"))
        tool = TimeGltfpack(dir + "/grid.obj", dir + "/grid.glb");
    // The files go first because rmdir removes an empty directory and nothing else.
    std::remove((dir + "/grid.obj").c_str());
    std::remove((dir + "/grid.glb").c_str());
    rmdir(dir.c_str());

    std::printf("reduction (join, simplify, compact): %.3f s, %zu triangles\n", reduction, joined.indices.size() / 3);
    std::printf("bake of a %d x %d atlas: %.3f s%s\n", atlas.width, atlas.height, bake, baked ? "" : " (failed)");
    std::printf("bare meshopt_simplify: %.3f s, %zu triangles\n", simplify, kept / 3);
    std::printf("ratio reduction/meshopt_simplify: %.2f (target <= 1.3)\n", reduction / simplify);
    // Our own figures are already printed by now, so a machine without gltfpack still shows them
    // before the exit code becomes 1.
    if (tool < 0)
    {
        std::printf("gltfpack failed or is missing\n");
        return 1;
    }
    std::printf("gltfpack -si 0.025 (parse, simplify, write): %.3f s\n", tool);
    std::printf("ratio reduction/gltfpack: %.2f (target <= 0.8)\n", reduction / tool);
    return 0;
}
