// EKCamera: the view point of a viewport, base of the engine's globe cameras.
#pragma once

#include <cstdint>

#include "ekaltitudemode.h"
#include "ekcameralookat.h"
#include "ekfrustum.h"
#include "ekpoint.h"
#include "ekqua4d.h"
#include "ekvec.h"

namespace EKC {

class EKViewport;
class EKWindowOperateParam;
class EKOpenVR;

// How the user is steering a camera; the globe cameras add their own values.
enum CameraOperateType : int32_t { CAMERA_OPERATE_NONE = 0 };

// A position and an orientation from which the view matrix is made, with turning and moving,
// projection through the attached viewport, pick rays, pixel lengths, a render time budget and
// plain function callbacks. Most virtual operations are empty here and filled in by the globe
// cameras; among the empty ones StopCamera is what a render window calls when it is deactivated
// and UpdateProMatrix what a viewport calls after its size changed (and NotifyViewport after
// attaching). The other empty ones take their places in alphabetical order. Callbacks receive
// one of two shared contexts: the event context (set by every Set…Func of the event and fly
// callbacks) or the render context (set by SetRenderFunc and SetIntersectFunc).
class EKCamera : public EKFrustum
{
public:
    typedef void (*EventFunc)(uint64_t context);
    typedef void (*FlyFunc)(uint64_t context, int, int);
    typedef unsigned char (*RenderFunc)(uint64_t context, EKCamera* camera, EKViewport* viewport,
                                        unsigned char render);
    typedef double (*IntersectAltitudeFunc)(uint64_t context, double x, double y, double z, AltitudeMode mode);
    typedef double (*IntersectFunc2d)(uint64_t context, double, double);
    typedef unsigned char (*IntersectSegmentFunc)(uint64_t context, const EKVec3d&, const EKVec3d&, EKVec3d&);
    typedef double (*IntersectPointFunc)(uint64_t context, double, double, double, const EKVec3d&, int);
    typedef unsigned char (*IntersectRayFunc)(uint64_t context, const EKVec3d&, const EKVec3d&, EKVec3d&, double&,
                                              int);

