// EKTerrainDataset: an in-memory elevation grid with bilinear lookup.
#pragma once

#include "ekrect.h"

namespace EKC {

// Heights as floats, height x width, row 0 at the north edge, each row from the west edge.
class EKTerrainDataset
{
public:
    EKTerrainDataset() = default;
    virtual ~EKTerrainDataset();

    EKTerrainDataset(const EKTerrainDataset&) = delete;
    EKTerrainDataset& operator=(const EKTerrainDataset&) = delete;

    const EKRect2d& GetBounds() const { return m_bounds; }
    void SetBounds(const EKRect2d& bounds) { m_bounds = bounds; }
    float* GetData() const { return m_pData; }
    // Takes ownership of the new array and frees the previous one.
    void SetData(float* pData);
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetHeight(int nHeight) { m_nHeight = nHeight; }
    double GetNoValue() const { return m_dNoValue; }
    void SetNoValue(double d) { m_dNoValue = d; }
    double GetMaxValue() const { return m_dMaxValue; }
    void SetMaxValue(double d) { m_dMaxValue = d; }
    double GetMinValue() const { return m_dMinValue; }
    void SetMinValue(double d) { m_dMinValue = d; }

    // Bilinear height at a longitude and latitude; 0 without data or outside the bounds.
    float GetValue(double x, double y) const;

private:
    EKRect2d m_bounds;
    float* m_pData = nullptr;
    int m_nHeight = 0;
    int m_nWidth = 0;
    double m_dNoValue = -9999.0;
    double m_dMaxValue = 0.0;
    double m_dMinValue = 0.0;
};

} // namespace EKC
