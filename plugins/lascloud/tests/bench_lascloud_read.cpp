// Read speed of ReadFileToEntity on a 10,000,000-point LAS 1.2 format-3 file, against a plain
// fread of the same bytes in 1 MiB blocks in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "ekgeomodel.h"
#include "eklascloudplugin.h"
#include "eksimplemesh.h"
#include "laswriter.h"

namespace {

constexpr size_t kPoints = 10000000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opening and closing count towards the time, as they do in ReadFileToEntity.
double TimeFread(const std::string& path)
{
    std::vector<char> block(1 << 20);
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    size_t total = 0;
    for (size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;)
        total += got;
    std::fclose(file);
    const double seconds = Seconds(start);
    if (total == 0)
        std::printf("fread read nothing\n");
    return seconds;
}

// The plug-in is built before the clock starts, so loading its colour table is not timed; the
// check of the point count comes after the clock stops.
double TimeRead(const std::string& path)
{
    EKC::EKLasCloudPlugin plugin;
    EKC::EKGeoModel model;
    const auto start = std::chrono::steady_clock::now();
    plugin.ReadFileToEntity(&model, path.c_str());
    const double seconds = Seconds(start);
    if (model.GetMesh(0) == nullptr || model.GetMesh(0)->GetVerticesCount() != kPoints)
        std::printf("ReadFileToEntity read the wrong number of points\n");
    return seconds;
}

} // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps runs at the same time from sharing a file.
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/bench_lascloud_" + std::to_string(getpid()) + ".las";
    std::vector<LasTest::Point> points(kPoints);
    // Rows of 4000 points, 0.25 apart, make 2500 rows. Blue is 29 * 9 = 261 at point 9, the first
    // part above 255, so nearly all points take the 16-bit colour path.
    for (size_t i = 0; i < kPoints; ++i)
        points[i] = {500000.0 + double(i % 4000) * 0.25, 4000000.0 + double(i / 4000) * 0.25, 20.0 + double(i % 97),
                     uint16_t(i * 7), uint16_t(i * 13), uint16_t(i * 29)};
    LasTest::Layout layout;
    layout.format = 3;
    layout.offset[0] = 500000;
    layout.offset[1] = 4000000;
    if (!LasTest::WriteLas(path, points, layout))
    {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    // clear alone keeps the memory, so shrink_to_fit asks for its release before the timed runs.
    points.clear();
    points.shrink_to_fit();

    // Both warm the page cache once, then the best of three runs counts.
    TimeFread(path);
    // Far above any real time, so the first run replaces it.
    double plain = 1e9;
    double ours = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        plain = std::min(plain, TimeFread(path));
        ours = std::min(ours, TimeRead(path));
    }
    std::remove(path.c_str());
    std::printf("ReadFileToEntity: %.0f points/s (%.3f s)\n", kPoints / ours, ours);
    std::printf("fread 1 MiB blocks: %.0f points/s (%.3f s)\n", kPoints / plain, plain);
    // A ratio of times, where lower is better: 0.9 s against 0.4 s gives 2.25. The target is only
    // printed; missing it does not change the exit code.
    std::printf("ratio ReadFileToEntity/fread: %.2f (target <= 2.5)\n", ours / plain);
    return 0;
}
