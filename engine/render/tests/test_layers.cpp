// The layer list: adding files as layers, order, removal, saving, and the memory layer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ekdatamanager.h"
#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelayer.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekplugin.h"
#include "ekpluginmanager.h"
#include "ekscenehooks.h"
#include "enginelog.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

class LayersTest : public GlobeTest::GlobeDataFixture
{
protected:
    // m_layers points to the manager, so the manager has to be built first and destroyed last.
    EKDataManager m_manager;
    EKLayers m_layers{&m_manager};
};

// Returns null for a null layer and for one of another type, so a single null check in the caller
// covers a failed load and a wrong kind.
EKFeatureLayer* AsFeatureLayer(EKLayer* layer)
{
    return layer && layer->GetType() == EKLayer::EKLT_FEATURE ? static_cast<EKFeatureLayer*>(layer) : nullptr;
}

TEST_F(LayersTest, AddedLayersGoOnTopAndMove)
{
    EKFeatureLayer* a = AsFeatureLayer(m_layers.AddLayer(WriteFile("a.fakevec", "feature one\nfolder f\npoint two 1 2\nend\n"), "", 0));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0, m_layers.GetIndexInGroup(a));
    EXPECT_EQ(PathOf("a.fakevec"), a->GetName());
    EXPECT_EQ("a", a->GetCaption());
    EKFeatureArray top;
    // With false only the top level is listed: "one" and the folder. "two" lies inside the folder,
    // yet it has a renderer, which is why two renderers are counted below.
    a->GetAllFeature(top, false);
    ASSERT_EQ(2, top.GetSize());
    EXPECT_EQ("one", top[0]->GetName());
    // One renderer per feature, none for the folder.
    ASSERT_EQ(2, a->GetRendererCount());
    EXPECT_EQ(top[0], a->FindRenderer(top[0])->GetFeature());
    EXPECT_EQ(nullptr, a->FindRenderer(top[1]));
    EXPECT_EQ(a, top[0]->GetLayer());

    EKLayer* b = m_layers.AddLayer(WriteFile("b.fakevec", "feature x\n"), "", 0);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(2, m_layers.GetLayerCount());
    // A new layer goes to index 0 and pushes the older ones down.
    EXPECT_EQ(b, m_layers.GetLayer(0));
    EXPECT_EQ(a, m_layers.GetLayer(1));
    EXPECT_EQ(a, m_layers.GetLayer(PathOf("a.fakevec")));
    EXPECT_NE(a->GetID(), b->GetID());

    EXPECT_TRUE(m_layers.MoveTo(1, 0));
    EXPECT_EQ(a, m_layers.GetLayer(0));
    EXPECT_EQ(b, m_layers.GetLayer(1));
    // With two layers the valid positions are 0 and 1; the target 2 is refused and not cut down to
    // the end.
    EXPECT_FALSE(m_layers.MoveTo(0, 2));
    EXPECT_FALSE(m_layers.MoveTo(-1, 0));
    EXPECT_EQ(-1, m_layers.GetIndexInGroup(nullptr));
}

TEST_F(LayersTest, DefaultsFollowTheFileName)
{
    EKLayer* layer = m_layers.AddLayer(WriteFile("Myplace.route.kml", "feature one\n"), "", 0);
    ASSERT_NE(nullptr, layer);
    // Only the last extension is dropped, so a dot inside the name stays.
    EXPECT_EQ("Myplace.route", layer->GetCaption());
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_TRUE(layer->IsSelectable());
    EXPECT_FALSE(layer->IsEditable());
    EXPECT_FLOAT_EQ(1.0f, layer->GetOpaque());
    EXPECT_EQ(0.0, layer->GetMaxVisibleAltitude());
    EXPECT_FALSE(layer->IsModified());
    EXPECT_EQ(nullptr, m_layers.FindGeLayer());
}

TEST_F(LayersTest, RemovingALayerKeepsItsDatasetUntilRemoveDataset)
{
    EKLayer* layer = m_layers.AddLayer(WriteFile("a.fakevec", "feature one\n"), "", 0);
    ASSERT_NE(nullptr, layer);
    EKDataset* dataset = layer->GetDataset();
    EKDataSource* source = dataset->GetDataSource();
    // The data source refuses to let go of a dataset while a layer still uses it. The same call
    // succeeds below, once the layer has been removed.
    EXPECT_FALSE(source->RemoveDataset(dataset));
    EXPECT_TRUE(m_layers.RemoveLayer(layer));
    EXPECT_EQ(0, m_layers.GetLayerCount());
    // The layer is no longer in the list, so a second removal reports false.
    EXPECT_FALSE(m_layers.RemoveLayer(layer));
    ASSERT_EQ(1, source->GetDatasetCount());
    EXPECT_EQ(dataset, source->GetDataset(0));
    EXPECT_TRUE(source->RemoveDataset(dataset));
    EXPECT_EQ(0, source->GetDatasetCount());
}

