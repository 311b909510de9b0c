/*
 * Sweeps a circular ring along a polyline and saves the resulting tube as a model file. Input
 * points are first stripped of repeats and shifted to a local base; each inner point is then
 * replaced by five arc points where a bend fits, or dropped where it does not. The sweep walks
 * that centre line and relies on its fixed layout, one straight segment followed by four arc
 * segments per bend, so the code that builds the line and the code that sweeps it must change
 * together. The rings become an indexed mesh, and the base is added back when the model is placed.
 * A registered projection is kept between calls and used only for the geographic position.
 */
#include "ekpipelinebuilder.h"

#include <cmath>
#include <memory>

#include "ekgeobbox.h"
#include "ekgeomodel.h"
#include "ekgeopolyline3d.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"
#include "ekutility.h"

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;
const double kPi = 3.14159265358979323846;
// Every rounded bend has four arc segments.
const int kArcSteps = 4;
// Indexes run from 0 to the vertex count minus one, so 65536 vertices still end at 65535, the
// largest value of a 16-bit index.
const size_t kMaxVertices16 = 65536;

EKPoint3d P(const EKVec3d& v)
{
    return EKPoint3d(v.x, v.y, v.z);
}

EKVec3d Unit(EKVec3d v)
{
    v.Normalize();
    return v;
}

// Limits each coordinate to below 1e10 in size. A NaN fails the comparison and infinity exceeds
// the limit, so the results of a division by zero are rejected too.
bool Usable(const EKVec3d& v)
{
    return std::fabs(v.x) < 1e10 && std::fabs(v.y) < 1e10 && std::fabs(v.z) < 1e10;
}

void Moved(const EKArray<EKPoint3d>& ring, const EKVec3d& by, EKArray<EKPoint3d>& out)
{
    // The output is emptied before the ring is read, so the two must be different arrays.
    out.RemoveAll();
    out.SetSize(ring.GetSize());
    for (int i = 0; i < ring.GetSize(); ++i)
        out[i] = P(EKVec3d(ring[i]) + by);
}

} // namespace

EKPipelineBuilder::EKPipelineBuilder() = default;
EKPipelineBuilder::~EKPipelineBuilder() = default;

// The old project is removed before the new one is added, so a definition that cannot be added
// leaves the builder without its former projection. Success means an ID above 0.
unsigned char EKPipelineBuilder::Register(const EKString& definition)
{
    EKProjManager* manager = EKProjManager::Instance();
    if (m_nProjectId > 0)
        manager->RemovePorject(m_nProjectId);
    m_nProjectId = manager->AddProject(definition);
    return m_nProjectId > 0;
}

unsigned char EKPipelineBuilder::SetProject(const EKString& definition)
{
    return Register(definition);
}

unsigned char EKPipelineBuilder::SetProjectFile(const EKString& path)
{
    EKString text;
    // An unreadable file returns before Register, so the project registered earlier stays in
    // force.
    if (!EKUtility::ReadProjectFile(path, text))
        return false;
    return Register(text);
}

