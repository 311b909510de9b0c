// Files read through the program's plug-ins and styled as the tree styles them, drawn on the real
// OpenGL device: every point of them must show a symbol from afar.
#include "startedview.h"
#include "tool/kvrlayertool.h"

#include "ekfeaturearray.h"
#include "eklayer.h"
#include "eklayers.h"
#include "gdalvectorfixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

// Adds the tree's styling to the started view, since a layer added straight to the scene would
// miss that step.
class LoadedSymbols : public StartedView
{
protected:
    EKLayer* Load(const QString& path)
    {
        // Null when no plug-in can read the file; the test asserts on the result.
        EKLayer* layer = m_engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
        if (!layer)
            return nullptr;
        EKFeatureArray features;
        layer->GetAllFeature(features, false);
        // The suffix test is case sensitive, and whatever does not end in ".kml" is styled as a
        // shapefile.
        if (path.endsWith(".kml"))
            KVRLayerTool::StyleKmlFeatures(features);
        else
            KVRLayerTool::StyleShpFeatures(features, true);
        return layer;
    }
};

struct Place
{
    double lon;
    double lat;
};
// West, east and south of the view's centre (116.3, 39.9), each 1.3 degrees away, as in 117.6 -
// 116.3. The centre itself stays empty.
const Place kPlaces[] = {{115.0, 39.9}, {117.6, 39.9}, {116.3, 38.6}};

TEST_F(LoadedSymbols, ShapefilePointsAndBareKmlPlacemarksShowASymbolFromAThousandKilometres)
{
    ASSERT_TRUE(GdalVectorTest::WriteVector("ESRI Shapefile", Path("cities.shp").toStdString(), [](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("cities", nullptr, wkbPoint, nullptr);
        OGRFieldDefn name("NAME", OFTString);
        // GDAL copies the field definition, so a local one will do.
        layer->CreateField(&name);
        for (const Place& place : kPlaces) {
            // WKT wants longitude first: "POINT (115.000000 39.900000)".
            const std::string wkt = "POINT (" + std::to_string(place.lon) + " " + std::to_string(place.lat) + ")";
            GdalVectorTest::AddFeature(layer, wkt.c_str(), [](OGRFeature* feature) { feature->SetField(0, "c"); });
        }
    }));
    // The placemarks carry neither name nor style, so nothing in the file itself asks for a
    // symbol.
    std::string kml = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
    for (const Place& place : kPlaces)
        kml += "<Placemark><Point><coordinates>" + std::to_string(place.lon) + "," + std::to_string(place.lat) +
               ",0</coordinates></Point></Placemark>";
    kml += "</Document></kml>";
    ASSERT_TRUE(GdalVectorTest::WriteText(Path("bare.kml").toStdString(), kml));

    for (const char* file : {"cities.shp", "bare.kml"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(LookAt(1000000.0));
        // Taken before the layer is added, so that only its symbols can make the difference.
        const std::vector<unsigned char> ground = Snapshot();
        EKLayer* layer = Load(Path(file));
        ASSERT_NE(layer, nullptr);
        ASSERT_NO_FATAL_FAILURE(LookAt(1000000.0));
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(place.lon);
            // Of the 24 * 24 = 576 pixels around each place, at least 25 must differ from the bare
            // ground.
            EXPECT_GE(ChangedAround(ground, PixelOf(place.lon, place.lat), 12), 25) << "no symbol drawn";
        }
        // Without this the first file's symbols would be part of the second file's reference
        // frame.
        m_engine.scene->GetLayers()->RemoveLayer(layer);
    }
}

} // namespace
