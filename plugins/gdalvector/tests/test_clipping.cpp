// Cutting polygons by lines, clipping and union of polygons, and clipping lines to polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgdalvectorplugin.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"

using namespace EKC;

namespace {

// Plan position only; Line and Polygon add the height.
struct XY
{
    double x, y;
};

// Each point gets height 5, so that a height of 0 in a result can be told from one carried over
// from the input.
std::unique_ptr<EKGeoPolyline3D> Line(const std::vector<XY>& xy)
{
    std::vector<EKPoint3d> points;
    for (const XY& p : xy)
        points.emplace_back(p.x, p.y, 5.0);
    auto line = std::make_unique<EKGeoPolyline3D>();
    line->AddSub(points.data(), (int)points.size());
    return line;
}

// The corners are passed without repeating the first one at the end, unlike the rings RingArea
// reads from the results.
std::unique_ptr<EKGeoPolygon3D> Polygon(const std::vector<XY>& xy)
{
    std::vector<EKPoint3d> points;
    for (const XY& p : xy)
        points.emplace_back(p.x, p.y, 5.0);
    auto polygon = std::make_unique<EKGeoPolygon3D>();
    polygon->AddSub(points.data(), (int)points.size());
    return polygon;
}

// x, y turned by degrees about (cx, cy).
XY Turn(XY p, double degrees, XY c)
{
    // Positive degrees turn anticlockwise with y pointing up: (1, 0) turned by 90 about the origin
    // becomes (0, 1).
    const double a = degrees * M_PI / 180.0;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
}

// The square [x0, x0 + size]² turned about its centre; the line across it at mid height.
void TurnedSquare(double x0, double size, double degrees, std::vector<XY>& square, std::vector<XY>& cut)
{
    // Square and line turn about the same centre, so the halves keep their area at any angle. With
    // x0 0 and size 4 the centre is (2, 2) and the unturned line runs from (-4, 2) to (8, 2), well
    // past both edges.
    const XY c{x0 + size / 2, x0 + size / 2};
    square.clear();
    cut.clear();
    for (XY p : std::vector<XY>{{x0, x0}, {x0 + size, x0}, {x0 + size, x0 + size}, {x0, x0 + size}})
        square.push_back(Turn(p, degrees, c));
    cut.push_back(Turn({x0 - size, c.y}, degrees, c));
    cut.push_back(Turn({x0 + 2 * size, c.y}, degrees, c));
}

// The result holds the features' own geometry pointers in list order, so use it only while the
// list is alive.
std::vector<EKGeometry*> Geometries(EKFeatureList& list)
{
    std::vector<EKGeometry*> out;
    for (EKFeatureList::POSITION pos = list.GetHeadPosition(); !list.IsEOF(pos);)
        out.push_back(list.GetNext(pos)->GetGeometry());
    return out;
}

// Shoelace sum over part 0 alone; holes are not subtracted. The loop does not wrap round, so the
// ring must end with its first point. For the closed square of side 4 the terms are 0, 16, 16 and
// 0, giving 32 / 2 = 16. The absolute value makes the winding irrelevant.
double RingArea(EKGeoPolygon3D* pPolygon)
{
    const EKPoint3d* p = pPolygon->GetPoints(0);
    const int n = pPolygon->GetSubPntCount(0);
    double twice = 0;
    for (int i = 0; i + 1 < n; ++i)
        twice += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return std::fabs(twice) / 2;
}

} // namespace