// Copies the points without consecutive repeats and makes them relative to the centre of their x/y
// bounds and their lowest z. The output needs room for count points. The bounds and z range
// describe the points before that shift, so a caller can undo it; geoBounds is filled for
// latitude/longitude data only. Returns false when nothing is kept, as when all points coincide.
bool EKPipelineBuilder::PreCheckPoints(const EKPoint3d* points, int count, EKPoint3d* out, int& outCount,
                                       EKRect2d& bounds, EKRect2d& geoBounds, double& minZ, double& maxZ) const
{
    outCount = 0;
    if (!points || count <= 0)
        return false;
    const double tolerance = m_bLatLonData ? 1e-20 : 1e-10;
    double h0 = 0.0;
    if (m_bLatLonData) {
        const EKGeoBBox box = EKMath::ComputeGeoBBox(points, count);
        geoBounds = box.GetGeoBounds();
        h0 = box.GetMinZ();
    }
    // The anchor is the first point of a run of equal ones and is written once a different point
    // follows. The last point is compared with the first, so A, A, B gives A, B, while A, B, C, A
    // gives A, B, C.
    int anchor = 0;
    for (int b = 0; b < count; ++b) {
        const int next = b + 1 < count ? b + 1 : 0;
        if (points[anchor].IsEqual(points[next], tolerance))
            continue;
        EKPoint3d p = points[anchor];
        anchor = next;
        if (m_bLatLonData) {
            // Only x and y are replaced by Cartesian values, on a sphere raised by the lowest
            // height of the line; z stays the height of the input.
            const EKVec3d c = EKMath::SphericalToCartesianD(p.x, p.y, h0 + kEarthRadius);
            p.x = c.x;
            p.y = c.y;
        }
        if (outCount == 0) {
            bounds = EKRect2d(p.x, p.y, p.x, p.y);
            minZ = maxZ = p.z;
        } else {
            bounds.Union(EKPoint2d(p.x, p.y));
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        out[outCount++] = p;
    }
    const EKPoint2d centre = bounds.CenterPoint();
    for (int i = 0; i < outCount; ++i)
        out[i] = out[i] - EKPoint3d(centre.x, centre.y, minZ);
    return outCount > 0;
}

// Gives the angle at the vertex between the two legs: pi for a straight line, 0 for a line that
// turns back on itself. Rounding can push the dot product of two unit vectors just outside -1 to
// 1, where acos would return NaN, hence the two early returns.
double EKPipelineBuilder::CalculateAngleBetweenTwoLines(const EKPoint3d& a, const EKPoint3d& vertex,
                                                         const EKPoint3d& b)
{
    const double dot = Unit(EKVec3d(a - vertex)).DotProduct(Unit(EKVec3d(b - vertex)));
    if (dot < -1.0)
        return kPi;
    if (dot > 1.0)
        return 0.0;
    return std::acos(dot);
}

// Rounds the corner p1 with an arc of the given radius that touches both legs, and appends its
// five points and its centre. With radius 1 and a right angle, phi is 90 degrees and t is tan 45°
// = 1, so the arc starts and ends one unit from the corner.
void EKPipelineBuilder::CalculateCoordinateOnPipeLine(double radius, const EKPoint3d& p0, const EKPoint3d& p1,
                                                      const EKPoint3d& p2, EKArray<EKPoint3d>& centreLine,
                                                      EKArray<EKPoint3d>& arcCentres)
{
    const EKVec3d a(p0), c(p1), b(p2);
    const double l = (c - a).Length();
    const double theta = CalculateAngleBetweenTwoLines(p0, p1, p2);
    const double phi = kPi - theta;
    const double t = radius * std::tan(phi / 2);
    // Nothing is added when the arc would start before p0 or when the corner is straight; the
    // corner then vanishes and its neighbours are joined directly. A straight corner has no bend
    // plane, so det would be zero below. A full reversal makes t huge and ends here as well.
    if (t > l || std::fabs(theta - kPi) < 1e-10)
        return;
    const EKVec3d t1 = c + (a - c) * (t / l);
    const EKVec3d t2 = c + (b - c) * (t / (b - c).Length());
    // The arc centre: in the bend's plane, on the perpendiculars at both tangent points.
    const EKVec3d u = a - c, v = b - c, n = u.CrossProduct(v);
    // Solves for the point common to three planes: the bend's plane through c, the plane across
    // the second leg at t2 and the plane across the first leg at t1.
    const double r0 = n.DotProduct(c), r1 = v.DotProduct(t2), r2 = u.DotProduct(t1);
    const double det = n.DotProduct(v.CrossProduct(u));
    const EKVec3d centre = (v.CrossProduct(u) * r0 + u.CrossProduct(n) * r1 + n.CrossProduct(v) * r2) / det;
    // q1 and q2 lie on the legs, a distance e from the tangent points, and so s from the centre;
    // scaling by radius / s pulls them onto the arc a quarter of the turn from each end. The
    // corner itself is radius / cos(phi / 2) away, so cos(phi / 2) brings it to the arc's middle.
    // For radius 1 and 90 degrees, e is about 0.414 and s about 1.082.
    const double e = radius * std::tan(phi / 4), s = radius / std::cos(phi / 4);
    const EKVec3d q1 = t1 + (c - t1) * (e / t);
    const EKVec3d q2 = t2 + (c - t2) * (e / t);
    const EKVec3d arcA = centre + (q1 - centre) * (radius / s);
    const EKVec3d arcM = centre + (c - centre) * std::cos(phi / 2);
    const EKVec3d arcB = centre + (q2 - centre) * (radius / s);
    // All or nothing: a bend with a point that cannot be placed is cut.
    for (const EKVec3d& point : {t1, arcA, arcM, arcB, t2, centre})
        if (!Usable(point))
            return;
    // One centre goes with exactly five line points. SweepRings finds the centre of a bend by
    // counting segments, so adding one without the other would shift all later bends.
    arcCentres.Add(P(centre));
    for (const EKVec3d& point : {t1, arcA, arcM, arcB, t2})
        centreLine.Add(P(point));
}

// The two end points are kept as they are and the inner ones go through the rounding. A line with
// two rounded bends gives 1 + 5 + 5 + 1 = 12 points and two arc centres; fewer than two input
// points give empty arrays.
void EKPipelineBuilder::BuildCentreLine(double radius, const EKPoint3d* points, int count,
                                        EKArray<EKPoint3d>& centreLine, EKArray<EKPoint3d>& arcCentres)
{
    centreLine.RemoveAll();
    arcCentres.RemoveAll();
    if (count < 2)
        return;
    centreLine.Add(points[0]);
    for (int i = 1; i + 1 < count; ++i)
        CalculateCoordinateOnPipeLine(radius, points[i - 1], points[i], points[i + 1], centreLine, arcCentres);
    centreLine.Add(points[count - 1]);
}

// The tangent of the arc at p is perpendicular to both the plane normal and the radius. It is
// divided by its first component that is not near zero, which changes its length and perhaps its
// sign; CalNextNodeOnCurve allows this because the scale cancels there.
void EKPipelineBuilder::CalCurveTangent(const EKPoint3d& n, const EKPoint3d& centre, const EKPoint3d& p,
                                        EKPoint3d& tangent)
{
    const EKVec3d t = EKVec3d(n).CrossProduct(EKVec3d(p - centre));
    for (double c : {t.x, t.y, t.z})
        if (std::fabs(c) >= 1e-16) {
            tangent = P(t / c);
            return;
        }
    tangent = EKPoint3d(1.0, 1.0, 1.0);
}

void EKPipelineBuilder::CalNextNodeOnBeeline(const EKPoint3d& from, const EKPoint3d& to, EKArray<EKPoint3d>& ring,
                                             EKArray<EKPoint3d>& out)
{
    Moved(ring, EKVec3d(to - from), out);
}

// Slides each ring point along the chord from one axis point to the next until it meets the plane
// through the target with normal n. On an arc the old and new planes are mirror images about the
// chord's middle, so the ring keeps its circular shape and radius. A chord parallel to the plane
// never meets it, and the ring is then copied unmoved. The ring and the output must be different
// arrays.
void EKPipelineBuilder::CalNextNodeOnCurve(const EKPoint3d& from, const EKPoint3d& to, EKArray<EKPoint3d>& ring,
                                           EKArray<EKPoint3d>& out, EKPoint3d& n)
{
    out.RemoveAll();
    out.SetSize(ring.GetSize());
    const EKVec3d d(to - from), normal(n), target(to);
    const double nd = normal.DotProduct(d);
    for (int i = 0; i < ring.GetSize(); ++i) {
        const EKVec3d q(ring[i]);
        out[i] = std::fabs(nd) < 1e-16 ? ring[i] : P(q + d * (normal.DotProduct(target - q) / nd));
    }
}

void EKPipelineBuilder::CalPlaneNormal(const EKPoint3d& a, const EKPoint3d& b, const EKPoint3d& c, EKPoint3d& n)
{
    n = P(Unit(EKVec3d(a - b).CrossProduct(EKVec3d(c - b))));
}

// Gives the angle clockwise from +y, from 0 up to 2 pi. The arctangent alone cannot tell opposite
// directions apart, so the signs pick the turn to add: (1, -1) gives -45 + 180 = 135 degrees and
// (-1, 1) gives -45 + 360 = 315. A dy near zero is handled first to avoid the division, and a
// vertical direction, with both parts zero, comes out as 270 degrees.
double EKPipelineBuilder::CalAzimuth(double dx, double dy)
{
    if (std::fabs(dy) < 0.001)
        return dx > 0 ? kPi / 2 : 3 * kPi / 2;
    double azimuth = std::atan(dx / dy);
    if (dy < 0)
        azimuth += kPi;
    else if (dx < 0)
        azimuth += 2 * kPi;
    return azimuth;
}

// Fills a rotation whose columns are the images of the x, y and z axes, so that multiplying a
// column vector turns +z into the direction from a to b.
void EKPipelineBuilder::CalculateRotateParameter(const EKPoint3d& a, const EKPoint3d& b, double m[3][3])
{
    const EKVec3d direction = Unit(EKVec3d(b - a));
    const double azimuth = CalAzimuth(direction.x, direction.y);
    // Across the direction, level, then the third axis of a right-handed basis.
    const EKVec3d across(std::cos(azimuth), -std::sin(azimuth), 0.0);
    const EKVec3d up = direction.CrossProduct(across);
    const EKVec3d columns[3] = {across, up, direction};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = columns[c].x;
        m[1][c] = columns[c].y;
        m[2][c] = columns[c].z;
    }
}

