// Networks of pipes: junctions between line ends, the elbows built there and the trimming of
// the lines they join.
#include "ekpipelinebuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ekgeomodel.h"
#include "ekgeopolyline3d.h"
#include "ekprojmanager.h"

namespace EKC {

namespace {

const double kPi = 3.14159265358979323846;

EKString Number(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The first part of a line when it has at least two points.
bool FirstPart(EKGeoPolyline3D* line, EKPoint3d*& points, int& count)
{
    // Both outputs are written even on failure, so they count only after a true result. With two
    // points, points[1] and points[count - 2] both exist, which the junction tests rely on.
    points = line ? line->GetPoints(0) : nullptr;
    count = line ? line->GetSubPntCount(0) : 0;
    return points && count >= 2;
}

} // namespace

EKPipelineParam EKPipelineBuilder::ParamOf(const EKArray<EKPipelineParam>& params, int i, const EKGeoPolyline3D* line)
{
    const int n = params.GetSize();
    EKPipelineParam param = params[std::min(i, n - 1)];
    if (i >= n || param.name.IsEmpty())
        param.name = Number("%ld", (long)line->GetCustomID());
    return param;
}

// Finds where an arc of the given radius touches the legs of the corner p0, p1, p2; each touching
// point lies radius * tan((pi - theta) / 2) from p1. With radius 2, a right angle and legs of 10
// and 6, t is 2, so t1 lies a fifth of the way to p0 and t2 a third of the way to p2. On false, t1
// and t2 stay untouched.
unsigned char EKPipelineBuilder::CalCurveBeginEndPoint(double radius, const EKPoint3d& p0, const EKPoint3d& p1,
                                                       const EKPoint3d& p2, EKPoint3d& t1, EKPoint3d& t2)
{
    const double theta = CalculateAngleBetweenTwoLines(p0, p1, p2);
    // A straight run has no corner to round, and a full fold back would need touching points
    // infinitely far away.
    if (!std::isfinite(theta) || std::fabs(theta) < 1e-10 || std::fabs(std::fabs(theta) - kPi) < 1e-10)
        return false;
    const double t = radius * std::tan((kPi - theta) / 2);
    const double l0 = EKVec3d(p1 - p0).Length(), l2 = EKVec3d(p2 - p1).Length();
    if (!std::isfinite(t) || l0 < t || l2 < t)
        return false;
    t1 = p1 - (p1 - p0) * (t / l0);
    t2 = p1 - (p1 - p2) * (t / l2);
    return true;
}

// Records at most one meeting per pair, as the first matching test wins. endCase says which ends
// met, line1 first: 1 start to start, 2 start to end, 3 end to start, 4 end to end. The record
// goes into the list for line1's end, while the counters of both lines rise, so that the caller
// can tell how many lines share an end.
void EKPipelineBuilder::CalcTwoLineJunction(EKGeoPolyline3D* line1, EKGeoPolyline3D* line2,
                                            EKList<EKSPipeJunctionData>& starts, EKList<EKSPipeJunctionData>& ends,
                                            const EKString& name, double radius, int& start1, int& end1, int& start2,
                                            int& end2)
{
    EKPoint3d *a = nullptr, *b = nullptr;
    int n = 0, m = 0;
    if (!FirstPart(line1, a, n) || !FirstPart(line2, b, m))
        return;
    const double tolerance = m_dJunctionEqualTolerance;
    EKSPipeJunctionData record;
    record.radius = radius;
    record.name = name;
    record.otherLine = line2;
    if (a[0].IsEqual(b[0], tolerance)) {
        record.lineNeighbour = a[1], record.junctionPoint = a[0], record.otherNeighbour = b[1], record.endCase = 1;
        starts.AddTail(record);
        ++start1, ++start2;
    } else if (a[0].IsEqual(b[m - 1], tolerance)) {
        record.lineNeighbour = a[1], record.junctionPoint = a[0], record.otherNeighbour = b[m - 2], record.endCase = 2;
        starts.AddTail(record);
        ++start1, ++end2;
    } else if (a[n - 1].IsEqual(b[0], tolerance)) {
        record.lineNeighbour = a[n - 2], record.junctionPoint = a[n - 1], record.otherNeighbour = b[1];
        record.endCase = 3;
        ends.AddTail(record);
        ++end1, ++start2;
    } else if (a[n - 1].IsEqual(b[m - 1], tolerance)) {
        record.lineNeighbour = a[n - 2], record.junctionPoint = a[n - 1], record.otherNeighbour = b[m - 2];
        record.endCase = 4;
        ends.AddTail(record);
        ++end1, ++end2;
    }
}

// Compares points exactly and records each end pairing that meets, so two lines forming a ring
// give two records. Radius, name and endCase are not set here; ConvertPipelineToModel1 supplies
// the radius and path itself.
void EKPipelineBuilder::CalcTwoLineJunction(EKGeoPolyline3D* line1, EKGeoPolyline3D* line2,
                                            EKList<EKSPipeJunctionData>& junctions)
{
    EKPoint3d *a = nullptr, *b = nullptr;
    int n = 0, m = 0;
    if (!FirstPart(line1, a, n) || !FirstPart(line2, b, m))
        return;
    const struct
    {
        bool meets;
        EKPoint3d neighbour, junction, other;
    } cases[] = {
        {a[0] == b[0], a[1], a[0], b[1]},
        {a[0] == b[m - 1], a[1], a[0], b[m - 2]},
        {a[n - 1] == b[0], a[n - 2], a[n - 1], b[1]},
        {a[n - 1] == b[m - 1], a[n - 2], a[n - 1], b[m - 2]},
    };
    for (const auto& c : cases)
        if (c.meets) {
            EKSPipeJunctionData record;
            record.lineNeighbour = c.neighbour;
            record.junctionPoint = c.junction;
            record.otherNeighbour = c.other;
            record.otherLine = line2;
            junctions.AddTail(record);
        }
}

// Shortens both lines, in place, to the points where the arc begins and ends, so it has to run
// before either is written as a pipe. When the arc does not fit, the lines stay whole and no elbow
// is written.
void EKPipelineBuilder::ConvertJunctionToModel(const EKString& folder, EKGeoPolyline3D* line1,
                                               const EKSPipeJunctionData& junction)
{
    EKPoint3d t1, t2;
    if (!CalCurveBeginEndPoint(junction.radius, junction.lineNeighbour, junction.junctionPoint,
                               junction.otherNeighbour, t1, t2))
        return;
    EKPoint3d *a = nullptr, *b = nullptr;
    int n = 0, m = 0;
    if (FirstPart(line1, a, n) && FirstPart(junction.otherLine, b, m)) {
        const bool lineStart = junction.endCase == 1 || junction.endCase == 2;
        const bool otherStart = junction.endCase == 1 || junction.endCase == 3;
        if (junction.endCase >= 1 && junction.endCase <= 4) {
            line1->SetPoint(0, lineStart ? 0 : n - 1, t1);
            junction.otherLine->SetPoint(0, otherStart ? 0 : m - 1, t2);
        }
    }
    ConvertJunctionToModel(folder + "/" + junction.name + "_" + Number("%d", junction.endCase) + ".gcm",
                           junction.lineNeighbour, junction.junctionPoint, junction.otherNeighbour, junction.radius,
                           m_JunctionColor, m_nJunctionSlice, m_nJunctionCornerSlice);
}

void EKPipelineBuilder::ConvertJunctionToModel(const EKString& path, const EKPoint3d& a, const EKPoint3d& j,
                                               const EKPoint3d& b, double radius, const EKColor3& color, int slice,
                                               int cornerSlice)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        return;
    EKPoint3d base = a, localJ = j - a, localB = b - a;
    if (m_bLatLonData) {
        EKProjManager* manager = EKProjManager::Instance();
        manager->SetType(0);
        const auto forward = [&](const EKPoint3d& p) {
            return manager->Forward(EKPoint2d(p.x * kPi / 180.0, p.y * kPi / 180.0));
        };
        // Offsets are taken after projection, so they are in the plane's units instead of degrees;
        // heights are only made relative to a.z.
        const EKPoint2d origin = forward(a);
        base = EKPoint3d(origin.x, origin.y, a.z);
        const EKPoint2d fj = forward(j), fb = forward(b);
        localJ = EKPoint3d(fj.x - origin.x, fj.y - origin.y, j.z - a.z);
        localB = EKPoint3d(fb.x - origin.x, fb.y - origin.y, b.z - a.z);
    }
    const EKPoint3d points[] = {EKPoint3d(), localJ, localB};
    EKArray<EKPoint3d> centreLine, arcCentres;
    BuildCentreLine(radius, points, 3, centreLine, arcCentres);
    std::unique_ptr<EKGeoModel> model(new EKGeoModel);
    EKVec3d min, max;
    ConvertCenterPointsToModel(model.get(), min, max, centreLine, arcCentres, radius, color, slice, cornerSlice, 0);
    model->GetBBox().SetExtents(min, max);
    PlaceAndSave(*model, path, min, max, base, a.z, EKPoint3d(), color, true);
}

// Puts an elbow only where a line end meets exactly one other line. The inner loop looks at later
// lines only, so the partner that gets trimmed has not been written yet.
void EKPipelineBuilder::ConvertPipelineToModel(const EKString& folder, EKArray<EKGeoPolyline3D*> lines,
                                               EKArray<EKPipelineParam> params)
{
    const int count = lines.GetSize();
    if (count == 0 || params.GetSize() == 0)
        return;
    std::vector<int> starts(size_t(count), 0), ends(size_t(count), 0);
    EKList<EKSPipeJunctionData> startList, endList;
    for (int i = 0; i < count; ++i) {
        EKGeoPolyline3D* line = lines[i];
        if (!line)
            continue;
        const EKPipelineParam param = ParamOf(params, i, line);
        if (m_eJunctionType != PIPE_JUNCTION_NONE) {
            startList.RemoveAll();
            endList.RemoveAll();
            for (int k = i + 1; k < count; ++k) {
                if (!lines[k])
                    continue;
                const EKPipelineParam other = ParamOf(params, k, lines[k]);
                CalcTwoLineJunction(line, lines[k], startList, endList, param.name + "_" + other.name,
                                    std::max(param.radius, other.radius), starts[size_t(i)], ends[size_t(i)],
                                    starts[size_t(k)], ends[size_t(k)]);
            }
            // A count of 1 with an empty list means an earlier line found the meeting and has
            // dealt with it; otherwise the list holds just that record.
            if (starts[size_t(i)] == 1 && !startList.IsEmpty())
                ConvertJunctionToModel(folder, line, startList.GetTail());
            if (ends[size_t(i)] == 1 && !endList.IsEmpty())
                ConvertJunctionToModel(folder, line, endList.GetTail());
        }
        ConvertPipelineToModel(folder + "/" + param.name + ".gcm", line, param.radius, param.color, param.slice,
                               param.cornerSlice);
    }
}

// Leaves the lines whole and adds an elbow for each exact meeting, however many lines share the
// point. As nothing is trimmed, a pipe can be written before its junctions are sought.
void EKPipelineBuilder::ConvertPipelineToModel1(const EKString& folder, EKArray<EKGeoPolyline3D*> lines,
                                                EKArray<EKPipelineParam> params)
{
    const int count = lines.GetSize();
    if (count == 0 || params.GetSize() == 0)
        return;
    for (int g = 0; g < count; ++g) {
        EKGeoPolyline3D* line = lines[g];
        if (!line)
            continue;
        const EKPipelineParam param = ParamOf(params, g, line);
        ConvertPipelineToModel(folder + "/" + param.name + ".gcm", line, param.radius, param.color, param.slice,
                               param.cornerSlice);
        if (m_eJunctionType == PIPE_JUNCTION_NONE)
            continue;
        for (int k = g + 1; k < count; ++k) {
            if (!lines[k])
                continue;
            const EKPipelineParam other = ParamOf(params, k, lines[k]);
            EKList<EKSPipeJunctionData> junctions;
            CalcTwoLineJunction(line, lines[k], junctions);
            // Tells apart the files of one pair: a ring of two lines writes names ending in _0 and
            // _1.
            int c = 0;
            for (auto pos = junctions.GetHeadPosition(); !junctions.IsEOF(pos); ++c) {
                const EKSPipeJunctionData& record = junctions.GetNext(pos);
                ConvertJunctionToModel(folder + "/" + param.name + "_" + other.name + "_" + Number("%d", c) + ".gcm",
                                       record.lineNeighbour, record.junctionPoint, record.otherNeighbour,
                                       std::max(param.radius, other.radius), m_JunctionColor, m_nJunctionSlice,
                                       m_nJunctionCornerSlice);
            }
        }
    }
}

} // namespace EKC
