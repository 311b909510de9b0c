// The engine facade's start on the fake device: folders, defaults, HUD objects and the frame guard.
#include "enginefixture.h"

#include "ekcamerastate.h"
#include "ekeditrenderer.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeoscreenobj.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekhudbutton.h"
#include "ekhudpanel.h"
#include "ekhudsliderbar.h"
#include "ekmemorylayer.h"
#include "ekrenderselection.h"
#include "ekscreentextfeaturerenderer.h"
#include "ekspherecamera.h"
#include "ektilefetcher.h"
#include "ekworkspace.h"

#include <QDir>

using namespace EKC;
using namespace KVR;

namespace {

// Starts the engine facade on a fake graphics device and checks what the start leaves behind, then
// how the running facade treats its HUD panels, frames and tool state. The first two tests build
// their own KVREngine because they must control what happens before Init; the others take the
// engine that StartedEngine has already started. Engine strings are turned from UTF-8 into QString
// so that they compare with Qt paths and Chinese captions. HUD controls are looked up by name in
// the scene's list, and tool bar buttons by index in their panel.
QString Text(const EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

// Walks the scene's control list and returns the first exact match, or null when no control has
// that name.
EKHudControl* FindHud(EKGlobe3DScene* scene, const char* name)
{
    EKHudControlList* list = scene->GetHudControlList();
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i)->GetName() == name)
            return list->GetAt(i);
    return nullptr;
}

// A device factory that yields nothing, which makes Init fail in the first test.
EKGraphicsDevice* NoDevice()
{
    return nullptr;
}

TEST(EngineStart, WithoutASceneInitFailsAndDrawsNothing)
{
    TestSupport::TempAppData appData;
    // The factory is set on the class and not on one engine, so it stays in place after this test;
    // the next one installs the fake device before its own Init.
    EKWorkSpace::SetGraphicsDeviceFactory(&NoDevice);
    KVREngine engine;
    // Both calls come before Init, while there is no window and no tool bar yet, and must simply
    // return.
    engine.Render();
    engine.SetHudPanelToolBarVisible(true);
    EXPECT_FALSE(engine.Init(0));
    // initStarted records the attempt, not the success: it is true even though Init failed.
    // IsInitialized tells whether the engine can be used.
    EXPECT_TRUE(engine.initStarted);
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(engine.window, nullptr);
    EXPECT_EQ(engine.scene, nullptr);
    EXPECT_EQ(engine.hudToolBar, nullptr);
    engine.Render();
}

