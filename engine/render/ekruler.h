// EKRuler: the base of the scene's measuring rulers (distance, area, height).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ekmeasuretool.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKGGrid;
class EKMeasureShapes;

// Collects terrain points from the measuring action's clicks, measures them and keeps every
// finished measurement drawn (yellow, a label at the last point) until Clear. A click after the
// end starts a new measurement; a click within 3 px of the previous point adds none.
class EKRuler : public EKMeasureTool
{
public:
    // Heights come from grid (null: 0 everywhere).
    explicit EKRuler(EKGGrid* grid);
    ~EKRuler() override;

    int GetMeasureMode() const { return m_nMeasureMode; }
    void SetMeasureMode(int mode) { m_nMeasureMode = mode; }
    int GetUnitMode() const { return m_nUnitMode; }
    void SetUnitMode(int mode) { m_nUnitMode = mode; }
    // The height ruler also shows the straight distance.
    bool IsSpaceMeasure() const { return m_bSpaceMeasure; }
    void SetSpaceMeasure(bool space) { m_bSpaceMeasure = space; }

    // Drops every measurement, finished or not, and its drawing.
    void Clear();
    // Points of the measurement in progress, else of the last finished one.
    int GetPointCount() const { return (int)m_points.size(); }
    bool IsMeasuring() const { return m_bMeasuring; }
    // Finished measurements: their main value (metres or m²) and label text.
    int GetResultCount() const { return (int)m_results.size(); }
    double GetResultValue(int i) const { return m_results[size_t(i)].value; }
    const std::string& GetResultLabel(int i) const { return m_results[size_t(i)].label; }

    // Label text of a value in the ruler's unit mode.
    virtual std::string FormatValue(double value) const = 0;
    // Length texts: unit mode 3 feet/miles, 4 chi/thousand chi/ten-thousand zhang, others
    // metres/kilometres. Area texts: 1 mu, 2 hectares, others square metres/kilometres.
    static std::string FormatLength(double metres, int unitMode);
    static std::string FormatArea(double squareMetres, int unitMode);

    void OnClick(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void OnDoubleClick(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void OnMove(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void Cancel() override;

    // The finished measurements and the one in progress (to the mouse).
    void Draw(const EKDrawContext& context);
    // Places the drawing again at the next Draw (the ground under it changed).
    void Replace();

protected:
    // The click that brings this many points ends the measurement; 0: a double click ends it.
    virtual int GetEndPointCount() const = 0;
    // Fewer points than this end without a result.
    virtual int GetMinPointCount() const = 0;
    // The main value and the label of finished points.
    virtual double Measure(const std::vector<EKPoint3d>& points, std::string& label) const = 0;
    // Adds the drawing of points (the last may be the mouse) to shapes.
    virtual void AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                           EKMeasureShapes& shapes) const = 0;

    // Where a point is drawn: on the ground (altitude mode 0) or at its own height (mode 2),
    // along great circles split into short pieces.
    static std::vector<EKVec3d> PlaceLine(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                                          bool onGround);

    EKGGrid* m_pGrid;

private:
    struct Result
    {
        std::vector<EKPoint3d> points;
        double value = 0.0;
        std::string label;
        std::unique_ptr<EKMeasureShapes> shapes;
    };

    void Finish();

    int m_nMeasureMode = 0;
    int m_nUnitMode = 0;
    bool m_bSpaceMeasure = false;
    bool m_bMeasuring = false;
    std::vector<EKPoint3d> m_points;
    EKPoint2i m_LastPixel;
    bool m_bHasMouse = false;
    EKPoint3d m_Mouse;
    std::vector<Result> m_results;
    std::unique_ptr<EKMeasureShapes> m_pProgress;
};

} // namespace EKC
