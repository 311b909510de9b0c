// Times Read over a large Web Mercator point file and a polyline file against a plain OGR loop.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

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

void Write(const std::string& path, bool lines, int count)
{
    OGRSpatialReference ref;
    ref.importFromEPSG(3857);
    GDALDataset* pDS = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(path.c_str(), 0, 0, 0,
                                                                                         GDT_Unknown, nullptr);
    OGRLayer* pLayer = pDS->CreateLayer("bench", &ref, lines ? wkbLineString : wkbPoint, nullptr);
    for (int i = 0; i < count; ++i)
    {
        OGRFeature* pFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
        const double x = 12900000.0 + (i % 1000) * 100.0, y = 4800000.0 + (i / 1000) * 100.0;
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

double PlainOgr(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    GDALDatasetH hDS = EKGdalEnv::Open(path.c_str(), GDAL_OF_VECTOR);
    OGRLayerH hLayer = GDALDatasetGetLayer(hDS, 0);
    OGRFeatureH hFeature;
    while ((hFeature = OGR_L_GetNextFeature(hLayer)) != nullptr)
        OGR_F_Destroy(hFeature);
    GDALClose(hDS);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    EKGdalEnv::Init();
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
    for (const auto& c : cases)
    {
        const std::string path = dir + "/" + c.name;
        Write(path, c.lines, c.count);
        EKGdalVectorPlugin plugin;
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<EKFeatureList> list(plugin.Read(path.c_str(), ""));
        const double ours = Seconds(start);
        const double plain = PlainOgr(path);
        printf("%s: %d features, Read %.1f ms (%.0f features/s), plain OGR %.1f ms, ratio %.2f\n", c.name,
               list ? list->GetCount() : 0, ours * 1000.0, c.count / ours, plain * 1000.0, ours / plain);
        if (folder.Owned())
            GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Delete(path.c_str());
    }
    return 0;
}