// Carries one ring of slice points from the start of the centre line to its end and records it at
// each axis point, with rings and axes matching index for index. Without wholeLine the first and
// last axis points are left out: a line of seven points with one bend then gives the five rings of
// that bend. Too few points or slices leave both outputs empty.
void EKPipelineBuilder::SweepRings(const EKArray<EKPoint3d>& centreLine, const EKArray<EKPoint3d>& arcCentres,
                                   double radius, int slice, bool wholeLine, std::vector<EKArray<EKPoint3d>>& rings,
                                   std::vector<EKPoint3d>& axes)
{
    rings.clear();
    axes.clear();
    const int t = centreLine.GetSize();
    if (t < 2 || slice <= 0 || (!wholeLine && t < 3))
        return;
    const EKVec3d d0 = Unit(EKVec3d(centreLine[1] - centreLine[0]));
    // The first circle is laid out around +z and turned onto the first segment, so it starts
    // square to the line. Its last point does not repeat the first; the users of the rings close
    // the circle with a modulo.
    const EKMatrix4d rotate = EKMatrix4d::ComputeRotateMatrix(EKVec3d(0, 0, 1), d0);
    EKArray<EKPoint3d> ring, next;
    ring.SetSize(slice);
    double alpha = 0.0;
    for (int i = 0; i < slice; ++i) {
        ring[i] = P(EKVec3d(radius * std::cos(alpha), radius * std::sin(alpha), 0).MultiplyMatrix(rotate) +
                    EKVec3d(centreLine[0]));
        alpha += 2 * kPi / slice;
    }
    // k counts the segments in groups of five, where remainder 0 is the straight leg and 1 to 4
    // are the arc; h is the index of the current bend's centre and goes up as the leg before the
    // bend is passed.
    int k = 0, h = -1;
    EKPoint3d n;
    for (int e = 0; e + 1 < t; ++e) {
        const EKPoint3d& from = centreLine[e];
        const EKPoint3d& to = centreLine[e + 1];
        if (k % (kArcSteps + 1) != 0 && h >= 0 && h < arcCentres.GetSize()) {
            EKPoint3d tangent;
            CalCurveTangent(n, arcCentres[h], to, tangent);
            CalNextNodeOnCurve(from, to, ring, next, tangent);
            ++k;
        } else {
            CalNextNodeOnBeeline(from, to, ring, next);
            if (e != t - 2) {
                // With to at the first tangent point, e + 5 is the second one, so these three
                // points span the plane of the coming bend. The normal then serves all four arc
                // segments.
                if (e + 5 < t)
                    CalPlaneNormal(from, to, centreLine[e + 5], n);
                ++k;
                ++h;
            }
        }
        if (wholeLine || e > 0) {
            // The first step recorded also stores the ring it started from, so n steps give n + 1
            // rings.
            if (rings.empty()) {
                rings.push_back(ring);
                axes.push_back(from);
            }
            rings.push_back(next);
            axes.push_back(to);
        }
        if (!wholeLine && e == t - 3)
            break;
        // The ring just made becomes the start of the next step. Swapping also keeps input and
        // output apart, which the helpers need.
        std::swap(ring, next);
    }
}

