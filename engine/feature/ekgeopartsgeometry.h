// EKGeoPartsGeometry: the common base of polylines and polygons.
#pragma once

#include <vector>

#include "ekgeometry.h"

namespace EKC {

class EKGeoPolygon3D;

// Coordinates held as parts (polyline) or rings (polygon). Rings are stored closed: a ring
// whose last point differs from its first gets the first point appended, and point counts
// include that closing point. Part and point indexes out of range change nothing.
class EKGeoPartsGeometry : public EKGeometry
{
public:
    ~EKGeoPartsGeometry() override;

    // Replaces every part with one part of n points.
    void Make(const EKPoint3d* points, int n);
    // Appends a part of n points (nothing for n < 1).
    void AddSub(const EKPoint3d* points, int n);
    // The same, adopting the vector's storage (room for a ring's closing point avoids a copy).
    void AddSub(std::vector<EKPoint3d>&& points);
    // Appends n points to a part; part equal to GetSubCount() starts a new part. False when
    // the part does not exist or there is nothing to add.
    bool AddPoints(const EKPoint3d* points, int n, int part = 0);

    int GetSubCount() const { return static_cast<int>(m_parts.size()); }
    // Points of part i; 0 when there is no such part.
    int GetSubPntCount(int i) const;
    // Points of part i for reading and changing in place; null when there is no such part.
    EKPoint3d* GetPoints(int i);
    const EKPoint3d* GetPoints(int i) const;
    // Points of every part.
    int GetPointCount() const;

    // Replaces point i of a part; the closing point of a ring follows its first point.
    bool SetPoint(int part, int i, const EKPoint3d& point);
    // Inserts a point before point i of a part (i equal to the count appends; a ring's new
    // point then goes before its closing point).
    bool InsertPoint(int part, int i, const EKPoint3d& point);
    // Removes point i of a part; a ring stays closed and a part left empty is removed.
    bool DelPoint(int part, int i);
    // Reverses the point order of every part.
    void Reverse();
    // The x and y of part i as a new[] array the caller frees with delete[]; null when the
    // part does not exist or is empty.
    EKPoint2d* GenPoint2ds(int part) const;

    // The area within width / 2 metres: round or mitred corners, round or flat line ends (a
    // polygon has none), each arc segment spanning arcAngle degrees; a new polygon (altitude
    // mode 0) or null. keepHeights gives it the mean height and the altitude mode of this.
    EKGeoPolygon3D* CreateBuffer(double width, unsigned char roundCorners, double arcAngle,
                                 unsigned char roundEnds, unsigned char keepHeights) const;

protected:
    explicit EKGeoPartsGeometry(bool closedRings) : m_bClosedRings(closedRings) {}
    EKGeoPartsGeometry(const EKGeoPartsGeometry&) = default;

    void MergeCoordinates(EKGeoBBox& box) const override;
    void Translate(double dx, double dy, double dz) override;

    const std::vector<std::vector<EKPoint3d>>& GetParts() const { return m_parts; }
    // Replaces every part; rings are closed.
    void SetParts(std::vector<std::vector<EKPoint3d>> parts);

private:
    void Close(std::vector<EKPoint3d>& part) const;
    bool IsValidPart(int part) const { return part >= 0 && part < GetSubCount(); }

    bool m_bClosedRings;
    std::vector<std::vector<EKPoint3d>> m_parts;
};

} // namespace EKC