TEST(EngineStart, InitSetsTheFoldersPathsAndEngineDefaults)
{
    TestSupport::TempAppData appData;
    GDTest::UseFakeGraphicsDevice();
    // These are static and may still hold values from an earlier start in the same process. Each
    // is first set to something other than the expected result, such as 22 against 27, so the
    // checks below prove that Init wrote them.
    EKFile::m_nKMZCopyInfoFileWay = 0;
    EKFile::SetLoadCADPoint(false);
    EKEditRenderer::_useSnapping = true;
    EKTileFetcher::m_sbMemCacheUsed = true;
    EKGGrid::ms_nMaxRenderLevel = 22;
    EKFile::m_strAppTempPath = "";
    EKFile::m_strAppResourcePath = "";
    EKFile::m_strAppDataPath = "";

    KVREngine engine;
    EXPECT_FALSE(engine.initStarted);
    ASSERT_TRUE(engine.Init(0));
    EXPECT_TRUE(engine.initStarted);
    EXPECT_TRUE(engine.IsInitialized());
    EXPECT_FALSE(engine.IsRenderPaused());

    // The folders have to be created under the temporary application data path, which is empty
    // apart from what Init makes.
    EXPECT_TRUE(QDir(appData.Path() + "/Orvanta/Cache").exists());
    EXPECT_TRUE(QDir(appData.Path() + "/Orvanta/Temp").exists());
    const EKString common = EKFile::GetModulePath("Common");
    EXPECT_EQ(Text(EKFile::m_strAppDataPath), Text(common));
    // "Resource/" is appended without a separator, so the module path must end in a slash. The
    // temp path must end in one as well.
    EXPECT_EQ(Text(EKFile::m_strAppResourcePath), Text(common) + "Resource/");
    EXPECT_EQ(Text(EKFile::m_strAppTempPath), appData.Path() + "/Orvanta/Temp/");

    EXPECT_EQ(EKFile::m_nKMZCopyInfoFileWay, 1);
    EXPECT_TRUE(EKFile::IsLoadCADPoint());
    EXPECT_FALSE(EKEditRenderer::_useSnapping);
    EXPECT_FALSE(EKTileFetcher::m_sbMemCacheUsed);
    EXPECT_EQ(EKGGrid::ms_nMaxRenderLevel, 27);

    EKGlobe3DScene* scene = engine.scene;
    ASSERT_EQ(engine.window->GetGlobe3DScene(), scene);
    EXPECT_EQ(engine.window->GetWorkSpace(), EKWorkSpace::Instance());
    EXPECT_NE(scene->GetViewport(), nullptr);
    EXPECT_EQ(engine.atmosphere, scene->GetAtmosphere());
    EXPECT_EQ(engine.sunRenderer, scene->GetSunRenderer());
    // The sun is hidden, yet its direction still follows real time; the two settings are
    // independent.
    EXPECT_FALSE(engine.sunRenderer->IsVisible());
    EXPECT_TRUE(engine.sunRenderer->IsRealTimeSunDir());
    EXPECT_EQ(engine.starsRenderer, scene->GetStarsRenderer());
    EXPECT_TRUE(engine.starsRenderer->IsVisible());
    EXPECT_FALSE(scene->GetLatLonGrid()->IsVisible());
    EXPECT_EQ(engine.overviewControl, scene->GetOverviewControl());
    // The scene may have no overview control. The comparison above holds for null too, but
    // visibility can only be asked of an existing one.
    if (engine.overviewControl)
        EXPECT_FALSE(engine.overviewControl->IsVisible());
    EXPECT_EQ(engine.controlPanel, scene->GetControlPanel());
    EXPECT_EQ(engine.scalerControl, scene->GetScalerControl());
    EXPECT_EQ(engine.statusBar, scene->GetStatusBar());

    EKHudHistoryDataBar* bar = engine.historyDataBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scene->GetHistoryDataBar(), bar);
    // The lookup compares names exactly, so this spelling has to match the registered name letter
    // for letter.
    EXPECT_EQ(FindHud(scene, "EKHistoryDataConrol"), bar);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FLOAT_EQ(bar->GetMaxOpaque(), 0.8f);
    EXPECT_FLOAT_EQ(bar->GetMinOpaque(), 0.5f);
    EXPECT_EQ(bar->GetOffset().x, 30);
    EXPECT_EQ(bar->GetOffset().y, 30);
    EXPECT_EQ(bar->GetAlign(), 0);
    EXPECT_EQ(bar->GetBarLength(), 200);

    // The facade has no member for the caption, so it is found by its type in the renderer list.
    // If there were several, the last one would be checked.
    EKScreenTextFeatureRenderer* caption = nullptr;
    for (int i = 0; i < scene->GetRendererList()->GetCount(); ++i)
        if (auto* found = dynamic_cast<EKScreenTextFeatureRenderer*>(scene->GetRendererList()->GetAt(i)))
            caption = found;
    ASSERT_NE(caption, nullptr);
    auto* text = dynamic_cast<EKGeoScreenText*>(caption->GetGeometry());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text->GetText()), "三维地球");
    EXPECT_EQ(text->GetAlign(), 8);
    EXPECT_EQ(text->GetPosAlign(), 8);
    EXPECT_EQ(text->GetOffset().x, 16);
    EXPECT_EQ(text->GetOffset().y, 25);
    ASSERT_NE(text->GetTextStyle(), nullptr);
    EXPECT_EQ(Text(text->GetTextStyle()->GetFaceName()), "黑体");
    EXPECT_EQ(text->GetTextStyle()->GetFontSize(), 25);
    EXPECT_FALSE(text->GetTextStyle()->IsBold());
    EXPECT_EQ(text->GetTextStyle()->GetOutLineColor(), EKColor3(0, 0, 0, 0));

    // The test deletes the window itself, after the last read of the scene objects that were
    // reached through it.
    delete engine.window;
}

