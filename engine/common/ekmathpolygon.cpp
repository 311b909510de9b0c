// EKMath: polygon triangulation, clipping and point/line/polygon tests (x and y only).
#include "ekmath.h"

#include <algorithm>
#include <cmath>

namespace EKC {

namespace {

// z of (b − a) × (c − a).
inline double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    // Positive when c lies left of the direction a to b, negative on the right, zero on the line:
    // a = (0, 0), b = (1, 0), c = (0, 1) gives 1.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

template <typename P>
inline double Cross(const P& a, const P& b, const P& c)
{
    return Cross(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Point on segment a–b: exactly collinear and inside its box, or within tolerance of it.
template <typename P>
bool OnSegment(const P& p, const P& a, const P& b, double tolerance)
{
    // The box check matters because points beyond either end are collinear too. This exact test
    // comes first, so a point on the segment is accepted even with a tolerance of 0.
    if (Cross(a, b, p) == 0.0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
        p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y)) {
        return true;
    }
    // Written as a negated comparison so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!(tolerance > 0.0)) {
        return false;
    }
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    // A zero-length segment leaves t at 0, which avoids dividing by zero and measures the distance
    // to a. Clamping does the same for points past an end: for a = (0, 0), b = (4, 0), p = (5, 0),
    // t is 1.25, cut to 1, and the distance is 1.
    if (len2 > 0.0) {
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    }
    const double ex = p.x - (a.x + t * dx);
    const double ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey <= tolerance * tolerance;
}

inline int Sign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// Segments p1–p2 and q1–q2 share a point; with properOnly only a crossing inside both counts.
template <typename P>
bool SegmentsMeet(const P& p1, const P& p2, const P& q1, const P& q2, bool properOnly)
{
    const int d1 = Sign(Cross(q1, q2, p1));
    const int d2 = Sign(Cross(q1, q2, p2));
    const int d3 = Sign(Cross(p1, p2, q1));
    const int d4 = Sign(Cross(p1, p2, q2));
    // Each product is negative only if the end points lie strictly on opposite sides of the other
    // segment. Multiplying signs instead of the raw cross products keeps tiny values from
    // underflowing to 0.
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    if (properOnly) {
        return false;
    }
    // What remains is touching: an end point of one segment lies on the other. Collinear segments
    // that overlap are caught here as well, since at least one end point then lies within the
    // other segment.
    return (d1 == 0 && OnSegment(p1, q1, q2, 0.0)) || (d2 == 0 && OnSegment(p2, q1, q2, 0.0)) ||
           (d3 == 0 && OnSegment(q1, p1, p2, 0.0)) || (d4 == 0 && OnSegment(q2, p1, p2, 0.0));
}

// Number of ring points once a repeated first point at the end is left out.
template <typename P>
int OpenCount(const P* points, int count)
{
    if (points == nullptr || count <= 0) {
        return 0;
    }
    // Only one repeat is removed and the comparison is exact; a square given as five points counts
    // 4. A single point is kept, although it equals itself.
    if (count > 1 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y) {
        return count - 1;
    }
    return count;
}

// Every edge of a ring, closing edge included.
template <typename P, typename F>
bool AnyRingEdge(const P* points, int count, F&& f)
{
    const int n = OpenCount(points, count);
    for (int i = 0; i < n; ++i) {
        // The modulo joins the last point to the first. A ring of one point yields one zero-length
        // edge, and an empty or null ring yields none, so the result is false.
        if (f(points[i], points[(i + 1) % n])) {
            return true;
        }
    }
    return false;
}

// Shoelace sum taken relative to the first point, so small rings far from the origin (degrees
// around 116, 39) keep their precision.
template <typename P>
double SignedArea(const P* points, int n)
{
    // Adds the doubled areas of the triangles fanned out from point 0; counter-clockwise rings
    // come out positive. The unit square gives (1 + 1) × 0.5 = 1. At least one point is required,
    // because points[0] is read unconditionally.
    double s = 0.0;
    const double x0 = points[0].x;
    const double y0 = points[0].y;
    for (int i = 1; i + 1 < n; ++i) {
        s += Cross(x0, y0, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
    return s * 0.5;
}

// Even-odd crossing test of one ring, plus the boundary test.
template <typename P>
void RingTest(const P& p, const P* ring, int count, double tolerance, bool& onEdge, bool& inside)
{
    // Both flags belong to the caller and carry over from ring to ring: inside is toggled, not
    // set, so a point within an outer ring and also within a hole is toggled twice and ends up
    // outside.
    const int n = OpenCount(ring, count);
    for (int i = 0; i < n && !onEdge; ++i) {
        const P& a = ring[i];
        const P& b = ring[(i + 1) % n];
        if (OnSegment(p, a, b, tolerance)) {
            onEdge = true;
            return;
        }
        // The strict comparison on both ends counts a corner at the height of p for just one of
        // two edges passing through it, and it skips horizontal edges, so the division is never by
        // zero. For a = (4, 0), b = (0, 4), p = (1, 1), the edge is met at x = 3, right of p, and
        // inside flips.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
}

template <typename P>
EKRect2d BoundsOf(const P* points, int count)
{
    // Starting from the first point instead of an empty rectangle means that count must be at
    // least 1; both callers check this beforehand.
    EKRect2d r(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        r.Union(EKPoint2d(points[i].x, points[i].y));
    }
    return r;
}

// Ear clipping: ring lists the corners not yet cut, and each step removes one, usually emitting a
// triangle. The output holds triples of indexes into the caller's points. On success the array
// comes from new[] and belongs to the caller; on failure it is null with a count of 0.
template <typename Index>
bool Triangulate(const EKPoint3d* points, int count, Index*& indexes, int& indexCount, int maxPoints)
{
    indexes = nullptr;
    indexCount = 0;
    const int n = OpenCount(points, count);
    // The upper limit keeps the largest index, n - 1, within the range of Index.
    if (n < 3 || n > maxPoints) {
        return false;
    }
    // Work counter-clockwise so convex corners have a positive cross product.
    std::vector<int> ring(n);
    const bool ccw = SignedArea(points, n) >= 0.0;
    for (int i = 0; i < n; ++i) {
        // A clockwise ring is walked backwards, 3, 2, 1, 0 for four points, yet the stored values
        // still refer to the original order.
        ring[i] = ccw ? i : n - 1 - i;
    }
    std::vector<Index> out;
    // Each triangle uses up one corner and the last one uses three, so there are at most n - 2.
    out.reserve(3 * size_t(n - 2));
    auto pt = [&](int i) -> const EKPoint3d& { return points[ring[i]]; };
    // Every corner strictly convex: the clipping below would cut the first corner each time, a
    // fan around the last one; large convex rings (circles) are common and get it directly.
    bool convex = true;
    // A single collinear or repeated corner gives 0 and sends the ring to the general loop.
    for (int i = 0; i < n && convex; ++i)
        convex = Cross(pt((i + n - 1) % n), pt(i), pt((i + 1) % n)) > 0.0;
    if (convex) {
        // Leaves the last three corners to the final step below. With n = 5 this emits (4, 0, 1)
        // and (4, 1, 2), and the remaining ring 2, 3, 4 becomes the third triangle.
        for (int i = 0; i + 3 < n; ++i) {
            out.push_back(Index(ring[n - 1]));
            out.push_back(Index(ring[i]));
            out.push_back(Index(ring[i + 1]));
        }
        ring.erase(ring.begin(), ring.end() - 3);
    }
    // Every pass erases exactly one corner, whether cut or dropped, so the loop ends after at most
    // n - 3 passes.
    while (ring.size() > 3) {
        const int m = int(ring.size());
        int ear = -1;
        int degenerate = -1;
        for (int i = 0; i < m && ear < 0; ++i) {
            const int ip = (i + m - 1) % m;
            const int in = (i + 1) % m;
            const double c = Cross(pt(ip), pt(i), pt(in));
            // Flat corners are only remembered here. They are dropped when no ear is found, so a
            // point on a straight side stays available as a triangle corner for as long as
            // possible.
            if (c == 0.0) {
                if (degenerate < 0) {
                    degenerate = i;
                }
                continue;
            }
            // At a reflex corner the triangle would lie outside the ring.
            if (c < 0.0) {
                continue;
            }
            bool blocked = false;
            for (int j = 0; j < m && !blocked; ++j) {
                if (j == ip || j == i || j == in) {
                    continue;
                }
                const EKPoint3d& q = pt(j);
                // A point inside or on the candidate triangle blocks it (unless it repeats a corner).
                if ((q.x == pt(ip).x && q.y == pt(ip).y) || (q.x == pt(i).x && q.y == pt(i).y) ||
                    (q.x == pt(in).x && q.y == pt(in).y)) {
                    // A repeated point has a zero cross product against two sides and would pass
                    // the test below, blocking the ear where a ring touches itself.
                    continue;
                }
                blocked = Cross(pt(ip), pt(i), q) >= 0.0 && Cross(pt(i), pt(in), q) >= 0.0 &&
                          Cross(pt(in), pt(ip), q) >= 0.0;
            }
            if (!blocked) {
                ear = i;
            }
        }
        if (ear < 0) {
            if (degenerate >= 0) {
                // A corner on a straight line adds no area: drop it.
                ring.erase(ring.begin() + degenerate);
                continue;
            }
            // Self-touching or numerically awkward ring: cut the first convex corner anyway.
            ear = 0;
        }
        const int ip = (ear + m - 1) % m;
        const int in = (ear + 1) % m;
        out.push_back(Index(ring[ip]));
        out.push_back(Index(ring[ear]));
        out.push_back(Index(ring[in]));
        ring.erase(ring.begin() + ear);
    }
    // A flat remainder is left out. For points all on one line, such as (0, 0), (1, 0), (2, 0),
    // nothing has been emitted and the result is false.
    if (Cross(pt(0), pt(1), pt(2)) != 0.0) {
        out.push_back(Index(ring[0]));
        out.push_back(Index(ring[1]));
        out.push_back(Index(ring[2]));
    }
    if (out.empty()) {
        return false;
    }
    indexes = new Index[out.size()];
    std::copy(out.begin(), out.end(), indexes);
    indexCount = int(out.size());
    return true;
}

} // namespace

bool EKMath::PolygonTriangulate(const EKPoint3d* points, int count, uint16_t*& indexes, int& indexCount)
{
    // With 65535 points the highest index is 65534, which fits 16 bits.
    return Triangulate(points, count, indexes, indexCount, 65535);
}

bool EKMath::PolygonTriangulate(const EKPoint3d* points, int count, uint32_t*& indexes, int& indexCount)
{
    return Triangulate(points, count, indexes, indexCount, std::numeric_limits<int>::max());
}

// Sutherland-Hodgman clipping: the subject is cut by the line through each clip edge in turn, and
// each cut works on what the previous one left. The clip ring therefore has to be convex for the
// result to be the intersection. The optional 3D points and normals run parallel to subject and
// need an entry for each of its points.
int EKMath::PolygonClip(const EKPoint2d* subject, int subjectCount, const EKPoint2d* clip, int clipCount,
                        std::vector<EKPoint2d>& outPoints, const EKVec3d* subjectPoints3d,
                        const EKVec3d* subjectNormals, std::vector<EKVec3d>& outPoints3d,
                        std::vector<EKVec3d>& outNormals)
{
    outPoints.clear();
    outPoints3d.clear();
    outNormals.clear();
    const int ns = OpenCount(subject, subjectCount);
    const int nc = OpenCount(clip, clipCount);
    if (ns < 3 || nc < 3) {
        return 0;
    }
    // Makes the inner side positive for either direction of the clip ring. A clip ring without
    // area has no inner side, so nothing is returned.
    const double orientation = SignedArea(clip, nc) > 0.0 ? 1.0 : (SignedArea(clip, nc) < 0.0 ? -1.0 : 0.0);
    if (orientation == 0.0) {
        return 0;
    }
    struct Corner
    {
        EKPoint2d uv;
        EKVec3d point;
        EKVec3d normal;
    };
    std::vector<Corner> current(ns);
    for (int i = 0; i < ns; ++i) {
        current[i].uv = subject[i];
        // Without this array the default values are carried through the cuts and then left out of
        // the output.
        if (subjectPoints3d) {
            current[i].point = subjectPoints3d[i];
        }
        if (subjectNormals) {
            current[i].normal = subjectNormals[i];
        }
    }
    std::vector<Corner> next;
    for (int e = 0; e < nc && !current.empty(); ++e) {
        const EKPoint2d& a = clip[e];
        const EKPoint2d& b = clip[(e + 1) % nc];
        auto side = [&](const EKPoint2d& p) { return orientation * Cross(a, b, p); };
        next.clear();
        const size_t m = current.size();
        for (size_t i = 0; i < m; ++i) {
            const Corner& s = current[(i + m - 1) % m];
            const Corner& t = current[i];
            const double ds = side(s.uv);
            const double dt = side(t.uv);
            // One distance is at least 0 and the other below 0, so ds - dt cannot be zero. With ds
            // = 3 and dt = -1, f is 0.75. The crossing goes in before t to keep the ring order. A
            // corner exactly on the clip line next to an outside one can appear twice.
            if ((ds >= 0.0) != (dt >= 0.0)) {
                const double f = ds / (ds - dt);
                Corner c;
                c.uv = EKPoint2d(s.uv.x + (t.uv.x - s.uv.x) * f, s.uv.y + (t.uv.y - s.uv.y) * f);
                c.point = s.point + (t.point - s.point) * f;
                c.normal = s.normal + (t.normal - s.normal) * f;
                // Blending shortens unit normals: halfway between (1, 0, 0) and (0, 1, 0) the
                // length is about 0.71.
                c.normal.Normalize();
                next.push_back(c);
            }
            if (dt >= 0.0) {
                next.push_back(t);
            }
        }
        current.swap(next);
    }
    for (const Corner& c : current) {
        outPoints.push_back(c.uv);
        if (subjectPoints3d) {
            outPoints3d.push_back(c.point);
        }
        if (subjectNormals) {
            outNormals.push_back(c.normal);
        }
    }
    return int(outPoints.size());
}

bool EKMath::IsPointWithinPolygon(const EKPoint3d& point, const EKPoint3d* points, const int* partCounts,
                                  int partNum, const EKRect2d* bounds, int checkBounds, double tolerance)
{
    if (points == nullptr || partCounts == nullptr || partNum <= 0) {
        return false;
    }
    // A rectangle passed in takes precedence, and checkBounds is then ignored.
    if (bounds) {
        if (!bounds->PtInRect(point.x, point.y, tolerance)) {
            return false;
        }
    } else if (checkBounds) {
        int total = 0;
        for (int i = 0; i < partNum; ++i) {
            // Negative counts are taken as 0, just as in the ring walk below, so both cover the
            // same points.
            total += std::max(partCounts[i], 0);
        }
        if (total > 0 && !BoundsOf(points, total).PtInRect(point.x, point.y, tolerance)) {
            return false;
        }
    }
    bool onEdge = false;
    bool inside = false;
    const EKPoint3d* ring = points;
    for (int i = 0; i < partNum && !onEdge; ++i) {
        const int n = std::max(partCounts[i], 0);
        RingTest(point, ring, n, tolerance, onEdge, inside);
        // Advances by the full part count, including a repeated closing point, because the parts
        // lie back to back in the array.
        ring += n;
    }
    return onEdge || inside;
}

bool EKMath::IsPointWithinPolygon(const EKPoint2d& point, const EKPoint2d* points, int count,
                                  const EKRect2d* bounds, int checkBounds, double tolerance)
{
    if (points == nullptr || count <= 0) {
        return false;
    }
    if (bounds) {
        if (!bounds->PtInRect(point.x, point.y, tolerance)) {
            return false;
        }
    } else if (checkBounds && !BoundsOf(points, count).PtInRect(point.x, point.y, tolerance)) {
        return false;
    }
    bool onEdge = false;
    bool inside = false;
    RingTest(point, points, count, tolerance, onEdge, inside);
    return onEdge || inside;
}

bool EKMath::IsPointOnLineSeg(const EKPoint3d& point, const EKPoint3d& a, const EKPoint3d& b, double tolerance)
{
    // Computed crossings land a few ulps off a slanted edge, far more than a tiny absolute
    // tolerance allows; scale the floor with the coordinates' magnitude.
    const double magnitude =
        std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    // For coordinates around 116 the floor is 1.16e-10; a larger tolerance from the caller wins.
    return OnSegment(point, a, b, std::max(tolerance, 1e-12 * magnitude));
}

bool EKMath::IsLineIntersectPolygon(const EKPoint2d* line, int lineCount, const EKPoint2d* polygon,
                                    int polygonCount)
{
    if (line == nullptr || lineCount < 2) {
        return false;
    }
    // The line is open, so unlike the polygon it gets no edge from its last point back to its
    // first. Touching the polygon's boundary counts.
    for (int i = 0; i + 1 < lineCount; ++i) {
        const EKPoint2d& p1 = line[i];
        const EKPoint2d& p2 = line[i + 1];
        if (AnyRingEdge(polygon, polygonCount,
                        [&](const EKPoint2d& a, const EKPoint2d& b) { return SegmentsMeet(p1, p2, a, b, false); })) {
            return true;
        }
    }
    return false;
}

bool EKMath::IsTwoPolygonOverlap(const EKPoint2d* a, int aCount, const EKPoint2d* b, int bCount)
{
    // Tries each edge of a against each edge of b and stops at the first contact, so the cost
    // grows with the product of the counts. Touching is enough: two squares that share a side give
    // true.
    return AnyRingEdge(a, aCount, [&](const EKPoint2d& p1, const EKPoint2d& p2) {
        return AnyRingEdge(b, bCount,
                           [&](const EKPoint2d& q1, const EKPoint2d& q2) { return SegmentsMeet(p1, p2, q1, q2, false); });
    });
}

bool EKMath::IsPolygonWithinPolygon(const EKPoint2d* inner, int innerCount, const EKPoint2d* outer, int outerCount)
{
    const int ni = OpenCount(inner, innerCount);
    const int no = OpenCount(outer, outerCount);
    if (ni == 0 || no < 3) {
        return false;
    }
    for (int i = 0; i < ni; ++i) {
        const EKPoint2d& p = inner[i];
        const EKPoint2d& q = inner[(i + 1) % ni];
        // The edge's midpoint catches edges that leave a concave outer ring between two corners.
        const EKPoint2d mid((p.x + q.x) * 0.5, (p.y + q.y) * 0.5);
        // Take a U-shaped outer ring with its notch between (1, 3) and (2, 3): an inner edge
        // joining these corners crosses nothing properly, but its midpoint (1.5, 3) is outside.
        if (!IsPointWithinPolygon(p, outer, no, nullptr, 0) || !IsPointWithinPolygon(mid, outer, no, nullptr, 0)) {
            return false;
        }
    }
    // Only proper crossings reject, so the inner ring may share corners or stretches of edge with
    // the outer one.
    return !AnyRingEdge(inner, ni, [&](const EKPoint2d& p1, const EKPoint2d& p2) {
        return AnyRingEdge(outer, no,
                           [&](const EKPoint2d& q1, const EKPoint2d& q2) { return SegmentsMeet(p1, p2, q1, q2, true); });
    });
}

bool EKMath::IsPointInTrangleAndEdge(double area2, double px, double py, double x1, double y1, double x2, double y2,
                                     double x3, double y3)
{
    const EKPoint2d p(px, py), a(x1, y1), b(x2, y2), c(x3, y3);
    // A triangle collapsed to a line has no inner side, so the point must lie exactly on one of
    // the sides.
    if (area2 == 0.0) {
        return OnSegment(p, a, b, 0.0) || OnSegment(p, b, c, 0.0) || OnSegment(p, c, a, 0.0);
    }
    // Only the sign of area2 is used, and it must match the order of the corners. For (0, 0), (0,
    // 1), (1, 0) it is negative; the point (0.25, 0.25) gives -0.25 for the first side, which s
    // turns positive.
    const double s = area2 > 0.0 ? 1.0 : -1.0;
    return s * Cross(a, b, p) >= 0.0 && s * Cross(b, c, p) >= 0.0 && s * Cross(c, a, p) >= 0.0;
}

} // namespace EKC
