// EKRect2i and EKRect2d: pixel and map rectangles (left, top, right, bottom; top the larger y).
#pragma once

#include "ekpoint.h"

namespace EKC {

// A pixel rectangle in GL window coordinates: y grows upward, so top is the larger row.
class EKRect2i
{
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    EKRect2i() = default;
    constexpr EKRect2i(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int HeightBigTop() const { return top - bottom; }
    // Inside or on the edge, whichever of top and bottom is larger (and left and right).
    bool PtInRect(const EKPoint2i& p) const;
    // Inside or on the edge of a rectangle whose top is its larger y.
    bool PtInRectBigTop(const EKPoint2i& p) const
    {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }

    bool operator==(const EKRect2i& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const EKRect2i& o) const { return !(*this == o); }
};

// A map rectangle in doubles; in geographic use left is west, top north, right east, bottom
// south. A default rectangle is (0, 0, 0, 0) and empty.
class EKRect2d
{
public:
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    EKRect2d() = default;
    constexpr EKRect2d(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    void SetRect(double l, double t, double r, double b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    EKPoint2d CenterPoint() const { return EKPoint2d((left + right) * 0.5, (top + bottom) * 0.5); }

    // Width or height not above 0 (or not a number).
    bool IsEmpty() const { return !(Width() > 0.0) || !(Height() > 0.0); }
    void SetEmpty() { SetRect(0.0, 0.0, 0.0, 0.0); }

    // Inside or on the edges grown by tolerance.
    bool PtInRect(double x, double y, double tolerance = 0.0) const
    {
        return x >= left - tolerance && x <= right + tolerance && y >= bottom - tolerance && y <= top + tolerance;
    }
    // The two share at least a point once each is grown by tolerance.
    bool IsIntersect(const EKRect2d& o, double tolerance = 0.0) const
    {
        return !(o.left > right + tolerance || o.right < left - tolerance || o.bottom > top + tolerance ||
                 o.top < bottom - tolerance);
    }
    // Becomes the common part of this and o; empty (and false) when they share no area.
    bool IntersectRect(const EKRect2d& o);
    // Becomes the smallest rectangle holding both; an empty operand gives the other.
    void Union(const EKRect2d& o);
    // Widens to hold the point (a rectangle made from a first point grows this way).
    void Union(const EKPoint2d& p);
    // Grows by dx on the left and right and by dy at the top and bottom.
    void Inflate(double dx, double dy)
    {
        left -= dx;
        right += dx;
        top += dy;
        bottom -= dy;
    }
    void Inflate(double d) { Inflate(d, d); }

    // True when taking clip away leaves one rectangle (clip spans this fully along one axis and
    // covers one of its sides along the other); this then becomes that remainder, possibly
    // empty. Otherwise false and this stays as it is.
    bool IsClipBlock(const EKRect2d& clip);

    bool operator==(const EKRect2d& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const EKRect2d& o) const { return !(*this == o); }
};

} // namespace EKC
