// Features shared by two layers: references, IDs and the first layer survive the second.
#include <gtest/gtest.h>

#include "ekdatamanager.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "eklayers.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

class FeatureSharingTest : public GlobeTest::GlobeDataFixture
{
protected:
    // Writes the content to a file and adds it as a layer. The cast is unchecked, so the content
    // must be a feature format; a null result stays null and the callers test for it.
    EKFeatureLayer* Add(const char* name, const char* content)
    {
        return static_cast<EKFeatureLayer*>(m_layers.AddLayer(WriteFile(name, content), "", 0));
    }

    // Declared before m_layers, which points to it, so it is built first and destroyed last.
    EKDataManager m_manager;
    EKLayers m_layers{&m_manager};
};

TEST_F(FeatureSharingTest, SharedFeaturesKeepTheirIdsAndFirstLayer)
{
    EKFeatureLayer* a = Add("a.fakevec", "feature one\nfeature two\n");
    EKFeatureLayer* b = Add("b.fakevec", "feature other\n");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EKFeatureArray shared;
    a->GetAllFeature(shared, false);
    ASSERT_EQ(2, shared.GetSize());

    EXPECT_TRUE(b->AddFeatures(shared));
    EXPECT_EQ(1, shared[0]->GetID());
    EXPECT_EQ(2, shared[1]->GetID());
    EXPECT_EQ(a, shared[0]->GetLayer());
    // One feature of its own plus the two shared ones.
    EXPECT_EQ(3, b->GetRendererCount());
    // A shared feature's own renderer pointer stays with the first layer. The second layer's
    // renderer can be reached only through that layer's FindRenderer.
    EXPECT_EQ(a->FindRenderer(shared[0]), shared[0]->GetRenderer());
    EXPECT_NE(nullptr, b->FindRenderer(shared[0]));

    // Emptying the second layer must drop only its own renderers and references; everything below
    // checks that the first layer is untouched.
    b->RemoveAllFeature();
    EXPECT_EQ(0, b->GetRendererCount());
    EKFeatureArray still;
    a->GetAllFeature(still, false);
    ASSERT_EQ(2, still.GetSize());
    EXPECT_EQ(shared[0], still[0]);
    EXPECT_EQ("one", still[0]->GetName());
    EXPECT_EQ(a, still[0]->GetLayer());
    EXPECT_EQ(2, a->GetRendererCount());
    EXPECT_EQ(a->FindRenderer(still[0]), still[0]->GetRenderer());
}

TEST_F(FeatureSharingTest, RemovingTheSecondHolderOrTheFirstLayerFreesNothingInUse)
{
    EKFeatureLayer* a = Add("a.fakevec", "feature one\n");
    // An empty file still gives a layer, so the one renderer counted at the end can only be the
    // shared feature's.
    EKFeatureLayer* b = Add("b.fakevec", "");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EKFeatureArray shared;
    a->GetAllFeature(shared, false);
    EKFeature* one = shared[0];
    ASSERT_TRUE(b->AddFeature(one));

    // Removed from B only: A still holds and draws it.
    EXPECT_TRUE(b->RemoveFeature(one));
    EXPECT_EQ(one, a->FindRenderer(one)->GetFeature());
    EXPECT_EQ(a, one->GetLayer());

    // Shared again, then the first layer goes: B keeps the feature alive and draws it.
    ASSERT_TRUE(b->AddFeature(one));
    EXPECT_TRUE(m_layers.RemoveLayer(a));
    // The feature is not handed over to B: its layer pointer becomes null, though B still holds
    // it.
    EXPECT_EQ(nullptr, one->GetLayer());
    ASSERT_EQ(1, b->GetRendererCount());
    EXPECT_EQ("one", b->GetRendererAt(0)->GetFeature()->GetName());
}

} // namespace
