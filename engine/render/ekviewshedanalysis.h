// EKViewshedAnalysis: what an observer sees of the terrain around it (mouse action 13).
#pragma once

#include <memory>
#include <vector>

#include "ekmeasuretool.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKGGrid;
class EKMeasureShapes;

// A click places the observer (terrain point raised by the centre height), the next click sets
// the radius. 72 rays (every 5° clockwise from north) of 100 samples each are tested against
// the terrain; a sample is visible when no nearer sample of its ray rises higher as seen from
// the observer. Drawn as green (visible) and red (hidden) wedges until Clear.
class EKViewshedAnalysis : public EKMeasureTool
{
public:
    enum { RAY_COUNT = 72, SAMPLE_COUNT = 100 };

    explicit EKViewshedAnalysis(EKGGrid* grid);
    ~EKViewshedAnalysis() override;

    // Metres above the terrain of the next observer; 3 by default.
    double GetCenterHeight() const { return m_dCenterHeight; }
    void SetCenterHeight(double height) { m_dCenterHeight = height; }

    void OnClick(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void OnDoubleClick(const EKPoint2i&, const EKPoint3d&) override {}
    void OnMove(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void Cancel() override;

    // Tests the rays around observer (its height is the eye's) out to radius metres.
    void Analyse(const EKPoint3d& observer, double radius);
    // Drops the result and its drawing; the centre height stays.
    void Clear();
    bool HasResult() const { return !m_visible.empty(); }
    const EKPoint3d& GetObserver() const { return m_Observer; }
    double GetRadius() const { return m_dRadius; }
    // Sample 0–99 of ray 0–71 (sample i lies at (i + 1) / 100 of the radius).
    bool IsVisible(int ray, int sample) const { return m_visible[size_t(ray) * SAMPLE_COUNT + size_t(sample)] != 0; }
    EKPoint3d GetSample(int ray, int sample) const { return m_samples[size_t(ray) * SAMPLE_COUNT + size_t(sample)]; }

    void Draw(const EKDrawContext& context);
    // Places the drawing again at the next Draw (the ground under it changed).
    void Replace();

protected:
    // The sine of the highest terrain elevation seen from the observer along the ray up to
    // and including the sample.
    double GetHorizonSine(int ray, int sample) const { return m_horizon[size_t(ray) * SAMPLE_COUNT + size_t(sample)]; }
    // Adds what a result shows; the envelope adds its dome.
    virtual void AddShapes(const EKDrawContext& context, EKMeasureShapes& shapes) const;

    EKGGrid* m_pGrid;

private:
    double m_dCenterHeight = 3.0;
    bool m_bPlacing = false;
    bool m_bHasMouse = false;
    EKPoint3d m_Mouse;
    EKPoint3d m_Observer;
    double m_dRadius = 0.0;
    std::vector<EKPoint3d> m_samples;
    std::vector<uint8_t> m_visible;
    std::vector<double> m_horizon;
    std::unique_ptr<EKMeasureShapes> m_pShapes;
};

} // namespace EKC
