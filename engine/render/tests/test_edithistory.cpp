// The edit history: what an element refers to and copies, undo and redo of modifications and
// additions, the hooks around them, its length limit and layer removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopolyline3d.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"

using namespace EKC;

namespace {

// Names of the hooks in the order they ran; the hook lambdas capture nothing and write here
// directly.
std::vector<std::string> g_hooks;
// What both before hooks return; 0 blocks the step.
unsigned char g_answer = 1;

// Makes a feature with a line from (x, 0, 0) to (x + 1, 1, 0), so the first x tells which state of
// the geometry a test is looking at.
EKFeature* MakeLine(double x)
{
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {{x, 0, 0}, {x + 1, 1, 0}};
    line->Make(points, 2);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(line);
    return feature;
}

// The cast is unchecked, so the feature must hold a polyline such as MakeLine gives it.
double FirstX(const EKFeature* feature)
{
    return static_cast<const EKGeoPolyline3D*>(feature->GetGeometry())->GetPoints(0)[0].x;
}

// Gives each test an empty hook log, before hooks that allow the step, and its own layer and
// render args.
class EditHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_hooks.clear();
        g_answer = 1;
        m_args.SetBeforeUndoRedoAddFeatureFunc(
            [](int64_t, EKLayer*, EKFeatureArray& f) -> unsigned char {
                // A "?" is logged when the array does not hold exactly one feature, so comparing
                // the names checks the count too.
                g_hooks.push_back(f.GetSize() == 1 ? "before add" : "?");
                return g_answer;
            },
            0);
        m_args.SetBeforeUndoRedoDelFeatureFunc(
            [](int64_t, EKLayer*, EKFeatureArray& f) -> unsigned char {
                g_hooks.push_back(f.GetSize() == 1 ? "before del" : "?");
                return g_answer;
            },
            0);
        m_args.SetAfterUndoRedoAddFeatureFunc([](int64_t, EKLayer*, EKFeatureArray&) { g_hooks.push_back("after add"); }, 0);
        m_args.SetAfterUndoRedoDelFeatureFunc([](int64_t, EKLayer*, EKFeatureArray&) { g_hooks.push_back("after del"); }, 0);
    }

    EKEditHistory& History() { return *m_args.GetEditHistory(); }

    // Declared before m_args and therefore destroyed after it, so the layer outlives the args
    // through which the history is reached.
    EKMemoryLayer m_layer;
    EKRenderArgs m_args;
};

TEST_F(EditHistoryTest, UndoOfAnAdditionDetachesAndRedoPutsTheSameObjectBack)
{
    EKFeature* feature = MakeLine(1);
    ASSERT_TRUE(m_layer.AddFeature(feature));
    ASSERT_TRUE(History().AddElem(&m_layer, feature, feature, EKEditHistory::EDIT_ADD));
    // An addition needs no copy of the feature: undo and redo move the object itself out of the
    // layer and back.
    EXPECT_EQ(History().GetElem(0)->oldCopy, nullptr);

    ASSERT_TRUE(History().Undo(m_args));
    EXPECT_EQ(m_layer.FindRenderer(feature), nullptr);
    // The layer has let go of the feature, so the history's reference is what keeps it alive for
    // the read below and for Redo.
    EXPECT_GE(feature->GetRefCount(), 1);
    EXPECT_EQ(FirstX(feature), 1.0);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"before del", "after del"}));
    EXPECT_FALSE(History().Undo(m_args));

    ASSERT_TRUE(History().Redo(m_args));
    EXPECT_NE(m_layer.FindRenderer(feature), nullptr);
    EXPECT_EQ(g_hooks.back(), "after add");
    EXPECT_FALSE(History().Redo(m_args));
}

// A blocked step changes nothing: the position stays, the after hook does not run, and the same
// step succeeds once the hook answers 1.
TEST_F(EditHistoryTest, BeforeHooksAnsweringZeroBlock)
{
    EKFeature* feature = MakeLine(1);
    ASSERT_TRUE(m_layer.AddFeature(feature));
    History().AddElem(&m_layer, feature, feature, EKEditHistory::EDIT_ADD);
    g_answer = 0;
    EXPECT_FALSE(History().Undo(m_args));
    EXPECT_NE(m_layer.FindRenderer(feature), nullptr);
    EXPECT_EQ(g_hooks, std::vector<std::string>{"before del"});
    EXPECT_EQ(History().GetPosition(), 1);
    g_answer = 1;
    ASSERT_TRUE(History().Undo(m_args));
    g_answer = 0;
    EXPECT_FALSE(History().Redo(m_args));
    EXPECT_EQ(m_layer.FindRenderer(feature), nullptr);
}

