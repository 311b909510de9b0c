// Files read through the program's plug-ins and styled as the tree styles them, drawn on the real
// OpenGL device: every point of them must show a symbol from afar.
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrrenderwidget.h"

#include "ekcamerastate.h"
#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekgraphicsdevice.h"
#include "ekhudcontrol.h"
#include "ekhudpanel.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekrenderwindow.h"
#include "ekspherecamera.h"
#include "ekworkspace.h"
#include "gdalvectorfixtures.h"
#include "mousedriver.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

const int kWidth = 400;
const int kHeight = 300;

class LoadedSymbols : public testing::Test
{
protected:
    void SetUp() override
    {
        EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
        m_widget.reset(new KVRRenderWidget(&m_engine));
        m_widget->resize(kWidth, kHeight);
        m_widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_engine.IsInitialized(); }, 10000));
        EKGlobe3DScene* scene = m_engine.scene;
        scene->GetStarsRenderer()->SetVisible(false);
        scene->GetAtmosphere()->SetVisible(false);
        scene->GetStatusBar()->SetVisible(false);
        scene->GetScalerControl()->SetVisible(false);
        scene->GetControlPanel()->SetVisible(false);
        m_pixels.assign((size_t)kWidth * kHeight * 3, 0);
        scene->SetFrameDrawnFunc([this](EKViewport*) {
            m_engine.window->GetGraphicsDevice()->FetchPixel(m_pixels.data(), kWidth, kHeight);
        });
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        m_widget.reset();
        delete m_engine.window;
        m_engine.window = nullptr;
        m_engine.scene = nullptr;
    }

    // Looks straight down on (116.3, 39.9) from the distance and draws until the tiles are in.
    void LookAt(double distance)
    {
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = distance;
        state.m_nAltitudeMode = 2;
        m_engine.scene->GetSphereCamera()->JumpTo(state, false);
        for (int i = 0; i < 2000; ++i) {
            Frame();
            if (m_engine.scene->IsLoaderIdle()) {
                Frame();
                if (m_engine.scene->IsLoaderIdle())
                    return;
            }
            QTest::qWait(2);
        }
        FAIL() << "the tiles never finished loading";
    }

    void Frame()
    {
        m_engine.window->Refresh();
        m_engine.Render();
    }

    std::vector<unsigned char> Snapshot() const { return m_pixels; }

    // Pixels around (x, y) that differ from the reference frame.
    int ChangedAround(const std::vector<unsigned char>& reference, const QPoint& at, int radius) const
    {
        int changed = 0;
        for (int y = std::max(0, at.y() - radius); y < std::min(kHeight, at.y() + radius); ++y)
            for (int x = std::max(0, at.x() - radius); x < std::min(kWidth, at.x() + radius); ++x) {
                const size_t i = ((size_t)(kHeight - 1 - y) * kWidth + x) * 3;
                int diff = 0;
                for (int c = 0; c < 3; ++c)
                    diff += std::abs((int)m_pixels[i + c] - (int)reference[i + c]);
                changed += diff > 30 ? 1 : 0;
            }
        return changed;
    }

    QPoint PixelOf(double lon, double lat) const
    {
        const EKPoint2i pixel = MouseDriver(*m_engine.window, *m_engine.scene).PixelOf(lon, lat);
        return QPoint(pixel.x, pixel.y);
    }

    EKLayer* Load(const QString& path)
    {
        EKLayer* layer = m_engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
        if (!layer)
            return nullptr;
        EKFeatureArray features;
        layer->GetAllFeature(features, false);
        if (path.endsWith(".kml"))
            KVRLayerTool::StyleKmlFeatures(features);
        else
            KVRLayerTool::StyleShpFeatures(features, true);
        return layer;
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    KVREngine m_engine;
    std::unique_ptr<KVRRenderWidget> m_widget;
    std::vector<unsigned char> m_pixels;
    QTemporaryDir m_dir;
};

struct Place
{
    double lon;
    double lat;
};
const Place kPlaces[] = {{115.0, 39.9}, {117.6, 39.9}, {116.3, 38.6}};

TEST_F(LoadedSymbols, ShapefilePointsAndBareKmlPlacemarksShowASymbolFromAThousandKilometres)
{
    ASSERT_TRUE(GdalVectorTest::WriteVector("ESRI Shapefile", Path("cities.shp").toStdString(), [](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("cities", nullptr, wkbPoint, nullptr);
        OGRFieldDefn name("NAME", OFTString);
        layer->CreateField(&name);
        for (const Place& place : kPlaces) {
            const std::string wkt = "POINT (" + std::to_string(place.lon) + " " + std::to_string(place.lat) + ")";
            GdalVectorTest::AddFeature(layer, wkt.c_str(), [](OGRFeature* feature) { feature->SetField(0, "c"); });
        }
    }));
    std::string kml = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
    for (const Place& place : kPlaces)
        kml += "<Placemark><Point><coordinates>" + std::to_string(place.lon) + "," + std::to_string(place.lat) +
               ",0</coordinates></Point></Placemark>";
    kml += "</Document></kml>";
    ASSERT_TRUE(GdalVectorTest::WriteText(Path("bare.kml").toStdString(), kml));

    for (const char* file : {"cities.shp", "bare.kml"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(LookAt(1000000.0));
        const std::vector<unsigned char> ground = Snapshot();
        EKLayer* layer = Load(Path(file));
        ASSERT_NE(layer, nullptr);
        ASSERT_NO_FATAL_FAILURE(LookAt(1000000.0));
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(place.lon);
            EXPECT_GE(ChangedAround(ground, PixelOf(place.lon, place.lat), 12), 25) << "no symbol drawn";
        }
        m_engine.scene->GetLayers()->RemoveLayer(layer);
    }
}

} // namespace
