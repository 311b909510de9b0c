/*
 * Stores coordinates as a list of point vectors and edits them part by part for both open lines
 * and closed rings. When m_bClosedRings is set, a ring's first point is stored again at its end,
 * and the editing methods keep the two equal, mostly by calling Close last. Empty parts are
 * refused or dropped, so part indexes can shift after a deletion. Buffers are left to EKGeoBuffer.
 */
#include "ekgeopartsgeometry.h"

#include <algorithm>

#include "ekgeobuffer.h"

namespace EKC {

EKGeoPartsGeometry::~EKGeoPartsGeometry() = default;

void EKGeoPartsGeometry::Close(std::vector<EKPoint3d>& part) const
{
    // Does nothing to a ring that is already closed, so calling it again is harmless. A lone point
    // equals itself and gets no duplicate.
    if (m_bClosedRings && !part.empty() && part.front() != part.back()) {
        part.push_back(part.front());
    }
}

void EKGeoPartsGeometry::Make(const EKPoint3d* points, int n)
{
    m_parts.clear();
    AddSub(points, n);
}

void EKGeoPartsGeometry::AddSub(const EKPoint3d* points, int n)
{
    if (points == nullptr || n < 1) {
        return;
    }
    std::vector<EKPoint3d> part;
    // The extra slot lets Close append the closing point without reallocating; assign keeps the
    // reserved capacity.
    part.reserve(size_t(n) + (m_bClosedRings ? 1 : 0));
    part.assign(points, points + n);
    AddSub(std::move(part));
}

void EKGeoPartsGeometry::AddSub(std::vector<EKPoint3d>&& points)
{
    if (points.empty()) {
        return;
    }
    Close(points);
    m_parts.push_back(std::move(points));
}

bool EKGeoPartsGeometry::AddPoints(const EKPoint3d* points, int n, int part)
{
    if (points == nullptr || n < 1 || part < 0 || part > GetSubCount()) {
        return false;
    }
    // Equality means one past the last part, so part 0 works on an empty geometry.
    if (part == GetSubCount()) {
        AddSub(points, n);
        return true;
    }
    std::vector<EKPoint3d>& target = m_parts[size_t(part)];
    // New points go before the closing point of a ring.
    if (m_bClosedRings && target.size() > 1 && target.front() == target.back()) {
        target.pop_back();
    }
    target.insert(target.end(), points, points + n);
    Close(target);
    return true;
}

int EKGeoPartsGeometry::GetSubPntCount(int i) const
{
    return IsValidPart(i) ? static_cast<int>(m_parts[size_t(i)].size()) : 0;
}

EKPoint3d* EKGeoPartsGeometry::GetPoints(int i)
{
    // The const overload does the range check; casting its result is valid because this object is
    // not const here.
    return const_cast<EKPoint3d*>(static_cast<const EKGeoPartsGeometry*>(this)->GetPoints(i));
}

const EKPoint3d* EKGeoPartsGeometry::GetPoints(int i) const
{
    return IsValidPart(i) && !m_parts[size_t(i)].empty() ? m_parts[size_t(i)].data() : nullptr;
}

int EKGeoPartsGeometry::GetPointCount() const
{
    size_t count = 0;
    for (const std::vector<EKPoint3d>& part : m_parts) {
        count += part.size();
    }
    return static_cast<int>(count);
}

bool EKGeoPartsGeometry::SetPoint(int part, int i, const EKPoint3d& point)
{
    if (!IsValidPart(part) || i < 0 || i >= GetSubPntCount(part)) {
        return false;
    }
    std::vector<EKPoint3d>& target = m_parts[size_t(part)];
    const size_t last = target.size() - 1;
    // Either end of a ring stands for the same corner, so both copies are written. Changing only
    // one would open the ring.
    if (m_bClosedRings && last > 0 && (size_t(i) == 0 || size_t(i) == last)) {
        target.front() = point;
        target.back() = point;
    } else {
        target[size_t(i)] = point;
    }
    return true;
}

bool EKGeoPartsGeometry::InsertPoint(int part, int i, const EKPoint3d& point)
{
    const int count = GetSubPntCount(part);
    if (!IsValidPart(part) || i < 0 || i > count) {
        return false;
    }
    std::vector<EKPoint3d>& target = m_parts[size_t(part)];
    // Appending P to the ring A B C A turns index 4 into 3, which gives A B C P A.
    if (m_bClosedRings && count > 1 && i == count) {
        --i;
    }
    target.insert(target.begin() + i, point);
    if (m_bClosedRings && i == 0) {
        // A new first point of a ring is also its new closing point.
        target.back() = point;
    }
    // Needed when a one-point ring grows: A with P appended becomes A P, then A P A.
    Close(target);
    return true;
}

bool EKGeoPartsGeometry::DelPoint(int part, int i)
{
    if (!IsValidPart(part) || i < 0 || i >= GetSubPntCount(part)) {
        return false;
    }
    std::vector<EKPoint3d>& target = m_parts[size_t(part)];
    // Cannot wrap below zero, because the index check above has already rejected an empty part.
    const size_t last = target.size() - 1;
    // Deleting either end of A B C A leaves B C, which Close turns into B C B. A ring of just A A
    // becomes empty and is removed below.
    if (m_bClosedRings && last > 0 && (size_t(i) == 0 || size_t(i) == last)) {
        // Removing the first point of a ring also removes its copy at the end.
        target.pop_back();
        target.erase(target.begin());
        Close(target);
    } else {
        target.erase(target.begin() + i);
    }
    if (target.empty()) {
        // Later parts move down by one, so a caller deleting in a loop must not assume the old
        // part indexes.
        m_parts.erase(m_parts.begin() + part);
    }
    return true;
}

void EKGeoPartsGeometry::Reverse()
{
    for (std::vector<EKPoint3d>& part : m_parts) {
        // A closed ring stays closed, since its two end points are equal.
        std::reverse(part.begin(), part.end());
    }
}

EKPoint2d* EKGeoPartsGeometry::GenPoint2ds(int part) const
{
    if (!IsValidPart(part) || m_parts[size_t(part)].empty()) {
        return nullptr;
    }
    const std::vector<EKPoint3d>& source = m_parts[size_t(part)];
    EKPoint2d* points = new EKPoint2d[source.size()];
    for (size_t i = 0; i < source.size(); ++i) {
        points[i] = EKPoint2d(source[i].x, source[i].y);
    }
    return points;
}

EKGeoPolygon3D* EKGeoPartsGeometry::CreateBuffer(double width, unsigned char roundCorners, double arcAngle,
                                                 unsigned char roundEnds, unsigned char keepHeights) const
{
    EKGeoBuffer::Options options;
    // The buffer distance is measured to one side: a width of 10 gives a distance of 5.
    options.distance = width / 2.0;
    options.roundJoins = roundCorners != 0;
    options.roundCaps = roundEnds != 0;
    options.arcAngle = arcAngle;
    options.keepHeights = keepHeights != 0;
    return EKGeoBuffer::Create(*this, options);
}

void EKGeoPartsGeometry::MergeCoordinates(EKGeoBBox& box) const
{
    for (const std::vector<EKPoint3d>& part : m_parts) {
        for (const EKPoint3d& point : part) {
            box.Merge(point);
        }
    }
}

void EKGeoPartsGeometry::Translate(double dx, double dy, double dz)
{
    const EKPoint3d offset(dx, dy, dz);
    for (std::vector<EKPoint3d>& part : m_parts) {
        for (EKPoint3d& point : part) {
            point += offset;
        }
    }
}

void EKGeoPartsGeometry::SetParts(std::vector<std::vector<EKPoint3d>> parts)
{
    m_parts = std::move(parts);
    // Empty parts go first, so the remaining ones move down and keep their order.
    m_parts.erase(std::remove_if(m_parts.begin(), m_parts.end(),
                                 [](const std::vector<EKPoint3d>& part) { return part.empty(); }),
                  m_parts.end());
    for (std::vector<EKPoint3d>& part : m_parts) {
        Close(part);
    }
}

} // namespace EKC
