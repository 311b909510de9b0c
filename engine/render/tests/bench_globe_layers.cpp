// Times adding a 50,000-placemark KML file as a layer against the KML plug-in's own read of the
// same file, in the same run, and prints both and their ratio.
#include <chrono>
#include <cstdio>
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
const int kRounds = 3;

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

// Best of the rounds for adding the file as a layer (and removing it again).
double TimeAddLayer(const EKString& path)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round)
    {
        EKDataManager manager;
        EKLayers layers(&manager);
        const auto start = std::chrono::steady_clock::now();
        EKLayer* layer = layers.AddLayer(path, "", 0);
        const double elapsed = Seconds(start);
        if (!layer)
        {
            std::fprintf(stderr, "AddLayer failed\n");
            return -1.0;
        }
        best = std::min(best, elapsed);
    }
    return best;
}

// Best of the rounds for the plug-in's Read of the file.
double TimeRead(const EKString& path)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round)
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
        best = std::min(best, elapsed);
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const EKString path = EKString(dir.path().toStdString()) + "/bench.kml";
    WriteKml(path);
    const double read = TimeRead(path);
    const double add = TimeAddLayer(path);
    if (read <= 0.0 || add <= 0.0)
        return 1;
    std::printf("bench_globe_layers: %d placemarks, best of %d\n", kPlacemarks, kRounds);
    std::printf("  AddLayer (KML plug-in)      %.3f s\n", add);
    std::printf("  KML plug-in Read            %.3f s\n", read);
    std::printf("  ratio AddLayer / Read       %.2f\n", add / read);
    return 0;
}
