// EKGeoEntity: the base of geometries placed as a whole (models, animations).
#pragma once

#include "ekgeometry.h"

namespace EKC {

// Something with its own coordinates (its box, metres east, north and up) placed at a
// position (longitude, latitude, height): scale, rotation in degrees, anchor, an offset in
// metres, the model file and the projected/geographic placement of its file. A new entity has
// scale 1, rotations 0 and align 0.
class EKGeoEntity : public EKGeometry
{
public:
    // Which point of the box sits at the position.
    enum Align { ALIGN_BOTTOM_CENTER = 0, ALIGN_CENTER = 1, ALIGN_TOP_CENTER = 2 };

    ~EKGeoEntity() override;

    using EKGeometry::SetPosition;
    void SetPosition(double x, double y, double z) override { m_position.SetValue(x, y, z); }
    EKPoint3d GetPosition() const override { return m_position; }
    void SetPositionX(double x) { m_position.x = x; }
    void SetPositionY(double y) { m_position.y = y; }
    void SetPositionZ(double z) { m_position.z = z; }
    double GetPositionZ() const { return m_position.z; }

    // Shift of the box from the position in metres (east, north, up), applied when used.
    void SetOffsetMeters(const EKPoint3d& offset, bool use)
    {
        m_offsetMeters = offset;
        m_bOffsetUsed = use;
    }
    const EKPoint3d& GetOffsetMeters() const { return m_offsetMeters; }
    bool IsOffsetMetersUsed() const { return m_bOffsetUsed; }

    double GetRotateX() const { return m_rotation.x; }
    double GetRotateY() const { return m_rotation.y; }
    double GetRotateZ() const { return m_rotation.z; }
    void SetRotateX(double degrees) { m_rotation.x = degrees; }
    void SetRotateY(double degrees) { m_rotation.y = degrees; }
    void SetRotateZ(double degrees) { m_rotation.z = degrees; }
    EKPoint3d GetRotation() const override { return m_rotation; }

    double GetScaleX() const { return m_scale.x; }
    double GetScaleY() const { return m_scale.y; }
    double GetScaleZ() const { return m_scale.z; }
    void SetScaleX(double scale) { m_scale.x = scale; }
    void SetScaleY(double scale) { m_scale.y = scale; }
    void SetScaleZ(double scale) { m_scale.z = scale; }
    void SetScale(double scale) { m_scale.SetValue(scale, scale, scale); }
    void SetScale(const EKPoint3d& scale) { m_scale = scale; }
    EKPoint3d GetScale() const override { return m_scale; }

    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }

    const EKString& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const EKString& path) { m_strFilePath = path; }

    // Placement stored with a model file: its origin in projected coordinates, the same place
    // in degrees, the offset of the vertices' centre from that origin, and whether these hold.
    const EKPoint3d& GetProCoordPos() const { return m_proCoordPos; }
    void SetProCoordPos(const EKPoint3d& position) { m_proCoordPos = position; }
    const EKPoint3d& GetGeoCoordPos() const { return m_geoCoordPos; }
    void SetGeoCoordPos(const EKPoint3d& position) { m_geoCoordPos = position; }
    const EKPoint3d& GetGCMOffsetMeters() const { return m_gcmOffsetMeters; }
    void SetGCMOffsetMeters(const EKPoint3d& offset) { m_gcmOffsetMeters = offset; }
    bool IsCoordInfoValid() const { return m_bCoordInfoValid; }
    void SetCoordInfoValid(bool valid) { m_bCoordInfoValid = valid; }

    // Origin of the entity's own coordinates.
    const EKPoint3d& GetOrg() const { return m_org; }
    void SetOrg(double x, double y, double z) { m_org.SetValue(x, y, z); }

    // Longitude, latitude and height of the bottom centre of the placed box on a sphere of
    // the radius (the position, moved by the offset, when the box is empty).
    EKPoint3d ComputeBottomCenterPos(double radius) const;

protected:
    EKGeoEntity() = default;
    EKGeoEntity(const EKGeoEntity&) = default;

    void MergeCoordinates(EKGeoBBox& box) const override;
    void Translate(double dx, double dy, double dz) override { m_position += EKPoint3d(dx, dy, dz); }

private:
    // A point of the box in metres from the position, after anchor, scale and offset (the
    // rotation is left out: bounds of a turned model are those of the unturned one).
    EKPoint3d PlaceBoxPoint(const EKPoint3d& boxPoint) const;
    EKPoint3d ToGeographic(const EKPoint3d& metres, double radius) const;

    EKPoint3d m_position;
    EKPoint3d m_offsetMeters;
    bool m_bOffsetUsed = false;
    EKPoint3d m_rotation;
    EKPoint3d m_scale{1.0, 1.0, 1.0};
    int m_nAlign = ALIGN_BOTTOM_CENTER;
    EKString m_strFilePath;
    EKPoint3d m_proCoordPos;
    EKPoint3d m_geoCoordPos;
    EKPoint3d m_gcmOffsetMeters;
    bool m_bCoordInfoValid = false;
    EKPoint3d m_org;
};

} // namespace EKC
