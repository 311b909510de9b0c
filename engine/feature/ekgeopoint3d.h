// EKGeoPoint3D and EKGeoMarker: single positions.
#pragma once

#include "ekgeometry.h"

namespace EKC {

class EKGeoPolygon3D;

// A point (type 300): longitude, latitude and height (or projected x, y, z).
class EKGeoPoint3D : public EKGeometry
{
public:
    EKGeoPoint3D() = default;
    EKGeoPoint3D(double x, double y, double z) : m_point(x, y, z) {}
    EKGeoPoint3D(const EKGeoPoint3D&) = default;
    ~EKGeoPoint3D() override;

    int GetType() const override { return GEO_POINT; }
    EKGeometry* Clone() const override { return new EKGeoPoint3D(*this); }

    double GetX() const { return m_point.x; }
    double GetY() const { return m_point.y; }
    double GetZ() const { return m_point.z; }
    void SetX(double x) { m_point.x = x; }
    void SetY(double y) { m_point.y = y; }
    void SetZ(double z) { m_point.z = z; }

    using EKGeometry::SetPosition;
    void SetPosition(double x, double y, double z) override { m_point.SetValue(x, y, z); }
    EKPoint3d GetPosition() const override { return m_point; }

    // A circle of radius metres around the point, each arc segment spanning arcAngle degrees;
    // a new polygon (altitude mode 0) or null. keepHeights gives the circle the point's height
    // and altitude mode.
    EKGeoPolygon3D* CreateBuffer(double radius, double arcAngle, bool keepHeights) const;

protected:
    void MergeCoordinates(EKGeoBBox& box) const override { box.Merge(m_point); }
    void Translate(double dx, double dy, double dz) override { m_point += EKPoint3d(dx, dy, dz); }

private:
    EKPoint3d m_point;
};

// A marker (type 301): a point with a caption text.
class EKGeoMarker : public EKGeoPoint3D
{
public:
    EKGeoMarker() = default;
    EKGeoMarker(const EKGeoMarker&) = default;
    ~EKGeoMarker() override;

    int GetType() const override { return GEO_MARKER; }
    EKGeometry* Clone() const override { return new EKGeoMarker(*this); }

    const EKString& GetText() const { return m_strText; }
    void SetText(const EKString& text) { m_strText = text; }

private:
    EKString m_strText;
};

} // namespace EKC
