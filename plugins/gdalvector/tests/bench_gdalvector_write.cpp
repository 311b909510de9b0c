// Times writing 100,000 points and 20,000 polylines of 50 vertices to ".shp" and ".geojson"
// against a plain OGR loop writing the same geometries and fields.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgdalenv.h"
#include "benchfolder.h"
#include "ekgdalvectorplugin.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"

using namespace EKC;
using namespace GdalVectorBench;

namespace {

// Both sides of the benchmark write these two fields. MakeList sets them by position, 0 for id and
// 1 for name, and PlainOgr declares the same names and widths by hand, so a change here has to be
// repeated there.
EKFieldAttrs Fields()
{
    EKFieldAttrs fields;
    fields.Add(EKFieldAttr("id", EKFieldAttr::FT_INT32, 10));
    fields.Add(EKFieldAttr("name", EKFieldAttr::FT_STRING, 16));
    return fields;
}

// Longitude of vertex v of feature i. Features stand on a grid of 1000 to a row: i = 1234, v = 2
// gives 116.0 + 0.234 + 0.0002 = 116.2342.
double X(int i, int v)
{
    return 116.0 + (i % 1000) * 0.001 + v * 0.0001;
}

// Latitude for the same indexes. The integer division i / 1000 picks the row, and odd vertices are
// lifted by 0.0001 so that a line zigzags: i = 1234 gives 39.001 for v = 2 and 39.0011 for v = 3.
double Y(int i, int v)
{
    return 39.0 + (i / 1000) * 0.001 + (v % 2) * 0.0001;
}

// Builds the features in memory before the clock starts, so SaveFeaturesAs is timed on finished
// features, while PlainOgr makes its own inside its timing.
std::unique_ptr<EKFeatureList> MakeList(bool lines, int count)
{
    const EKFieldAttrs fields = Fields();
    auto list = std::make_unique<EKFeatureList>();
    std::vector<EKPoint3d> points(50);
    for (int i = 0; i < count; ++i)
    {
        EKFeature* pFeature = new EKFeature;
        if (lines)
        {
            for (int v = 0; v < 50; ++v)
                points[v] = EKPoint3d(X(i, v), Y(i, v), 0);
            EKGeoPolyline3D* pLine = new EKGeoPolyline3D;
            pLine->AddSub(points.data(), 50);
            pFeature->SetGeometryDirectly(pLine);
        }
        else
            pFeature->SetGeometryDirectly(new EKGeoPoint3D(X(i, 0), Y(i, 0), 0));
        // The fields go on before the values, because the setters below address them by position.
        pFeature->SetFieldAttrs(fields);
        pFeature->SetINT32(0, i);
        pFeature->SetString(1, "feature");
        list->Add(pFeature, true);
    }
    return list;
}

// The same layers, fields and geometries through OGR directly.
double PlainOgr(const std::string& driver, const std::string& path, bool lines, int count)
{
    // The clock covers creating the dataset and the layer as well as the features, as one
    // SaveFeaturesAs call does.
    const auto start = std::chrono::steady_clock::now();
    OGRSpatialReference ref;
    ref.SetWellKnownGeogCS("WGS84");
    GDALDataset* pDS =
        GetGDALDriverManager()->GetDriverByName(driver.c_str())->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    char* apszOptions[] = {const_cast<char*>("ENCODING=CP936"), nullptr};
    // The 25D types match the zero height given to each vertex below.
    OGRLayer* pLayer = pDS->CreateLayer("plain", &ref, lines ? wkbLineString25D : wkbPoint25D, apszOptions);
    OGRFieldDefn id("id", OFTInteger);
    id.SetWidth(10);
    pLayer->CreateField(&id);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(16);
    pLayer->CreateField(&name);
    for (int i = 0; i < count; ++i)
    {
        OGRFeature* pFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
        pFeature->SetField(0, i);
        pFeature->SetField(1, "feature");
        if (lines)
        {
            OGRLineString* pLine = new OGRLineString;
            // Sizing the line once lets setPoint fill it without growing it vertex by vertex.
            pLine->setNumPoints(50);
            for (int v = 0; v < 50; ++v)
                pLine->setPoint(v, X(i, v), Y(i, v), 0.0);
            pFeature->SetGeometryDirectly(pLine);
        }
        else
            pFeature->SetGeometryDirectly(new OGRPoint(X(i, 0), Y(i, 0), 0.0));
        if (pLayer->CreateFeature(pFeature) != OGRERR_NONE)
            fprintf(stderr, "feature %d not written\n", i);
        // CreateFeature leaves ownership with the caller, so the feature is freed here, together
        // with the geometry handed to it by SetGeometryDirectly.
        OGRFeature::DestroyFeature(pFeature);
    }
    // Closing flushes what the driver still buffers, so it must come before the time is taken.
    GDALClose(pDS);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    // Drivers are looked up by name further down, which works only once they are registered.
    EKGdalEnv::Init();
    // The files go to the folder given, else to a new temporary one removed afterwards.
    BenchFolder folder(argc, argv, "bench_gdalvector_write");
    if (folder.Path().empty())
        return 1;
    const std::string& dir = folder.Path();
    const struct
    {
        const char* name;
        bool lines;
        int count;
    } kinds[] = {{"points", false, 100000}, {"lines", true, 20000}};
    const struct
    {
        const char* ext;
        const char* driver;
    } formats[] = {{".shp", "ESRI Shapefile"}, {".geojson", "GeoJSON"}};
    for (const auto& kind : kinds)
    {
        // One list serves both formats.
        std::unique_ptr<EKFeatureList> list = MakeList(kind.lines, kind.count);
        EKFieldAttrs fields = Fields();
        for (const auto& format : formats)
        {
            const std::string ours = dir + "/ours_" + kind.name + format.ext;
            const std::string plain = dir + "/plain_" + kind.name + format.ext;
            EKGdalVectorPlugin plugin;
            const auto start = std::chrono::steady_clock::now();
            // A failed save does not stop the run; its line is printed with "(FAILED)".
            const bool bOk = plugin.SaveFeaturesAs(list.get(), &fields, ours.c_str(), nullptr, nullptr);
            const double dOurs = Seconds(start);
            const double dPlain = PlainOgr(format.driver, plain, kind.lines, kind.count);
            printf("%s%s: %d features%s, SaveFeaturesAs %.1f ms (%.0f features/s), plain OGR %.1f ms, ratio %.2f\n",
                   kind.name, format.ext, kind.count, bOk ? "" : " (FAILED)", dOurs * 1000.0, kind.count / dOurs,
                   dPlain * 1000.0, dOurs / dPlain);
            // The driver's Delete also takes the files beside a shapefile, such as ".dbf" and
            // ".shx". The temporary folder has to be empty, or the rmdir in BenchFolder's
            // destructor fails and leaves it behind.
            if (folder.Owned())
            {
                GetGDALDriverManager()->GetDriverByName(format.driver)->Delete(ours.c_str());
                GetGDALDriverManager()->GetDriverByName(format.driver)->Delete(plain.c_str());
            }
        }
    }
    return 0;
}
