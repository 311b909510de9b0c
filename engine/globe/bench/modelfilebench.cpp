// Time from naming a model file on a model feature to the first frame that draws it, for a mesh
// of about 1,000,000 triangles written as ".gcm", against osgconv converting the same mesh as
// OBJ to ".osgb" in the same run (Mesa llvmpipe under Xvfb, 1280 x 800).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "benchglobe.h"
#include "ekfeature.h"
#include "ekgeomodel.h"
#include "ekmemorylayer.h"
#include "ekmodelfileloader.h"
#include "eksimplemesh.h"

using namespace EKC;

namespace {

// A rolling surface of side × side vertices, 100 m across: 2 (side - 1)² triangles.
constexpr int kSide = 708;

// Stays between 0 and 10: the product of sine and cosine lies in -1 to 1, is scaled by 5 and then
// raised by 5.
float Height(int x, int y)
{
    return float(5.0 * std::sin(x * 0.05) * std::cos(y * 0.04) + 5.0);
}

EKSimpleMesh* MakeSurface()
{
    // Vertices are stored row by row, so vertex (x, y) has index y * kSide + x; the index loop
    // below relies on that order.
    auto* vertices = new float[3 * kSide * kSide];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float* v = vertices + 3 * (y * kSide + x);
            v[0] = x * 100.0f / kSide - 50.0f;
            v[1] = y * 100.0f / kSide - 50.0f;
            v[2] = Height(x, y);
        }
    // Six indices for each of the 707 x 707 cells: 2,999,094 indices, or 999,698 triangles.
    const uint32_t count = 6u * (kSide - 1) * (kSide - 1);
    auto* indices = new uint32_t[count];
    uint32_t n = 0;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // Both triangles share the diagonal a-d and run counter-clockwise seen from +z. Cell
            // (0, 0) gives 0, 1, 709 and 0, 709, 708.
            const uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            for (uint32_t index : {a, b, d, a, d, c})
                indices[n++] = index;
        }
    auto* mesh = new EKSimpleMesh;
    mesh->SetVertices(vertices, kSide * kSide);
    mesh->SetIndexes(indices, count);
    mesh->SetUseIndex(1);
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
    mesh->SetSingleColor(EKColor3(0.8f, 0.3f, 0.2f, 1.0f));
    return mesh;
}

bool WriteObj(const std::string& path, const EKSimpleMesh& mesh)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const float* v = mesh.GetVertices();
    for (uint32_t i = 0; i < mesh.GetVerticesCount(); ++i)
        std::fprintf(file, "v %.4f %.4f %.4f\n", v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    // The 501,264 vertices are too many for 16-bit indices, so the 32-bit array is the one to
    // read.
    const uint32_t* f = mesh.GetIndexes32();
    // OBJ numbers vertices from 1, hence the + 1: the first face is written as "f 1 2 710".
    for (uint32_t i = 0; i + 2 < mesh.GetIndexsCount(); i += 3)
        std::fprintf(file, "f %u %u %u\n", f[i] + 1, f[i + 1] + 1, f[i + 2] + 1);
    // Output is buffered, so a full disk may show only when fclose flushes the rest.
    return std::fclose(file) == 0;
}

} // namespace

int main()
{
    BenchGlobe bench("bench_globe_modelfile", 1280, 800);
    if (!bench.IsReady())
        return 1;
    const std::string gcm = bench.PathOf("surface.gcm"), obj = bench.PathOf("surface.obj"),
                      osgb = bench.PathOf("surface.osgb");
    {
        // The source model lives only in this block; the timed model below has to get its mesh
        // from the file. A failed GCM write skips the OBJ write.
        EKGeoModel model;
        model.AddMesh(MakeSurface());
        if (!model.SaveAsGCM(gcm.c_str()) || !WriteObj(obj, *model.GetMesh(0))) {
            fprintf(stderr, "could not write the model files\n");
            return 1;
        }
    }
    printf("mesh: %d triangles\n", 2 * (kSide - 1) * (kSide - 1));

    EKGlobe3DScene* scene = bench.Scene();
    EKCameraState state;
    state.m_dLongitude = 116.3;
    state.m_dLatitude = 39.9;
    state.m_dDistance = 400.0;
    state.m_dTilt = 30.0;
    state.m_nAltitudeMode = 2;
    scene->GetSphereCamera()->JumpTo(state, false);
    // Loading for the globe itself is worked off before the clock starts, so that it does not
    // count against the model.
    bench.RenderUntilIdle(60000.0);

    auto* model = new EKGeoModel;
    model->SetPosition(116.3, 39.9, 0.0);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(model);
    scene->GetMemoryLayer()->AddFeature(feature);
    // One frame with the feature still empty keeps the cost of adding it out of the measured time.
    bench.GlobeWindow().Refresh();
    bench.GlobeWindow().Render();

    // The path change, then frames as the window draws them until one drew the model.
    const auto start = std::chrono::steady_clock::now();
    model->SetFilePath(gcm.c_str());
    scene->Refresh();
    int frames = 0;
    // Both conditions must hold: the model reports its file loaded and the scene's loader has
    // nothing left. They are tested after each frame, so the time includes the frame that
    // completed them.
    while (!model->IsAsynLoaded() || !scene->IsLoaderIdle()) {
        bench.GlobeWindow().Refresh();
        bench.GlobeWindow().Render();
        ++frames;
        if (Milliseconds(start) > 120000.0) {
            fprintf(stderr, "the model was not drawn within 120 s\n");
            return 1;
        }
        // The pause yields the processor to background loading and is skipped once the model has
        // loaded, so it does not lengthen the final frame.
        if (!model->IsAsynLoaded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ours = Milliseconds(start);
    printf("path change to first frame with the model: %.0f ms (%d frames)\n", ours, frames);

    const auto convertStart = std::chrono::steady_clock::now();
    // The measured time covers the whole run of the converter, from process start through reading
    // the OBJ to writing the result.
    if (!RunProgram({"osgconv", obj, osgb})) {
        fprintf(stderr, "osgconv failed\n");
        return 1;
    }
    const double theirs = Milliseconds(convertStart);
    printf("osgconv OBJ to .osgb: %.0f ms\n", theirs);
    const double ratio = ours / theirs;
    printf("ratio to osgconv: %.2f (target <= 1.0)\n", ratio);
    // A missed target gives the same exit code as a failed run; only the printed text tells them
    // apart.
    return ratio <= 1.0 ? 0 : 1;
}