// Joins neighbouring rings with quads and adds them to the model as one mesh, leaving the ends
// open. With fewer than two rings, or no model, nothing is added and min and max stay untouched.
void EKPipelineBuilder::ConvertCenterPointsToModel(EKGeoModel* model, EKVec3d& min, EKVec3d& max,
                                                   EKArray<EKPoint3d>& centreLine, EKArray<EKPoint3d>& arcCentres,
                                                   double radius, const EKColor3& color, int slice, int,
                                                   unsigned char wholeLine)
{
    std::vector<EKArray<EKPoint3d>> rings;
    std::vector<EKPoint3d> axes;
    SweepRings(centreLine, arcCentres, radius, slice, wholeLine != 0, rings, axes);
    if (!model || rings.size() < 2)
        return;
    const size_t vertexCount = rings.size() * size_t(slice);
    const size_t indexCount = 6 * size_t(slice) * (rings.size() - 1);
    std::unique_ptr<float[]> vertices(new float[3 * vertexCount]);
    std::unique_ptr<float[]> normals(new float[3 * vertexCount]);
    size_t v = 0;
    for (size_t r = 0; r < rings.size(); ++r)
        for (int j = 0; j < slice; ++j, ++v) {
            const EKVec3d p(rings[r][j]);
            if (v == 0)
                min = max = p;
            else
                EKMath::UpdateMaxMin(max, min, p);
            // Normals point from the surface in towards the axis. The triangle order a, b, a2
            // below faces the same way, so the two must be reversed together or not at all.
            const EKVec3d normal = Unit(EKVec3d(axes[r]) - p);
            for (int c = 0; c < 3; ++c) {
                vertices[3 * v + size_t(c)] = float(c == 0 ? p.x : (c == 1 ? p.y : p.z));
                normals[3 * v + size_t(c)] = float(c == 0 ? normal.x : (c == 1 ? normal.y : normal.z));
            }
        }
    std::vector<uint32_t> indexes;
    indexes.reserve(indexCount);
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int j = 0; j < slice; ++j) {
            const uint32_t a = uint32_t(r * size_t(slice) + size_t(j));
            // The modulo joins the last point of a ring to its first. With ten slices, the last
            // quad between the first two rings uses a = 9, a2 = 0, b = 19 and b2 = 10.
            const uint32_t a2 = uint32_t(r * size_t(slice) + size_t((j + 1) % slice));
            const uint32_t b = a + uint32_t(slice), b2 = a2 + uint32_t(slice);
            indexes.insert(indexes.end(), {a, b, a2, a2, b, b2});
        }
    auto* mesh = new EKSimpleMesh;
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
    mesh->SetVertexOptions(EKSimpleMesh::VO_MATERIAL_COLORS | EKSimpleMesh::VO_NORMALS);
    mesh->SetUseIndex(1);
    mesh->SetSingleColor(color);
    mesh->SetPolygonFrontFace(1);
    mesh->SetMaterialID(0);
    // The release calls hand the arrays over to the mesh, so nothing here frees them afterwards.
    mesh->SetVertices(vertices.release(), uint32_t(vertexCount));
    mesh->SetNormals(normals.release(), uint32_t(vertexCount));
    if (vertexCount > kMaxVertices16) {
        auto* wide = new uint32_t[indexes.size()];
        std::copy(indexes.begin(), indexes.end(), wide);
        mesh->SetIndexes(wide, uint32_t(indexes.size()));
    } else {
        auto* narrow = new uint16_t[indexes.size()];
        for (size_t i = 0; i < indexes.size(); ++i)
            narrow[i] = uint16_t(indexes[i]);
        mesh->SetIndexes(narrow, uint32_t(indexes.size()));
    }
    model->AddMesh(mesh);
}

