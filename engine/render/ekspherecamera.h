// EKSphereCamera: the globe camera that looks at a target on the sphere from a distance.
#pragma once

#include <cstdint>
#include <memory>

#include "ekcamera.h"
#include "ekcameraspheresetting.h"
#include "ekcamerastate.h"
#include "ekpoint.h"
#include "ekrect.h"

namespace EKC {

class EKFeature;
class EKFlightPath;
class EKGeoPolyline3D;
class EKGGrid;

// State: a look-at target (longitude°, latitude°, altitude above the sphere), the distance from it
// to the eye, the heading (° clockwise from north) and the tilt (° from straight down, 0–85). The
// globe is a sphere of radius 6378137 with Y as polar axis. Navigation: left drag keeps the grabbed
// point under the cursor, right or middle drag turns and tilts, the wheel zooms towards the point
// under the cursor, arrow keys pan. Flights run on EKDeviceClock and advance in UpdateFlight.
class EKSphereCamera : public EKCamera
{
public:
    static constexpr double EARTH_RADIUS = 6378137.0;
    // What navigation is doing, as the window's cursor kinds: 2 idle, 3 panning, 4 turning.
    enum CursorKind { CURSOR_IDLE = 2, CURSOR_PAN = 3, CURSOR_TURN = 4 };

    // Looks straight down at (0, 0, 0) from 20,000 km.
    EKSphereCamera();
    ~EKSphereCamera() override;

    // Ground heights for altitude modes 0 and 1 and the eye's ground clearance (not owned; null
    // means the bare sphere).
    void SetGGrid(EKGGrid* grid) { m_pGGrid = grid; }

    // Target, distance, heading, tilt; altitude mode 2.
    void GetCameraState(EKCameraState& state) const;
    // The eye: longitude, latitude, altitude above the sphere, heading, tilt, distance 0.
    void GetEyeCameraState(EKCameraState& state) const;

    // Animated flight; the target height by altitude mode (0 ground, 1 ground + z, 2 z).
    void FlyTo(const EKPoint3d& target, int altitudeMode, double heading, double tilt, double distance,
               int flyMode);
    // To the geometry's stored camera state when it has one, else to its position at the distance.
    void FlyTo(EKFeature* feature, double heading, double tilt, double distance, int flyMode);
    // A state with distance 0 places the eye at its point.
    void FlyTo(const EKCameraState& state, int flyMode);
    // The same without animation.
    void JumpTo(const EKCameraState& state, bool notify);
    bool IsFlying() const { return m_bFlying; }
    // Advances a running flight to the clock's time; true when the view changed.
    bool UpdateFlight();
    // Flies the eye along a copy of the line at the setting's speed, height metres above it,
    // looking along it (turned by headingOffset) with the tilt; at vertices it turns at most at
    // the setting's rotate speed before going on. Mode 0 is the only mode. During the flight a
    // right or middle drag turns the view and the wheel changes the height; a left press ends it.
    void FlyAlongWithLine(EKGeoPolyline3D* line, double height, double headingOffset, double tilt, int mode);
    // Orbits the view centre at the distance (0 keeps the current one), one turn in 10 s,
    // clockwise seen from above when asked. Repeat type 0 runs until StopFly, another flight, a
    // press or the wheel; n > 0 ends after n turns. The last argument is unused.
    void FlyAroundCenter(bool bClockwise, double distance, int repeatType, int reserved);
    // The same around the feature's position.
    void FlyAroundFeature(EKFeature* feature, bool bClockwise, double distance, int repeatType, int reserved);
    void SetFlyID(int id) { m_nFlyID = id; }
    int GetFlyID() const { return m_nFlyID; }
    // Any flight that is running and not paused.
    bool IsMoving() const { return m_bFlying && !m_bPaused; }
    void PauseFly() override;
    void ContinueFly() override;
    void StopFly() override;

    double GetCenterTilt() override { return m_Pose.tilt; }
    // Clamped to 0–85; changes nothing when equal.
    void SetCenterTilt(double tilt);
    double GetAltitude() override;
    double GetAltitudeAboveGroud() override;