// The first feature passed to AddElem is the state Undo restores (x = 5), the second the state
// Redo sets (x = 1). Both are written into the working feature, whose address stays the same.
TEST_F(EditHistoryTest, ModifyCopiesAtTheCallAndKeepsTheTargetsIdentity)
{
    EKFeature* working = MakeLine(5);
    ASSERT_TRUE(m_layer.AddFeature(working));
    // The caller's backup, not in the layer: the working feature is the target.
    EKFeature* backup = MakeLine(1);
    ASSERT_TRUE(History().AddElem(&m_layer, working, backup, EKEditHistory::EDIT_MODIFY));
    EXPECT_EQ(History().GetElem(0)->target, working);
    // Later changes of either object do not reach the element's copies.
    static_cast<EKGeoPolyline3D*>(backup->GetGeometry())->GetPoints(0)[0].x = 99;
    delete backup;

    ASSERT_TRUE(History().Undo(m_args));
    EXPECT_EQ(FirstX(working), 5.0);
    ASSERT_TRUE(History().Redo(m_args));
    EXPECT_EQ(FirstX(working), 1.0);
    EXPECT_NE(m_layer.FindRenderer(working), nullptr);
    // Modifications run none of the four add and delete hooks.
    EXPECT_TRUE(g_hooks.empty());

    // The same object twice: one copy serves both ways.
    ASSERT_TRUE(History().AddElem(&m_layer, working, working, EKEditHistory::EDIT_MODIFY));
    EXPECT_NE(History().GetElem(1)->oldCopy, nullptr);
    EXPECT_EQ(History().GetElem(1)->newCopy, nullptr);
}

// A refused feature gains no reference, so its count stays 1 and the test must delete it itself.
TEST_F(EditHistoryTest, FeaturesTheLayerDoesNotHoldAreNotRecorded)
{
    EKFeature* loose = MakeLine(1);
    EXPECT_FALSE(History().AddElem(&m_layer, loose, loose, EKEditHistory::EDIT_MODIFY));
    EXPECT_FALSE(History().AddElem(nullptr, loose, loose, EKEditHistory::EDIT_ADD));
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_EQ(loose->GetRefCount(), 1);
    delete loose;
}

TEST_F(EditHistoryTest, NewElementsDropRedoStepsAndTheOldestBeyondTheLimit)
{
    EKFeature* feature = MakeLine(0);
    ASSERT_TRUE(m_layer.AddFeature(feature));
    // The count before recording, as a baseline: an element adds one reference while it is in the
    // history.
    const int refs = feature->GetRefCount();
    for (int i = 0; i < EKEditHistory::MAX_ELEMS + 20; ++i)
        History().AddElem(&m_layer, feature, feature, EKEditHistory::EDIT_MODIFY);
    EXPECT_EQ(History().GetCount(), EKEditHistory::MAX_ELEMS);
    // The 20 elements pushed out at the old end have given their references back.
    EXPECT_EQ(feature->GetRefCount(), refs + EKEditHistory::MAX_ELEMS);

    History().Undo(m_args);
    History().Undo(m_args);
    // Two undos leave MAX_ELEMS - 2 steps applied and two to redo. The new element replaces those
    // two, which makes MAX_ELEMS - 1.
    History().AddElem(&m_layer, feature, feature, EKEditHistory::EDIT_MODIFY);
    EXPECT_EQ(History().GetCount(), EKEditHistory::MAX_ELEMS - 1);
    EXPECT_FALSE(History().Redo(m_args));
    History().Clear();
    EXPECT_EQ(feature->GetRefCount(), refs);
}

TEST_F(EditHistoryTest, RemovingALayerDropsItsElements)
{
    // Local to the test, so it is destroyed before the fixture's history; its element is taken out
    // by RemoveLayer before that.
    EKMemoryLayer other;
    EKFeature* kept = MakeLine(1);
    EKFeature* dropped = MakeLine(2);
    ASSERT_TRUE(m_layer.AddFeature(kept));
    ASSERT_TRUE(other.AddFeature(dropped));
    History().AddElem(&m_layer, kept, kept, EKEditHistory::EDIT_ADD);
    History().AddElem(&other, dropped, dropped, EKEditHistory::EDIT_ADD);
    // Takes back the newest step, the one of the other layer, which leaves position 1 of 2.
    // RemoveLayer then drops that redo step, so count and position are both 1.
    History().Undo(m_args);
    History().RemoveLayer(&other);
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetPosition(), 1);
    EXPECT_FALSE(History().Redo(m_args));
    ASSERT_TRUE(History().Undo(m_args));
    EXPECT_EQ(m_layer.FindRenderer(kept), nullptr);
    // The dropped element's reference went with it: the feature is gone with its layer's.
    History().RemoveLayer(&m_layer);
    // With the last layer's elements removed, there is nothing left to undo.
    EXPECT_FALSE(History().Undo(m_args));
}

} // namespace
