// What points at a layer or its features lets go when they leave the scene.
#include <gtest/gtest.h>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekhudsliderbar.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekrenderselection.h"
#include "globetestdata.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

// Fixture for scenes in which several holders point at one layer: the feature destination, the
// selected object, the render selection and the history bar. Tests bind them through
// AddBoundLayer, take the layer or its features away, and check who let go.
class LayerRemovalTest : public GlobeTest::GlobeDataFixture
{
protected:
    // A layer of two features made the destination, its first feature selected and shown as the
    // selected object, the history bar bound to it.
    EKFeatureLayer* AddBoundLayer(const char* name)
    {
        EKGlobe3DScene* scene = m_window.Scene();
        // The cast gives null both when the layer cannot be added and when it is of another kind.
        // ASSERT macros only work in functions returning void, so null is handed back and the
        // caller asserts on it.
        auto* layer = dynamic_cast<EKFeatureLayer*>(
            scene->GetLayers()->AddLayer(WriteFile(name, "feature one\nfeature two\n"), "", 0));
        if (!layer)
            return nullptr;
        EKFeatureArray features;
        layer->GetAllFeature(features, false);
        scene->SetDestLayerFeatureAdd(layer);
        scene->SetSelectedObject(layer->FindRenderer(features[0]));
        // The selection collects entries, while the destination, the selected object and the bar
        // hold one value that the next call overwrites. After two calls the selection therefore
        // has a feature of each layer, and the rest points at the second layer only.
        scene->GetRenderArgs()->GetRenderSelection()->AddFeature(features[0], 1);
        m_bar->SetHistroyDataLayer(layer);
        return layer;
    }

    void SetUp() override
    {
        // The base goes first, since the fixture's files are written through it.
        GlobeTest::GlobeDataFixture::SetUp();
        m_bar = new EKHudHistoryDataBar;
        m_bar->SetName("EKHistoryDataConrol");
        // From here on the scene reports this bar as its history data bar; m_bar is kept as a
        // plain pointer for the checks.
        m_window.Scene()->GetHudControlList()->Add(m_bar, true);
    }

    HeadlessWindow m_window;
    EKHudHistoryDataBar* m_bar = nullptr;
};

TEST_F(LayerRemovalTest, RemovingTheLayerClearsEverythingThatPointsAtIt)
{
    EKGlobe3DScene* scene = m_window.Scene();
    ASSERT_EQ(scene->GetHistoryDataBar(), m_bar);
    EKFeatureLayer* layer = AddBoundLayer("a.fakevec");
    ASSERT_NE(layer, nullptr);
    EKFeatureLayer* other = AddBoundLayer("b.fakevec");
    ASSERT_NE(other, nullptr);
    // Everything now points at the second layer; the first keeps only selection entries.
    EKFeatureArray first;
    layer->GetAllFeature(first, false);
    scene->GetRenderArgs()->GetRenderSelection()->AddFeature(first[1], 1);
    // The first feature of each layer comes from the two AddBoundLayer calls, and the second
    // feature of the first layer was added just above: 1 + 1 + 1 = 3.
    ASSERT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 3);
    m_window.window->Render();

    // From here on other may only be treated as gone. Of the three selection entries just its one
    // feature leaves, so the two of the first layer must remain.
    ASSERT_TRUE(scene->GetLayers()->RemoveLayer(other));
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), nullptr);
    EXPECT_EQ(scene->GetSelectedObject(), nullptr);
    EXPECT_EQ(m_window.window->GetSelectedObject(), nullptr);
    EXPECT_EQ(m_bar->GetHistroyDataLayer(), nullptr);
    EKRenderSelection* selection = scene->GetRenderArgs()->GetRenderSelection();
    ASSERT_EQ(selection->GetCount(), 2);
    EXPECT_TRUE(selection->Contains(first[0]));
    EXPECT_TRUE(selection->Contains(first[1]));

    // The scene wants a frame, and drawing and hit-testing touch nothing freed.
    const int frames = m_window.window->GetFrameCount();
    // No Refresh is called, so the extra frame shows that the removal itself made the scene dirty.
    m_window.window->Render();
    EXPECT_EQ(m_window.window->GetFrameCount(), frames + 1);
    EKHitTestItem item;
    // Whatever is hit belongs to the layer that stayed, or is the ground.
    ASSERT_TRUE(scene->HitTest(EKPoint2i(400, 300), item, true, true, true, true, 3));
    EXPECT_TRUE(item.GetRenderer() == nullptr || item.GetRenderer()->GetLayer() == layer);
    m_window.window->OnMouseMove(0, EKPoint2i(400, 300));
}

TEST_F(LayerRemovalTest, RemovingFeaturesClearsTheirSelectionOnly)
{
    EKGlobe3DScene* scene = m_window.Scene();
    EKFeatureLayer* layer = AddBoundLayer("a.fakevec");
    ASSERT_NE(layer, nullptr);
    EKFeatureArray features;
    layer->GetAllFeature(features, false);
    // The second feature is in the layer but neither selected nor the selected object; both of
    // those refer to features[0]. Removing it must therefore leave the selection at 1 and the
    // selected object set.
    EKFeature* second = features[1];

    ASSERT_TRUE(layer->RemoveFeature(second));
    EXPECT_NE(scene->GetSelectedObject(), nullptr);
    EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 1);

    // Now features[0] goes as well, which empties the selection and clears the selected object.
    layer->RemoveAllFeature();
    EXPECT_EQ(scene->GetSelectedObject(), nullptr);
    EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
    // The layer itself stays bound.
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), layer);
    EXPECT_EQ(m_bar->GetHistroyDataLayer(), layer);
    m_window.window->Render();
}

TEST_F(LayerRemovalTest, LayerChangesAskForAFrame)
{
    EKGlobe3DScene* scene = m_window.Scene();
    // This uses up whatever setup left dirty, and the next Render proves that the count has
    // settled. The one extra frame after AddLayer is then owed to the new layer alone.
    m_window.window->Render();
    const int frames = m_window.window->GetFrameCount();
    m_window.window->Render();
    EXPECT_EQ(m_window.window->GetFrameCount(), frames);
    ASSERT_NE(scene->GetLayers()->AddLayer(WriteFile("c.fakevec", "feature x\n"), "", 0), nullptr);
    m_window.window->Render();
    EXPECT_EQ(m_window.window->GetFrameCount(), frames + 1);
    EXPECT_NE(scene->GetMemoryLayer(), nullptr);
    EXPECT_NE(scene->GetTerrains(), nullptr);
    EXPECT_NE(scene->GetDataManager(), nullptr);
}

TEST_F(LayerRemovalTest, SceneWithLayersAndSelectionGoesCleanly)
{
    EKFeatureLayer* layer = AddBoundLayer("a.fakevec");
    ASSERT_NE(layer, nullptr);
    auto* feature = new EKFeature;
    feature->SetName("temporary");
    // The memory layer takes the feature, so the selection now mixes a feature made by hand with
    // one read from a file.
    ASSERT_TRUE(m_window.Scene()->GetMemoryLayer()->AddFeature(feature));
    m_window.Scene()->GetRenderArgs()->GetRenderSelection()->AddFeature(feature, 1);
    // Destroys the window while the selection, the selected object, the destination and the bar
    // are all still bound. Nothing is checked afterwards; the test passes when the teardown gets
    // through.
    m_window.window.reset();
}

} // namespace