    // West, north, east, south of the visible globe in degrees, longitudes unwrapped around the
    // view centre; the horizon cap widens it beyond ±180/±90 when the horizon shows.
    void GetViewRect(EKRect2d& rect);

    EKCameraSphereSetting& GetSetting() { return m_Setting; }

    // The ray through a widget pixel (y down) of the attached viewport meets the sphere of the
    // given radius; the nearer hit point (Cartesian).
    bool IntersectSphere(const EKPoint2i& widgetPoint, EKVec3d& hit, double radius = EARTH_RADIUS);

    // Navigation input (widget pixels, y down).
    void OnLButtonDown(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnLButtonUp(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnRButtonDown(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnRButtonUp(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnMButtonDown(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnMButtonUp(EKWindowOperateParam* param, EKPoint2i point) override;
    void OnMouseMove(EKWindowOperateParam* param, EKPoint2i& point) override;
    void OnMouseWheel(EKWindowOperateParam* param, int16_t delta, EKPoint2i point) override;
    // 37 left, 38 up, 39 right, 40 down pan by a tenth of the view.
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int GetCursorKind() const;

    // Bumped on every change of the view.
    uint64_t GetChangeCount() const { return m_nChangeCount; }

    unsigned char RenderScene(EKViewport* viewport, unsigned char render) override;
    void UpdateProMatrix() override;

protected:
    void UpdateViewImpl() override;

private:
    struct Pose
    {
        double lon = 0.0;
        double lat = 0.0;
        double alt = 0.0;
        double distance = 20000000.0;
        double heading = 0.0;
        double tilt = 0.0;
    };
    enum DragMode { DRAG_NONE, DRAG_PAN, DRAG_TURN };
    enum FlightKind { FLIGHT_TO, FLIGHT_ALONG_LINE, FLIGHT_AROUND };

    double GroundHeight(double lon, double lat) const;
    // The pose a state asks for, the target or eye height placed by the state's mode.
    Pose PoseFromState(const EKCameraState& state) const;
    // Sets the pose (normalised) and rebuilds eye, view and projection.
    void ApplyPose(const Pose& pose);
    // Keeps the eye at least 10 m above the ground by lengthening the distance.
    void KeepAboveGround(Pose& pose) const;
    void StartFlight(const Pose& target);
    // The pieces of UpdateFlight by kind.
    void UpdateFlyTo();
    void UpdateAlongLine();
    void UpdateAround();
    // The eye above the line at the distance travelled.
    void PlaceAlongLine();
    void StartAround(const Pose& centre, bool bClockwise, double distance, int repeatType);
    void EndFlight();
    void BeginMove();
    void BeginDrag(EKPoint2i point, DragMode mode);
    double NowMs() const;

    Pose m_Pose;
    EKVec3d m_vEye;
    EKVec3d m_vForward;
    EKVec3d m_vUp;
    EKMatrix4d m_matOwnView;
    EKGGrid* m_pGGrid = nullptr;
    EKCameraSphereSetting m_Setting;
    uint64_t m_nChangeCount = 0;

    bool m_bFlying = false;
    bool m_bPaused = false;
    FlightKind m_eFlight = FLIGHT_TO;
    Pose m_FlyFrom;
    Pose m_FlyTo;
    double m_dFlyStart = 0.0;
    double m_dFlyDuration = 0.0;
    double m_dPauseStart = 0.0;
    int m_nFlyID = 0;

    // Flight along a line.
    std::unique_ptr<EKFlightPath> m_pPath;
    double m_dTravelled = 0.0;
    double m_dPathHeading = 0.0;
    double m_dAlongHeight = 0.0;
    double m_dAlongHeadingOffset = 0.0;
    double m_dAlongTilt = 0.0;
    double m_dLastStep = 0.0;

    // Orbit.
    bool m_bClockwise = false;
    double m_dAroundHeading = 0.0;
    int m_nAroundTurns = 0;

    DragMode m_eDrag = DRAG_NONE;
    bool m_bDragMoved = false;
    bool m_bGrabbed = false;
    EKVec3d m_vGrab;
    EKPoint2i m_LastPoint;
};

} // namespace EKC
