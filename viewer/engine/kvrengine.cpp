/*
 * Brings up the 3D globe in a native window and drives the viewer's use of it: HUD buttons, camera
 * flights and server connections. Init has to succeed first, because it fills the window and scene
 * pointers that drawing, HUD and camera calls work through. A flight runs in two steps: a static
 * Plan function turns its input into a KVRFlightPlan without touching the camera, then
 * ExecuteFlight moves the camera, shows a message or does nothing. One table drives the tool bar,
 * both when its buttons are built and when the mouse enters or leaves them. Successful server
 * connections are remembered by key, so a repeated request returns early.
 */
#include "engine/kvrengine.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlastopenfilepath.h"

#include "ekcolor3.h"
#include "ekeditrenderer.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeometry.h"
#include "ekgeoscreenobj.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudbutton.h"
#include "ekhudpanel.h"
#include "ekhudsliderbar.h"
#include "eklayer.h"
#include "ekmath.h"
#include "ekmemorylayer.h"
#include "ekfeaturepagelod.h"
#include "ekpagelodfeaturelayer.h"
#include "ekrenderselection.h"
#include "ekscreentextfeaturerenderer.h"
#include "ekspherecamera.h"
#include "ekterrain.h"
#include "ektextstyle.h"
#include "ektilefetcher.h"
#include "ekworkspace.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace EKC;

