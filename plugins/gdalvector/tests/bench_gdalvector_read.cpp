// Times Read over a large Web Mercator point file and a polyline file, each with ten attribute
// fields, against two plain OGR loops: one that frees each feature as it goes and one that keeps
// every feature until the end, as any reader that holds the data in memory must. Each case runs
// in a new process of its own, so its peak memory (getrusage) is its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekfeaturelist.h"
#include "ekgdalenv.h"
#include "benchfolder.h"
#include "ekgdalvectorplugin.h"

using namespace EKC;
using namespace GdalVectorBench;

namespace {

const int kFields = 10;

void Write(const std::string& path, bool lines, int count)
{
    OGRSpatialReference ref;
    ref.importFromEPSG(3857);
    GDALDataset* pDS = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(path.c_str(), 0, 0, 0,
                                                                                         GDT_Unknown, nullptr);
    OGRLayer* pLayer = pDS->CreateLayer("bench", &ref, lines ? wkbLineString : wkbPoint, nullptr);
    // Text, whole and real fields in turn, as a typical attribute table has.
    for (int f = 0; f < kFields; ++f)
    {
        const OGRFieldType type = f % 3 == 0 ? OFTString : f % 3 == 1 ? OFTInteger : OFTReal;
        OGRFieldDefn field(("FIELD" + std::to_string(f)).c_str(), type);
        if (type == OFTString)
            field.SetWidth(24);
        pLayer->CreateField(&field);
    }
    for (int i = 0; i < count; ++i)
    {
        OGRFeature* pFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
        const double x = 12900000.0 + (i % 1000) * 100.0, y = 4800000.0 + (i / 1000) * 100.0;
        for (int f = 0; f < kFields; ++f)
        {
            if (f % 3 == 0)
                pFeature->SetField(f, ("name " + std::to_string(i * kFields + f)).c_str());
            else if (f % 3 == 1)
                pFeature->SetField(f, i + f);
            else
                pFeature->SetField(f, i * 0.25 + f);
        }
        if (lines)
        {
            OGRLineString line;
            for (int v = 0; v < 50; ++v)
                line.addPoint(x + v * 10.0, y + (v % 2) * 10.0);
            pFeature->SetGeometry(&line);
        }
        else
        {
            OGRPoint point(x, y);
            pFeature->SetGeometry(&point);
        }
        if (pLayer->CreateFeature(pFeature) != OGRERR_NONE)
            fprintf(stderr, "feature %d not written\n", i);
        OGRFeature::DestroyFeature(pFeature);
    }
    GDALClose(pDS);
}

// Features read; the plain loops either free each feature or keep them all to the end.
int OgrLoop(const std::string& path, bool keep)
{
    GDALDatasetH hDS = EKGdalEnv::Open(path.c_str(), GDAL_OF_VECTOR);
    OGRLayerH hLayer = GDALDatasetGetLayer(hDS, 0);
    std::vector<OGRFeatureH> kept;
    OGRFeatureH hFeature;
    int count = 0;
    while ((hFeature = OGR_L_GetNextFeature(hLayer)) != nullptr)
    {
        ++count;
        if (keep)
            kept.push_back(hFeature);
        else
            OGR_F_Destroy(hFeature);
    }
    for (OGRFeatureH h : kept)
        OGR_F_Destroy(h);
    GDALClose(hDS);
    return count;
}

int OursRead(const std::string& path)
{
    EKGdalVectorPlugin plugin;
    std::unique_ptr<EKFeatureList> list(plugin.Read(path.c_str(), ""));
    return list ? list->GetCount() : -1;
}

enum Method { OURS, KEEPING, FREEING };

struct Run
{
    double ms = 0.0;
    long peakKb = 0;
    long startKb = 0;
    int count = 0;
};

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char* const kMethodNames[] = {"ours", "keeping", "freeing"};

// Times the method over the file in this process and writes the run to stdout as raw bytes.
int RunCase(const std::string& path, const std::string& name)
{
    int method = 0;
    while (method < 3 && name != kMethodNames[method])
        ++method;
    if (method == 3)
        return 2;
    Run run;
    run.startKb = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    run.count = method == OURS ? OursRead(path) : OgrLoop(path, method == KEEPING);
    run.ms = Seconds(start) * 1000.0;
    run.peakKb = PeakKb();
    return write(STDOUT_FILENO, &run, sizeof(run)) == (ssize_t)sizeof(run) ? 0 : 1;
}

// The method over the file in a new process of this program, so that neither the heap left by
// writing the files nor their peak memory counts; count -1 when the child failed.
Run RunInChild(const std::string& path, Method method)
{
    Run run;
    run.count = -1;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        execl("/proc/self/exe", "bench_gdalvector_read", "--case", kMethodNames[method], path.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid > 0 && read(fds[0], &run, sizeof(run)) != (ssize_t)sizeof(run))
        run.count = -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return run;
}

// The fastest of three runs, with the largest peak.
Run Best(const std::string& path, Method method)
{
    Run best;
    best.ms = 1e300;
    for (int i = 0; i < 3; ++i)
    {
        const Run run = RunInChild(path, method);
        best.count = run.count;
        best.ms = std::min(best.ms, run.ms);
        best.peakKb = std::max(best.peakKb, run.peakKb);
        best.startKb = run.startKb;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
    if (argc == 4 && std::string(argv[1]) == "--case")
        return RunCase(argv[3], argv[2]);
    // The files go to the folder given, else to a new temporary one removed afterwards.
    BenchFolder folder(argc, argv, "bench_gdalvector");
    if (folder.Path().empty())
        return 1;
    const std::string& dir = folder.Path();
    const struct
    {
        const char* name;
        bool lines;
        int count;
    } cases[] = {{"bench_points.shp", false, 100000}, {"bench_lines.shp", true, 20000}};
    bool ok = true;
    for (const auto& c : cases)
    {
        const std::string path = dir + "/" + c.name;
        Write(path, c.lines, c.count);
        const Run ours = Best(path, OURS), keeping = Best(path, KEEPING), freeing = Best(path, FREEING);
        ok = ok && ours.count == c.count && keeping.count == c.count;
        printf("%s: %d features, %d fields\n", c.name, ours.count, kFields);
        const struct
        {
            const char* name;
            const Run& run;
        } rows[] = {{"Read", ours}, {"OGR loop keeping features", keeping}, {"OGR loop freeing features", freeing}};
        for (const auto& row : rows)
            printf("  %-28s %8.1f ms  peak %7ld KiB (+%ld KiB over the process at start)\n", row.name, row.run.ms,
                   row.run.peakKb, row.run.peakKb - row.run.startKb);
        printf("  Read / keeping loop: %.2f   Read / freeing loop: %.2f\n", ours.ms / keeping.ms, ours.ms / freeing.ms);
        if (folder.Owned())
            GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Delete(path.c_str());
    }
    return ok ? 0 : 1;
}
