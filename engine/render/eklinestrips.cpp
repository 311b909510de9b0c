/*
 * Stores each polyline twice, index for index: world points in m_strips and a render element
 * holding the same points as offsets from one shared origin. AddStrip and Clear change both
 * vectors together, and MovePoint writes a point to both, so they stay in step. Draw opens one
 * origin scope and passes the elements to the device with the look given in the call. PickScreen
 * ignores the elements and projects the world points afresh.
 */
#include "eklinestrips.h"

#include <algorithm>
#include <cmath>

#include "ekdrawcontext.h"
#include "ekgraphicsdevice.h"
#include "ekrenderelement.h"

namespace EKC {

EKLineStrips::EKLineStrips() = default;
EKLineStrips::~EKLineStrips() = default;

void EKLineStrips::Clear()
{
    m_strips.clear();
    m_elements.clear();
}

void EKLineStrips::AddStrip(std::vector<EKVec3d> world)
{
    if (world.size() < 2)
        return;
    // The first point of the first strip becomes the origin of every later strip too, so one scope
    // in Draw fits them all. It stays put when MovePoint moves that point, because the stored
    // offsets depend on it.
    if (m_strips.empty())
        m_vOrigin = world.front();
    auto element = std::make_unique<EKRenderElement>();
    element->m_nPrimitiveType = 3;
    element->m_bIndexed = 0;
    element->SetVertexNum((unsigned)world.size());
    for (size_t i = 0; i < world.size(); ++i)
        element->SetVertexValue((unsigned)i, world[i] - m_vOrigin);
    element->m_vOrigin = m_vOrigin;
    element->m_nFrontFace = 1;
    m_elements.push_back(std::move(element));
    m_strips.push_back(std::move(world));
}

void EKLineStrips::MovePoint(size_t strip, size_t index, const EKVec3d& world)
{
    if (strip >= m_strips.size() || index >= m_strips[strip].size())
        return;
    m_strips[strip][index] = world;
    m_elements[strip]->SetVertexValue((unsigned)index, world - m_vOrigin);
    m_elements[strip]->m_VBO.SetVexticesNeedUpdate(1);
}

void EKLineStrips::Draw(const EKDrawContext& context, const EKColor3& colour, float width, int lineType, float opacity)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || m_elements.empty())
        return;
    const EKDrawContext::OriginScope scope(context, m_vOrigin);
    const float alpha = colour.a * opacity;
    if (alpha < 1.0f)
        device->BlendAlpha(1);
    for (auto& element : m_elements) {
        element->m_Color = colour;
        element->m_fOpacity = opacity;
        element->m_fLineWidth = std::max(width, 1.0f);
        element->m_nLineType = lineType;
        device->RenderSmoothNormalElement(element.get());
    }
    if (alpha < 1.0f)
        device->BlendAlpha(0);
}

bool EKLineStrips::PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                              double& distance) const
{
    double best = tolerance;
    bool found = false;
    for (const auto& strip : m_strips) {
        EKPoint2d a;
        bool aOk = context.ToScreen(strip[0], a) && !context.IsBehindHorizon(strip[0]);
        for (size_t i = 1; i < strip.size(); ++i) {
            EKPoint2d b;
            const bool bOk = context.ToScreen(strip[i], b) && !context.IsBehindHorizon(strip[i]);
            if (aOk && bOk) {
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double len2 = dx * dx + dy * dy;
                // The nearest point as a fraction of the segment: for a (0,0), b (10,0) and pixel
                // (4,3), t is 0.4 and the distance 3. A segment that projects to a single pixel
                // takes t = 0 instead of dividing by zero.
                double t = len2 > 0.0 ? ((pixel.x - a.x) * dx + (pixel.y - a.y) * dy) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - pixel.x, ey = a.y + t * dy - pixel.y;
                const double d = std::sqrt(ex * ex + ey * ey);
                // Starting best at the tolerance makes this one test serve as both limit and
                // minimum; on a tie the later segment wins.
                if (d <= best) {
                    best = d;
                    hit = strip[i - 1] + (strip[i] - strip[i - 1]) * t;
                    found = true;
                }
            }
            a = b;
            aOk = bOk;
        }
    }
    if (found)
        distance = (hit - context.GetEye()).Length();
    return found;
}

} // namespace EKC