TEST_F(StartedEngine, TheHudToolBarHasItsSixButtons)
{
    EKHudPanel* bar = engine.hudToolBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(FindHud(engine.scene, "HudPanelToolBar"), bar);
    EXPECT_EQ(bar->GetWidth(), 324);
    EXPECT_EQ(bar->GetHeight(), 46);
    EXPECT_EQ(bar->GetAlign(), 7);
    // Minus half the width: 324 / 2 = 162, which centres the panel on its anchor.
    EXPECT_EQ(bar->GetOffset().x, -162);
    EXPECT_EQ(bar->GetOffset().y, 30);
    EXPECT_FLOAT_EQ(bar->GetMaxOpaque(), 0.8f);
    EXPECT_FLOAT_EQ(bar->GetMinOpaque(), 0.8f);
    EXPECT_FALSE(bar->IsCloseButtonVisible());
    const QString resources = Text(EKFile::GetModulePath("Common")) + "Resource/";
    EXPECT_EQ(Text(bar->GetControlImage(0)), resources + "image/ToolBar.png");
    // The picture has to exist on disk, not just be named; the button widths checked below depend
    // on the same folder.
    EXPECT_TRUE(QFile::exists(Text(bar->GetControlImage(0))));

    struct Button
    {
        const char* name;
        const char* image;
        int x;
        int textX, textY;
    };
    // Rows stand in the order in which the panel holds its buttons, since they are matched by
    // index. The x offsets step by 50, from -139 to -139 + 5 * 50 = 111, and the label offsets
    // differ per button.
    const Button buttons[] = {
        {"navigate", "hand32.png", -139, -9, -25}, {"select", "select32.png", -89, -5, -25},
        {"marker", "Mark32.png", -39, -3, -25},    {"line", "Polyline32.png", 11, -3, -25},
        {"polygon", "Polygon32.png", 61, -9, -25}, {"model", "Model32.png", 111, -9, -12},
    };
    // Also guards the loop: with more buttons than rows, b would be read past the end of the
    // table.
    ASSERT_EQ(bar->GetControlCount(), (int)(sizeof(buttons) / sizeof(buttons[0])));
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        const Button& b = buttons[i];
        SCOPED_TRACE(b.name);
        auto* button = dynamic_cast<EKHudButton*>(bar->GetControl(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetName(), b.name);
        EXPECT_EQ(button->GetOffset().x, b.x);
        EXPECT_EQ(button->GetOffset().y, 42);
        EXPECT_EQ(button->GetAlign(), 7);
        EXPECT_EQ(button->GetTextAlign(), 7);
        EXPECT_EQ(button->GetTextOffset().x, b.textX);
        EXPECT_EQ(button->GetTextOffset().y, b.textY);
        EXPECT_EQ(button->GetText(), "");
        EXPECT_FLOAT_EQ(button->GetMinOpaque(), 1.0f);
        EXPECT_FLOAT_EQ(button->GetMaxOpaque(), 1.0f);
        EXPECT_EQ(button->GetTextStyle().GetFontSize(), 9);
        EXPECT_EQ(button->GetTextStyle().GetForeColor(), EKColor3(1, 1, 1, 1));
        EXPECT_EQ(Text(button->GetImage(0)), resources + "image/" + b.image);
        // The picture exists, so the button took its size.
        EXPECT_EQ(button->GetWidth(), 32);
    }
    engine.SetHudPanelToolBarVisible(false);
    EXPECT_FALSE(bar->IsVisible());
    engine.SetHudPanelToolBarVisible(true);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(StartedEngine, HoveringAToolBarButtonSwapsItsPictureAndLabel)
{
    const QString common = Text(EKFile::GetModulePath("Common"));
    struct Case
    {
        const char* name;
        const char* hover;
        const char* normal;
        const char* label;
    };
    // Matched to the panel's buttons by index, so the order must follow the tool bar. The leading
    // blanks and line breaks in the labels are part of the expected text.
    const Case cases[] = {
        {"navigate", "hand36.png", "hand32.png", " 浏览地图"},
        {"select", "select36.png", "select32.png", " 选中对象\n(Alt+4)"},
        {"marker", "Mark36.png", "Mark32.png", " 添加地标\n(Alt+1)"},
        {"line", "Polyline36.png", "Polyline32.png", "  绘制线\n (Alt+2)"},
        {"polygon", "Polygon36.png", "Polygon32.png", "  绘制面\n (Alt+3)"},
        {"model", "Model36.png", "Model32.png", " 添加模型"},
    };
    EKHudPanel* bar = engine.hudToolBar;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        auto* button = static_cast<EKHudButton*>(bar->GetControl(i));
        // The hover functions are static and are called directly, so no mouse event or hit test
        // takes part. Moving in loads the larger picture, and the width follows it from 32 to 36;
        // moving out brings the small picture back and empties the label.
        KVREngine::HudControlMouseInto(button);
        EXPECT_EQ(Text(button->GetImage(0)), common + "Resource/image/" + c.hover);
        EXPECT_EQ(Text(button->GetText()), QString::fromUtf8(c.label));
        EXPECT_EQ(button->GetWidth(), 36);
        KVREngine::HudControlMouseOut(button);
        EXPECT_EQ(Text(button->GetImage(0)), common + "Resource/image/" + c.normal);
        EXPECT_EQ(button->GetText(), "");
    }

    // A button whose name is not one of the six. It must keep its picture and text through both
    // hover functions.
    EKHudButton stranger;
    stranger.SetName("zoom");
    stranger.SetImage("/somewhere/zoom.png");
    stranger.SetText("keep");
    // Runs both functions against the three inputs they must ignore: an unknown button, a HUD
    // control that is not a tool bar button, and null.
    for (auto hover : {&KVREngine::HudControlMouseInto, &KVREngine::HudControlMouseOut}) {
        hover(&stranger);
        hover(engine.historyDataBar);
        hover(nullptr);
        EXPECT_EQ(stranger.GetImage(0), "/somewhere/zoom.png");
        EXPECT_EQ(stranger.GetText(), "keep");
    }
}

