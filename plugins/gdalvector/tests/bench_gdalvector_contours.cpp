// Times contours every 10 of a 2000 x 2000 cone into a shapefile against gdal_contour -i 10.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekgdalenv.h"
#include "benchfolder.h"
#include "conedem.h"
#include "ekgdalvectorplugin.h"

// Times the plugin's contour generation on a synthetic cone raster and the gdal_contour command on
// the same raster, then prints both times, line counts and their ratio. main writes the raster
// first, since both runs read it, and counts the lines only after both clocks have stopped.
extern char** environ;

using namespace EKC;
using namespace GdalVectorBench;

namespace {

const int kSize = 2000;

// Runs the outside tool without a shell; its exit status, -1 when it could not start.
int Run(std::vector<std::string> args)
{
    // argv points into the strings of args, which is passed by value and so outlives the spawn.
    // The list must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit status and also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GIntBig CountFeatures(const std::string& path)
{
    GDALDataset* pDS = GDALDataset::FromHandle(EKGdalEnv::Open(path.c_str(), GDAL_OF_VECTOR));
    if (!pDS)
        return -1;
    // Counts the first layer only; -1 above means the file could not be opened.
    const GIntBig n = pDS->GetLayer(0)->GetFeatureCount();
    GDALClose(pDS);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
    BenchFolder folder(argc, argv, "bench_gdalvector_contours");
    if (folder.Path().empty())
        return 1;
    const std::string& dir = folder.Path();
    const std::string dem = dir + "/cone.tif", ours = dir + "/ours.shp", plain = dir + "/plain.shp";
    if (GdalVectorTest::WriteConeTiff(dem, kSize).empty())
        return 1;

    EKGdalVectorPlugin plugin;
    float fProgress = 0;
    auto start = std::chrono::steady_clock::now();
    plugin.EKGenerateContourFromDem(dem.c_str(), ours.c_str(), fProgress, 10);
    const double dOurs = Seconds(start);
    start = std::chrono::steady_clock::now();
    const int status = Run({"gdal_contour", "-q", "-i", "10", dem, plain});
    const double dPlain = Seconds(start);
    const GIntBig nOurs = CountFeatures(ours), nPlain = CountFeatures(plain);
    // A ratio above 1 means the plugin was slower: 300 ms against 200 ms prints 1.50.
    printf("contours of %d x %d: ours %.1f ms, %lld lines (%.0f rows/s); gdal_contour %.1f ms, %lld lines%s; "
           "ratio %.2f\n",
           kSize, kSize, dOurs * 1000.0, (long long)nOurs, kSize / dOurs, dPlain * 1000.0, (long long)nPlain,
           status == 0 ? "" : " (FAILED)", dOurs / dPlain);
    // Files are removed only if the folder object owns the folder; otherwise they stay for
    // inspection.
    if (folder.Owned())
    {
        GDALDriver* pShp = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        pShp->Delete(ours.c_str());
        pShp->Delete(plain.c_str());
        unlink((dir + "/ours.prj").c_str());
        GetGDALDriverManager()->GetDriverByName("GTiff")->Delete(dem.c_str());
    }
    return 0;
}
