// Frame time of dragging one vertex of a 20,000-vertex polygon with the vertex handles shown
// (action 5) at 1280 x 800 on the OpenGL device (Mesa llvmpipe under Xvfb): 100 frames, each
// after one mouse move, against the same view with the polygon not in edit mode. On a shared
// machine the frame times carry the waits for other processes; the drawing thread's own CPU time
// per frame shows what the frame costs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "benchglobe.h"
#include "ekcamerastate.h"
#include "ekdrawcontext.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekmemorylayer.h"
#include "ekspherecamera.h"

using namespace EKC;

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kFrames = 100;
const int kVertices = 20000;
const double kLon = 116.3, kLat = 39.9;

// A star-like ring of kVertices vertices about 5 km across: concave everywhere, as digitised
// coast lines and parcels are.
EKGeoPolygon3D* MakePolygon()
{
    std::vector<EKPoint3d> ring;
    ring.reserve(kVertices + 1);
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / kVertices;
        const double r = 0.03 * (1.0 + 0.08 * std::sin(a * 40.0) + 0.02 * ((i % 2) ? 1.0 : -1.0));
        ring.emplace_back(kLon + r * std::cos(a) / std::cos(kLat * 3.14159265358979323846 / 180.0),
                          kLat + r * std::sin(a), 0.0);
    }
    auto* polygon = new EKGeoPolygon3D;
    polygon->AddSub(std::move(ring));
    return polygon;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Phase
{
    FrameTimes wall;
    double cpu = 0.0;
};

void Report(const char* what, const Phase& phase)
{
    printf("%s: mean %.2f ms, p95 %.2f ms, %.1f frames/s; drawing thread CPU %.2f ms a frame\n", what, phase.wall.mean,
           phase.wall.p95, 1000.0 / phase.wall.mean, phase.cpu);
}

EKPoint2i PixelOf(EKGlobe3DScene* scene, const EKPoint3d& p)
{
    EKDrawContext context(nullptr, scene->GetSphereCamera(), nullptr, 1.0);
    EKPoint2d pixel;
    context.ToScreen(context.ToWorld(p.x, p.y, 0.0, 2), pixel);
    return EKPoint2i((int)std::lround(pixel.x), (int)std::lround(pixel.y));
}

} // namespace

int main()
{
    BenchGlobe bench("bench_globe_edit", kWidth, kHeight);
    if (!bench.IsReady())
        return 1;
    EKGlobe3DWindow& window = bench.GlobeWindow();
    EKGlobe3DScene* scene = bench.Scene();
    EKCameraState state;
    state.m_dLongitude = kLon;
    state.m_dLatitude = kLat;
    state.m_dDistance = 12000.0;
    state.m_nAltitudeMode = 2;
    scene->GetSphereCamera()->JumpTo(state, false);

    auto frames = [&](const std::function<void(int)>& step) {
        std::vector<double> times;
        const double cpu = ThreadCpuMs();
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            step(i);
            window.Refresh();
            window.Render();
            times.push_back(Milliseconds(start));
        }
        Phase phase;
        phase.cpu = (ThreadCpuMs() - cpu) / kFrames;
        phase.wall = SummariseFrames(times);
        return phase;
    };

    // The view alone tells what the machine gives any frame.
    window.SetAction(EKEA_NONE);
    bench.RenderUntilIdle(60000.0);
    const Phase empty = frames([](int) {});

    // The same view, the polygon drawn but not edited.
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(MakePolygon());
    if (!scene->GetMemoryLayer()->AddFeature(feature)) {
        fprintf(stderr, "the polygon was not added\n");
        return 1;
    }
    bench.RenderUntilIdle(60000.0);
    const Phase plain = frames([](int) {});

    // Select the polygon with a click inside it, then drag vertex 0 across 100 pixels.
    window.SetAction(EKEA_SELECT);
    const EKPoint2i inside = PixelOf(scene, EKPoint3d(kLon, kLat, 0.0));
    window.OnMouseMove(0, inside);
    window.OnLButtonDown(1, inside);
    window.OnLButtonUp(0, inside);
    auto* selected = dynamic_cast<EKFeatureRenderer*>(window.GetSelectedObject());
    if (!selected || selected->GetFeature() != feature) {
        fprintf(stderr, "the polygon was not selected\n");
        return 1;
    }
    window.Refresh();
    window.Render();
    auto* polygon = static_cast<EKGeoPolygon3D*>(feature->GetGeometry());
    const std::vector<EKPoint3d> before(polygon->GetPoints(0), polygon->GetPoints(0) + polygon->GetSubPntCount(0));
    const EKPoint2i from = PixelOf(scene, before[0]);
    window.OnMouseMove(0, from);
    window.OnLButtonDown(1, from);
    const Phase drag = frames([&](int i) { window.OnMouseMove(1, EKPoint2i(from.x + 10 + i, from.y + i / 2)); });
    window.OnLButtonUp(0, EKPoint2i(from.x + 10 + kFrames - 1, from.y + (kFrames - 1) / 2));
    // Vertices a metre apart share the pixel: the press takes one of them.
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        moved += polygon->GetPoints(0)[i] != before[i] ? 1 : 0;

    Report("the view without the polygon", empty);
    char what[64];
    snprintf(what, sizeof what, "not in edit mode, %d-vertex polygon", kVertices);
    Report(what, plain);
    Report("dragging one vertex in action 5", drag);
    if (moved == 0) {
        fprintf(stderr, "no vertex moved\n");
        return 1;
    }
    if (1000.0 / drag.wall.mean < 20.0) {
        fprintf(stderr, "the drag is below 20 frames per second\n");
        return 1;
    }
    return 0;
}
