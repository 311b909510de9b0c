// Builds 10,000 two-segment pipes as one network (elbows where pairs meet) and 10,000 extruded
// 20-point rings, then saves the same finished models again with SaveAsGCM, the floor of any
// builder that writes them; prints seconds and build time / save time for each.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <unistd.h>

#include "benchsupport.h"
#include "ekextrudebuilder.h"
#include "ekgeomodel.h"
#include "ekgeopolyline3d.h"
#include "ekpipelinebuilder.h"

using namespace EKC;

namespace {

namespace fs = std::filesystem;
const int kCount = 10000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    char scratch[] = "/tmp/bench_meshbuild_XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    const fs::path dir = scratch, pipes = dir / "pipes", rings = dir / "rings";
    fs::create_directories(pipes);
    fs::create_directories(rings);

    // Pairs of lines: the second starts where the first ends, at a right angle.
    std::vector<std::unique_ptr<EKGeoPolyline3D>> owned;
    // The array holds bare pointers into owned, which therefore has to outlive the conversion.
    EKArray<EKGeoPolyline3D*> lines;
    EKArray<EKPipelineParam> params;
    for (int i = 0; i < kCount; ++i) {
        // Integer division gives both lines of a pair the same x: 0 and 1 start from 500000, 2 and
        // 3 from 500100. A pair is 40 wide, so a gap of 60 keeps it from touching the next one.
        const double x = 500000.0 + (i / 2) * 100.0, y = 4000000.0;
        const EKPoint3d first[] = {{x, y, 0}, {x + 20, y, 0}, {x + 20, y + 20, 0}};
        const EKPoint3d second[] = {{x + 20, y + 20, 0}, {x + 40, y + 20, 0}, {x + 40, y + 40, 0}};
        owned.emplace_back(new EKGeoPolyline3D);
        owned.back()->AddSub(i % 2 ? second : first, 3);
        lines.Add(owned.back().get());
        EKPipelineParam param;
        // Parameters are added in the same order as the lines, so entry i describes line i, and
        // the index makes each name different.
        param.name = ("p" + std::to_string(i)).c_str();
        params.Add(param);
    }
    EKPipelineBuilder pipeBuilder;
    auto start = std::chrono::steady_clock::now();
    pipeBuilder.ConvertPipelineToModel(pipes.string().c_str(), lines, params);
    const double pipeSeconds = Seconds(start);

    EKExtrudeBuilder extruder;
    std::vector<EKPoint3d> ring(20);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) {
        // Twenty points 18 degrees apart on a circle of radius 10. The first point is not repeated
        // at the end: k = 19 stops at 342 degrees. Centres are 50 apart, so neighbouring rings
        // stay 30 clear of each other.
        for (int k = 0; k < 20; ++k)
            ring[size_t(k)] = EKPoint3d(500000.0 + i * 50 + 10 * std::cos(k * M_PI / 10),
                                        4000000.0 + 10 * std::sin(k * M_PI / 10), 0.0);
        extruder.ConvertPolygonToModel((rings / ("r" + std::to_string(i) + ".gcm")).string().c_str(), ring.data(),
                                       20, 15.0, false, true, EKColor3(0.6f, 0.6f, 0.6f), EKColor3(0.6f, 0.6f, 0.6f),
                                       EKColor3(0.6f, 0.6f, 0.6f));
    }
    const double ringSeconds = Seconds(start);

    size_t files = 0;
    // Each floor is measured on the folder its builder has just filled, so these calls must follow
    // the builds.
    const double pipeFloor = ScBench::SaveFloor(pipes, dir / "pipes-saved", files);
    const double ringFloor = ScBench::SaveFloor(rings, dir / "rings-saved", files);
    // A ratio near 1 means that building adds little to the cost of writing; 1.5 means it takes
    // half as long again.
    std::printf("pipes: %d lines with elbows %.3f s, SaveAsGCM of the same models %.3f s, ratio %.2f\n", kCount,
                pipeSeconds, pipeFloor, pipeSeconds / pipeFloor);
    std::printf("extrusions: %d rings of 20 points %.3f s, SaveAsGCM of the same models %.3f s, ratio %.2f\n", kCount,
                ringSeconds, ringFloor, ringSeconds / ringFloor);
    fs::remove_all(dir);
    return 0;
}
