// The scene's built-in globe renderers: atmosphere, sun, stars and the longitude/latitude grid.
#pragma once

#include "ekrenderer.h"

namespace EKC {

// The atmosphere around the globe.
class EKAtmosphere : public EKRenderer
{
};

// The sun; it either follows the real-time sun direction or a fixed one.
class EKSunRenderer : public EKRenderer
{
public:
    void SetRealTimeSunDir(bool realTime) { m_bRealTime = realTime; }
    bool IsRealTimeSunDir() const { return m_bRealTime; }

private:
    bool m_bRealTime = false;
};

// The star field.
class EKStarsRenderer : public EKRenderer
{
};

// Lines of longitude and latitude over the globe.
class EKLatLonGridRenderer : public EKRenderer
{
};

} // namespace EKC
