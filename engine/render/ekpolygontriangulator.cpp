/*
 * Turns an outer ring and its holes into triangles by ear clipping. Triangulate copies the points
 * into one array, so a vertex is known by its number there, and gives the outer ring and the holes
 * opposite windings. Bridge then splices the holes one by one into the outer ring, which leaves a
 * single ring that visits some points twice. EarClipper links that ring into nodes, sorts them
 * along a z-order curve and cuts off corners until two nodes remain. The order matters: cleaning
 * and winding come before bridging, and bridging before clipping.
 */
#include "ekpolygontriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace EKC {

namespace {

// A cleaned ring as point numbers; maxX is its largest x and decides the order in which holes are
// bridged.
struct Ring
{
    std::vector<uint32_t> index;
    double maxX = 0.0;
};

// Twice the signed area of triangle (o, a, b), positive when b lies left of the line from o to a.
// With o (0,0), a (1,0) and b (0,1) it is 1.
double Cross(const EKPoint2d& o, const EKPoint2d& a, const EKPoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum with j trailing i by one vertex, so the closing edge is counted first. Positive
// means counter-clockwise.
double SignedArea(const std::vector<EKPoint2d>& p, const std::vector<uint32_t>& ring)
{
    double area = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += p[ring[j]].x * p[ring[i]].y - p[ring[i]].x * p[ring[j]].y;
    return area * 0.5;
}

// Expects a, b, c counter-clockwise; for a clockwise triangle an interior point fails. Points on
// an edge count as inside.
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
    // The value outer.size() stands for no edge found.
    size_t bestEdge = outer.size();
    for (size_t i = 0; i < outer.size(); ++i) {
        const EKPoint2d& a = p[outer[i]];
        const EKPoint2d& b = p[outer[(i + 1) % outer.size()]];
        // Skipping horizontal edges also keeps the division below from dividing by zero.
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
        // The end with the larger x is at or beyond the crossing, so it is not left of m.
        target = p[outer[i0]].x > p[outer[i1]].x ? i0 : i1;
        const EKPoint2d intersection(bestX, m.y);
        const EKPoint2d candidate = p[outer[target]];
        // A reflex outer vertex inside (m, intersection, candidate) may hide the candidate:
        // take the one with the smallest angle to the ray instead.
        double bestAngle = std::numeric_limits<double>::infinity();
        // The triangle is counter-clockwise when the candidate lies above the ray and clockwise
        // when below; orient picks the argument order that InTriangle needs.
        const double orient = Cross(m, intersection, candidate) >= 0.0 ? 1.0 : -1.0;
        for (size_t i = 0; i < outer.size(); ++i) {
            const EKPoint2d& q = p[outer[i]];
            // Earlier bridges leave copies of a point in the ring, and a copy of the candidate
            // cannot hide it.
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
            // The angle is measured from the +x ray and is the same above and below it; on a tie
            // the first vertex found stays.
            const double angle = std::atan2(std::fabs(q.y - m.y), q.x - m.x);
            if (angle < bestAngle) {
                bestAngle = angle;
                target = i;
            }
        }
    }

    std::vector<uint32_t> joined;
    // Two extra places, because the target and the hole's start vertex both appear twice. Outer 0
    // 1 2 3 with target 1 and hole 4 5 6 starting at 4 becomes 0 1 4 5 6 4 1 2 3.
    joined.reserve(outer.size() + hole.index.size() + 2);
    joined.insert(joined.end(), outer.begin(), outer.begin() + (long)target + 1);
    // Runs one step past the hole's size to come back to its start vertex before returning over
    // the bridge.
    for (size_t k = 0; k <= hole.index.size(); ++k)
        joined.push_back(hole.index[(mi + k) % hole.index.size()]);
    joined.insert(joined.end(), outer.begin() + (long)target, outer.end());
    outer.swap(joined);
}

// A vertex of the ring being clipped: neighbours in ring order and, for the ear test, in the
// order of a z-order curve over the ring's box, so a test looks only near the ear.
struct Node
{
    // The point's number in the caller's numbering. Two nodes can carry the same number after
    // bridging, so nodes are told apart by address.
    uint32_t i = 0;
    EKPoint2d p;
    uint32_t z = 0;
    Node* prev = nullptr;
    Node* next = nullptr;
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
};

// Interleaved bits of the 15-bit cell coordinates.
uint32_t ZOrder(double x, double y, double minX, double minY, double invSize)
{
    // The scale maps the box to 0..32767. Spreading the bits puts x on the even and y on the odd
    // positions: cell (3, 1) gives 5 | 2 = 7.
    uint32_t ix = (uint32_t)((x - minX) * invSize), iy = (uint32_t)((y - minY) * invSize);
    ix = (ix | (ix << 8)) & 0x00FF00FF;
    ix = (ix | (ix << 4)) & 0x0F0F0F0F;
    ix = (ix | (ix << 2)) & 0x33333333;
    ix = (ix | (ix << 1)) & 0x55555555;
    iy = (iy | (iy << 8)) & 0x00FF00FF;
    iy = (iy | (iy << 4)) & 0x0F0F0F0F;
    iy = (iy | (iy << 2)) & 0x33333333;
    iy = (iy | (iy << 1)) & 0x55555555;
    return ix | (iy << 1);
}

// Clips one ring held as nodes in two linked lists, ring order and curve order. A removed node is
// only unlinked; its storage stays until the clipper is destroyed.
class EarClipper
{
public:
    EarClipper(const std::vector<EKPoint2d>& points, const std::vector<uint32_t>& ring)
    {
        // Sized once before any address is taken, since the links point into this vector and
        // growing it would break them.
        m_nodes.resize(ring.size());
        for (size_t k = 0; k < ring.size(); ++k) {
            Node& node = m_nodes[k];
            node.i = ring[k];
            node.p = points[ring[k]];
            node.prev = &m_nodes[(k + ring.size() - 1) % ring.size()];
            node.next = &m_nodes[(k + 1) % ring.size()];
        }
    }

