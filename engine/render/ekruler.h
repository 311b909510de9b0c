// EKRuler, EKRulerDistance and EKRulerArea: the scene's measuring rulers (their data).
#pragma once

namespace EKC {

// What a ruler measures and how it shows it. Points are collected by the measuring actions.
class EKRuler
{
public:
    virtual ~EKRuler() = default;

    int GetMeasureMode() const { return m_nMeasureMode; }
    void SetMeasureMode(int mode) { m_nMeasureMode = mode; }
    int GetUnitMode() const { return m_nUnitMode; }
    void SetUnitMode(int mode) { m_nUnitMode = mode; }
    // Space measuring follows the straight line through the air instead of the ground.
    bool IsSpaceMeasure() const { return m_bSpaceMeasure; }
    void SetSpaceMeasure(bool space) { m_bSpaceMeasure = space; }
    // Drops the measured points.
    void Clear() { m_nPointCount = 0; }
    int GetPointCount() const { return m_nPointCount; }

    // Which values the measurement shows.
    bool m_bShowSpaceDistance = true;
    bool m_bShowHorizontalDistance = true;
    bool m_bShowHeightDifference = true;
    bool m_bShowArea = true;
    bool m_bShowPerimeter = true;

protected:
    int m_nPointCount = 0;

private:
    int m_nMeasureMode = 0;
    int m_nUnitMode = 0;
    bool m_bSpaceMeasure = false;
};

// The distance ruler.
class EKRulerDistance : public EKRuler
{
};

// The area ruler.
class EKRulerArea : public EKRuler
{
};

} // namespace EKC
