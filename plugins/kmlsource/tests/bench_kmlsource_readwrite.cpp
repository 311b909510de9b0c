// Writes and reads back 50,000 styled placemarks, and times GDAL's LIBKML driver reading the
// same file through ogr2ogr for comparison.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekkmlsourceplugin.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

constexpr int kPlacemarks = 50000;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

EKFeature* StyledPlacemark(int i)
{
    // Each new object is handed to the next one, style to marker to feature, so every placemark
    // has a style of its own.
    auto* pMarker = new EKGeoMarker;
    // Places the markers on a grid 500 wide and 100 deep, 0.01 apart: i = 1234 is column 234, row
    // 2, so x = 102.34 and y = 30.02.
    pMarker->SetX(100.0 + (i % 500) * 0.01);
    pMarker->SetY(30.0 + (i / 500) * 0.01);
    pMarker->SetZ(i % 100);
    auto* pStyle = new EKMarkerStyle3D;
    pStyle->SetIconPath("http://127.0.0.1/icons/pin.png");
    // Four scales against 255 red values share no factor, so a scale and colour pair first repeats
    // after 1020 placemarks.
    pStyle->SetIconScale(1.0f + (i % 4) * 0.25f);
    pStyle->SetIconColor(EKColor3((i % 255) / 255.0f, 0.5f, 0.25f, 1.0f));
    EKTextStyle label;
    label.SetForeColor(EKColor3(1, 1, 0, 1));
    label.SetFontSize(EKTextStyle::m_sKmlTextHeight);
    pStyle->SetTextStyleCopy(&label);
    pMarker->SetStyleDirectly(pStyle);
    pMarker->SetText(("点 " + std::to_string(i)).c_str());
    auto* pFeature = new EKFeature;
    pFeature->SetGeometryDirectly(pMarker);
    return pFeature;
}

} // namespace

int main()
{
    char folder[] = "/tmp/bench_kml_XXXXXX";
    // mkdtemp writes the real name over the X's, so folder has to be a writable array.
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/bench.kml";
    EKFeatureList list;
    for (int i = 0; i < kPlacemarks; ++i)
        list.AddTail(StyledPlacemark(i), true);

    EKKmlSourcePlugin writer;
    auto start = std::chrono::steady_clock::now();
    if (!writer.SaveFeaturesAs(&list, nullptr, EKString(path), nullptr, nullptr)) {
        fprintf(stderr, "writing failed\n");
        return 1;
    }
    const double writeSeconds = Seconds(start);

    // A second plug-in, so that the reading cannot draw on state the writer holds.
    EKKmlSourcePlugin reader;
    start = std::chrono::steady_clock::now();
    std::unique_ptr<EKFeatureList> back(reader.Read(EKString(path), ""));
    const double readSeconds = Seconds(start);
    // Several top-level placemarks come back inside one folder; a null list or another count
    // becomes -1 and fails the check below.
    const int read = back && back->GetCount() == 1
                         ? static_cast<EKFeatureFolder*>(back->GetAt(0))->GetFeatureList()->GetCount()
                         : -1;
    if (read != kPlacemarks) {
        fprintf(stderr, "read %d placemarks of %d\n", read, kPlacemarks);
        return 1;
    }

    // Skipping the KML driver leaves the file to LIBKML. The time also covers process start and
    // GeoJSON conversion, not parsing alone.
    const std::string command = "ogr2ogr --config OGR_SKIP KML -f GeoJSON /vsimem/out.json '" + path + "'";
    start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double gdalSeconds = Seconds(start);

    printf("write %d placemarks: %.3f s\n", kPlacemarks, writeSeconds);
    printf("read  %d placemarks: %.3f s\n", kPlacemarks, readSeconds);
    // A ratio below 1 means the plug-in read faster than the ogr2ogr run.
    if (status == 0)
        printf("ogr2ogr (LIBKML) read: %.3f s, ours / GDAL's = %.2f\n", gdalSeconds, readSeconds / gdalSeconds);
    else
        printf("ogr2ogr failed (status %d)\n", status);
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
