// Frustum culling over a million random boxes and points; reports the time per test.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ekfrustum.h"

using namespace EKC;

namespace {

constexpr int kCount = 1000000;

// A 60-degree view from the origin down −Z, near 1, far 1000, over a scene about as wide
// as deep, so the tests see a mix of inside, outside and straddling shapes.
struct Scene
{
    EKFrustum frustum;
    std::vector<EKBBox> boxes;
    std::vector<EKVec3d> points;

    Scene()
    {
        frustum.SetProjectionMatrix(EKFrustum::ComputeProMatrix(16.0 / 9.0, 1.0471975511965976, 1.0, 1000.0));
        frustum.SetViewMatrix(EKMatrix4d::IDENTITY);
        frustum.UpdateFrustum();
        std::mt19937_64 random(20240611);
        std::uniform_real_distribution<double> across(-800.0, 800.0);
        std::uniform_real_distribution<double> depth(-1200.0, 200.0);
        std::uniform_real_distribution<double> size(0.5, 40.0);
        boxes.reserve(kCount);
        points.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            const EKVec3d corner(across(random), across(random), depth(random));
            boxes.emplace_back(corner, corner + EKVec3d(size(random), size(random), size(random)));
            points.emplace_back(across(random), across(random), depth(random));
        }
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

// One iteration tests every shape once; the counter gives the time per test.
template <class Test>
void RunOverAll(benchmark::State& state, Test test)
{
    const Scene& scene = GetScene();
    for (auto _ : state) {
        int inside = 0;
        for (int i = 0; i < kCount; ++i) {
            inside += test(scene, i);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["per_test"] =
        benchmark::Counter(kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ContainsBox(benchmark::State& state)
{
    RunOverAll(state, [](const Scene& s, int i) { return int(s.frustum.Contains(s.boxes[i])); });
}

void IsVisibleBox(benchmark::State& state)
{
    RunOverAll(state, [](const Scene& s, int i) { return int(s.frustum.IsVisible(s.boxes[i])); });
}

void ContainsPoint(benchmark::State& state)
{
    RunOverAll(state, [](const Scene& s, int i) { return int(s.frustum.Contains(s.points[i])); });
}

} // namespace

BENCHMARK(ContainsBox)->Unit(benchmark::kMillisecond);
BENCHMARK(IsVisibleBox)->Unit(benchmark::kMillisecond);
BENCHMARK(ContainsPoint)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
