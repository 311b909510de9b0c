#include "ekpolygontriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace EKC {

namespace {

struct Ring
{
    std::vector<uint32_t> index;
    double maxX = 0.0;
};

double Cross(const EKPoint2d& o, const EKPoint2d& a, const EKPoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SignedArea(const std::vector<EKPoint2d>& p, const std::vector<uint32_t>& ring)
{
    double area = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += p[ring[j]].x * p[ring[i]].y - p[ring[i]].x * p[ring[j]].y;
    return area * 0.5;
}

bool InTriangle(const EKPoint2d& a, const EKPoint2d& b, const EKPoint2d& c, const EKPoint2d& p)
{
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

bool Same(const EKPoint2d& a, const EKPoint2d& b)
{
    return a.x == b.x && a.y == b.y;
}

// Joins the hole into the outer ring through a bridge from the hole's rightmost vertex to a
// vertex of the outer ring it can see.
void Bridge(const std::vector<EKPoint2d>& p, std::vector<uint32_t>& outer, const Ring& hole)
{
    size_t mi = 0;
    for (size_t i = 1; i < hole.index.size(); ++i)
        if (p[hole.index[i]].x > p[hole.index[mi]].x)
            mi = i;
    const EKPoint2d m = p[hole.index[mi]];

    // Nearest crossing of the ray from m towards +x with an outer edge.
    double bestX = std::numeric_limits<double>::infinity();
    size_t bestEdge = outer.size();
    for (size_t i = 0; i < outer.size(); ++i) {
        const EKPoint2d& a = p[outer[i]];
        const EKPoint2d& b = p[outer[(i + 1) % outer.size()]];
        if (a.y == b.y || std::min(a.y, b.y) > m.y || std::max(a.y, b.y) < m.y)
            continue;
        const double t = (m.y - a.y) / (b.y - a.y);
        if (t < 0.0 || t > 1.0)
            continue;
        const double x = a.x + t * (b.x - a.x);
        if (x >= m.x && x < bestX) {
            bestX = x;
            bestEdge = i;
        }
    }
    size_t target = 0;
    if (bestEdge == outer.size()) {
        // No crossing (a hole touching the outside): take the nearest outer vertex.
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < outer.size(); ++i) {
            const double dx = p[outer[i]].x - m.x, dy = p[outer[i]].y - m.y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                target = i;
            }
        }
    } else {
        const size_t i0 = bestEdge, i1 = (bestEdge + 1) % outer.size();
        target = p[outer[i0]].x > p[outer[i1]].x ? i0 : i1;
        const EKPoint2d intersection(bestX, m.y);
        const EKPoint2d candidate = p[outer[target]];
        // A reflex outer vertex inside (m, intersection, candidate) may hide the candidate:
        // take the one with the smallest angle to the ray instead.
        double bestAngle = std::numeric_limits<double>::infinity();
        const double orient = Cross(m, intersection, candidate) >= 0.0 ? 1.0 : -1.0;
        for (size_t i = 0; i < outer.size(); ++i) {
            const EKPoint2d& q = p[outer[i]];
            if (i == target || Same(q, candidate) || q.x < m.x)
                continue;
            const EKPoint2d& prev = p[outer[(i + outer.size() - 1) % outer.size()]];
            const EKPoint2d& next = p[outer[(i + 1) % outer.size()]];
            if (Cross(prev, q, next) > 0.0)
                continue;
            const bool inside = orient > 0.0 ? InTriangle(m, intersection, candidate, q)
                                             : InTriangle(m, candidate, intersection, q);
            if (!inside)
                continue;
            const double angle = std::atan2(std::fabs(q.y - m.y), q.x - m.x);
            if (angle < bestAngle) {
                bestAngle = angle;
                target = i;
            }
        }
    }

    std::vector<uint32_t> joined;
    joined.reserve(outer.size() + hole.index.size() + 2);
    joined.insert(joined.end(), outer.begin(), outer.begin() + (long)target + 1);
    for (size_t k = 0; k <= hole.index.size(); ++k)
        joined.push_back(hole.index[(mi + k) % hole.index.size()]);
    joined.insert(joined.end(), outer.begin() + (long)target, outer.end());
    outer.swap(joined);
}

bool IsEar(const std::vector<EKPoint2d>& p, const std::vector<uint32_t>& poly, size_t i)
{
    const size_t n = poly.size();
    const EKPoint2d& a = p[poly[(i + n - 1) % n]];
    const EKPoint2d& b = p[poly[i]];
    const EKPoint2d& c = p[poly[(i + 1) % n]];
    if (Cross(a, b, c) <= 0.0)
        return false;
    for (size_t k = 0; k < n; ++k) {
        const EKPoint2d& q = p[poly[k]];
        if (Same(q, a) || Same(q, b) || Same(q, c))
            continue;
        if (InTriangle(a, b, c, q))
            return false;
    }
    return true;
}

} // namespace

bool EKPolygonTriangulator::Triangulate(const std::vector<std::vector<EKPoint2d>>& rings,
                                        std::vector<uint32_t>& triangles)
{
    triangles.clear();
    std::vector<EKPoint2d> points;
    std::vector<Ring> parsed;
    for (const auto& ring : rings) {
        Ring r;
        const uint32_t base = (uint32_t)points.size();
        points.insert(points.end(), ring.begin(), ring.end());
        size_t n = ring.size();
        if (n > 1 && Same(ring.front(), ring.back()))
            --n;
        for (size_t i = 0; i < n; ++i)
            if (r.index.empty() || !Same(ring[i], points[r.index.back()]))
                r.index.push_back(base + (uint32_t)i);
        if (r.index.size() < 3) {
            if (parsed.empty())
                return false;
            continue;
        }
        r.maxX = -std::numeric_limits<double>::infinity();
        for (uint32_t k : r.index)
            r.maxX = std::max(r.maxX, points[k].x);
        const bool outer = parsed.empty();
        const double area = SignedArea(points, r.index);
        if (area == 0.0) {
            if (outer)
                return false;
            continue;
        }
        // The outer ring runs counter-clockwise, holes clockwise.
        if ((area > 0.0) != outer)
            std::reverse(r.index.begin(), r.index.end());
        parsed.push_back(std::move(r));
    }
    if (parsed.empty())
        return false;

    std::vector<uint32_t> poly = parsed[0].index;
    std::vector<const Ring*> holes;
    for (size_t i = 1; i < parsed.size(); ++i)
        holes.push_back(&parsed[i]);
    std::sort(holes.begin(), holes.end(), [](const Ring* a, const Ring* b) { return a->maxX > b->maxX; });
    for (const Ring* hole : holes)
        Bridge(points, poly, *hole);

    triangles.reserve((poly.size() - 2) * 3);
    size_t i = 0, misses = 0;
    while (poly.size() > 3) {
        const size_t n = poly.size();
        i %= n;
        bool clip = IsEar(points, poly, i);
        if (!clip && misses >= n) {
            // No ear left (degenerate ring): clip anyway so the loop ends.
            clip = true;
        }
        if (clip) {
            const uint32_t a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            if (Cross(points[a], points[b], points[c]) > 0.0) {
                triangles.push_back(a);
                triangles.push_back(b);
                triangles.push_back(c);
            }
            poly.erase(poly.begin() + (long)i);
            misses = 0;
        } else {
            ++i;
            ++misses;
        }
    }
    if (poly.size() == 3 && Cross(points[poly[0]], points[poly[1]], points[poly[2]]) > 0.0)
        triangles.insert(triangles.end(), poly.begin(), poly.end());
    return !triangles.empty();
}

} // namespace EKC
