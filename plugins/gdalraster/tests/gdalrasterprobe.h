// EKGdalRasterPlugin with its protected state readable by the tests.
#pragma once

#include "ekgdalrasterplugin.h"

namespace GdalRasterTest {

// The using lines make protected methods public, and the accessors read protected members of the
// base directly. It has no fields and overrides nothing, so tests run the plug-in's own behaviour.
class Probe : public EKC::EKGdalRasterPlugin
{
public:
    using EKGdalRasterPlugin::CreateBandData;
    using EKGdalRasterPlugin::CreateBandRasterData;
    using EKGdalRasterPlugin::GetBandDataImgValue;

    double GeoResolutionX() const { return m_dGeoResolutionX; }
    double GeoResolutionY() const { return m_dGeoResolutionY; }
    double LatLonResolutionX() const { return m_dLatLonResolutionX; }
    double LatLonResolutionY() const { return m_dLatLonResolutionY; }
    double PixelSizeX() const { return m_dPixelSizeX; }
    double PixelSizeY() const { return m_dPixelSizeY; }
    // Band indexes here and below go straight to the member arrays, unchecked, so b must be a
    // valid index.
    bool BandMaxKnown(int b) const { return m_bBandMaxKnown[b]; }
    bool BandMinKnown(int b) const { return m_bBandMinKnown[b]; }
    double BandMax(int b) const { return m_dBandMax[b]; }
    double BandMin(int b) const { return m_dBandMin[b]; }
    bool TransparentActive() const { return m_bTransparentActive; }
    const EKC::EKArray<double>& TransparentValues() const { return m_TransparentValues; }
    // True only when both directions exist.
    bool HasTransforms() const { return m_pToLatLon && m_pFromLatLon; }
    const EKC::EKColorset& Palette() const { return m_Colorset; }

    // A known range for band b, as the band statistics would give.
    void SetRange(int b, double lo, double hi)
    {
        m_dBandMin[b] = lo;
        m_dBandMax[b] = hi;
        m_bBandMinKnown[b] = m_bBandMaxKnown[b] = true;
        // One flag for the whole raster, while the two above are per band: other bands keep the
        // range and flags they had.
        m_bMinMaxKnown = true;
    }
};

} // namespace GdalRasterTest