namespace KVR {

namespace {

// In metres, which makes the results of Diagonal and PlanPageLODFlight metres too.
const double kEarthRadius = 6378137.0;
const double kFlyToPointSpeed = 100000.0;

// The HUD tool bar's buttons: name, image, text offset, x, hover image, hover label.
struct ToolBarButton
{
    // Key of the row: InitHudPanelToolBar gives it to the control and FindToolBarButton compares
    // GetName() with it, so names must stay distinct.
    const char* name;
    // Relative to the Resource folder, whereas hoverImage is relative to the Common folder and
    // carries "Resource/" itself. A new row must keep both forms, since the code that loads them
    // adds different prefixes.
    const char* image;
    int textX, textY;
    int x;
    const char* hoverImage;
    const char* hoverLabel;
};

// The x values step by 50, from -139 to 111. The panel's width and offset are fixed numbers in
// InitHudPanelToolBar and don't follow the number of rows.
const ToolBarButton kToolBarButtons[] = {
    {"navigate", "image/hand32.png", -9, -25, -139, "Resource/image/hand36.png", " 浏览地图"},
    {"select", "image/select32.png", -5, -25, -89, "Resource/image/select36.png", " 选中对象\n(Alt+4)"},
    {"marker", "image/Mark32.png", -3, -25, -39, "Resource/image/Mark36.png", " 添加地标\n(Alt+1)"},
    {"line", "image/Polyline32.png", -3, -25, 11, "Resource/image/Polyline36.png", "  绘制线\n (Alt+2)"},
    {"polygon", "image/Polygon32.png", -9, -25, 61, "Resource/image/Polygon36.png", "  绘制面\n (Alt+3)"},
    {"model", "image/Model32.png", -9, -12, 111, "Resource/image/Model36.png", " 添加模型"},
};

// Returns null for a null control and for a name that isn't in the table, so the hover handlers
// can be given other HUD controls without harm.
const ToolBarButton* FindToolBarButton(const EKHudControl* control)
{
    if (!control)
        return nullptr;
    for (const ToolBarButton& button : kToolBarButtons)
        if (control->GetName() == button.name)
            return &button;
    return nullptr;
}

// The folder of the Common library with a trailing "/".
EKString CommonFolder()
{
    return EKFile::GetModulePath("Common");
}

void MakeFolder(const EKString& path)
{
    if (!EKFile::IsExist(path))
        EKFile::MkDir(path);
}

KVRFlightPlan FlyPlan(const EKPoint3d& target, int altitudeMode, double distance)
{
    KVRFlightPlan plan;
    plan.kind = KVRFlightPlan::Fly;
    plan.target = target;
    plan.altitudeMode = altitudeMode;
    plan.distance = distance;
    return plan;
}

// Distance in metres along the sphere between the lower left and upper right corners of a
// longitude/latitude rectangle; zero when the rectangle has shrunk to a point.
double Diagonal(const EKRect2d& rect)
{
    return EKMath::SphereDistance(rect.left, rect.bottom, rect.right, rect.top, kEarthRadius);
}

int DefaultConnectServer(EK3DScene* scene, const EKString& server, uint16_t port, const EKString& user,
                         const EKString& password)
{
    return scene->ConnectServer2(server, port, user, password);
}

} // namespace

// The null pointers matter: several methods test scene, window or a HUD pointer to notice that
// Init has not run or has failed.
KVREngine::KVREngine()
    : window(nullptr)
    , scene(nullptr)
    , atmosphere(nullptr)
    , sunRenderer(nullptr)
    , starsRenderer(nullptr)
    , hudToolBar(nullptr)
    , hudEscPanel(nullptr)
    , controlPanel(nullptr)
    , overviewControl(nullptr)
    , scalerControl(nullptr)
    , historyDataBar(nullptr)
    , statusBar(nullptr)
    , lockVerticalView(false)
    , pendingDrawKind(0)
    , toolMode(0)
    , routePointKind(0)
    , skipNextSelect(false)
    , fullScreen(false)
    , initStarted(false)
    , renderPaused(false)
    , initialised(false)
    , m_connectServer(&DefaultConnectServer)
{
}

KVREngine::~KVREngine() = default;

// Returns false when the window yields no scene; the window is then deleted and both pointers are
// null. initStarted stays true after such a failure while initialised stays false, so the first
// tells that a start was tried and the second that it went through.
bool KVREngine::Init(HWND hwnd)
{
    initStarted = true;
    qDebug() << "引擎初始化开始";

    window = new EKGlobe3DWindow(hwnd);
    window->AttachWorkSpace(EKWorkSpace::Instance());
    scene = window->GetGlobe3DScene();
    if (!scene) {
        delete window;
        window = nullptr;
        return false;
    }
    window->AddViewport(0.0, 0.0, 1.0, 1.0, 0);

    const EKString base = CommonFolder();
    const EKString resources = base + "Resource/";
    const EKString cache = EKFile::GetSystemAppDataPath() + "/Orvanta/Cache/";
    const EKString temp = EKFile::GetSystemAppDataPath() + "/Orvanta/Temp/";
    // The Common folder goes first because the Resource folder lies inside it.
    MakeFolder(base);
    MakeFolder(resources);
    MakeFolder(cache);
    MakeFolder(temp);
    EKFile::m_strAppDataPath = base;
    EKFile::m_strAppTempPath = temp;
    EKFile::m_strAppResourcePath = resources;

    atmosphere = scene->GetAtmosphere();
    sunRenderer = scene->GetSunRenderer();
    // Hidden at start, though the real-time direction is switched on; a stored SunRender option
    // can make it visible later.
    sunRenderer->SetVisible(false);
    sunRenderer->SetRealTimeSunDir(true);
    starsRenderer = scene->GetStarsRenderer();
    starsRenderer->SetVisible(true);
    scene->GetLatLonGrid()->SetVisible(false);
    controlPanel = scene->GetControlPanel();
    overviewControl = scene->GetOverviewControl();
    if (overviewControl)
        overviewControl->SetVisible(false);
    scalerControl = scene->GetScalerControl();

    historyDataBar = new EKHudHistoryDataBar;
    historyDataBar->SetMaxOpaque(0.8f);
    historyDataBar->SetMinOpaque(0.5f);
    historyDataBar->SetName("EKHistoryDataConrol");
    historyDataBar->SetOffset(EKPoint2d(30, 30));
    historyDataBar->SetAlign(0);
    historyDataBar->SetBarLength(200);
    historyDataBar->SetVisible(false);
    scene->GetHudControlList()->Add(historyDataBar, true);

    statusBar = scene->GetStatusBar();

    // The settings in this block are static members, so they hold for the whole process and not
    // just for this scene.
    EKFile::m_nKMZCopyInfoFileWay = 1;
    EKFile::SetLoadCADPoint(true);
    EKTileFetcher::m_sbMemCacheUsed = false;
    EKGGrid::ms_nMaxRenderLevel = 27;
    EKEditRenderer::_useSnapping = false;

    InitHudPanelToolBar();
    AddScreenLogo();

    InitLastOpenFilePath();

    // Set after all other setup, because Render returns early until this flag is true and so can't
    // draw a half-built scene.
    initialised = true;
    qDebug() << "引擎初始化完成";
    return true;
}

void KVREngine::Render()
{
    if (renderPaused || !initialised)
        return;
    // Repeated ahead of every drawn frame, so a tilt the camera picked up since the last one is
    // gone before it can be seen.
    if (lockVerticalView)
        scene->GetSphereCamera()->SetCenterTilt(0.0);
    window->Render();
}

void KVREngine::InitHudPanelToolBar()
{
    const EKString resources = CommonFolder() + "Resource/";

    EKColor3 white;
    white.SetValue4i(255, 255, 255, 255);
    EKTextStyle style;
    style.SetForeColor(white);
    style.SetFontSize(9);

    hudToolBar = new EKHudPanel;
    hudToolBar->SetName("HudPanelToolBar");
    hudToolBar->SetMaxOpaque(0.8f);
    hudToolBar->SetMinOpaque(0.8f);
    hudToolBar->SetWidth(324);
    hudToolBar->SetHeight(46);
    hudToolBar->SetCloseButtonVisible(false);
    hudToolBar->SetControlImage(resources + "image/ToolBar.png");
    hudToolBar->SetAlign(7);
    // -162 is minus half the panel's width of 324; the two numbers have to change together.
    hudToolBar->SetOffset(EKPoint2d(-162, 30));
    scene->GetHudControlList()->Add(hudToolBar, true);

    for (const ToolBarButton& spec : kToolBarButtons) {
        auto* button = new EKHudButton;
        button->SetName(spec.name);
        button->SetTextAlign(7);
        button->SetTextStyle(&style);
        button->SetTextOffset(EKPoint2i(spec.textX, spec.textY));
        button->SetImage(resources + spec.image);
        button->SetMinOpaque(1.0f);
        button->SetMaxOpaque(1.0f);
        button->SetAlign(7);
        button->SetOffset(EKPoint2d(spec.x, 42));
        hudToolBar->AddControl(button);
    }
}

// Builds the panel once and returns at once on later calls. It needs the scene, so Init must have
// succeeded, and it leaves the panel hidden for SetHudPanelEscVisible to show.
void KVREngine::InitHudPanelEsc()
{
    if (hudEscPanel)
        return;
    EKTextStyle style;
    style.SetFaceName("宋体");
    style.SetFontSize(10);
    style.SetBold(true);

    hudEscPanel = new EKHudPanel;
    hudEscPanel->SetName("HudPanelEsc");
    hudEscPanel->SetOffset(EKPoint2d(10, 10));
    hudEscPanel->SetMaxOpaque(1.0f);
    hudEscPanel->SetMinOpaque(0.5f);
    hudEscPanel->SetWidth(150);
    hudEscPanel->SetHeight(27);
    hudEscPanel->SetText("按Esc退出全屏");
    hudEscPanel->SetAlign(2);
    hudEscPanel->SetTextStyle(&style);
    hudEscPanel->SetVisible(false);
    scene->GetHudControlList()->Add(hudEscPanel, true);
}

void KVREngine::SetHudPanelEscVisible(bool visible)
{
    if (!hudEscPanel) {
        // Hiding a panel that doesn't exist yet needs no work; the panel is built on the first
        // request to show it.
        if (!visible)
            return;
        InitHudPanelEsc();
    }
    hudEscPanel->SetVisible(visible);
}

void KVREngine::SetHudPanelToolBarVisible(bool visible)
{
    if (hudToolBar)
        hudToolBar->SetVisible(visible);
}

void KVREngine::SetMemoryLayerSelectable(bool selectable)
{
    scene->GetMemoryLayer()->SetSelectable(selectable);
}

void KVREngine::AddScreenLogo()
{
    EKTextStyle style;
    style.SetFaceName("黑体");
    style.SetBold(false);
    style.SetFontSize(25);
    style.SetOutLineColor(EKColor3(0.0f, 0.0f, 0.0f, 0.0f));

    EKGeoScreenText caption;
    caption.SetAlign(8);
    caption.SetPosAlign(8);
    caption.SetOffset(EKPoint2d(16, 25));
    caption.SetText("三维地球");
    caption.SetTextStyleCopy(&style);

    auto* renderer = new EKScreenTextFeatureRenderer;
    renderer->SetGeometryCopy(&caption);
    scene->GetRendererList()->Add(renderer, true);
}

void KVREngine::HudControlMouseInto(EKHudControl* control)
{
    const ToolBarButton* spec = FindToolBarButton(control);
    auto* button = dynamic_cast<EKHudButton*>(control);
    // A matching name alone isn't enough: the control must also be an EKHudButton, as the image
    // and text setters are called on that type.
    if (!spec || !button)
        return;
    button->SetImage(CommonFolder() + spec->hoverImage, "", "", "");
    button->SetText(spec->hoverLabel);
}

void KVREngine::HudControlMouseOut(EKHudControl* control)
{
    const ToolBarButton* spec = FindToolBarButton(control);
    auto* button = dynamic_cast<EKHudButton*>(control);
    if (!spec || !button)
        return;
    // Builds the same path InitHudPanelToolBar used, which puts the button back to its resting
    // image.
    button->SetImage(CommonFolder() + "Resource/" + spec->image, "", "", "");
    button->SetText("");
}

// The checks run in order and the first match decides: a camera state stored with the geometry
// wins over its coordinates, then come the unset and out-of-range positions, and only then is a
// distance worked out.
KVRFlightPlan KVREngine::PlanFeatureFlight(const EKGeometry* geometry)
{
    KVRFlightPlan plan;
    if (!geometry)
        return plan;
    if (geometry->GetCameraState()) {
        plan.kind = KVRFlightPlan::StoredCameraState;
        return plan;
    }
    const EKPoint3d position = geometry->GetPosition();
    const int type = geometry->GetType();
    // A position of exactly 0, 0, 0 counts as not set and plans nothing, except for type 1, which
    // goes on to the checks below.
    if (type != 1 && position.x == 0.0 && position.y == 0.0 && position.z == 0.0)
        return plan;
    // The limits themselves are valid: longitude 180 and latitude -90 pass, 180.1 gives
    // BadCoordinates.
    if (position.x < -180.0 || position.x > 180.0 || position.y > 90.0 || position.y < -90.0) {
        plan.kind = KVRFlightPlan::BadCoordinates;
        return plan;
    }
    if (type == EKGeometry::GEO_MARKER || type == EKGeometry::GEO_MODEL)
        return FlyPlan(position, 1, 500.0);
    const EKRect2d bounds = geometry->GetGeoBounds();
    const EKPoint2d centre = bounds.CenterPoint();
    // Other geometries are viewed from 1.3 times the diagonal of their bounds, aimed at the centre
    // at height 0: a diagonal of 1000 m gives a distance of 1300 m.
    return FlyPlan(EKPoint3d(centre.x, centre.y, 0.0), 1, 1.3 * Diagonal(bounds));
}

// Distance is twice the diagonal, with a replacement for tiny rectangles and a fixed target for
// huge ones.
KVRFlightPlan KVREngine::PlanRectFlight(const EKRect2d& rect)
{
    const EKPoint2d centre = rect.CenterPoint();
    double distance = 2.0 * Diagonal(rect);
    // A centre of exactly 0, 0 is taken as bounds that were never filled. This also catches a
    // rectangle of -180 to 180 by -90 to 90, before the size test below can see it.
    if (centre.x == 0.0 && centre.y == 0.0)
        return KVRFlightPlan();
    // Keeps the camera from landing on top of a point-like rectangle: a diagonal of 4 m gives 8,
    // which becomes 1000, while 6 m gives 12 and stays.
    if (distance < 10.0)
        distance = 1000.0;
    EKPoint3d target(centre.x, centre.y, 0.0);
    // For near-global bounds the centre says little, so a fixed target replaces it; the distance
    // is kept. Longitude -180 to 180 with latitude -60 to 85 is 360 wide and ends up here.
    if (rect.Width() > 299.0 || rect.Height() > 119.0)
        target = EKPoint3d(106.21, 37.19, 0.0);
    return FlyPlan(target, 1, distance);
}

KVRFlightPlan KVREngine::PlanPageLODFlight(const EKRect2d& bounds, double modelHeight)
{
    const EKPoint2d centre = bounds.CenterPoint();
    // Half the longer side in metres, measured as on the equator: dividing by 360 instead of 180
    // does the halving. Bounds of 0.02 by 0.01 degrees give about 1113, used both as the target's
    // height and, with 100 added, as a distance of about 1213. A model height of 300 would make
    // the distance 400 instead.
    const double size = std::max(bounds.Height(), bounds.Width()) * M_PI * kEarthRadius / 360.0;
    const double distance = modelHeight > 0.0 ? modelHeight + 100.0 : size + 100.0;
    return FlyPlan(EKPoint3d(centre.x, centre.y, size), 2, distance);
}

KVRFlightPlan KVREngine::PlanDefaultPointFlight()
{
    // The distance is a little over three earth radii, far enough out to look at the globe as a
    // whole.
    return FlyPlan(EKPoint3d(116.3, 39.9, 0.0), 2, 20598959.0);
}

// feature is used for StoredCameraState alone, where FlyTo reads the view from the feature;
// callers whose plans can't have that kind pass null. Without a scene the flights are skipped, but
// the message for bad coordinates still appears.
void KVREngine::ExecuteFlight(const KVRFlightPlan& plan, EKFeature* feature)
{
    switch (plan.kind) {
    case KVRFlightPlan::Nothing:
        return;
    case KVRFlightPlan::BadCoordinates: {
        QMessageBox box(QMessageBox::Information, "提示", "经纬度异常！");
        box.addButton("确定", QMessageBox::AcceptRole);
        KVRPrompt::Exec(box);
        return;
    }
    case KVRFlightPlan::StoredCameraState:
        if (scene && feature)
            scene->GetSphereCamera()->FlyTo(feature, 0, 0, 100, 0);
        return;
    case KVRFlightPlan::Fly:
        if (scene)
            scene->GetSphereCamera()->FlyTo(plan.target, plan.altitudeMode, 0, 0, plan.distance, 0);
        return;
    }
}

void KVREngine::FlyToFeature(EKFeature* feature)
{
    if (!feature)
        return;
    ExecuteFlight(PlanFeatureFlight(feature->GetGeometry()), feature);
}

void KVREngine::SlotFlyToFeature(EKFeature* pFeature)
{
    FlyToFeature(pFeature);
}

void KVREngine::FlyToRect(const EKRect2d& rect)
{
    ExecuteFlight(PlanRectFlight(rect), nullptr);
}

void KVREngine::SlotFlyToLayer(EKLayer* pLayer)
{
    if (pLayer)
        FlyToRect(pLayer->GetLatLonBounds());
}

void KVREngine::FlyToTerrain(EKTerrain* terrain)
{
    if (terrain)
        FlyToRect(terrain->GetLatLonBounds());
}

// Unlike the feature, layer and terrain flights, this one doesn't test its argument: the layer and
// its page LOD must both exist.
void KVREngine::FlyToPageLODLayer(EKPageLODFeatureLayer* layer)
{
    ExecuteFlight(PlanPageLODFlight(layer->GetLatLonBounds(), layer->GetFeaturePageLOD()->GetPosition().z), nullptr);
}

void KVREngine::FlyToPoint(const EKPoint3d& point, double distance)
{
    if (!scene)
        return;
    // Set before the plan is executed, so that the speed is in place when this flight starts.
    scene->GetSphereCamera()->GetSetting().SetFlyToPointSpeed(kFlyToPointSpeed);
    ExecuteFlight(FlyPlan(point, 2, distance), nullptr);
}

void KVREngine::SlotFlyToDefaultPoint()
{
    if (!scene)
        return;
    scene->GetSphereCamera()->GetSetting().SetFlyToPointSpeed(kFlyToPointSpeed);
    ExecuteFlight(PlanDefaultPointFlight(), nullptr);
}

EKString KVREngine::MakeServerKey(const EKString& server, int port, const EKString& user, const EKString& password)
{
    const EKString portText = EKString::From(port, 10);
    EKString key;
    for (const EKString* field : {&server, &portText, &user, &password}) {
        // Each field adds at least its length and a colon, so the key is empty only before the
        // first one. Server "a", port 80, user "b|" and password "p" give "1:a|2:80|2:b||1:p"; the
        // length 2 shows that the first bar after "b" belongs to the user name.
        if (!key.IsEmpty())
            key += "|";
        key += EKString::From((long long)field->GetLength(), 10) + ":" + *field;
    }
    return key;
}

void KVREngine::SetConnectServerFunc(ConnectServerFunc func)
{
    // Calling an empty std::function throws, so the default is stored in its place and
    // ConnectServer can call the member without a test.
    m_connectServer = func ? std::move(func) : ConnectServerFunc(&DefaultConnectServer);
}

int KVREngine::ConnectServer(const EKString& server, int port, const EKString& user, const EKString& password)
{
    const EKString key = MakeServerKey(server, port, user, password);
    // Looked up before the scene is tested, so a known server answers 0 even when there is no
    // scene.
    for (const EKString& known : connectedServers)
        if (known == key)
            return 0;
    if (!scene)
        return 3;
    switch (m_connectServer(scene, server, (uint16_t)port, user, password)) {
    case 0:
        // Only a success is remembered; after a failure the same call tries the server again.
        connectedServers.push_back(key);
        return 1;
    case 1:
        return 2;
    case 2:
        return 5;
    case 3:
        return 4;
    default:
        return 3;
    }
}

void KVREngine::ClearTrackAndSelection()
{
    // Dialogs call it on a facade that may not have started.
    if (!scene || !window)
        return;
    scene->GetRenderArgs()->GetRenderSelection()->Clear();
    scene->ClearLastTrackRect();
    scene->ClearLastTrackPolygon();
    scene->ClearLastTrackPolyline();
    window->SetAction(EKEA_NONE);
    window->Refresh();
    // Resets the viewer's own record of the drawing to match the engine, whose action was just set
    // to none.
    pendingDrawKind = 0;
    toolMode = 0;
}

} // namespace KVR
