// Cutting, clipping and union of engine geometries with OGR/GEOS, in plain x/y.
#include "ekgdalvectorplugin.h"

#include <memory>
#include <vector>

#include <ogr_geometry.h>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekmath.h"

namespace EKC {

namespace {

// Every point of every part, heights dropped.
std::unique_ptr<OGRLineString> ToOgrLine(EKGeoPolyline3D* pLine)
{
    // The parts run on in one line string, so the last point of one part and the first of the next
    // are joined by a straight segment.
    auto line = std::make_unique<OGRLineString>();
    for (int i = 0; i < pLine->GetSubCount(); ++i)
    {
        const EKPoint3d* pPoints = pLine->GetPoints(i);
        for (int k = 0; k < pLine->GetSubPntCount(i); ++k)
            line->addPoint(pPoints[k].x, pPoints[k].y);
    }
    return line;
}

// The caller owns the ring until addRingDirectly adopts it. closeRings repeats the first point
// only when the ring is still open, so points may come with or without the closing one.
OGRLinearRing* ToOgrRing(const EKPoint3d* pPoints, int nCount)
{
    OGRLinearRing* pRing = new OGRLinearRing;
    pRing->setNumPoints(nCount, FALSE);
    for (int k = 0; k < nCount; ++k)
        pRing->setPoint(k, pPoints[k].x, pPoints[k].y);
    pRing->closeRings();
    return pRing;
}

// The first ring only (the cutting and line clipping work on the outline).
std::unique_ptr<OGRPolygon> ToOgrOutline(EKGeoPolygon3D* pPolygon)
{
    auto polygon = std::make_unique<OGRPolygon>();
    if (pPolygon->GetSubCount() == 0)
        return polygon;
    const EKPoint3d* pPoints = pPolygon->GetPoints(0);
    int nCount = pPolygon->GetSubPntCount(0);
    // Drops the stored closing point, which closeRings puts back later: A B C D A goes in as four
    // points and ends as five again.
    if (nCount > 1 && pPoints[nCount - 1] == pPoints[0])
        --nCount;
    polygon->addRingDirectly(ToOgrRing(pPoints, nCount));
    return polygon;
}

// Every ring, the first the exterior.
std::unique_ptr<OGRPolygon> ToOgrRings(EKGeoPolygon3D* pPolygon)
{
    auto polygon = std::make_unique<OGRPolygon>();
    for (int i = 0; i < pPolygon->GetSubCount(); ++i)
        polygon->addRingDirectly(ToOgrRing(pPolygon->GetPoints(i), pPolygon->GetSubPntCount(i)));
    return polygon;
}

std::vector<EKPoint3d> FlatPoints(const OGRSimpleCurve* pCurve)
{
    std::vector<EKPoint3d> points(pCurve->getNumPoints());
    for (size_t k = 0; k < points.size(); ++k)
        points[k] = EKPoint3d(pCurve->getX((int)k), pCurve->getY((int)k), 0.0);
    return points;
}

std::unique_ptr<EKGeoPolygon3D> FromOgrPolygon(const OGRPolygon* pPolygon)
{
    auto out = std::make_unique<EKGeoPolygon3D>();
    // Index -1 stands for the exterior ring, so it becomes the first sub and the holes follow in
    // order.
    for (int i = -1; i < pPolygon->getNumInteriorRings(); ++i)
    {
        const OGRLinearRing* pRing = i < 0 ? pPolygon->getExteriorRing() : pPolygon->getInteriorRing(i);
        if (!pRing)
            continue;
        const std::vector<EKPoint3d> points = FlatPoints(pRing);
        out->AddSub(points.data(), (int)points.size());
    }
    return out;
}

// With bAdopt the feature takes over pGeometry and the caller must let go of it. Otherwise the
// feature gets a copy, so a local or temporary may be passed; only this branch sets the altitude
// mode.
void AppendFeature(EKFeatureList* pOut, EKGeometry* pGeometry, bool bAdopt)
{
    EKFeature* pFeature = new EKFeature;
    if (bAdopt)
        pFeature->SetGeometryDirectly(pGeometry);
    else
    {
        pGeometry->SetAltitudeMode(0);
        pFeature->SetGeometryCopy(pGeometry);
    }
    pOut->Add(pFeature, true);
}

// One feature per polygon of a Polygon or MultiPolygon result; empty ones give none.
void AppendPolygons(const OGRGeometry* pResult, EKFeatureList* pOut)
{
    // wkbFlatten removes the Z and M variants of the type. Each converted polygon is a temporary
    // that dies at the end of its statement, hence the copy. Result kinds other than these two
    // give no feature.
    const OGRwkbGeometryType eType = wkbFlatten(pResult->getGeometryType());
    if (eType == wkbPolygon && !pResult->IsEmpty())
        AppendFeature(pOut, FromOgrPolygon(pResult->toPolygon()).get(), false);
    else if (eType == wkbMultiPolygon)
        for (const OGRPolygon* pMember : *pResult->toMultiPolygon())
            if (!pMember->IsEmpty())
                AppendFeature(pOut, FromOgrPolygon(pMember).get(), false);
}

void AppendLine(const OGRLineString* pLine, EKFeatureList* pOut)
{
    if (pLine->IsEmpty())
        return;
    EKGeoPolyline3D line;
    const std::vector<EKPoint3d> points = FlatPoints(pLine);
    line.AddSub(points.data(), (int)points.size());
    AppendFeature(pOut, &line, false);
}

// Adds a piece of an intersection. GEOS splits a line where it crosses itself; a piece that
// starts where the previous one ended is the same stretch of the input line and is joined to it.
void AddPiece(OGRLineString* pPiece, std::vector<OGRLineString*>& lines)
{
    if (pPiece->getNumPoints() < 2)
        return;
    // The ends are compared exactly. (0,0)-(5,5) followed by (5,5)-(8,2) becomes
    // (0,0),(5,5),(8,2): the copy starts at index 1 to leave out the shared point. pLast is
    // changed in place, inside the geometry that owns it.
    OGRLineString* pLast = lines.empty() ? nullptr : lines.back();
    if (pLast && pLast->getX(pLast->getNumPoints() - 1) == pPiece->getX(0) &&
        pLast->getY(pLast->getNumPoints() - 1) == pPiece->getY(0))
        pLast->addSubLineString(pPiece, 1);
    else
        lines.push_back(pPiece);
}

// The line strings of an intersection: a MultiLineString's members, a collection's line
// strings, or the line string itself; the result keeps owning them.
void CollectLines(OGRGeometry* pResult, std::vector<OGRLineString*>& lines)
{
    switch (wkbFlatten(pResult->getGeometryType()))
    {
    case wkbLineString: AddPiece(pResult->toLineString(), lines); break;
    case wkbMultiLineString:
    case wkbGeometryCollection:
    {
        std::vector<OGRLineString*> pieces;
        for (OGRGeometry* pMember : *pResult->toGeometryCollection())
            if (wkbFlatten(pMember->getGeometryType()) == wkbLineString)
                AddPiece(pMember->toLineString(), pieces);
        lines.insert(lines.end(), pieces.begin(), pieces.end());
        break;
    }
    default: break;
    }
}

EKPoint3d LinePoint(const OGRLineString* pLine, int i)
{
    return EKPoint3d(pLine->getX(i), pLine->getY(i), 0.0);
}

// Appends p unless it equals the last point.
void AddDistinct(std::vector<EKPoint3d>& ring, const EKPoint3d& p)
{
    if (ring.empty() || !(ring.back() == p))
        ring.push_back(p);
}

OGRPolygon* PolygonOf(const std::vector<EKPoint3d>& ring)
{
    OGRLinearRing* pRing = new OGRLinearRing;
    pRing->setNumPoints((int)ring.size(), FALSE);
    for (size_t k = 0; k < ring.size(); ++k)
        pRing->setPoint((int)k, ring[k].x, ring[k].y);
    pRing->closeRings();
    OGRPolygon* pPolygon = new OGRPolygon;
    pPolygon->addRingDirectly(pRing);
    return pPolygon;
}

} // namespace

// Splits the outline along a line whose two ends lie on it. The answer is the number of ends found
// there; only for 2 are pFirst and pSecond set, and the caller then owns both. Each piece is one
// way round the ring between the ends, closed by the line's inner points.
int EKGdalVectorPlugin::LineClipPolygon2(OGRLineString* pLine, OGRPolygon* pPolygon, OGRPolygon*& pFirst,
                                         OGRPolygon*& pSecond)
{
    if (!pLine || !pPolygon || pLine->getNumPoints() < 2 || !pPolygon->getExteriorRing())
        return 0;
    const OGRLinearRing* pRing = pPolygon->getExteriorRing();
    const int n = pRing->getNumPoints();
    if (n <= 2)
        return 0;
    const int nLine = pLine->getNumPoints();
    const EKPoint3d s = LinePoint(pLine, 0), e = LinePoint(pLine, nLine - 1);
    std::vector<EKPoint3d> r(n);
    for (int i = 0; i < n; ++i)
        r[i] = EKPoint3d(pRing->getX(i), pRing->getY(i), 0.0);
    int nS = -1, nE = -1;
    // Finds the edge i, from r[i] to r[i + 1], that holds each end. The first match wins, so an
    // end on the vertex r[1] belongs to edge 0.
    for (int i = 0; i + 1 < n && (nS < 0 || nE < 0); ++i)
    {
        if (nS < 0 && EKMath::IsPointOnLineSeg(s, r[i], r[i + 1], 1e-16))
            nS = i;
        if (nE < 0 && EKMath::IsPointOnLineSeg(e, r[i], r[i + 1], 1e-16))
            nE = i;
    }
    if (nS < 0 || nE < 0)
        return (nS >= 0) + (nE >= 0);

    const bool bFirstIsStart = nS <= nE;
    const EKPoint3d f1 = bFirstIsStart ? s : e, f2 = bFirstIsStart ? e : s;
    const int i1 = bFirstIsStart ? nS : nE, i2 = bFirstIsStart ? nE : nS;
    // The line's inner points, from one end to the other.
    const auto inner = [&](std::vector<EKPoint3d>& ring, bool bFromStart) {
        if (bFromStart)
            for (int k = 1; k <= nLine - 2; ++k)
                ring.push_back(LinePoint(pLine, k));
        else
            for (int k = nLine - 2; k >= 1; --k)
                ring.push_back(LinePoint(pLine, k));
    };

    // Square (0,0),(10,0),(10,10),(0,10),(0,0) cut from (5,0) to (5,10): the ends lie on edges 0
    // and 2, and this piece takes (5,0),(10,0),(10,10),(5,10). AddDistinct drops a ring vertex
    // that coincides with an end.
    std::vector<EKPoint3d> a{f1};
    for (int k = i1 + 1; k <= i2; ++k)
        AddDistinct(a, r[k]);
    AddDistinct(a, f2);
    // The walk stopped at f2, so the inner points must lead back to f1: backwards along the line
    // when f1 is its start.
    inner(a, !bFirstIsStart);

    std::vector<EKPoint3d> b{f2};
    // Goes on round the ring past its end. The last of the n points repeats the first, so the
    // index wraps at n - 1. In the square above n is 5, k runs from 2 to 3 and gives r[3] and
    // r[4], that is (0,10) and (0,0).
    for (int k = i2; k <= i1 + n - 2; ++k)
        AddDistinct(b, r[(k % (n - 1)) + 1]);
    AddDistinct(b, f1);
    inner(b, bFirstIsStart);

    pFirst = PolygonOf(a);
    pSecond = PolygonOf(b);
    return 2;
}

// Splits the polygon with the first line that reaches its outline at both ends, then cuts both
// halves with the remaining lines. The lines stay owned by the caller.
void EKGdalVectorPlugin::LineClipPolygon1(const CutLines& lines, OGRPolygon* pPolygon, CutPieces& results,
                                          bool bKeepUnsplit)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        OGRPolygon* pFirst = nullptr;
        OGRPolygon* pSecond = nullptr;
        if (LineClipPolygon2(lines[i], pPolygon, pFirst, pSecond) != 2)
            continue;
        std::unique_ptr<OGRPolygon> first(pFirst), second(pSecond);
        CutLines rest(lines);
        rest.erase(rest.begin() + i);
        LineClipPolygon3(rest, first.get(), results);
        LineClipPolygon3(rest, second.get(), results);
        return;
    }
    // True for halves made by an earlier cut, which are results even if nothing cuts them again;
    // false for the first call, so that an uncut input leaves results empty.
    if (bKeepUnsplit && pPolygon->getExteriorRing())
    {
        const std::vector<EKPoint3d> points = FlatPoints(pPolygon->getExteriorRing());
        auto piece = std::make_unique<EKGeoPolygon3D>();
        piece->AddSub(points.data(), (int)points.size());
        results.push_back(std::move(piece));
    }
}

