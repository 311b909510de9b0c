// EKDatasetTerrainAccessor: terrain tiles cut from one in-memory elevation grid, with a
// rectangle that can be flattened to the height at its centre.
#pragma once

#include "ekterrainaccessor.h"

namespace EKC {

class EKTerrainDataset;

// Around the flat rectangle F lies a band of the smoothing range in which the flat height
// blends into the grid's own heights; beyond that band (the rectangle O) the grid shows as is.
class EKDatasetTerrainAccessor : public EKTerrainAccessor
{
public:
    EKDatasetTerrainAccessor() = default;
    ~EKDatasetTerrainAccessor() override;

    // Takes the dataset over; the one held before is deleted.
    void SetDataset(EKTerrainDataset* pDataset);
    EKTerrainDataset* GetDataset() const { return m_pDataset; }

    // Tiles come only from GetTerrainTileAt.
    short* GetTerrainTile(int nLevel, int nRow, int nCol) override;
    short* GetTerrainTileData(int nLevel, int nRow, int nCol) override;
    // An n × n grid of heights times the scale, row 0 at the south; null without a dataset, off
    // it, or for n below 2. Heights beyond 16 bits are held at the 16-bit limits.
    EKTileSTerrain* GetTerrainTileAt(int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                                     int nSampleSize, float fScale) override;
    // The finest and coarsest level worth showing the dataset at, by halving; 0 and 100
    // without a dataset.
    int ComputeSkyfoldEndLevel(int nSamples) override;
    int ComputeSkyfoldStartLevel(int nSamples) override;
    void SetRectFilledIn(const EKRect2d& rect) override;
    void SetSmoothRangeFilledIn(double dRange) override;

private:
    // O from F and the range, both cut to the dataset.
    void UpdateRects();
    double SampleAt(double x, double y, double z0, double k) const;

    EKTerrainDataset* m_pDataset = nullptr;
};

} // namespace EKC