TEST_F(LayersTest, ANewKmlFileStartsEmptyAndSaveWritesIt)
{
    const EKString path = PathOf("new.kml");
    // The file does not exist yet. For .kml that means a new, empty layer, while a missing
    // .fakevec file gives no layer at all.
    EKFeatureLayer* layer = AsFeatureLayer(m_layers.AddLayer(path, "", 0));
    ASSERT_NE(nullptr, layer);
    EKFeatureArray all;
    layer->GetAllFeature(all, true);
    EXPECT_EQ(0, all.GetSize());
    // Adding the layer must not create the file; only Save does.
    EXPECT_FALSE(EKFile::IsExist(path));

    EKFeature* feature = new EKFeature();
    feature->SetName("first");
    EXPECT_TRUE(layer->AddFeature(feature));
    EXPECT_TRUE(layer->IsModified());
    EXPECT_EQ(1, layer->GetRendererCount());
    // The counter is compared with its value before the save, so the test does not depend on where
    // it starts.
    const int writes = FakeVectorWrites();
    EXPECT_TRUE(layer->Save());
    EXPECT_EQ(writes + 1, FakeVectorWrites());
    EXPECT_EQ("feature first\n", ReadFile(path));
    // A save that worked clears the mark that AddFeature had set.
    EXPECT_FALSE(layer->IsModified());
}

TEST_F(LayersTest, FilesNothingReadsGiveNoLayer)
{
    WriteFile("broken.kml", "nonsense\n");
    struct Case
    {
        const char* name;
        const char* logged;
    } cases[] = {
        {"x.unknown", "no plug-in serves \".unknown\""},
        {"broken.kml", "cannot read"},
        {"missing.fakevec", "cannot read"},
        {"world.zfp", "cannot read"},
        {"world.zrc", "is no online source definition"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Several cases log the same words, "cannot read", so each one checks that the count grows
        // by exactly one.
        const size_t before = TestSupport::CountInEngineLog(c.logged);
        EXPECT_EQ(nullptr, m_layers.AddLayer(PathOf(c.name), "", 0));
        EXPECT_EQ(before + 1, TestSupport::CountInEngineLog(c.logged));
    }
    EXPECT_EQ(0, m_layers.GetLayerCount());
    // A failed load must not leave a dataset behind in the manager either.
    EXPECT_EQ(0, m_manager.GetDataSource()->GetDatasetCount());
}

TEST_F(LayersTest, RasterFilesGiveImageLayersWithTheirBounds)
{
    EKLayer* layer = m_layers.AddLayer(WriteFile("image.fakeras", "100 20 110 30 512 512\n"), "", 0);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(EKLayer::EKLT_IMAGE, layer->GetType());
    // The file gives west, south, east, north; the rectangle takes left, top, right, bottom, with
    // north as the top. So 20 and 30 change places.
    EXPECT_EQ(EKRect2d(100, 30, 110, 20), layer->GetLatLonBounds());
    // Feature operations answer nothing on an image layer.
    EKFeature* feature = new EKFeature();
    EXPECT_FALSE(layer->AddFeature(feature));
    EXPECT_EQ(nullptr, layer->AddFeature2Folder(nullptr, feature));
    // The refused calls did not take the feature over, so it still belongs to the caller.
    delete feature;
    EXPECT_FALSE(layer->Save());

    // Moving the dataset's box moves the layer's bounds.
    EKGeoBBox box;
    // The box takes both x values first and then both y values: x from 1 to 2, y from 3 to 4. As
    // left, top, right, bottom that reads 1, 4, 2, 3.
    box.SetValue(1, 2, 3, 4, 0, 0);
    layer->GetDataset()->SetLatLonBBox(box);
    EXPECT_EQ(EKRect2d(1, 4, 2, 3), layer->GetLatLonBounds());
}

TEST_F(LayersTest, TheBuildsPluginFolderRoutesRawTerrainToGdal)
{
    m_gPluginManager.SetPluginDir("");
    // The caller owns the plug-in it gets back, hence the unique_ptr here and around the second
    // search.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".raw"));
    ASSERT_NE(nullptr, plugin);
    EXPECT_TRUE(plugin->IsRasterSourcePlugin());
    EXPECT_EQ(nullptr, std::unique_ptr<EKPlugin>(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".fakevec")));
}