void EKGdalVectorPlugin::LineClipPolygon3(const CutLines& lines, OGRPolygon* pPolygon, CutPieces& results)
{
    // clipped points into these intersections, so owners must live until LineClipPolygon1 returns.
    // Clipping again is needed because a line across the whole polygon ends outside the half: with
    // cuts at x = 5 and y = 5 through a square from 0 to 10, (0,5)-(10,5) becomes (5,5)-(10,5) in
    // the right half and splits it.
    std::vector<std::unique_ptr<OGRGeometry>> owners;
    CutLines clipped;
    for (OGRLineString* pLine : lines)
    {
        owners.emplace_back(pLine->Intersection(pPolygon));
        if (owners.back())
            CollectLines(owners.back().get(), clipped);
    }
    LineClipPolygon1(clipped, pPolygon, results, true);
}

// Sets nCount to 0 for unusable input, 1 when the intersection failed, 2 when no line divides the
// outline, and 3 when the pieces were added to pOut.
void EKGdalVectorPlugin::EKLineClipPolygon(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                                           int& nCount)
{
    if (!pLine || !pPolygon || !pOut || pLine->GetPointCount() < 2)
    {
        nCount = 0;
        return;
    }
    const std::unique_ptr<OGRLineString> line = ToOgrLine(pLine);
    const std::unique_ptr<OGRPolygon> polygon = ToOgrOutline(pPolygon);
    const std::unique_ptr<OGRGeometry> cut(line->Intersection(polygon.get()));
    if (!cut)
    {
        nCount = 1;
        return;
    }
    // lines holds pointers into cut, which must therefore outlive the cutting below.
    CutLines lines;
    CollectLines(cut.get(), lines);
    CutPieces results;
    LineClipPolygon1(lines, polygon.get(), results, false);
    nCount = results.empty() ? 2 : 3;
    for (std::unique_ptr<EKGeoPolygon3D>& piece : results)
        AppendFeature(pOut, piece.release(), true);
}

