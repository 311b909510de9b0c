// EKFrustum: a viewing volume with its projection, view and world matrices and culling tests.
#pragma once

#include <cstdint>
#include <vector>

#include "ekbbox.h"
#include "ekbsphere.h"
#include "ekmatrix4d.h"
#include "ekplane.h"
#include "ekvec.h"

namespace EKC {

// Projection parameters, matrices and the six inward-facing clipping planes derived from
// world × view × projection. The planes are stored as bottom, far, right, left, near, top.
// Changing a parameter recomputes nothing; the owner (the camera) rebuilds the projection and
// calls UpdateFrustum. The view starts out of date, so the first GetViewMatrix of a camera
// builds it.
class EKFrustum
{
public:
    enum PlaneIndex { PLANE_BOTTOM = 0, PLANE_FAR, PLANE_RIGHT, PLANE_LEFT, PLANE_NEAR, PLANE_TOP, PLANE_COUNT };

    EKFrustum();
    virtual ~EKFrustum();
    EKFrustum(const EKFrustum&) = default;
    EKFrustum& operator=(const EKFrustum&) = default;

    // Recomputes the planes from world × view × projection.
    virtual void UpdateFrustum();
    // Brings the view up to date first.
    virtual const EKMatrix4d& GetViewMatrix();
    virtual const EKMatrix4d& GetWorldMatrix();
    virtual const EKMatrix4d& GetProjectionMatrix() const;
    virtual EKMatrix4d* GetProjectionMatrixP();
    // The first of the six clipping planes.
    virtual const EKPlane* GetFrustumPlanes();
    // Widens the scene range by a minimum and a maximum point.
    virtual void UpdateSceneRange(const EKVec3d& minimum, const EKVec3d& maximum);
    virtual bool IsViewOutOfDate() const;

protected:
    virtual void InvalidateView();
    // Calls UpdateViewImpl when the view is out of date.
    virtual void UpdateView();
    // Builds the view matrix; the frustum itself has none to build.
    virtual void UpdateViewImpl();

public:
    void SetProjectionMatrix(const EKMatrix4d& projection);
    // Also marks the view current.
    void SetViewMatrix(const EKMatrix4d& view);
    // The planes of the given combined matrix.
    void ComputeFrustum(const EKMatrix4d& combined);

    // Perspective matrix of the window (l, t, r, b) at the near distance.
    static EKMatrix4d ComputeProMatrix(double left, double top, double right, double bottom, double nearDist,
                                       double farDist);
    // Symmetric perspective: top = tan(fov / 2) × near, right = top × aspect.
    static EKMatrix4d ComputeProMatrix(double aspect, double fov, double nearDist, double farDist);

    // Inside or on all six planes.
    unsigned char Contains(const EKVec3d& point) const;
    // False only when the box lies wholly behind one plane; straddling boxes count as contained.
    unsigned char Contains(const EKBBox& box) const;
    // False only when the centre lies more than the radius behind one plane.
    unsigned char Contains(const EKBSphere& sphere) const;
    // At least one point inside; false for an empty list.
    unsigned char Contains(const std::vector<EKVec3d>& points) const;
    // Strictly in front of every plane by more than the radius.
    unsigned char ContainsAllOf(const EKBSphere& sphere) const;
    unsigned char ContainsAllOf(const std::vector<EKVec3d>& points) const;
    unsigned char containsAllOf(const EKBBox& box) const;
    // Contains(point) against the second plane set when useSecondSet is set.
    unsigned char ContainsPoint(const EKVec3d& point, unsigned char useSecondSet) const;
    // False only when all eight corners lie behind one plane.
    unsigned char IsVisible(const EKBBox& box) const;
    // Where the ray from origin along direction crosses a plane at a point inside all the others.
    // t and hit hold the values of the last plane tried; with limited set, crossings beyond
    // limit are skipped.
    unsigned char IntersectWithLine(const EKVec3d& origin, const EKVec3d& direction, double& t, EKVec3d& hit,
                                    unsigned char limited, double limit) const;
    // Copies the clipping planes into the second set.
    void RestorePalnes();

    EKVec3d GetSceneMax() const { return m_vSceneMax; }
    EKVec3d GetSceneMin() const { return m_vSceneMin; }
    // (100, 100, 100) while the range is empty, else the largest magnitude per axis.
    EKVec3d GetSceneMaxDim() const;

    double GetFov() const { return m_dFov; }
    void SetFov(double fov) { m_dFov = fov; }
    double GetNearDist() const { return m_dNearDist; }
    void setNearDist(double nearDist) { m_dNearDist = nearDist; }
    double GetFarDist() const { return m_dFarDist; }
    void setFarDist(double farDist) { m_dFarDist = farDist; }
    double GetAspect() const { return m_dAspect; }
    void SetAspect(double aspect) { m_dAspect = aspect; }
    double GetUserFarDist() const { return m_dUserFarDist; }
    void SetUserFarDist(double farDist) { m_dUserFarDist = farDist; }
    double GetUserNearDist() const { return m_dUserNearDist; }
    void SetUserNearDist(double nearDist) { m_dUserNearDist = nearDist; }
    void SetUserFarNearRatio(double ratio) { m_dUserFarNearRatio = ratio; }
    double GetLeft() const { return m_dLeft; }
    void SetLeft(double left) { m_dLeft = left; }
    double GetRight() const { return m_dRight; }
    void SetRight(double right) { m_dRight = right; }
    double GetBottom() const { return m_dBottom; }
    void SetBottom(double bottom) { m_dBottom = bottom; }
    double GetTop() const { return m_dTop; }
    void SetTop(double top) { m_dTop = top; }

protected:
    static unsigned char InsideAll(const EKPlane* planes, const EKVec3d& point);

    // Mode and the three spare matrices are kept for the derived cameras; the frustum reads none.
    int32_t m_nMode = 1;
    double m_dFov = 0.5235987755982988;
    double m_dNearDist = 0.0;
    double m_dFarDist = 0.0;
    double m_dAspect = 0.0;
    double m_dUserFarDist = -1.0;
    double m_dUserNearDist = -1.0;
    double m_dUserFarNearRatio = -1.0;
    double m_dLeft = 0.0;
    double m_dRight = 0.0;
    double m_dBottom = 0.0;
    double m_dTop = 0.0;
    EKMatrix4d m_matProjection = EKMatrix4d::ZERO;
    EKMatrix4d m_matView = EKMatrix4d::ZERO;
    EKMatrix4d m_matWorld;
    EKMatrix4d m_matSpare[3];
    // Read by the camera's IsCameraChanged.
    unsigned char m_bChanged = 1;
    EKPlane m_planes[PLANE_COUNT];
    EKPlane m_planesSecond[PLANE_COUNT];
    EKVec3d m_vSceneMax;
    EKVec3d m_vSceneMin;
    EKVec3d m_vSceneExtent;
    unsigned char m_bSceneRangeEmpty = 1;
    unsigned char m_bViewOutOfDate = 1;
};

} // namespace EKC
