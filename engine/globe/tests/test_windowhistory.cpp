// Undo and redo from the window's keys over drawn features of a destination layer, and a layer
// leaving the scene while its features are drawn or in the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolyline3d.h"
#include "ekmemorylayer.h"
#include "eklayers.h"
#include "globetestdata.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

std::vector<std::string> g_hooks;
unsigned char g_answer = 1;
EKRenderer* g_added = nullptr;

class WindowHistoryTest : public GlobeTest::GlobeDataFixture
{
protected:
    void SetUp() override
    {
        GlobeTest::GlobeDataFixture::SetUp();
        g_hooks.clear();
        g_answer = 1;
        g_added = nullptr;
        m_window.LookAt(116.3, 39.9, 20000.0);
        EKGlobe3DScene* scene = m_window.Scene();
        m_layer = dynamic_cast<EKFeatureLayer*>(scene->GetLayers()->AddLayer(WriteFile("a.fakevec", "feature one\n"), "", 0));
        ASSERT_NE(m_layer, nullptr);
        scene->SetDestLayerFeatureAdd(m_layer);
        EKRenderArgs* args = scene->GetRenderArgs();
        args->SetBeforeUndoRedoDelFeatureFunc(
            [](int64_t, EKLayer*, EKFeatureArray&) -> unsigned char {
                g_hooks.push_back("before del");
                return g_answer;
            },
            0);
        args->SetAfterUndoRedoDelFeatureFunc([](int64_t, EKLayer*, EKFeatureArray&) { g_hooks.push_back("after del"); },
                                             0);
        args->SetAfterUndoRedoAddFeatureFunc([](int64_t, EKLayer*, EKFeatureArray&) { g_hooks.push_back("after add"); },
                                             0);
        m_window.window->SetDrawAddFeatureFunc([](int64_t, EKRenderer* renderer) { g_added = renderer; }, 0);
    }

    // Draws a three-vertex line in action 10; its feature.
    EKFeature* DrawLine()
    {
        m_window.window->SetAction(EKEA_DRAW_LINE);
        m_mouse.Click(EKPoint2i(300, 250));
        m_mouse.Click(EKPoint2i(500, 260));
        m_mouse.DoubleClick(EKPoint2i(420, 400));
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(g_added);
        return renderer ? renderer->GetFeature() : nullptr;
    }

    HeadlessWindow m_window;
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    EKFeatureLayer* m_layer = nullptr;
};

TEST_F(WindowHistoryTest, UndoDetachesADrawnLineAndRedoBringsTheSameObjectBack)
{
    EKFeature* feature = DrawLine();
    ASSERT_NE(feature, nullptr);
    ASSERT_NE(m_layer->FindRenderer(feature), nullptr);

    // A refusing before-hook keeps it.
    g_answer = 0;
    m_mouse.Undo();
    EXPECT_NE(m_layer->FindRenderer(feature), nullptr);
    g_answer = 1;

    // Any action undoes.
    m_window.window->SetAction(EKEA_SELECT);
    m_mouse.Undo();
    EXPECT_EQ(m_layer->FindRenderer(feature), nullptr);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"before del", "before del", "after del"}));
    // The history keeps the object alive for the pointers the viewer holds.
    auto* line = dynamic_cast<EKGeoPolyline3D*>(feature->GetGeometry());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPointCount(), 3);
    m_window.window->Render();

    m_mouse.Redo();
    EXPECT_NE(m_layer->FindRenderer(feature), nullptr);
    EXPECT_EQ(g_hooks.back(), "after add");
}

TEST_F(WindowHistoryTest, RemovingTheLayerLeavesNothingToUndo)
{
    struct Case
    {
        const char* name;
        bool undoFirst;      // the drawn line is out of the layer when it goes
        bool drawingUnended; // the layer goes in the middle of a drawing
    };
    const Case cases[] = {{"held", false, false}, {"undone", true, false}, {"while drawing", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_layer) {
            m_layer = dynamic_cast<EKFeatureLayer*>(
                m_window.Scene()->GetLayers()->AddLayer(WriteFile(std::string(c.name) + ".fakevec", "feature one\n"), "", 0));
            ASSERT_NE(m_layer, nullptr);
            m_window.Scene()->SetDestLayerFeatureAdd(m_layer);
        }
        if (c.drawingUnended) {
            m_window.window->SetAction(EKEA_DRAW_LINE);
            m_mouse.Click(EKPoint2i(300, 250));
            m_mouse.Click(EKPoint2i(500, 260));
        } else {
            ASSERT_NE(DrawLine(), nullptr);
        }
        if (c.undoFirst)
            m_mouse.Undo();
        ASSERT_TRUE(m_window.Scene()->GetLayers()->RemoveLayer(m_layer));
        m_layer = nullptr;
        EXPECT_EQ(m_window.Scene()->GetRenderArgs()->GetEditHistory()->GetCount(), 0);
        m_mouse.Undo();
        m_mouse.Redo();
        // The drawing (if any) ended with its layer: the next click starts a new feature in the
        // memory layer.
        g_added = nullptr;
        m_mouse.Click(EKPoint2i(350, 300));
        m_mouse.Key(27);
        ASSERT_NE(g_added, nullptr);
        EXPECT_EQ(g_added->GetLayer(), static_cast<EKLayer*>(m_window.Scene()->GetMemoryLayer()));
        m_window.window->Render();
        m_window.Scene()->GetRenderArgs()->GetEditHistory()->Clear();
    }
}

} // namespace
