/*
 * Turns clicks and mouse moves into measurements and draws them, leaving the end condition, the
 * value and the shapes to the derived ruler. Clicks fill m_points until Finish measures a copy and
 * stores it as a result with its own shapes. The measurement in progress has separate shapes,
 * invalidated on every change and rebuilt at the next Draw. Value and label are fixed at Finish,
 * so a later change of unit leaves finished labels as they are.
 */
#include "ekruler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ekdrawcontext.h"
#include "ekgreatcircle.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

// Clicks closer than this to the previous point add none.
const int kSamePointPixels = 3;
// Drawn lines bend with the globe every this many degrees of arc.
const double kLineStepDegrees = 0.01;

// The format must take exactly one double; text beyond 63 bytes is cut off.
std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

EKRuler::EKRuler(EKGGrid* grid)
    : m_pGrid(grid)
    , m_pProgress(new EKMeasureShapes)
{
}

EKRuler::~EKRuler() = default;

// The larger unit starts strictly above its threshold: 1000 m stays in metres and 1500 m gives
// 1.50千米. In mode 3, 2000 m is 6561.68 feet and so 1.24英里.
std::string EKRuler::FormatLength(double metres, int unitMode)
{
    if (unitMode == 3) {
        const double feet = metres * 3.2808399;
        return feet > 5280.0 ? Printf("%0.2f英里", feet / 5280.0) : Printf("%0.2f英尺", feet);
    }
    if (unitMode == 4) {
        // Three chi to the metre: 500 m is 1500 chi, written 1.50千尺.
        const double chi = metres * 3.0;
        if (chi > 100000.0)
            return Printf("%0.2f万丈", chi / 100000.0);
        return chi > 1000.0 ? Printf("%0.2f千尺", chi / 1000.0) : Printf("%0.2f尺", chi);
    }
    return metres > 1000.0 ? Printf("%0.2f千米", metres / 1000.0) : Printf("%0.2f米", metres);
}

std::string EKRuler::FormatArea(double squareMetres, int unitMode)
{
    if (unitMode == 1) {
        // One mu is 2000/3 m², so 2000 m² gives 3 mu.
        const double mu = squareMetres * 3.0 / 2000.0;
        return mu > 10000.0 ? Printf("%0.4f万亩", mu / 10000.0) : Printf("%0.4f亩", mu);
    }
    if (unitMode == 2) {
        const double hectares = squareMetres / 10000.0;
        return hectares > 10000.0 ? Printf("%0.4f万公顷", hectares / 10000.0) : Printf("%0.4f公顷", hectares);
    }
    if (squareMetres > 1e10)
        return Printf("%0.4f万平方千米", squareMetres / 1e10);
    if (squareMetres > 1e6)
        return Printf("%0.4f平方千米", squareMetres / 1e6);
    return Printf("%0.4f平方米", squareMetres);
}

void EKRuler::Clear()
{
    m_results.clear();
    m_points.clear();
    m_bMeasuring = false;
    m_bHasMouse = false;
    m_pProgress->Invalidate();
}

void EKRuler::OnClick(const EKPoint2i& pixel, const EKPoint3d& geo)
{
    // The first click skips the distance test, because m_LastPixel still belongs to the previous
    // measurement. The old points stay readable until this moment.
    if (!m_bMeasuring) {
        m_points.clear();
        m_bMeasuring = true;
    } else if (std::abs(pixel.x - m_LastPixel.x) <= kSamePointPixels &&
               std::abs(pixel.y - m_LastPixel.y) <= kSamePointPixels) {
        return;
    }
    m_points.push_back(geo);
    m_LastPixel = pixel;
    m_pProgress->Invalidate();
    // The point is stored before the count is checked, so with an end count of 2 the second click
    // itself finishes.
    const int end = GetEndPointCount();
    if (end > 0 && (int)m_points.size() >= end)
        Finish();
}

void EKRuler::OnDoubleClick(const EKPoint2i&, const EKPoint3d&)
{
    // The double click's own click has added its point already.
    if (m_bMeasuring && GetEndPointCount() == 0)
        Finish();
}

void EKRuler::OnMove(const EKPoint2i&, const EKPoint3d& geo)
{
    if (!m_bMeasuring)
        return;
    m_Mouse = geo;
    m_bHasMouse = true;
    m_pProgress->Invalidate();
}

void EKRuler::Cancel()
{
    // Points of a finished measurement survive Cancel; just those of one in progress go.
    if (m_bMeasuring)
        m_points.clear();
    m_bMeasuring = false;
    m_bHasMouse = false;
    m_pProgress->Invalidate();
}

void EKRuler::Finish()
{
    m_bMeasuring = false;
    m_bHasMouse = false;
    m_pProgress->Invalidate();
    if ((int)m_points.size() < GetMinPointCount())
        return;
    Result result;
    // A copy, because m_points goes on serving GetPointCount while the result needs its points for
    // later rebuilds.
    result.points = m_points;
    result.value = Measure(m_points, result.label);
    result.shapes = std::make_unique<EKMeasureShapes>();
    m_results.push_back(std::move(result));
}

std::vector<EKVec3d> EKRuler::PlaceLine(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                                        bool onGround)
{
    std::vector<EKPoint3d> dense;
    EKGreatCircle::Densify(points.data(), (int)points.size(), kLineStepDegrees, dense);
    std::vector<EKVec3d> world;
    world.reserve(dense.size());
    for (const EKPoint3d& p : dense)
        world.push_back(onGround ? context.ToWorld(p.x, p.y, p.z, 0) : context.ToWorldAtRealHeight(p.x, p.y, p.z));
    return world;
}

void EKRuler::Replace()
{
    for (Result& result : m_results)
        result.shapes->Invalidate();
    m_pProgress->Invalidate();
}

void EKRuler::Draw(const EKDrawContext& context)
{
    for (Result& result : m_results) {
        if (result.shapes->BeginBuild(context)) {
            AddShapes(context, result.points, *result.shapes);
            // Finish stores no result below the minimum count, so there is a last point to carry
            // the label.
            const EKPoint3d& last = result.points.back();
            result.shapes->AddLabel(context.ToWorldAtRealHeight(last.x, last.y, last.z), result.label);
        }
        result.shapes->Draw(context);
    }
    // BeginBuild stands first so that it also runs when nothing is being measured; no shapes are
    // then added.
    if (m_pProgress->BeginBuild(context) && m_bMeasuring) {
        // The mouse joins a copy as a provisional last point and never enters m_points.
        std::vector<EKPoint3d> points = m_points;
        if (m_bHasMouse)
            points.push_back(m_Mouse);
        AddShapes(context, points, *m_pProgress);
    }
    m_pProgress->Draw(context);
}

} // namespace EKC
