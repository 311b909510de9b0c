#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/kvrflightplan.h"
#include "ekplatform.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {
class EK3DScene;
class EKAtmosphere;
class EKControlPanel;
class EKFeature;
class EKGeometry;
class EKGlobe3DScene;
class EKGlobe3DWindow;
class EKHudControl;
class EKHudHistoryDataBar;
class EKHudPanel;
class EKLayer;
class EKOverviewControl;
class EKPageLODFeatureLayer;
class EKScalerControl;
class EKStarsRenderer;
class EKStatusBar;
class EKSunRenderer;
class EKTerrain;
} // namespace EKC

namespace KVR {

// The viewer's one handle on the 3D globe: starts the engine on a native window, keeps the
// scene's built-ins, adds the viewer's HUD objects, draws frames on request and flies the camera.
// The window and the HUD objects it makes belong to the engine once handed over; the facade
// never deletes them.
class KVREngine : public QObject
{
    Q_OBJECT

public:
    // The engine's answer to a data-server connection (0 connected, 1 full, 2 refused
    // credentials, other failures).
    using ConnectServerFunc = std::function<int(EKC::EK3DScene* scene, const EKC::EKString& server, uint16_t port,
                                                const EKC::EKString& user, const EKC::EKString& password)>;

    KVREngine();
    ~KVREngine() override;

    bool Init(HWND window);
    bool IsInitialized() const { return initialised; }
    // Draws one frame unless paused or not started.
    void Render();
    void SetRenderPaused(bool paused) { renderPaused = paused; }
    bool IsRenderPaused() const { return renderPaused; }
    void SetHudPanelEscVisible(bool visible);
    void SetHudPanelToolBarVisible(bool visible);
    void SetMemoryLayerSelectable(bool selectable);
    void InitHudPanelToolBar();
    void InitHudPanelEsc();
    void AddScreenLogo();
    // Applies the stored user options to the engine (creating or completing the table).
    void InitUserOptionsSet();

    // Hover look of the HUD tool bar's buttons; other controls are left alone.
    static void HudControlMouseInto(EKC::EKHudControl* control);
    static void HudControlMouseOut(EKC::EKHudControl* control);

    void FlyToFeature(EKC::EKFeature* feature);
    void FlyToRect(const EKC::EKRect2d& rect);
    void FlyToTerrain(EKC::EKTerrain* terrain);
    void FlyToPageLODLayer(EKC::EKPageLODFeatureLayer* layer);
    void FlyToPoint(const EKC::EKPoint3d& point, double distance);

    // Flight plans, free of the camera. A null geometry plans nothing.
    static KVRFlightPlan PlanFeatureFlight(const EKC::EKGeometry* geometry);
    static KVRFlightPlan PlanRectFlight(const EKC::EKRect2d& rect);
    // bounds: the layer's longitude/latitude bounds; modelHeight: the height of its model position.
    static KVRFlightPlan PlanPageLODFlight(const EKC::EKRect2d& bounds, double modelHeight);
    static KVRFlightPlan PlanDefaultPointFlight();

    // Connects the scene to a data server once per distinct server, port, user and password:
    // 0 already connected, 1 connected, 2 server full, 3 failed, 4 failed for another reason,
    // 5 wrong user name or password.
    int ConnectServer(const EKC::EKString& server, int port, const EKC::EKString& user,
                      const EKC::EKString& password);
    // The key of connectedServers: each field preceded by its length, so no two different
    // field sets share one.
    static EKC::EKString MakeServerKey(const EKC::EKString& server, int port, const EKC::EKString& user,
                                       const EKC::EKString& password);
    // Replaces the engine call ConnectServer makes (an empty function restores it).
    void SetConnectServerFunc(ConnectServerFunc func);

    // Drops the selection and the tracks of an abandoned drawing and returns to navigation.
    void ClearTrackAndSelection();

    EKC::EKGlobe3DWindow* window;
    EKC::EKGlobe3DScene* scene;
    EKC::EKAtmosphere* atmosphere;
    EKC::EKSunRenderer* sunRenderer;
    EKC::EKStarsRenderer* starsRenderer;
    EKC::EKHudPanel* hudToolBar;
    EKC::EKHudPanel* hudEscPanel;
    EKC::EKControlPanel* controlPanel;
    EKC::EKOverviewControl* overviewControl;
    EKC::EKScalerControl* scalerControl;
    EKC::EKHudHistoryDataBar* historyDataBar;
    EKC::EKStatusBar* statusBar;
    bool lockVerticalView;
    int32_t pendingDrawKind;
    int32_t toolMode;
    int32_t routePointKind;
    bool skipNextSelect;
    bool fullScreen;
    std::vector<EKC::EKString> connectedServers;
    bool initStarted;
    bool renderPaused;
    bool initialised;

public slots:
    void SlotFlyToFeature(EKC::EKFeature* pFeature);
    void SlotFlyToLayer(EKC::EKLayer* pLayer);
    void SlotFlyToDefaultPoint();

private:
    // Carries a plan out on the scene's camera.
    void ExecuteFlight(const KVRFlightPlan& plan, EKC::EKFeature* feature);

    ConnectServerFunc m_connectServer;
};

} // namespace KVR
