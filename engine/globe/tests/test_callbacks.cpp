// Every callback registration of the window and the render arguments reaches its function with
// its context, and before-hooks pass their answer on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ekfeaturearray.h"
#include "ekrenderargs.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

struct Call
{
    std::string name;
    int64_t context;
};
// The callbacks capture nothing, so they report through this global. It is emptied before each
// case.
std::vector<Call> g_calls;
// What the last before-hook fire answered.
int g_answer = -1;

void Record(const char* name, int64_t context)
{
    g_calls.push_back(Call{name, context});
}

// One row of the table: how to register a callback and how to set it off. Both get the window and
// the render arguments, because some callbacks belong to one and some to the other; a row ignores
// the one it doesn't need.
struct Case
{
    const char* name;
    std::function<void(EKGlobe3DWindow&, EKRenderArgs&, int64_t)> registerFunc;
    // A std::function, since the undo and redo rows capture the feature array.
    std::function<void(EKGlobe3DWindow&, EKRenderArgs&)> fire;
};

// Takes each row through the same steps: fire with nothing registered, register, fire again, then
// check that exactly one call arrived with the right name and context.
TEST(Callbacks, EachRegistrationCallsItsFunctionWithItsContext)
{
    HeadlessWindow headless;
    // Captured by reference in the rows below, so it has to outlive the table.
    EKFeatureArray features;
    // To add a row, give its name and the text passed to Record the same spelling; the two are
    // compared.
    const Case cases[] = {
        {"FeatureMouseClick",
         [](EKGlobe3DWindow& w, EKRenderArgs&, int64_t c) {
             // The feature, point and position are ignored here: this row proves only that the
             // call arrives with its context.
             w.SetFeatureMouseClickFunc([](int64_t ctx, EKFeature*, EKPoint2i, EKVec3d) { Record("FeatureMouseClick", ctx); }, c);
         },
         [](EKGlobe3DWindow& w, EKRenderArgs&) { w.FireFeatureMouseClick(nullptr, EKPoint2i(1, 2), EKVec3d(1, 2, 3)); }},
        {"DrawAddFeature",
         [](EKGlobe3DWindow& w, EKRenderArgs&, int64_t c) {
             w.SetDrawAddFeatureFunc([](int64_t ctx, EKRenderer*) { Record("DrawAddFeature", ctx); }, c);
         },
         [](EKGlobe3DWindow& w, EKRenderArgs&) { w.FireDrawAddFeature(nullptr); }},
        {"AfterNetLayerAdd",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetAfterNetLayerAddFunc([](int64_t ctx, EKLayer*) { Record("AfterNetLayerAdd", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireAfterNetLayerAdd(nullptr); }},
        {"AfterNetTerrainAdd",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetAfterNetTerrainAddFunc([](int64_t ctx, EKTerrain*) { Record("AfterNetTerrainAdd", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireAfterNetTerrainAdd(nullptr); }},
        {"HudControlMouseInto",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetHudControlMouseIntoFunc([](int64_t ctx, EKHudControl*) { Record("HudControlMouseInto", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireHudControlMouseInto(nullptr); }},
        {"HudControlMouseOut",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetHudControlMouseOutFunc([](int64_t ctx, EKHudControl*) { Record("HudControlMouseOut", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireHudControlMouseOut(nullptr); }},
        {"HudControlMouseDown",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetHudControlMouseDownFunc([](int64_t ctx, EKHudControl*) { Record("HudControlMouseDown", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireHudControlMouseDown(nullptr); }},
        {"TrackPolygonEnd",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetTrackPolygonEndFunc([](int64_t ctx, EKGeoPolygon3D*) { Record("TrackPolygonEnd", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireTrackPolygonEnd(nullptr); }},
        {"TrackPolylineEnd",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetTrackPolylineEndFunc([](int64_t ctx, EKGeoPolyline3D*) { Record("TrackPolylineEnd", ctx); }, c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireTrackPolylineEnd(nullptr); }},
        {"TrackRectEnd",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetTrackRectEndFunc(
                 [](int64_t ctx, EKGeoPolygon3D*, EKRect2d rect, EKPoint3d, EKPoint3d second) {
                     // Checks one value from the rectangle and one from the second point against
                     // those fired below: left is 1 and z is 7. A mismatch is recorded under
                     // another name, so the name check fails and its message shows why.
                     Record(rect.left == 1.0 && second.z == 7.0 ? "TrackRectEnd" : "TrackRectEnd(values lost)", ctx);
                 },
                 c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) {
             a.FireTrackRectEnd(nullptr, EKRect2d(1, 2, 3, 0), EKPoint3d(), EKPoint3d(5, 6, 7));
         }},
        {"ObjectEdit",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetObjectEditFunc(
                 [](int64_t ctx, EKGeometry*, int node, EKEAction action) {
                     // Same method as TrackRectEnd: a changed node or action alters the recorded
                     // name.
                     Record(node == -1 && action == EKEA_DRAW_LINE ? "ObjectEdit" : "ObjectEdit(values lost)", ctx);
                 },
                 c);
         },
         [](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireObjectEdit(nullptr, -1, EKEA_DRAW_LINE); }},
        {"AfterUndoRedoAddFeature",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetAfterUndoRedoAddFeatureFunc([](int64_t ctx, EKLayer*, EKFeatureArray&) { Record("AfterUndoRedoAddFeature", ctx); }, c);
         },
         [&features](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireAfterUndoRedoAddFeature(nullptr, features); }},
        {"AfterUndoRedoDelFeature",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetAfterUndoRedoDelFeatureFunc([](int64_t ctx, EKLayer*, EKFeatureArray&) { Record("AfterUndoRedoDelFeature", ctx); }, c);
         },
         [&features](EKGlobe3DWindow&, EKRenderArgs& a) { a.FireAfterUndoRedoDelFeature(nullptr, features); }},
        {"BeforeUndoRedoAddFeature",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetBeforeUndoRedoAddFeatureFunc(
                 [](int64_t ctx, EKLayer*, EKFeatureArray&) -> unsigned char {
                     Record("BeforeUndoRedoAddFeature", ctx);
                     // An unset hook answers 1, so 0 can only have come from this function.
                     return 0;
                 },
                 c);
         },
         [&features](EKGlobe3DWindow&, EKRenderArgs& a) { g_answer = a.FireBeforeUndoRedoAddFeature(nullptr, features); }},
        {"BeforeUndoRedoDelFeature",
         [](EKGlobe3DWindow&, EKRenderArgs& a, int64_t c) {
             a.SetBeforeUndoRedoDelFeatureFunc(
                 [](int64_t ctx, EKLayer*, EKFeatureArray&) -> unsigned char {
                     Record("BeforeUndoRedoDelFeature", ctx);
                     // Again 0, the opposite of the unset answer.
                     return 0;
                 },
                 c);
         },
         [&features](EKGlobe3DWindow&, EKRenderArgs& a) { g_answer = a.FireBeforeUndoRedoDelFeature(nullptr, features); }},
    };
    // The scene's own arguments, not a fresh object, so the registrations act on the ones the
    // window's scene uses.
    EKRenderArgs& args = *headless.Scene()->GetRenderArgs();
    // This is 2 to the power 32, so no context fits in 32 bits. If one were cut to 32 bits on the
    // way, the first row's 0x100000001 would arrive as 1.
    int64_t context = 0x100000000LL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // Must do nothing yet. For the before-hooks this also stores the unset answer in g_answer,
        // replacing the 0 left by an earlier row.
        c.fire(*headless.window, args);
        EXPECT_TRUE(g_calls.empty()) << "fired before it was registered";
        // A new value for each row. Earlier registrations stay in place, so a call that reached
        // one of them would show a wrong name or context.
        ++context;
        c.registerFunc(*headless.window, args, context);
        c.fire(*headless.window, args);
        // ASSERT, because the next lines read element 0, which doesn't exist if no call came. A
        // count of 2 would mean that one fire reached several callbacks.
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].name, c.name);
        EXPECT_EQ(g_calls[0].context, context);
        // Searching backwards from position 0 can match only at the start, so this picks the names
        // that begin with "Before", the only rows that set g_answer.
        if (std::string(c.name).rfind("Before", 0) == 0)
            EXPECT_EQ(g_answer, 0) << "the hook's answer was not passed on";
    }
}

TEST(Callbacks, UnsetBeforeHooksLetTheEngineGoOn)
{
    // A fresh object of its own, so no hook registered by the other test can answer here.
    EKRenderArgs args;
    EKFeatureArray features;
    // 1 means go on: with no hook to ask, undo and redo aren't held back.
    EXPECT_EQ(args.FireBeforeUndoRedoAddFeature(nullptr, features), 1);
    EXPECT_EQ(args.FireBeforeUndoRedoDelFeature(nullptr, features), 1);
}

} // namespace
