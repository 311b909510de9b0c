// Mesh drawing speed: 1,000 meshes of 1,000 indexed triangles each per frame, through Render and
// RenderEntity, from buffer objects and from client memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchwindow.h"
#include "ekrenderelement.h"

using namespace EKC;

namespace {

// Times whole frames of many small meshes in four cases, Render and RenderEntity with buffer
// objects and then with client arrays. The meshes are built once and shared by all four cases, so
// only the way of drawing differs. Each frame ends in glFinish, which makes the measured time
// include the drawing itself and not just the queueing of commands.
const int kMeshes = 1000;
const int kColumns = 501; // two rows of 501 vertices make 1,000 triangles
const int kFrames = 10;

// A strip of 1,000 small triangles as an indexed triangle list, placed by its number.
std::unique_ptr<EKRenderElement> MakeMesh(int number)
{
    std::unique_ptr<EKRenderElement> mesh(
        new EKRenderElement(1, 4, EKRenderElement::RF_CONSTANT_COLOR | EKRenderElement::RF_DIFFUSE_COLORS, 0));
    // Keeps every strip inside the -1 to 1 range. Mesh 999 starts at x = 0.898 and is 500 * 0.0002
    // = 0.1 wide, so it ends at 0.998; the highest row starts at y = 0.85 and ends at 0.89.
    const double x0 = -0.9 + 0.0018 * (number % 1000);
    const double y0 = -0.9 + 0.05 * (number % 36);
    mesh->SetVertexNum(2 * kColumns);
    mesh->SetDiffuseColorNum(2 * kColumns);
    for (int c = 0; c < kColumns; ++c)
    {
        const double x = x0 + 0.0002 * c;
        mesh->SetVertexValue(2 * c, x, y0, 0.0);
        mesh->SetVertexValue(2 * c + 1, x, y0 + 0.04, 0.0);
        mesh->SetDiffuseColorValue(2 * c, 0xFF0000FFu);
        mesh->SetDiffuseColorValue(2 * c + 1, 0xFF00FF00u);
    }
    mesh->SetIndexNum(6 * (kColumns - 1));
    unsigned n = 0;
    for (int c = 0; c + 1 < kColumns; ++c)
    {
        // Column 0 gives the triangles 0, 2, 1 and 1, 2, 3, which turn the same way. The largest
        // index, 2 * 499 + 3 = 1001, fits in 16 bits.
        const unsigned short a = (unsigned short)(2 * c);
        const unsigned short quad[6] = {a, (unsigned short)(a + 2), (unsigned short)(a + 1),
                                        (unsigned short)(a + 1), (unsigned short)(a + 2), (unsigned short)(a + 3)};
        for (unsigned short index : quad)
            mesh->SetIndexValue(n++, index);
    }
    mesh->m_Color = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
    mesh->m_EntityColor = mesh->m_Color;
    return mesh;
}

double FrameMs(EKGraphicsDeviceGL& device, std::vector<std::unique_ptr<EKRenderElement>>& meshes, bool entity)
{
    auto frame = [&]() {
        device.BeginFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (auto& mesh : meshes)
        {
            if (entity)
                device.RenderEntity(mesh.get());
            else
                device.Render(*mesh);
        }
        glFinish();
        device.EndFrame();
    };
    frame(); // buffers are made on the first frame
    // The median, so that a busy machine disturbs the figure less.
    std::vector<double> times;
    for (int i = 0; i < kFrames; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(BenchMilliseconds(start));
    }
    // Only the middle element has to be in its sorted place: index 5 of 10, the sixth smallest
    // time.
    std::nth_element(times.begin(), times.begin() + kFrames / 2, times.end());
    return times[kFrames / 2];
}

} // namespace

int main()
{
    BenchWindow bench(256, 256);
    if (!bench.IsReady())
        return 1;
    EKGraphicsDeviceGL& device = bench.Device();
    // Declared after the window, so the meshes are destroyed while the device still exists.
    std::vector<std::unique_ptr<EKRenderElement>> meshes;
    meshes.reserve(kMeshes);
    for (int i = 0; i < kMeshes; ++i)
        meshes.push_back(MakeMesh(i));
    for (bool buffers : {true, false})
    {
        // Set before FrameMs, so that its untimed first frame already runs in the new mode.
        device.SetUseVBO(buffers ? 1 : 0);
        for (bool entity : {false, true})
        {
            printf("%-12s %-14s %8.1f ms per frame\n", entity ? "RenderEntity" : "Render",
                   buffers ? "buffer objects" : "client arrays", FrameMs(device, meshes, entity));
        }
    }
    printf("buffer bytes in use: %.0f\n", device.GetVBOBytes());
    return 0;
}
