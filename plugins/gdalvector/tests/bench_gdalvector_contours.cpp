// Times contours every 10 of a 2000 x 2000 cone into a shapefile against gdal_contour -i 10.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekgdalenv.h"
#include "ekgdalvectorplugin.h"

extern char** environ;

using namespace EKC;

namespace {

const int kSize = 2000;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteCone(const std::string& path)
{
    GDALDataset* pDS = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), kSize, kSize, 1,
                                                                                GDT_Float32, nullptr);
    double gt[6] = {500000, 10, 0, 4400000, 0, -10};
    pDS->SetGeoTransform(gt);
    OGRSpatialReference ref;
    ref.importFromEPSG(32650);
    pDS->SetSpatialRef(&ref);
    std::vector<float> row(kSize);
    const double c = (kSize - 1) / 2.0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
            row[x] = (float)std::max(50.0, 2000.0 - 1950.0 * std::hypot(x - c, y - c) / c);
        if (pDS->GetRasterBand(1)->RasterIO(GF_Write, 0, y, kSize, 1, row.data(), kSize, 1, GDT_Float32, 0, 0,
                                            nullptr) != CE_None)
            fprintf(stderr, "row %d not written\n", y);
    }
    GDALClose(pDS);
}

// Runs the outside tool without a shell; its exit status, -1 when it could not start.
int Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GIntBig CountFeatures(const std::string& path)
{
    GDALDataset* pDS = GDALDataset::FromHandle(EKGdalEnv::Open(path.c_str(), GDAL_OF_VECTOR));
    if (!pDS)
        return -1;
    const GIntBig n = pDS->GetLayer(0)->GetFeatureCount();
    GDALClose(pDS);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
    char scratch[] = "/tmp/bench_gdalvector_contours_XXXXXX";
    const bool bOwnDir = argc < 2;
    if (bOwnDir && !mkdtemp(scratch))
        return 1;
    const std::string dir = bOwnDir ? scratch : argv[1];
    const std::string dem = dir + "/cone.tif", ours = dir + "/ours.shp", plain = dir + "/plain.shp";
    WriteCone(dem);

    EKGdalVectorPlugin plugin;
    float fProgress = 0;
    auto start = std::chrono::steady_clock::now();
    plugin.EKGenerateContourFromDem(dem.c_str(), ours.c_str(), fProgress, 10);
    const double dOurs = Seconds(start);
    start = std::chrono::steady_clock::now();
    const int status = Run({"gdal_contour", "-q", "-i", "10", dem, plain});
    const double dPlain = Seconds(start);
    const GIntBig nOurs = CountFeatures(ours), nPlain = CountFeatures(plain);
    printf("contours of %d x %d: ours %.1f ms, %lld lines (%.0f rows/s); gdal_contour %.1f ms, %lld lines%s; "
           "ratio %.2f\n",
           kSize, kSize, dOurs * 1000.0, (long long)nOurs, kSize / dOurs, dPlain * 1000.0, (long long)nPlain,
           status == 0 ? "" : " (FAILED)", dOurs / dPlain);
    if (bOwnDir)
    {
        GDALDriver* pShp = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        pShp->Delete(ours.c_str());
        pShp->Delete(plain.c_str());
        unlink((dir + "/ours.prj").c_str());
        GetGDALDriverManager()->GetDriverByName("GTiff")->Delete(dem.c_str());
        rmdir(scratch);
    }
    return 0;
}