    EKCamera();
    ~EKCamera() override;
    EKCamera(const EKCamera&) = default;
    EKCamera& operator=(const EKCamera&) = default;

protected:
    // View matrix from position and orientation; marks the view current.
    void UpdateViewImpl() override;

public:
    // Deactivation hook of the render window.
    virtual void StopCamera();
    virtual void FullExtent();
    virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void PauseFly();
    virtual void ContinueFly();
    virtual void StopFly();
    virtual void OnMouseMove(EKWindowOperateParam* param, EKPoint2i& point);
    virtual void PauseCamera();
    virtual unsigned char RenderScene(EKViewport* viewport, unsigned char render);
    // From the viewport rectangle and the projection and view matrices.
    virtual void UpdatePixelSizeVector();
    virtual void SetCameraLookAt(const EKCameraLookAt& lookAt);
    virtual void Stop();
    virtual void StopInteria(int flag);
    virtual void StopMomentum(int flag);
    // Viewport-changed hook.
    virtual void UpdateProMatrix();
    // Eye altitude (the viewer picks levels of detail with it).
    virtual double GetAltitude();
    virtual unsigned char IsUnderGroundLocked();
    virtual void SetUnderGroundLocked(unsigned char locked);
    virtual unsigned char IsUnderGround();
    virtual double GetAltitudeAboveGroud();
    virtual void OnMouseWheel(EKWindowOperateParam* param, int16_t delta, EKPoint2i point);
    virtual void UpdateCameraPos();
    virtual void OnLButtonDblClk(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnLButtonDown(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnLButtonUp(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnMButtonDown(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnMButtonUp(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnRButtonDblClk(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnRButtonDown(EKWindowOperateParam* param, EKPoint2i point);
    virtual void OnRButtonUp(EKWindowOperateParam* param, EKPoint2i point);
    virtual void UpdateCenterPos();
    virtual void SetCameraOperateType(CameraOperateType type);
    virtual CameraOperateType GetCameraOperateType();
    // Extra height for an eye below ground, growing in steps with the underground depth.
    virtual double GetUndergroundAljustHeight();
    virtual void SetTerrainCollisionTest(unsigned char test);
    virtual unsigned char IsTerrainCollisionTest();
    virtual void UpdateMatrixAndFrustum();
    virtual EKPoint3d ScreenToScene(const EKPoint2i& point);
    virtual EKPoint2i SceneToScreen(const EKPoint3d& point);
    virtual double GetCenterTilt();
    virtual double GetEyeTilt();
    virtual void UpdateViewMatrix();
    virtual void UseTempProMatrix(const EKMatrix4d& projection);

    const EKVec3d& GetPosition() const { return m_vPosition; }
    const EKQua4d& GetOrientation() const { return m_qOrientation; }
    void SetPosition(const EKVec3d& position);
    void SetPosition(double x, double y, double z) { SetPosition(EKVec3d(x, y, z)); }
    void SetOrientation(const EKQua4d& orientation);
    // The camera looks along −Z of its orientation, with +Y up and +X right.
    EKVec3d GetDirection() const { return m_qOrientation * -EKVec3d::UNIT_Z; }
    EKVec3d GetCameraUp() const { return m_qOrientation * EKVec3d::UNIT_Y; }
    EKVec3d GetCameraRight() const { return m_qOrientation * EKVec3d::UNIT_X; }
    const EKVec3d& GetCameraPos() const { return m_vCameraPos; }

    // Turns the shortest way from the current backward axis onto −direction; when the two
    // nearly cancel, half a turn about the camera's up axis. A zero vector is ignored.
    void SetDirection(const EKVec3d& direction);
    void SetDirection(double x, double y, double z) { SetDirection(EKVec3d(x, y, z)); }
    void LookAt(const EKVec3d& target) { SetDirection(target - m_vPosition); }
    void LookAt(double x, double y, double z) { LookAt(EKVec3d(x, y, z)); }
    void Move(const EKVec3d& offset);
    // The offset is in the camera's own axes.
    void MoveRelative(const EKVec3d& offset);
    void Rotate(const EKQua4d& rotation);
    void Rotate(const EKVec3d& axis, double angle);
    void Pitch(double angle);
    void Roll(double angle);
    // About the fixed yaw axis when yaw is fixed, else about the camera's own up axis.
    void Yaw(double angle);

    // Distance from the eye: length of the point in view space (the camera's view, or the given one).
    double GetDistFromEye(const EKVec3d& point, const EKMatrix4d* view = nullptr);
    // World to viewport pixels (bottom-up, depth 0..1) and back. Only the first form passes its
    // flag on; the others always project with the viewport origin at the bottom.
    EKVec3d Project(const EKVec3d& point, unsigned char fromTop);
    EKVec3d Project(const EKVec3d& point, const EKMatrix4d& view, unsigned char fromTop);
    EKVec3d UnProject(const EKVec3d& point, unsigned char fromTop);
    EKVec3d UnProject(const EKVec3d& point, const EKMatrix4d& view, unsigned char fromTop);
    // The pick ray through a viewport pixel (bottom-up): its points at depth 0 and 1.
    void GetRay(const EKPoint2i& point, EKVec3d& nearPoint, EKVec3d& farPoint);
    void GetRay(const EKPoint2i& point, const EKMatrix4d& view, EKVec3d& nearPoint, EKVec3d& farPoint);
    // World length of one pixel sideways at the point.
    double GetRealLenOfOnePixel(const EKVec3d& point);
    double GetRealLenOfOnePixel(const EKVec3d& point, const EKMatrix4d& view);
    // World length per pixel of the screen offset at the point; 0 for a zero offset.
    double GetRealLenOfOnePixel(const EKVec3d& point, const EKVec3d& screenOffset);
    // World length of count steps of the screen direction at the point.
    double GetRealLenOfPixels(const EKVec3d& point, const EKVec3d& screenDirection, int count);

    // Starts the render time budget.
    void BeginRender();
    // True once more than 1000 / render rate milliseconds have passed since BeginRender.
    unsigned char IsRenderTimeout();
    // Compares the elapsed milliseconds with the render rate itself; the limit is not used.
    unsigned char IsRenderTimeout(float limit);

    // Calls intersection callback 1; 0.0 when it is not set.
    double IntersectAltitude(double x, double y, double z, AltitudeMode mode);
    void SendFlyOver(int a, int b);
    void SendPauseFly(int a, int b);
    void SetCameraBeginMoveFunc(EventFunc func, uint64_t context);
    void SetCameraBeginStopFunc(EventFunc func, uint64_t context);
    void SetBeforeSceneRenderFunc(EventFunc func, uint64_t context);
    void SetFlyOverFunc(FlyFunc func, uint64_t context);
    void SetStopFlyFunc(FlyFunc func, uint64_t context);
    void SetPauseFlyFunc(FlyFunc func, uint64_t context);
    void SetRenderFunc(RenderFunc func, uint64_t context);
    // Callback 1 serves IntersectAltitude; the others serve the globe cameras.
    void SetIntersectFunc(IntersectAltitudeFunc func1, IntersectFunc2d func2, IntersectFunc2d func3,
                          IntersectSegmentFunc func4, IntersectPointFunc func5, IntersectRayFunc func6,
                          uint64_t context);

    // Stores the viewport (not owned), then calls the viewport-changed hook.
    void NotifyViewport(EKViewport* viewport);
    EKViewport* GetViewport() const { return m_pViewport; }
    const EKVec4d& GetPixelSizeVector() const { return m_vPixelSizeVector; }
    const EKCameraLookAt& GetCameraLookAt() const { return m_lookAt; }
    unsigned char IsCameraChanged() const { return m_bChanged; }

    unsigned char IsLastFrameMoveing() const { return m_bLastFrameMoving; }
    void SetLastFrameMoveing(unsigned char moving) { m_bLastFrameMoving = moving; }
    unsigned char IsLookUpSkyEnabled() const { return m_bLookUpSky; }
    void SetLookUpSkyEnabled(unsigned char enabled) { m_bLookUpSky = enabled; }
    unsigned char IsFrusProMode() const { return m_bFrusProMode; }
    void SetFrusProMode(unsigned char mode) { m_bFrusProMode = mode; }
    double GetWalkEyeHeight() const { return m_dWalkEyeHeight; }
    void SetWalkEyeHeight(double height) { m_dWalkEyeHeight = height; }
    double GetWalkJumpHeight() const { return m_dWalkJumpHeight; }
    void SetWalkJumpHeight(double height) { m_dWalkJumpHeight = height; }
    double GetWalkCrossHeight() const { return m_dWalkCrossHeight; }
    void SetWalkCrossHeight(double height) { m_dWalkCrossHeight = height; }
    EKOpenVR* GetOpenVR() const { return m_pOpenVR; }
    void SetOpenVR(EKOpenVR* openVR) { m_pOpenVR = openVR; }

protected:
    // The attached viewport's (left, bottom, width, height); zero when detached.
    EKVec4d ViewportRect() const;

    uint64_t m_nEventContext = 0;
    EventFunc m_pBeginMoveFunc = nullptr;
    EventFunc m_pBeginStopFunc = nullptr;
    EventFunc m_pBeforeSceneRenderFunc = nullptr;
    uint64_t m_nRenderContext = 0;
    RenderFunc m_pRenderFunc = nullptr;
    IntersectFunc2d m_pIntersectFunc2 = nullptr;
    IntersectFunc2d m_pIntersectFunc3 = nullptr;
    IntersectAltitudeFunc m_pIntersectFunc1 = nullptr;
    IntersectSegmentFunc m_pIntersectFunc4 = nullptr;
    IntersectPointFunc m_pIntersectFunc5 = nullptr;
    IntersectRayFunc m_pIntersectFunc6 = nullptr;
    FlyFunc m_pFlyOverFunc = nullptr;
    FlyFunc m_pStopFlyFunc = nullptr;
    FlyFunc m_pPauseFlyFunc = nullptr;
    // Set by the globe cameras; no setter here.
    double m_dUndergroundDepth = 0.0;
    EKCameraLookAt m_lookAt;
    unsigned char m_bLastFrameMoving = 0;
    unsigned char m_bUnderGroundLocked = 1;
    unsigned char m_bLookUpSky = 0;
    EKViewport* m_pViewport = nullptr;
    CameraOperateType m_eOperateType = CAMERA_OPERATE_NONE;
    unsigned char m_bTerrainCollisionTest = 1;
    EKVec4d m_vPixelSizeVector;
    uint64_t m_nRenderStart = 0;
    float m_fRenderRate = 1.0f;
    EKVec3d m_vCameraPos;
    double m_dEyeTilt = 0.0;
    double m_dCenterTilt = 0.0;
    int32_t m_nCameraMode = 3;
    double m_dWalkEyeHeight = 1.5;
    double m_dWalkParam = 0.5;
    double m_dWalkJumpHeight = 1.5;
    double m_dWalkCrossHeight = 0.5;
    EKOpenVR* m_pOpenVR = nullptr;
    unsigned char m_bFrusProMode = 0;
    EKVec3d m_vPosition;
    EKQua4d m_qOrientation;
    unsigned char m_bYawFixed = 0;
    EKVec3d m_vYawFixedAxis;
};

} // namespace EKC