// Gives smoothed normals ring by ring, ten per ring, by adding the unit normal of each quad to its
// four corners and normalizing the sums. Points on inner rings blend four quads and those on the
// end rings two. The result faces inwards, like the normals of the mesh.
void EKPipelineBuilder::CalVertexesNormal(double radius, const EKArray<EKPoint3d>& centreLine,
                                          const EKArray<EKPoint3d>& arcCentres, EKArray<EKPoint3d>& normals)
{
    const int slice = 10;
    std::vector<EKArray<EKPoint3d>> rings;
    std::vector<EKPoint3d> axes;
    SweepRings(centreLine, arcCentres, radius, slice, true, rings, axes);
    normals.RemoveAll();
    normals.SetSize(int(rings.size()) * slice);
    if (rings.size() < 2)
        return;
    std::vector<EKVec3d> sums(rings.size() * slice);
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int j = 0; j < slice; ++j) {
            const int j2 = (j + 1) % slice;
            const EKVec3d a(rings[r][j]), a2(rings[r][j2]), b(rings[r + 1][j]);
            const EKVec3d face = Unit((b - a).CrossProduct(a2 - a));
            for (size_t index : {r * slice + j, r * slice + j2, (r + 1) * slice + j, (r + 1) * slice + j2})
                sums[index] += face;
        }
    for (size_t i = 0; i < sums.size(); ++i)
        normals[int(i)] = P(Unit(sums[i]));
}

