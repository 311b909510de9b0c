// Point-cloud cache building through the real model plug-in (5 files of 2 million points)
// against gzip -6 of the same source files in the same run: no outside tool builds these
// caches, and the tiles are zlib-compressed as gzip compresses.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "benchsupport.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekpointcloudcachebuilder.h"
#include "pointcloudfixtures.h"

using namespace EKC;

namespace {

const int kFiles = 5;
const int kPoints = 2000000;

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
    EKFile::RmDir(root.c_str());
    return built && gzip > 0 ? 0 : 1;
}