    void Clip(std::vector<uint32_t>& triangles)
    {
        if (m_nodes.size() < 3)
            return;
        Node* ear = &m_nodes[0];
        IndexCurve(ear);
        // Pass 0 and 1 take true ears only (1 after dropping repeated and collinear vertices);
        // pass 2 clips whatever is left of a degenerate ring so the loop ends.
        int pass = 0;
        // Coming back to stop means a whole round found no ear; each cut moves it, so a new full
        // round is due.
        Node* stop = ear;
        while (ear->prev != ear->next) {
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (pass == 2 || IsEar(ear)) {
                // True ears already turn left; this keeps pass 2 from emitting flat or clockwise
                // triangles.
                if (Cross(prev->p, ear->p, next->p) > 0.0) {
                    triangles.push_back(prev->i);
                    triangles.push_back(ear->i);
                    triangles.push_back(next->i);
                }
                Remove(ear);
                // Skips next, so that successive cuts do not all fan out from the same corner.
                ear = next->next;
                stop = ear;
                continue;
            }
            ear = next;
            // A fruitless round raises the pass, which never falls back. In pass 2 each step
            // removes a node, so this point is not reached again.
            if (ear == stop) {
                ++pass;
                if (pass == 1)
                    ear = Filter(ear);
                stop = ear;
                if (!ear)
                    return;
            }
        }
    }

private:
    bool IsEar(const Node* ear) const
    {
        const EKPoint2d& a = ear->prev->p;
        const EKPoint2d& b = ear->p;
        const EKPoint2d& c = ear->next->p;
        if (Cross(a, b, c) <= 0.0)
            return false;
        // The code never falls when x or y grows, so every point in the triangle's box has a code
        // between those of its two corners. Other points can share that range, hence the exact
        // test in blocks.
        const uint32_t minZ = ZOrder(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), m_minX, m_minY, m_invSize);
        const uint32_t maxZ = ZOrder(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), m_minX, m_minY, m_invSize);
        // Only a reflex vertex can lie inside a convex corner's triangle.
        auto blocks = [&](const Node* q) {
            // Compares positions, not nodes, because a bridge puts a second node on the same spot
            // as a corner.
            return !Same(q->p, a) && !Same(q->p, b) && !Same(q->p, c) && InTriangle(a, b, c, q->p) &&
                   Cross(q->prev->p, q->p, q->next->p) <= 0.0;
        };
        // Walks both ways along the curve from the ear and stops at the first code out of range,
        // as the list is sorted.
        for (const Node* q = ear->prevZ; q && q->z >= minZ; q = q->prevZ)
            if (blocks(q))
                return false;
        for (const Node* q = ear->nextZ; q && q->z <= maxZ; q = q->nextZ)
            if (blocks(q))
                return false;
        return true;
    }

    void IndexCurve(Node* start)
    {
        m_minX = m_minY = std::numeric_limits<double>::infinity();
        double maxX = -m_minX, maxY = -m_minY;
        for (const Node& node : m_nodes) {
            m_minX = std::min(m_minX, node.p.x);
            m_minY = std::min(m_minY, node.p.y);
            maxX = std::max(maxX, node.p.x);
            maxY = std::max(maxY, node.p.y);
        }
        const double size = std::max(maxX - m_minX, maxY - m_minY);
        // One scale for both axes. A box 100 wide puts x = 50 above its minimum into cell 16383; a
        // box of no size puts everything into cell 0.
        m_invSize = size > 0.0 ? 32767.0 / size : 0.0;
        std::vector<Node*> order;
        order.reserve(m_nodes.size());
        Node* node = start;
        do {
            node->z = ZOrder(node->p.x, node->p.y, m_minX, m_minY, m_invSize);
            order.push_back(node);
            node = node->next;
        } while (node != start);
        std::sort(order.begin(), order.end(), [](const Node* l, const Node* r) { return l->z < r->z; });
        for (size_t k = 0; k < order.size(); ++k) {
            order[k]->prevZ = k > 0 ? order[k - 1] : nullptr;
            order[k]->nextZ = k + 1 < order.size() ? order[k + 1] : nullptr;
        }
    }

    // Leaves the node's own links as they were and takes it out of both lists, so later ear tests
    // no longer meet it.
    static void Remove(Node* node)
    {
        node->next->prev = node->prev;
        node->prev->next = node->next;
        if (node->prevZ)
            node->prevZ->nextZ = node->nextZ;
        if (node->nextZ)
            node->nextZ->prevZ = node->prevZ;
    }

    // Drops vertices repeating their successor or lying on the line through their neighbours;
    // answers a vertex still in the ring, or null when fewer than three are left.
    static Node* Filter(Node* start)
    {
        Node* node = start;
        Node* end = start;
        bool again = false;
        do {
            again = false;
            if (Same(node->p, node->next->p) || Cross(node->prev->p, node->p, node->next->p) == 0.0) {
                Node* prev = node->prev;
                Remove(node);
                // Removing a vertex changes the corner at prev, so the check steps back to it and
                // another full round starts there.
                node = end = prev;
                if (node == node->next)
                    return nullptr;
                again = true;
            } else {
                node = node->next;
            }
        } while (again || node != end);
        return node->next == node->prev ? nullptr : node;
    }

    std::vector<Node> m_nodes;
    double m_minX = 0.0, m_minY = 0.0, m_invSize = 0.0;
};

} // namespace

