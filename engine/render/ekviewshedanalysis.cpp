/*
 * Turns two clicks into a fan of terrain samples and marks them visible or hidden from a running
 * maximum of elevation sines along their ray. The first click stores the observer, mouse moves
 * stretch a line from it, and the second click runs Analyse, which fills three parallel arrays.
 * State changes just invalidate the shapes; Draw rebuilds them when BeginBuild asks for it. A
 * result exists as long as m_visible holds entries, which is why Clear empties the arrays.
 */
#include "ekviewshedanalysis.h"

#include <algorithm>
#include <cmath>

#include "ekdrawcontext.h"
#include "ekgeomeasure.h"
#include "ekggrid.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

const EKColor3 kVisible(0.0f, 1.0f, 0.0f, 0.5f);
const EKColor3 kHidden(1.0f, 0.0f, 0.0f, 0.5f);
const EKColor3 kYellow(1.0f, 1.0f, 0.0f, 1.0f);

} // namespace

EKViewshedAnalysis::EKViewshedAnalysis(EKGGrid* grid)
    : m_pGrid(grid)
    , m_pShapes(new EKMeasureShapes)
{
}

EKViewshedAnalysis::~EKViewshedAnalysis() = default;

void EKViewshedAnalysis::OnClick(const EKPoint2i&, const EKPoint3d& geo)
{
    if (!m_bPlacing) {
        // Clear must come first: it resets m_bPlacing, and a result left in place would be drawn
        // instead of the line to the mouse.
        Clear();
        m_Observer = geo;
        m_Observer.z += m_dCenterHeight;
        m_bPlacing = true;
        m_pShapes->Invalidate();
        return;
    }
    const double radius = EKGeoMeasure::Horizontal(m_Observer, geo);
    // A second click on the observer's own spot is ignored and placing goes on, so a later click
    // can still set the radius.
    if (radius <= 0.0)
        return;
    m_bPlacing = false;
    m_bHasMouse = false;
    Analyse(m_Observer, radius);
}

void EKViewshedAnalysis::OnMove(const EKPoint2i&, const EKPoint3d& geo)
{
    if (!m_bPlacing)
        return;
    m_Mouse = geo;
    m_bHasMouse = true;
    m_pShapes->Invalidate();
}

// Ends a pending placement but leaves a finished result alone. A result dropped by the first click
// does not come back.
void EKViewshedAnalysis::Cancel()
{
    m_bPlacing = false;
    m_bHasMouse = false;
    m_pShapes->Invalidate();
}

void EKViewshedAnalysis::Clear()
{
    m_bPlacing = false;
    m_bHasMouse = false;
    m_samples.clear();
    m_visible.clear();
    m_horizon.clear();
    m_dRadius = 0.0;
    m_pShapes->Invalidate();
}

void EKViewshedAnalysis::Analyse(const EKPoint3d& observer, double radius)
{
    m_Observer = observer;
    m_dRadius = radius;
    const size_t total = size_t(RAY_COUNT) * SAMPLE_COUNT;
    // The three arrays share the index ray * 100 + i, so sample 5 of ray 2 is entry 205.
    m_samples.assign(total, EKPoint3d());
    m_visible.assign(total, 0);
    m_horizon.assign(total, 0.0);
    const EKVec3d eye = EKGeoMeasure::ToWorld(observer);
    const EKVec3d up = eye.NormalisedCopy();
    for (int ray = 0; ray < RAY_COUNT; ++ray) {
        // Sines lie between -1 and 1, so starting at -2 makes the first sample of a ray visible.
        double highest = -2.0;
        for (int i = 0; i < SAMPLE_COUNT; ++i) {
            // Counting from i + 1 skips the observer's own position: with a radius of 5000 m the
            // samples lie at 50, 100 and so on up to 5000 m.
            EKPoint3d p = EKGeoMeasure::Destination(observer, ray * 360.0 / RAY_COUNT, radius * (i + 1) / SAMPLE_COUNT);
            p.z = m_pGrid ? m_pGrid->GetHeight(p.x, p.y) : 0.0;
            const EKVec3d to = EKGeoMeasure::ToWorld(p) - eye;
            const double length = to.Length();
            // The dot product with the unit up vector, divided by the length, is the sine of the
            // elevation angle. A sample exactly at the eye counts as straight up, which avoids
            // dividing by zero.
            const double sine = length > 0.0 ? to.DotProduct(up) / length : 1.0;
            const size_t k = size_t(ray) * SAMPLE_COUNT + size_t(i);
            m_samples[k] = p;
            // Compared before the maximum takes in this sample, and a tie counts as visible. Sines
            // -0.05, 0.02, 0.01, 0.02 give 1, 1, 0, 1 and horizons -0.05, 0.02, 0.02, 0.02.
            m_visible[k] = sine >= highest ? 1 : 0;
            highest = std::max(highest, sine);
            m_horizon[k] = highest;
        }
    }
    m_pShapes->Invalidate();
}

void EKViewshedAnalysis::AddShapes(const EKDrawContext& context, EKMeasureShapes& shapes) const
{
    // Wedge cell (ray, i) spans rays ray..ray+1 between samples i-1 and i, coloured by (ray, i).
    std::vector<EKVec3d> world[2];
    std::vector<uint32_t> triangles[2];
    const EKVec3d centre = context.ToWorld(m_Observer.x, m_Observer.y, 0.0, 0);
    auto place = [&](int ray, int i) {
        if (i < 0)
            return centre;
        // Ray 72 wraps to ray 0, so the last wedge closes the circle.
        const EKPoint3d& p = GetSample(ray % RAY_COUNT, i);
        return context.ToWorld(p.x, p.y, p.z, 0);
    };
    for (int ray = 0; ray < RAY_COUNT; ++ray) {
        for (int i = 0; i < SAMPLE_COUNT; ++i) {
            const int c = IsVisible(ray, i) ? 0 : 1;
            // Taken before the four corners are added, since the indices count from the quad's
            // first vertex. For i = 0 both inner corners are the centre, and one of the two
            // triangles has no area.
            const uint32_t base = (uint32_t)world[c].size();
            world[c].push_back(place(ray, i - 1));
            world[c].push_back(place(ray, i));
            world[c].push_back(place(ray + 1, i));
            world[c].push_back(place(ray + 1, i - 1));
            for (uint32_t v : {0u, 1u, 2u, 0u, 2u, 3u})
                triangles[c].push_back(base + v);
        }
    }
    shapes.AddFaces(std::move(world[0]), std::move(triangles[0]), kVisible);
    shapes.AddFaces(std::move(world[1]), std::move(triangles[1]), kHidden);
}

void EKViewshedAnalysis::Replace()
{
    m_pShapes->Invalidate();
}

void EKViewshedAnalysis::Draw(const EKDrawContext& context)
{
    if (m_pShapes->BeginBuild(context)) {
        if (HasResult())
            AddShapes(context, *m_pShapes);
        else if (m_bPlacing && m_bHasMouse)
            m_pShapes->AddLine({context.ToWorldAtRealHeight(m_Observer.x, m_Observer.y, m_Observer.z),
                                context.ToWorld(m_Mouse.x, m_Mouse.y, m_Mouse.z, 0)},
                               kYellow, 2.0f);
    }
    m_pShapes->Draw(context);
}

} // namespace EKC
