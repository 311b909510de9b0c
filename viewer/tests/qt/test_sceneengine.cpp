/*
 * Writes a KML file with a single placemark, adds it to the scene's layers and expects one feature
 * layer, while the engine has a window but is not initialized.
 */
#include "enginefixture.h"

#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "testfiles.h"

#include <QDir>

#include <gtest/gtest.h>

using EngineTest::SceneTest;

namespace {

const char* const kOnePlacemark =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
    "<Placemark><name>p</name><Point><coordinates>116,39,0</coordinates></Point></Placemark>"
    "</Document></kml>\n";

} // namespace

// The unstarted facade's scene reads files through the program's plug-ins.
TEST_F(SceneTest, SceneLoadsFilesThroughThePlugins)
{
    const QString path = sceneEngine.appData.Path() + "/one.kml";
    ASSERT_TRUE(TestSupport::WriteFile(path, kOnePlacemark));
    EKC::EKLayer* layer = scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    // Stops here on failure, because the type is read through this pointer.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), EKC::EKLayer::EKLT_FEATURE);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 1);
    // Loading must not start the engine as a side effect.
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_NE(engine.window, nullptr);
}