// The extents are relative to base, so base is added to get the projected position. With a fixed
// origin, the model is set relative to that origin instead, which is first expressed in the same
// local frame by subtracting base.
void EKPipelineBuilder::PlaceAndSave(EKGeoModel& model, const EKString& path, const EKVec3d& min, const EKVec3d& max,
                                     const EKPoint3d& base, double baseZ, const EKPoint3d& geoBase,
                                     const EKColor3& color, bool geographicByProjection) const
{
    EKPoint3d position;
    if (m_bUseOrg) {
        model.SetOrg(m_Org.x, m_Org.y, 0.0);
        position = EKPoint3d(m_Org.x, m_Org.y, baseZ + min.z);
        model.UnitizeBaseBottom(m_Org - base);
    } else {
        position = EKPoint3d((min.x + max.x) / 2, (min.y + max.y) / 2, min.z) + base;
        model.UnitizeBaseBottom();
    }
    model.SetProCoordPos(position);
    EKProjManager* manager = EKProjManager::Instance();
    if (m_bLatLonData && !geographicByProjection) {
        model.SetGeoCoordPos(geoBase);
        model.SetCoordInfoValid(true);
    } else if (m_bLatLonData) {
        manager->SetType(0);
        const EKPoint2d lonLat = manager->Inverse(EKPoint2d(position.x, position.y));
        model.SetGeoCoordPos(EKPoint3d(lonLat.x * 180.0 / kPi, lonLat.y * 180.0 / kPi, position.z));
        model.SetCoordInfoValid(true);
    } else if (m_nProjectId <= 0) {
        // Without a projection there is no longitude or latitude to give, so zeros are stored and
        // the coordinate information is marked invalid.
        model.SetGeoCoordPos(EKPoint3d(0.0, 0.0, position.z));
        model.SetCoordInfoValid(false);
    } else {
        // The manager is shared, so this builder's project has to be selected before the inverse
        // call. The result is converted from radians to degrees.
        manager->SetProject(m_nProjectId);
        const EKPoint2d lonLat = manager->Inverse(EKPoint2d(position.x, position.y));
        model.SetGeoCoordPos(EKPoint3d(lonLat.x * 180.0 / kPi, lonLat.y * 180.0 / kPi, position.z));
        model.SetCoordInfoValid(true);
    }
    auto* material = new EKMaterial;
    material->SetDiffuse(color.r, color.g, color.b, color.a);
    material->SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    model.AddMaterial(material);
    model.SaveAs(path);
}

