#include "ekglobesky.h"

#include <cmath>
#include <random>

#include "ekframecontext.h"
#include "ekgraphicsdevice.h"
#include "ekmath.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

namespace {

const int kStarCount = 800;
// Stars are spread over this many pixels each way; those beyond the window are skipped.
const double kStarField = 4096.0;
const int kRimSegments = 96;
const double kRimWidth = 0.035;
const double kGridLowAltitude = 5000000.0;
// The grid floats this far above the sphere so the globe's depth does not hide it.
const double kGridLift = 30.0;
const int kGridSegmentDegrees = 2;

uint32_t PackColour(float r, float g, float b, float a)
{
    auto byte = [](float v) { return (uint32_t)std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f); };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

} // namespace

EKGlobeSky::EKGlobeSky()
{
    std::mt19937 random(20061);
    std::uniform_real_distribution<double> place(0.0, kStarField);
    m_Stars.resize(4 * kStarCount);
    for (int i = 0; i < kStarCount; ++i) {
        m_Stars[4 * i] = place(random);
        m_Stars[4 * i + 1] = place(random);
    }

    // A strip of quads: even vertices on the silhouette, odd ones outside it.
    m_Rim.m_nPrimitiveType = 5;
    m_Rim.SetVertexNum(2 * (kRimSegments + 1));
    m_Rim.SetDiffuseColorNum(2 * (kRimSegments + 1));
    for (int i = 0; i <= kRimSegments; ++i) {
        m_Rim.SetDiffuseColorValue(2 * i, PackColour(0.45f, 0.65f, 1.0f, 0.8f));
        m_Rim.SetDiffuseColorValue(2 * i + 1, PackColour(0.1f, 0.2f, 0.6f, 0.0f));
    }
    m_Rim.m_nRenderFlags = EKRenderElement::RF_DIFFUSE_COLORS;
}

void EKGlobeSky::DrawStars(EKFrameContext& frame)
{
    frame.device->Render2DStars(m_Stars.data(), EKColor3(0.9f, 0.9f, 0.9f, 1.0f), kStarCount);
}

void EKGlobeSky::DrawAtmosphere(EKFrameContext& frame)
{
    const EKVec3d eye = frame.relative.GetEye();
    const double d = eye.Length();
    const double r = EKSphereCamera::EARTH_RADIUS;
    if (d <= r * 1.0001)
        return;
    // The horizon circle seen from the eye: centre on the eye's axis, radius of the tangent points.
    const EKVec3d axis = eye / d;
    const EKVec3d centre = axis * (r * r / d);
    const double radius = r * std::sqrt(1.0 - (r * r) / (d * d));
    const EKVec3d u = (std::fabs(axis.y) < 0.9 ? axis.CrossProduct(EKVec3d(0, 1, 0)) : axis.CrossProduct(EKVec3d(1, 0, 0)))
                          .NormalisedCopy();
    const EKVec3d v = axis.CrossProduct(u);
    for (int i = 0; i <= kRimSegments; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / kRimSegments;
        const EKVec3d dir = u * std::cos(a) + v * std::sin(a);
        const EKVec3d inner = frame.camera->Project(centre + dir * radius, 0);
        const EKVec3d outer = frame.camera->Project(centre + dir * (radius * (1.0 + kRimWidth)), 0);
        // A rim point behind the eye would fold the strip over the screen.
        if (inner.z < 0.0 || inner.z > 1.0 || outer.z < 0.0 || outer.z > 1.0)
            return;
        m_Rim.SetVertexValue(2 * i, inner.x, inner.y, 0.0);
        m_Rim.SetVertexValue(2 * i + 1, outer.x, outer.y, 0.0);
    }
    frame.device->SetDepthBufferCheckEnabled(0);
    frame.device->SetDepthBufferWriteEnabled(0);
    frame.device->Render2DAtmosphere(frame.viewport, m_Rim);
    frame.device->SetDepthBufferCheckEnabled(1);
    frame.device->SetDepthBufferWriteEnabled(1);
}

void EKGlobeSky::BuildGrid(int step)
{
    m_nGridStep = step;
    const double r = EKSphereCamera::EARTH_RADIUS + kGridLift;
    std::vector<EKVec3d> points;
    // Meridians, then parallels, as separate segments (GL_LINES).
    for (int lon = -180; lon < 180; lon += step)
        for (int lat = -90; lat < 90; lat += kGridSegmentDegrees) {
            points.push_back(EKMath::SphericalToCartesianD(lon, lat, r));
            points.push_back(EKMath::SphericalToCartesianD(lon, lat + kGridSegmentDegrees, r));
        }
    for (int lat = -90 + step; lat < 90; lat += step)
        for (int lon = -180; lon < 180; lon += kGridSegmentDegrees) {
            points.push_back(EKMath::SphericalToCartesianD(lon, lat, r));
            points.push_back(EKMath::SphericalToCartesianD(lon + kGridSegmentDegrees, lat, r));
        }
    m_Grid.Release();
    m_Grid.m_nPrimitiveType = 2;
    m_Grid.SetVertexNum((unsigned)points.size());
    for (size_t i = 0; i < points.size(); ++i)
        m_Grid.SetVertexValue((unsigned)i, points[i]);
    m_Grid.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    m_Grid.m_Color = EKColor3(1.0f, 1.0f, 1.0f, 0.5f);
}

void EKGlobeSky::DrawLatLonGrid(EKFrameContext& frame)
{
    const int step = frame.camera->GetAltitude() < kGridLowAltitude ? 10 : 30;
    if (step != m_nGridStep)
        BuildGrid(step);
    // Vertices are about the globe's centre: a metre of float error is far below a pixel at
    // the altitudes the grid is meant for.
    EKCameraRelative::Scope scope(frame.relative, EKVec3d());
    frame.device->SetLightingEnabled(0);
    frame.device->Render(m_Grid);
}

} // namespace EKC
