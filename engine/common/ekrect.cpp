/*
 * Implements hit tests, intersection, union and the cutting away of a clip for rectangles whose
 * top is the larger y. IntersectRect, Union with a rectangle and IsClipBlock rest on IsEmpty,
 * which counts a rectangle without area as empty.
 */
#include "ekrect.h"

#include <algorithm>

namespace EKC {

bool EKRect2i::PtInRect(const EKPoint2i& p) const
{
    return p.x >= std::min(left, right) && p.x <= std::max(left, right) && p.y >= std::min(top, bottom) &&
           p.y <= std::max(top, bottom);
}

bool EKRect2d::IntersectRect(const EKRect2d& o)
{
    const EKRect2d r(std::max(left, o.left), std::min(top, o.top), std::min(right, o.right),
                     std::max(bottom, o.bottom));
    // Rectangles that only touch give zero width or height and count as not intersecting, although
    // IsIntersect accepts them.
    if (r.IsEmpty()) {
        SetEmpty();
        return false;
    }
    *this = r;
    return true;
}

void EKRect2d::Union(const EKRect2d& o)
{
    // An empty operand is skipped because its coordinates, often (0, 0, 0, 0), would otherwise
    // pull the result towards the origin.
    if (o.IsEmpty()) {
        return;
    }
    if (IsEmpty()) {
        *this = o;
        return;
    }
    left = std::min(left, o.left);
    top = std::max(top, o.top);
    right = std::max(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

void EKRect2d::Union(const EKPoint2d& p)
{
    // There is no empty test, since a rectangle made from one point has no area but must still
    // grow. A default rectangle therefore keeps (0, 0) inside.
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::max(top, p.y);
    bottom = std::min(bottom, p.y);
}

namespace {

// How clip covers the span [lo, hi] of one axis.
enum class Cover { None, Full, Low, High, Middle };

Cover CoverOf(double lo, double hi, double clipLo, double clipHi)
{
    // Touching ends count as no cover, and the negated tests also send NaN here. For the span 0 to
    // 10, a clip of -2 to 4 is Low, 4 to 12 is High and 3 to 6 is Middle.
    if (!(clipHi > lo) || !(clipLo < hi)) {
        return Cover::None;
    }
    const bool low = clipLo <= lo;
    const bool high = clipHi >= hi;
    if (low && high) {
        return Cover::Full;
    }
    if (low) {
        return Cover::Low;
    }
    if (high) {
        return Cover::High;
    }
    return Cover::Middle;
}

} // namespace

bool EKRect2d::IsClipBlock(const EKRect2d& clip)
{
    if (IsEmpty()) {
        return false;
    }
    const Cover cx = CoverOf(left, right, clip.left, clip.right);
    const Cover cy = CoverOf(bottom, top, clip.bottom, clip.top);
    if (cx == Cover::None || cy == Cover::None) {
        return false;
    }
    if (cx == Cover::Full && cy == Cover::Full) {
        SetEmpty();
        return true;
    }
    if (cx == Cover::Full) {
        if (cy == Cover::Low) {
            // The clip covers the lower side, so the part above it remains: bottom 0, top 10 and a
            // clip top of 4 leave 4 to 10.
            bottom = clip.top;
            return true;
        }
        if (cy == Cover::High) {
            top = clip.bottom;
            return true;
        }
        return false;
    }
    if (cy == Cover::Full) {
        if (cx == Cover::Low) {
            left = clip.right;
            return true;
        }
        if (cx == Cover::High) {
            right = clip.left;
            return true;
        }
    }
    // A clip over a corner or inside the rectangle leaves a shape that is not one rectangle.
    return false;
}

} // namespace EKC