// Mode 0 keeps the part of pPolygon inside pClip, mode 1 the part outside. nCount is 0 for
// unusable input, 2 for another mode or a failed operation, and 3 otherwise, also when the result
// is empty and adds no feature.
void EKGdalVectorPlugin::EKPolygonClipPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pClip, int nMode,
                                              EKFeatureList* pOut, int& nCount)
{
    if (!pPolygon || !pClip || !pOut || pPolygon->GetPointCount() < 4 || pClip->GetPointCount() < 4)
    {
        nCount = 0;
        return;
    }
    if (nMode != 0 && nMode != 1)
    {
        nCount = 2;
        return;
    }
    const std::unique_ptr<OGRPolygon> a = ToOgrRings(pPolygon), b = ToOgrRings(pClip);
    const std::unique_ptr<OGRGeometry> result(nMode == 0 ? a->Intersection(b.get()) : a->Difference(b.get()));
    if (!result)
    {
        nCount = 2;
        return;
    }
    AppendPolygons(result.get(), pOut);
    nCount = 3;
}

void EKGdalVectorPlugin::PolygonUnionPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pOther, EKFeatureList* pOut,
                                             int& nCount)
{
    // Stays 0 for unusable input and for a failed union alike. Polygons that lie apart give a
    // MultiPolygon and so two features, with nCount 3.
    nCount = 0;
    if (!pPolygon || !pOther || !pOut || pPolygon->GetPointCount() < 4 || pOther->GetPointCount() < 4)
        return;
    const std::unique_ptr<OGRPolygon> a = ToOgrRings(pPolygon), b = ToOgrRings(pOther);
    const std::unique_ptr<OGRGeometry> result(a->Union(b.get()));
    if (!result)
        return;
    AppendPolygons(result.get(), pOut);
    nCount = 3;
}

// The codes differ from those of the other methods: 2 for unusable input, 0 for a failed
// intersection, 1 when it ran, even if no part of the line lies inside.
void EKGdalVectorPlugin::EKPolygonClipLine(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                                           int& nCount)
{
    if (!pLine || !pPolygon || !pOut || pLine->GetPointCount() < 2 || pPolygon->GetPointCount() < 4)
    {
        nCount = 2;
        return;
    }
    const std::unique_ptr<OGRLineString> line = ToOgrLine(pLine);
    // Only the outline is used, so a stretch of the line across a hole is kept.
    const std::unique_ptr<OGRPolygon> polygon = ToOgrOutline(pPolygon);
    const std::unique_ptr<OGRGeometry> result(line->Intersection(polygon.get()));
    if (!result)
    {
        nCount = 0;
        return;
    }
    const OGRwkbGeometryType eType = wkbFlatten(result->getGeometryType());
    if (eType == wkbLineString)
        AppendLine(result->toLineString(), pOut);
    else if (eType == wkbMultiLineString)
        for (const OGRLineString* pMember : *result->toMultiLineString())
            AppendLine(pMember, pOut);
    nCount = 1;
}

} // namespace EKC
