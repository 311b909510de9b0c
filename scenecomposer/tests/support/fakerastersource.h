// FakeRasterSource: an opened raster source of in-memory 8-bit pixels for the import tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ekrastersource.h"

namespace ScTest {

// width × height pixels of 1 to 4 bytes (B, G, R, A order as the tiles use), rows from the
// south, over a longitude/latitude extent or, after SetProjection, a projected one.
class FakeRasterSource : public EKC::EKRasterSource
{
public:
    FakeRasterSource(int nWidth, int nHeight, int nBands, const EKC::EKRect2d& latLonBounds);

    // Makes the source projected: its own extent in the projection's units and the PROJ.4 text.
    void SetProjection(const std::string& strProj4, const EKC::EKRect2d& projectedBounds);
    void SetOpened(bool bOpened) { m_bOpened = bOpened; }
    // Every pixel from a function of (row from the south, column).
    void Fill(const std::function<void(int nRow, int nCol, unsigned char* pPixel)>& pixel);
    const unsigned char* Pixel(int nRow, int nCol) const;

    // ComputeTQLatLonLevel answers this range instead of the base's estimate.
    void SetPresetLevels(int nBegin, int nEnd);
    // The tile size of the last ComputeTQLatLonLevel call (0 before any).
    int AskedTileSize() const { return m_nAskedTileSize; }

    unsigned char ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels) override;
    void LatLonToProBounds(const EKC::EKRect2d& latLonRect, EKC::EKRect2d& proRect) override;
    EKC::EKString ExportProjectionRefToProj4() override;
    // Rows nFirstRow … nLastRow (from the south) delivered top row first, as GDAL reads them.
    EKC::EKPixelDataMultiBand* ReadColors(int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                                          unsigned char bFlag) override;

private:
    std::vector<unsigned char> m_pixels;
    std::string m_strProj4;
    int m_nProjectID = 0;
    bool m_bPreset = false;
    int m_nPresetBegin = 0;
    int m_nPresetEnd = 0;
    int m_nAskedTileSize = 0;
};

} // namespace ScTest
