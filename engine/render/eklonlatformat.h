// EKLonLatFormat: geographic positions written as the status bar shows them.
#pragma once

#include "ekstring.h"

namespace EKC {

// The status bar's four notations of a position.
class EKLonLatFormat
{
public:
    enum Mode { DMS = 0, DEGREES_MINUTES = 1, DECIMAL = 2, UTM = 3 };

    // Mode 0 "116°18′00.00″E  39°54′00.00″N", 1 "116° 18.000′E  39° 54.000′N",
    // 2 "116.300000°E  39.900000°N", 3 "UTM 50N  E 441234.56  N 4416789.01" (WGS 84 zones
    // of 6°, southern northings from 10,000 km). Other modes write as 2.
    static EKString Format(double lon, double lat, int mode);
    // A value below 10 km in metres ("850.00 m"), else in kilometres ("20598.96 km").
    static EKString FormatLength(double metres);
    // Easting and northing of the point in its UTM zone (1–60), WGS 84.
    static void ToUtm(double lon, double lat, int& zone, double& easting, double& northing);
};

} // namespace EKC
