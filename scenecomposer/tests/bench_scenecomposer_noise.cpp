// Grid volume models from 200,000 data records through EKNoiseModelBuilder, against the save
// floor: SaveAsGCM of the same cell models, timed in the same run. No outside tool builds these
// models, so writing them is what the build is compared with.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchsupport.h"
#include "eknoisemodelbuilder.h"

using namespace EKC;

namespace {

namespace fs = std::filesystem;
const int kColumns = 500;
const int kRows = 400;
const int kRuns = 3;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kColumns × kRows squares of 2 m in a projected plane, heights and values varying.
void WriteData(const fs::path& path)
{
    std::ofstream out(path);
    char line[512];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double x = 500000.0 + 2.0 * c, y = 4000000.0 + 2.0 * r, z = (r * 7 + c * 3) % 50;
            std::snprintf(line, sizeof line,
                          "%.3f %.3f %.2f %.3f %.3f %.2f %.3f %.3f %.2f %.3f %.3f %.2f %.3f %.3f %.2f %.1f\n", x, y, z,
                          x + 2, y, z, x + 2, y + 2, z, x, y + 2, z, x + 1, y + 1, z, 40.0 + (r + c) % 40);
            out << line;
        }
}

void WriteColorset(const fs::path& path)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Colorset>";
    for (int v = 45; v <= 80; v += 5)
        out << "<Item><Value>" << v << "</Value><Color>" << v * 3 << ",0," << 255 - v * 3 << ",255</Color></Item>";
    out << "</Colorset>\n";
}

} // namespace

int main()
{
    char scratch[] = "/tmp/bench_noise_XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    const fs::path dir = scratch;
    WriteData(dir / "noise.txt");
    WriteColorset(dir / "colorset.xml");

    // Best of three runs each: the saves wait on the disk, which other work shares.
    double buildSeconds = 1e9, floor = 1e9;
    size_t files = 0;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path built = dir / ("built" + std::to_string(run));
        fs::create_directories(built);
        EKNoiseModelBuilder builder;
        builder.SetSrcDataPath((dir / "noise.txt").string().c_str());
        builder.SetColorset((dir / "colorset.xml").string().c_str());
        builder.SetDestDataDir(built.string().c_str());
        const auto start = std::chrono::steady_clock::now();
        ok = builder.Build() && ok;
        buildSeconds = std::min(buildSeconds, Seconds(start));
        floor = std::min(floor, ScBench::SaveFloor(built, dir / ("saved" + std::to_string(run)), files));
    }
    const int records = kColumns * kRows;
    std::printf("noise volume: %d records into %zu files %.3f s (%.0f records/s), SaveAsGCM of the same models "
                "%.3f s, ratio %.2f (best of %d)%s\n",
                records, files, buildSeconds, records / buildSeconds, floor, buildSeconds / floor, kRuns,
                ok ? "" : " (build failed)");
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