TEST_F(StartedEngine, TheEscPanelIsMadeOnItsFirstShowOnly)
{
    // The number of controls before the panel exists. Hiding must leave it unchanged, and after
    // any number of shows it may have grown by one at most.
    const int controls = engine.scene->GetHudControlList()->GetCount();
    engine.SetHudPanelEscVisible(false);
    EXPECT_EQ(engine.hudEscPanel, nullptr);
    EXPECT_EQ(engine.scene->GetHudControlList()->GetCount(), controls);

    engine.SetHudPanelEscVisible(true);
    EKHudPanel* panel = engine.hudEscPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FindHud(engine.scene, "HudPanelEsc"), panel);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetWidth(), 150);
    EXPECT_EQ(panel->GetHeight(), 27);
    EXPECT_EQ(panel->GetAlign(), 2);
    EXPECT_EQ(panel->GetOffset().x, 10);
    EXPECT_EQ(panel->GetOffset().y, 10);
    EXPECT_FLOAT_EQ(panel->GetMaxOpaque(), 1.0f);
    EXPECT_FLOAT_EQ(panel->GetMinOpaque(), 0.5f);
    EXPECT_EQ(Text(panel->GetText()), "按Esc退出全屏");
    EXPECT_EQ(Text(panel->GetTextStyle().GetFaceName()), "宋体");
    EXPECT_EQ(panel->GetTextStyle().GetFontSize(), 10);
    EXPECT_TRUE(panel->GetTextStyle().IsBold());

    // A second explicit init must keep the existing panel; making another would change the pointer
    // and add a second control to the scene.
    engine.InitHudPanelEsc();
    EXPECT_EQ(engine.hudEscPanel, panel);
    EXPECT_EQ(engine.scene->GetHudControlList()->GetCount(), controls + 1);
    engine.SetHudPanelEscVisible(false);
    EXPECT_FALSE(panel->IsVisible());
    engine.SetHudPanelEscVisible(true);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(engine.scene->GetHudControlList()->GetCount(), controls + 1);
}

