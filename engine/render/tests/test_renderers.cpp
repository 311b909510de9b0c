// Renderer lists adopt only what they are told to; feature renderers, the selection and the edit
// history keep the features they point at alive.
#include <gtest/gtest.h>

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopoint3d.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderlists.h"
#include "ekrenderselection.h"
#include "ekscreentextfeaturerenderer.h"

using namespace EKC;

namespace {

// Counts its deletions.
class CountedRenderer : public EKRenderer
{
public:
    // The counter is borrowed and must outlive the renderer, whose destructor writes to it.
    explicit CountedRenderer(int* deaths) : m_pDeaths(deaths) {}
    ~CountedRenderer() override { ++*m_pDeaths; }

private:
    int* m_pDeaths;
};

// The flag given to Add decides who deletes a renderer. The counter tells a deletion by the list
// from a mere removal.
TEST(RendererLists, OwnedObjectsAreDeletedByTheListOthersStayTheAdders)
{
    // Declared before kept, because kept also counts its own end when the test returns and the
    // counter must still exist then.
    int deaths = 0;
    CountedRenderer kept(&deaths);
    {
        EKRendererList list;
        auto* owned = new CountedRenderer(&deaths);
        auto* removed = new CountedRenderer(&deaths);
        EXPECT_TRUE(list.Add(owned, true));
        EXPECT_TRUE(list.Add(&kept, false));
        EXPECT_TRUE(list.Add(removed, true));
        // A renderer already in the list and a null pointer are both refused, so the count stays
        // at 3.
        EXPECT_FALSE(list.Add(owned, true));
        EXPECT_FALSE(list.Add(nullptr, true));
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetAt(1), &kept);
        // An index one past the end gives null.
        EXPECT_EQ(list.GetAt(3), nullptr);

        // Removing an owned renderer also deletes it, which brings the counter to 1. Removing kept
        // below leaves it at 1.
        EXPECT_TRUE(list.Remove(removed));
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(list.Remove(removed));
        EXPECT_TRUE(list.Remove(&kept));
        EXPECT_EQ(deaths, 1);
        // Put back so that the list's destructor meets both an owned and a foreign entry.
        list.Add(&kept, false);
    }
    // One deletion by Remove and one for owned when the list ended; kept is still alive.
    EXPECT_EQ(deaths, 2);
}

// Two renderers on one feature show how references are counted, which renderer the feature points
// to and when a renderer stops sharing the feature's geometry.
TEST(FeatureRenderer, HoldsItsFeatureAndKeepsItsOwnGeometryCopy)
{
    auto* feature = new EKFeature;
    feature->SetName("well");
    feature->SetGeometryDirectly(new EKGeoPoint3D(1, 2, 3));
    {
        EKFeatureRenderer first(feature, nullptr);
        EKFeatureRenderer second(feature, nullptr);
        EXPECT_TRUE(first.IsFeatureRenderer());
        EXPECT_EQ(first.GetFeature(), feature);
        EXPECT_STREQ(first.GetName().Cstr(), "well");
        // The first renderer stays the feature's renderer; creating a second one does not replace
        // it.
        EXPECT_EQ(feature->GetRenderer(), &first);
        // One reference from the creator and one from each renderer.
        EXPECT_EQ(feature->GetRefCount(), 3);
        // Until a copy is set, the renderer hands out the feature's own geometry object.
        EXPECT_EQ(first.GetGeometry(), feature->GetGeometry());

        {
            // Ends with this block, so the checks below hold only if the renderer made a copy of
            // its own.
            EKGeoPoint3D text(4, 5, 6);
            first.SetGeometryCopy(&text);
        }
        ASSERT_NE(first.GetGeometry(), nullptr);
        EXPECT_NE(first.GetGeometry(), feature->GetGeometry());
        EXPECT_EQ(first.GetGeometry()->GetPosition().x, 4.0);
        EXPECT_TRUE(first.IsNeedRebuildRenderer());
        // The flag stays set until it is cleared here, and reading it does not reset it.
        first.SetNeedRebuildRenderer(false);
        EXPECT_FALSE(first.IsNeedRebuildRenderer());
    }
    EXPECT_EQ(feature->GetRenderer(), nullptr);
    // Only the creator's reference is left, and the renderers have not deleted the feature, so the
    // test does it.
    EXPECT_EQ(feature->GetRefCount(), 1);
    delete feature;
}

TEST(FeatureRenderer, SelectionAndHistoryOutliveTheLayersReference)
{
    auto* feature = new EKFeature;
    EKMemoryLayer layer;
    ASSERT_TRUE(layer.AddFeature(feature));
    EKRenderArgs args;
    args.GetRenderSelection()->AddFeature(feature, 1);
    // Adding a selected feature again makes no second entry but replaces its flag, so the count is
    // 1 and the flag goes from 1 to 2.
    args.GetRenderSelection()->AddFeature(feature, 2);
    EXPECT_EQ(args.GetRenderSelection()->GetCount(), 1);
    EXPECT_EQ(args.GetRenderSelection()->GetFlag(0), 2);
    ASSERT_TRUE(args.GetEditHistory()->AddElem(&layer, nullptr, feature, EKEditHistory::EDIT_ADD));
    // The layer lets go; the entries still point at a live feature.
    ASSERT_TRUE(layer.RemoveFeature(feature));
    // The layer's reference is gone; one is held by the selection and one by the history.
    EXPECT_EQ(args.GetRenderSelection()->GetFeature(0)->GetRefCount(), 2);
    args.GetRenderSelection()->Clear();
    EXPECT_EQ(args.GetRenderSelection()->GetCount(), 0);
    // Clearing the selection gave up its reference, so from here the history alone keeps the
    // feature alive.
    EXPECT_EQ(args.GetEditHistory()->GetElem(0)->target, feature);
    EXPECT_EQ(args.GetEditHistory()->GetElem(0)->type, 2);
}

// The factor is kept within 0.1 to 10: 0 is raised to 0.1, 50 is cut to 10 and 2.5 passes
// unchanged.
TEST(RenderArgs, TerrainExaggerationIsClamped)
{
    EKRenderArgs args;
    for (auto c : {std::make_pair(0.0, 0.1), std::make_pair(2.5, 2.5), std::make_pair(50.0, 10.0)}) {
        args.SetTerrainExaggerate(c.first);
        EXPECT_DOUBLE_EQ(args.GetTerrainExaggerate(), c.second) << c.first;
    }
}

} // namespace

namespace {

TEST(FeatureRenderer, ScreenTextRendererOwnsItsFeature)
{
    auto* renderer = new EKC::EKScreenTextFeatureRenderer;
    ASSERT_NE(renderer->GetFeature(), nullptr);
    EXPECT_EQ(renderer->GetFeature()->GetRenderer(), renderer);
    // The renderer made this feature itself, and the single reference is its own; no layer is
    // involved.
    EXPECT_EQ(renderer->GetFeature()->GetRefCount(), 1);
    EXPECT_EQ(renderer->GetLayer(), nullptr);
    EKC::EKGeoPoint3D text(1, 2, 0);
    renderer->SetGeometryCopy(&text);
    EXPECT_EQ(renderer->GetGeometry()->GetPosition().y, 2.0);
    EKC::EKRendererList list;
    // Added as owned, so the list deletes the renderer when the test ends.
    list.Add(renderer, true);
}

} // namespace