TEST(GdalVectorClip, LineCutsPolygonIntoPieces)
{
    std::vector<XY> square, cut, turned, turnedCut;
    // The same cut is tried along the axes and at 30 degrees, where the crossings no longer fall
    // on round coordinates.
    TurnedSquare(0, 4, 0, square, cut);
    TurnedSquare(100, 4, 30, turned, turnedCut);
    // Expected code: 3 when the polygon is cut, 2 when the line leaves it whole, 0 when the line
    // has a single point. In "ends inside" the line stops at the centre and separates nothing. In
    // "crossing pieces" y 1 splits 16 into 12 and 4, then x 3 splits the 12 into 9 and 3 and the 4
    // into 1 and 3.
    const struct
    {
        const char* name;
        std::vector<XY> polygon;
        std::vector<XY> line;
        int out;
        std::vector<double> areas; // of the pieces, in order
    } cases[] = {
        {"edge to edge", square, cut, 3, {8, 8}},
        {"turned square edge to edge", turned, turnedCut, 3, {8, 8}},
        {"ends inside", square, {{-1, 2}, {2, 2}}, 2, {}},
        {"outside", square, {{5, 5}, {6, 7}}, 2, {}},
        {"too short", square, {{1, 1}}, 0, {}},
        // Left edge to right edge at y 1, then top edge to bottom edge at x 3: the pieces of the
        // upper half (which the first cut made first) before those of the lower half.
        {"crossing pieces", square, {{-1, 1}, {5, 1}, {5, 5}, {3, 5}, {3, -1}}, 3, {9, 3, 1, 3}},
    };
    EKGdalVectorPlugin plugin;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto polygon = Polygon(c.polygon);
        auto line = Line(c.line);
        EKFeatureList out;
        // No case expects -1, so a call that leaves the code unset fails.
        int nOut = -1;
        plugin.EKLineClipPolygon(line.get(), polygon.get(), &out, nOut);
        EXPECT_EQ(c.out, nOut);
        const std::vector<EKGeometry*> pieces = Geometries(out);
        // Must hold before the loop, which indexes areas by piece.
        ASSERT_EQ(c.areas.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            ASSERT_EQ(EKGeometry::GEO_POLYGON, pieces[i]->GetType());
            EXPECT_NEAR(c.areas[i], RingArea(static_cast<EKGeoPolygon3D*>(pieces[i])), 1e-9) << i;
            // The input lies at height 5, yet pieces come back at 0.
            EXPECT_EQ(0.0, static_cast<EKGeoPolygon3D*>(pieces[i])->GetPoints(0)[0].z);
        }
    }
}

TEST(GdalVectorClip, CutThroughARingVertexDoesNotRepeatIt)
{
    EKGdalVectorPlugin plugin;
    auto square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Runs through the corners (0, 0) and (4, 4), leaving two triangles of 4 * 4 / 2 = 8.
    auto diagonal = Line({{-1, -1}, {5, 5}});
    EKFeatureList out;
    int nOut = -1;
    plugin.EKLineClipPolygon(diagonal.get(), square.get(), &out, nOut);
    EXPECT_EQ(3, nOut);
    const std::vector<EKGeometry*> pieces = Geometries(out);
    ASSERT_EQ(2u, pieces.size());
    for (EKGeometry* pPiece : pieces)
    {
        EKGeoPolygon3D* pTriangle = static_cast<EKGeoPolygon3D*>(pPiece);
        // Area alone would miss a doubled corner, since an edge of no length adds nothing to the
        // sum; the point count catches it.
        EXPECT_NEAR(8.0, RingArea(pTriangle), 1e-9);
        // Three corners and the closing point, no corner twice in a row.
        EXPECT_EQ(4, pTriangle->GetSubPntCount(0));
    }
}