TEST_F(StartedEngine, FramesAreDrawnOnlyWhenStartedAndNotPaused)
{
    EKGlobe3DWindow* window = engine.window;
    // Draws whatever frame is still due from the start, so the baseline taken next is stable.
    engine.Render();
    const int frames = window->GetFrameCount();

    engine.SetRenderPaused(true);
    EXPECT_TRUE(engine.IsRenderPaused());
    for (int i = 0; i < 3; ++i) {
        // A frame is requested each time, so the unchanged count is due to the pause and not to a
        // lack of anything to draw.
        window->Refresh();
        engine.Render();
    }
    EXPECT_EQ(window->GetFrameCount(), frames);

    engine.SetRenderPaused(false);
    window->Refresh();
    engine.Render();
    // Exactly one more: the three requests made during the pause are not made up for afterwards.
    EXPECT_EQ(window->GetFrameCount(), frames + 1);

    // A facade that has not finished starting draws nothing either.
    engine.initialised = false;
    window->Refresh();
    engine.Render();
    EXPECT_EQ(window->GetFrameCount(), frames + 1);
}

TEST_F(StartedEngine, ALockedVerticalViewUndoesTiltEveryFrame)
{
    EKSphereCamera* camera = engine.scene->GetSphereCamera();
    camera->SetCenterTilt(30.0);
    engine.Render();
    // Without the lock, drawing leaves the tilt of 30 alone. With the lock, the next Render sets
    // it to 0.
    EXPECT_DOUBLE_EQ(camera->GetCenterTilt(), 30.0);
    engine.lockVerticalView = true;
    engine.Render();
    EXPECT_DOUBLE_EQ(camera->GetCenterTilt(), 0.0);
    camera->SetCenterTilt(45.0);
    // The pause comes first: a paused Render returns before it reaches the lock, so the tilt of 45
    // survives although the lock is still on.
    engine.SetRenderPaused(true);
    engine.Render();
    EXPECT_DOUBLE_EQ(camera->GetCenterTilt(), 45.0);
}

TEST_F(StartedEngine, TrackResetReturnsToNavigation)
{
    engine.window->SetAction(EKEA_MEASURE_DISTANCE);
    ASSERT_EQ(engine.window->GetAction(), EKEA_MEASURE_DISTANCE);
    // Gives all three fields values other than 0, so the checks below can tell which are reset.
    // pendingDrawKind and toolMode go back to 0, while routePointKind keeps its 1.
    engine.pendingDrawKind = 19;
    engine.toolMode = 1;
    engine.routePointKind = 1;
    EKFeature* feature = new EKFeature;
    engine.scene->GetRenderArgs()->GetRenderSelection()->AddFeature(feature, 0);
    // Read after the preparation, so the increase checked below comes from the reset alone.
    const int refreshes = engine.window->GetRefreshCount();
    engine.ClearTrackAndSelection();
    EXPECT_EQ(engine.scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
    EXPECT_EQ(engine.window->GetAction(), EKEA_NONE);
    EXPECT_GT(engine.window->GetRefreshCount(), refreshes);
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(engine.routePointKind, 1);
    // Drops the test's own reference, now that the selection no longer holds the feature.
    feature->DecRef();
}

TEST_F(StartedEngine, TheMemoryLayerCanBeMadeUnselectable)
{
    // Off first, then on, so that both directions are seen to reach the scene's memory layer.
    engine.SetMemoryLayerSelectable(false);
    EXPECT_FALSE(engine.scene->GetMemoryLayer()->IsSelectable());
    engine.SetMemoryLayerSelectable(true);
    EXPECT_TRUE(engine.scene->GetMemoryLayer()->IsSelectable());
}

} // namespace
