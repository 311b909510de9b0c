// Times saving and loading a 1,000,000-triangle model as gcm, ".zob" and ".zobz", against
// EKFile::ReadAll of the same files in the same run, and prints MB/s and the ratios.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "eksimplemesh.h"
#include "ekspnode.h"
#include "tempappdata.h"

using namespace EKC;

namespace {

// A grid of side × side quads, two triangles each.
const int kSide = 708;

// Adds the outcome to ok instead of replacing it, so one failure sticks. work() stands first in
// the condition so that it still runs, and is timed, after an earlier failure.
double Seconds(const std::function<bool()>& work, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Appends 709 × 709 = 502,681 vertices, row by row, and 708 × 708 × 2 = 1,002,528 triangles.
// Vertex (x, y) therefore has the index y * n + x, which the second loop depends on.
void MakeGrid(std::vector<float>& vertices, std::vector<float>& normals, std::vector<float>& texCoords,
              std::vector<uint32_t>& indices)
{
    const int n = kSide + 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // The remainder gives heights from 0 to 1.6 in steps of 0.1, so the z values vary: x =
            // 1, y = 2 gives 33 % 17 = 16, a height of 1.6.
            vertices.insert(vertices.end(), {float(x), float(y), float((x * 7 + y * 13) % 17) * 0.1f});
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
            texCoords.insert(texCoords.end(), {float(x) / kSide, float(y) / kSide});
        }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const uint32_t a = uint32_t(y * n + x);
            // Both triangles share the diagonal from a to a + n + 1 and turn the same way. The
            // first quad, with n = 709, gives 0, 1, 710 and 0, 710, 709.
            indices.insert(indices.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
        }
}

// Reads the file once more, untimed, just to learn its size. The ratio divides times, not speeds:
// 0.5 s against 0.25 s for ReadAll prints 2.00, so lower is better. Save times are also set
// against reading.
void Report(const char* what, const EKString& path, double ours, double readAll)
{
    std::vector<unsigned char> bytes;
    EKFile::ReadAll(path, bytes);
    const double mb = bytes.size() / 1e6;
    std::printf("%-12s %7.1f MB  %8.1f MB/s  ReadAll %8.1f MB/s  ratio %.2f\n", what, mb, mb / ours, mb / readAll,
                ours / readAll);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    const EKString dir = EKString(appData.Path().toUtf8().constData()) + "/";
    std::vector<float> vertices, normals, texCoords;
    std::vector<uint32_t> indices;
    MakeGrid(vertices, normals, texCoords, indices);
    std::printf("model: %zu triangles, %zu vertices\n", indices.size() / 3, vertices.size() / 3);

    EKGeoModel model;
    auto* mesh = new EKSimpleMesh;
    // The same vectors fill the node mesh further down, so both models hold the same geometry and
    // the vectors must stay intact until then.
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size() / 3), true);
    mesh->SetNormals(normals.data(), uint32_t(normals.size() / 3), true);
    mesh->SetTexCoords(texCoords.data(), uint32_t(texCoords.size() / 2), true);
    auto* block = new uint32_t[indices.size()];
    std::copy(indices.begin(), indices.end(), block);
    mesh->SetIndexes(block, uint32_t(indices.size()));
    model.AddMesh(mesh);

    EKSPNode node;
    auto* nodeMesh = new EKSPNodeMesh;
    nodeMesh->m_nPrimitiveType = 4;
    nodeMesh->m_vertices = vertices;
    nodeMesh->m_normals = normals;
    nodeMesh->m_texCoords.push_back(texCoords);
    nodeMesh->SetIndices32(indices);
    node.GetMeshes().Add(nodeMesh);

    // Every timing below reports into this one flag, which is checked once before anything is
    // printed.
    bool ok = true;
    // A fresh buffer each time, as the loaders have.
    const auto readAll = [&](const EKString& path) {
        return Seconds([&] {
            std::vector<unsigned char> bytes;
            return EKFile::ReadAll(path, bytes);
        }, ok);
    };

    const EKString gcm = dir + "model.gcm";
    const double gcmSave = Seconds([&] { return model.SaveAsGCM(gcm); }, ok);
    // Loading goes into a separate model, so the result does not depend on what the saved one
    // already holds.
    EKGeoModel back;
    const double gcmLoad = Seconds([&] { return back.LoadDirectly(gcm); }, ok);
    // The file must exist by now: the save comes first, then the load, and the plain read last.
    const double gcmRead = readAll(gcm);

    struct Form
    {
        const char* name;
        bool zip;
    };
    // One row for each form; the columns are save, load and ReadAll seconds, in the order in which
    // they are measured.
    double zobTimes[2][3] = {};
    const Form forms[] = {{"model.zob", false}, {"model.zobz", true}};
    for (int i = 0; i < 2; ++i)
    {
        const EKString path = dir + forms[i].name;
        zobTimes[i][0] = Seconds([&] { return node.Save(path, 0, false, 0.9f, false, forms[i].zip); }, ok);
        EKSPNode loaded;
        zobTimes[i][1] = Seconds([&] { return loaded.Load(path); }, ok);
        zobTimes[i][2] = readAll(path);
    }
    // A failed step may have stopped early, and its time would give a meaningless ratio, so no
    // figures are printed.
    if (!ok)
    {
        std::fprintf(stderr, "a save or load failed\n");
        return 1;
    }
    Report("gcm save", gcm, gcmSave, gcmRead);
    Report("gcm load", gcm, gcmLoad, gcmRead);
    for (int i = 0; i < 2; ++i)
    {
        const EKString path = dir + forms[i].name;
        Report(forms[i].zip ? ".zobz save" : ".zob save", path, zobTimes[i][0], zobTimes[i][2]);
        Report(forms[i].zip ? ".zobz load" : ".zob load", path, zobTimes[i][1], zobTimes[i][2]);
    }
    return 0;
}