// Builds and saves one tube. For (0,0,0), (10,0,0), (10,10,0) and radius 1, the local points are
// (-5,-5), (5,-5), (5,5); the bend runs from (4,-5) to (5,-4) around (4,-4). That makes seven
// rings, so ten slices give 70 vertices and 360 indexes.
void EKPipelineBuilder::ConvertPipelineToModel(const EKString& path, const EKPoint3d* points, int count,
                                               double radius, const EKColor3& color, int slice, int cornerSlice)
{
    // Written as !(radius > 0.0) so that a NaN radius is refused along with zero and negative
    // ones.
    if (!points || count < 2 || slice <= 0 || !(radius > 0.0) || !std::isfinite(radius))
        return;
    std::vector<EKPoint3d> kept(static_cast<size_t>(count));
    int keptCount = 0;
    EKRect2d bounds, geoBounds;
    double minZ = 0.0, maxZ = 0.0;
    PreCheckPoints(points, count, kept.data(), keptCount, bounds, geoBounds, minZ, maxZ);
    // Repeated points may have left fewer than two, and such a line has no direction to sweep
    // along; no file is written.
    if (keptCount < 2)
        return;
    const EKPoint2d centre = bounds.CenterPoint();
    const EKPoint2d geoCentre = geoBounds.CenterPoint();
    const EKPoint3d base(centre.x, centre.y, minZ);
    const EKPoint3d geoBase(geoCentre.x, geoCentre.y, minZ);
    EKArray<EKPoint3d> centreLine, arcCentres;
    // The tube radius is also the bend radius, so the inner side of a bend closes up to the arc
    // centre.
    BuildCentreLine(radius, kept.data(), keptCount, centreLine, arcCentres);
    std::unique_ptr<EKGeoModel> model(new EKGeoModel);
    EKVec3d min, max;
    ConvertCenterPointsToModel(model.get(), min, max, centreLine, arcCentres, radius, color, slice, cornerSlice, 1);
    model->GetBBox().SetExtents(min, max);
    PlaceAndSave(*model, path, min, max, base, minZ, geoBase, color, false);
}

// Parts are not joined: each is cleaned, shifted to its own base and built as a separate model. A
// part with fewer than two distinct points saves nothing.
void EKPipelineBuilder::ConvertPipelineToModel(const EKString& path, EKGeoPolyline3D* line, double radius,
                                               const EKColor3& color, int slice, int cornerSlice)
{
    if (!line)
        return;
    for (int i = 0; i < line->GetSubCount(); ++i)
        ConvertPipelineToModel(path, line->GetPoints(i), line->GetSubPntCount(i), radius, color, slice, cornerSlice);
}

} // namespace EKC
