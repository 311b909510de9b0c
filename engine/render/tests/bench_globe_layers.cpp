// Times adding a 50,000-placemark KML file as a layer against the KML plug-in's own read of the
// same file, in the same run, and prints both and their ratio.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <memory>

#include <QTemporaryDir>

#include "ekdatamanager.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekpluginmanager.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

const int kPlacemarks = 50000;
// Rounds alternate between the two, so both see the same machine load.
const int kRounds = 5;

void WriteKml(const EKString& path)
{
    std::ofstream out(path.Cstr());
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
           "<Document><name>bench</name>\n";
    for (int i = 0; i < kPlacemarks; ++i)
        out << "<Placemark><name>p" << i << "</name><Point><coordinates>" << (i % 360) - 180 + 0.5 << ","
            << (i / 360) % 180 - 90 + 0.25 << ",0</coordinates></Point></Placemark>\n";
    out << "</Document></kml>\n";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds to add the file as a layer, or a negative value on failure.
double TimeAddLayer(const EKString& path)
{
    EKDataManager manager;
    EKLayers layers(&manager);
    const auto start = std::chrono::steady_clock::now();
    EKLayer* layer = layers.AddLayer(path, "", 0);
    const double elapsed = Seconds(start);
    if (!layer)
        std::fprintf(stderr, "AddLayer failed\n");
    return layer ? elapsed : -1.0;
}

// Seconds for the KML plug-in's Read of the file, or a negative value on failure.
double TimeRead(const EKString& path)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".kml"));
    if (!plugin || !plugin->IsVectorSourcePlugin())
    {
        std::fprintf(stderr, "no KML plug-in in %splugins/\n", EKFile::GetAppPath().Cstr());
        return -1.0;
    }
    auto* source = static_cast<EKVectorSource*>(plugin.get());
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<EKFeatureList> list(source->Read(path, ""));
    const double elapsed = Seconds(start);
    if (!list || list->GetCount() == 0)
    {
        std::fprintf(stderr, "Read failed\n");
        return -1.0;
    }
    return elapsed;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const EKString path = EKString(dir.path().toStdString()) + "/bench.kml";
    WriteKml(path);
    double read = 1e30;
    double add = 1e30;
    for (int round = 0; round < kRounds; ++round)
    {
        const double r = TimeRead(path);
        const double a = TimeAddLayer(path);
        if (r < 0.0 || a < 0.0)
            return 1;
        read = std::min(read, r);
        add = std::min(add, a);
    }
    std::printf("bench_globe_layers: %d placemarks, best of %d\n", kPlacemarks, kRounds);
    std::printf("  AddLayer (KML plug-in)      %.3f s\n", add);
    std::printf("  KML plug-in Read            %.3f s\n", read);
    std::printf("  ratio AddLayer / Read       %.2f\n", add / read);
    return 0;
}