TEST_F(LayersTest, FeatureOperationsKeepRenderersAndTellTheScene)
{
    int changes = 0;
    std::vector<std::pair<EKLayer*, int>> removals; // layer and item count (-1: the layer)
    EKSceneHooks hooks;
    hooks.changed = [&changes] { ++changes; };
    // A null item list means that the whole layer goes; it is recorded as -1 to keep it apart from
    // an empty list.
    hooks.beforeRemove = [&removals](EKLayer* layer, const EKFeatureArray* items) {
        removals.emplace_back(layer, items ? items->GetSize() : -1);
    };
    // The hooks are set before the layer is added, so the adding itself counts as the first
    // change.
    m_layers.SetHooks(&hooks);
    EKFeatureLayer* layer =
        AsFeatureLayer(m_layers.AddLayer(WriteFile("a.fakevec", "point p 116 40\nfolder f\nfeature inner\nend\n"), "", 0));
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(1, changes);

    EKFeatureArray top;
    layer->GetAllFeature(top, false);
    // The cast is unchecked and relies on the file's order: the point comes first, the folder
    // second.
    auto* folder = static_cast<EKFeatureFolder*>(top[1]);
    EKFeature* added = new EKFeature();
    EKFeatureRenderer* renderer = layer->AddFeature2Folder(folder, added);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(added, renderer->GetFeature());
    // The point, the folder and the inner feature have used the IDs 1 to 3.
    EXPECT_EQ(4, added->GetID());
    EXPECT_EQ(2, folder->GetFeatureList()->GetCount());
    // The folder's list and the renderer.
    EXPECT_EQ(2, added->GetRefCount());
    // A feature the layer already holds is refused, inside a folder as well as at the top. Neither
    // attempt counts as a change, so the total stays at 2.
    EXPECT_EQ(nullptr, layer->AddFeature2Folder(folder, added));
    EXPECT_FALSE(layer->AddFeature(added));
    EXPECT_EQ(2, changes);

    EKFeatureList named;
    // With true the search goes into folders; "inner" is not at the top level.
    layer->GetFeatureByName(named, "inner", true);
    EXPECT_EQ(1, named.GetCount());
    EKGeoPolygon3D area;
    // The ring is closed by repeating its first point. It surrounds (116, 40), where "p" lies; the
    // other features have no position and are not found.
    const EKPoint3d ring[] = {{115, 39, 0}, {117, 39, 0}, {117, 41, 0}, {115, 41, 0}, {115, 39, 0}};
    area.AddPoints(ring, 5);
    EKFeatureList inside;
    layer->FindFeaturesInPolygon(inside, &area, true);
    ASSERT_EQ(1, inside.GetCount());
    EXPECT_EQ("p", inside.GetHead()->GetName());

    // Removing the folder takes its two features and their renderers.
    EXPECT_TRUE(layer->RemoveFeature(folder));
    ASSERT_EQ(1u, removals.size());
    EXPECT_EQ(layer, removals[0].first);
    // The folder itself and the two features inside it are reported together, in one call.
    EXPECT_EQ(3, removals[0].second);
    EXPECT_EQ(1, layer->GetRendererCount());
    // This feature is on the stack and belongs to no layer. Its removal is refused without a
    // change being reported.
    EKFeature stranger;
    EXPECT_FALSE(layer->RemoveFeature(&stranger));
    EXPECT_FALSE(layer->RemoveFeature(nullptr));
    EXPECT_EQ(3, changes);

    layer->RemoveAllFeature();
    EXPECT_EQ(0, layer->GetRendererCount());
    EXPECT_TRUE(m_layers.RemoveLayer(layer));
    ASSERT_EQ(3u, removals.size());
    // Emptying the layer was the second entry, so the removal of the layer itself is the third.
    EXPECT_EQ(-1, removals[2].second);
    // The hooks are a local variable and go before the fixture's m_layers does, so they must be
    // detached here or the list would keep a dangling pointer.
    m_layers.SetHooks(nullptr);
}

TEST_F(LayersTest, MemoryLayerFindsRemovesByIdAndSavesAs)
{
    // This layer belongs to no layer list and has no file behind it.
    EKMemoryLayer memory;
    EXPECT_EQ(EKLayer::EKLT_FEATURE, memory.GetType());
    for (const char* name : {"keep", "drop"})
    {
        EKFeature* feature = new EKFeature();
        feature->SetName(name);
        EXPECT_TRUE(memory.AddFeature(feature));
    }
    EKFeatureList found;
    memory.GetFeatureByName(found, "drop", false);
    ASSERT_EQ(1, found.GetCount());
    // The ID is copied out before the list is released, so the removal does not need the feature
    // pointer.
    const int64_t id = found.GetHead()->GetID();
    found.Release();
    EXPECT_TRUE(memory.RemoveFeatureByID(id));
    // The ID is gone after the first call, so removing it again fails and leaves "keep" alone.
    EXPECT_FALSE(memory.RemoveFeatureByID(id));
    EXPECT_EQ(1, memory.GetRendererCount());
    EXPECT_TRUE(memory.SaveAs(PathOf("out.fakevec")));
    EXPECT_EQ("feature keep\n", ReadFile(PathOf("out.fakevec")));
}

} // namespace