TEST(GdalVectorClip, PolygonsIntersectSubtractAndUnite)
{
    // The squares share the area from (2, 2) to (4, 4), which is 4. That gives 16 - 4 = 12 for the
    // difference and 16 + 16 - 4 = 28 for the union.
    auto a = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    auto b = Polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
    auto far = Polygon({{10, 10}, {11, 10}, {11, 11}});
    auto tooFew = Polygon({{0, 0}, {1, 0}});
    EKGdalVectorPlugin plugin;
    // The cases share the polygons above, so a call that altered its input would upset later rows.
    // A disjoint intersection still reports 3 with an empty list, whereas an unknown mode reports
    // 2 and too few points 0.
    const struct
    {
        const char* name;
        EKGeoPolygon3D* pA;
        EKGeoPolygon3D* pB;
        int mode; // -1 union
        int out;
        std::vector<double> areas;
    } cases[] = {
        {"intersection", a.get(), b.get(), 0, 3, {4}},
        {"difference", a.get(), b.get(), 1, 3, {12}},
        {"unknown mode", a.get(), b.get(), 2, 2, {}},
        {"disjoint intersection", a.get(), far.get(), 0, 3, {}},
        {"too few points", a.get(), tooFew.get(), 0, 0, {}},
        {"union", a.get(), b.get(), -1, 3, {28}},
        {"union with too few points", tooFew.get(), a.get(), -1, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKFeatureList out;
        int nOut = -1;
        // The union is a separate method without a mode, so a negative mode in the table selects
        // it.
        if (c.mode < 0)
            plugin.PolygonUnionPolygon(c.pA, c.pB, &out, nOut);
        else
            plugin.EKPolygonClipPolygon(c.pA, c.pB, c.mode, &out, nOut);
        EXPECT_EQ(c.out, nOut);
        const std::vector<EKGeometry*> pieces = Geometries(out);
        ASSERT_EQ(c.areas.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            ASSERT_EQ(EKGeometry::GEO_POLYGON, pieces[i]->GetType());
            EXPECT_NEAR(c.areas[i], RingArea(static_cast<EKGeoPolygon3D*>(pieces[i])), 1e-9);
            EXPECT_EQ(0, pieces[i]->GetAltitudeMode());
        }
    }
}

TEST(GdalVectorClip, PolygonWithHoleKeepsItAsASecondPart)
{
    auto outer = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Lies strictly inside the outer ring and is wound the other way round.
    std::vector<EKPoint3d> hole{{3, 3, 0}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}};
    outer->AddSub(hole.data(), (int)hole.size());
    // Reaches 1 beyond the outer ring on each side, so the intersection is the whole polygon and
    // its hole stays untouched.
    auto cover = Polygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    EKGdalVectorPlugin plugin;
    EKFeatureList out;
    int nOut = -1;
    plugin.EKPolygonClipPolygon(outer.get(), cover.get(), 0, &out, nOut);
    EXPECT_EQ(3, nOut);
    const std::vector<EKGeometry*> pieces = Geometries(out);
    ASSERT_EQ(1u, pieces.size());
    // Parts are counted because RingArea reads part 0 only and would give 100 with or without the
    // hole.
    EXPECT_EQ(2, static_cast<EKGeoPolygon3D*>(pieces[0])->GetSubCount());
}

TEST(GdalVectorClip, LineClippedToPolygon)
{
    auto square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Crosses at y 1, turns back outside at x 5 and crosses again at y 3, so two separate pieces
    // of length 4 lie inside.
    auto across = Line({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}});
    auto outside = Line({{5, 5}, {6, 6}});
    auto single = Line({{1, 1}});
    EKGdalVectorPlugin plugin;
    // The codes differ from those of the polygon calls: 1 here covers a line wholly outside too,
    // with no pieces, and 2 means too few points.
    const struct
    {
        const char* name;
        EKGeoPolyline3D* pLine;
        int out;
        size_t pieces;
    } cases[] = {
        {"two crossings", across.get(), 1, 2},
        {"outside", outside.get(), 1, 0},
        {"one point", single.get(), 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKFeatureList out;
        int nOut = -1;
        plugin.EKPolygonClipLine(c.pLine, square.get(), &out, nOut);
        EXPECT_EQ(c.out, nOut);
        const std::vector<EKGeometry*> pieces = Geometries(out);
        ASSERT_EQ(c.pieces, pieces.size());
        for (EKGeometry* pPiece : pieces)
        {
            ASSERT_EQ(EKGeometry::GEO_POLYLINE, pPiece->GetType());
            EKGeoPolyline3D* pLine = static_cast<EKGeoPolyline3D*>(pPiece);
            // Both points are read next, so the count has to be asserted first.
            ASSERT_EQ(2, pLine->GetSubPntCount(0));
            // The second crossing runs from right to left, so the difference is taken without its
            // sign.
            EXPECT_NEAR(4.0, std::fabs(pLine->GetPoints(0)[1].x - pLine->GetPoints(0)[0].x), 1e-9);
        }
    }
}