bool EKPolygonTriangulator::Triangulate(const std::vector<std::vector<EKPoint2d>>& rings,
                                        std::vector<uint32_t>& triangles)
{
    triangles.clear();
    std::vector<EKPoint2d> points;
    std::vector<Ring> parsed;
    for (const auto& ring : rings) {
        Ring r;
        // Offset of this ring's first point. All points are copied, even those of rings dropped
        // below, so the numbers match the caller's.
        const uint32_t base = (uint32_t)points.size();
        points.insert(points.end(), ring.begin(), ring.end());
        size_t n = ring.size();
        if (n > 1 && Same(ring.front(), ring.back()))
            --n;
        for (size_t i = 0; i < n; ++i)
            if (r.index.empty() || !Same(ring[i], points[r.index.back()]))
                r.index.push_back(base + (uint32_t)i);
        // An empty parsed list means this is the outer ring, without which there is no result; a
        // bad hole is just left out.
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
    // Rightmost hole first: Bridge looks towards +x, and the holes it may meet there must already
    // be part of the ring.
    std::sort(holes.begin(), holes.end(), [](const Ring* a, const Ring* b) { return a->maxX > b->maxX; });
    for (const Ring* hole : holes)
        Bridge(points, poly, *hole);

    // A ring of n vertices gives at most n - 2 triangles. A square with a square hole has 4 + 4 +
    // 2 = 10 vertices, so 8 triangles.
    triangles.reserve((poly.size() - 2) * 3);
    EarClipper(points, poly).Clip(triangles);
    return !triangles.empty();
}

} // namespace EKC
