/*
 * Turns longitude, latitude and lengths into display text. Format first wraps the longitude, then
 * either projects the point through ToUtm or writes both angles through Angle, which takes the
 * hemisphere letter from the sign and the digits from the magnitude. ToUtm can be called on its
 * own, so it wraps the longitude again. Nothing is kept between calls.
 */
#include "eklonlatformat.h"

#include <cmath>
#include <cstdio>

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double WrapLongitude(double lon)
{
    // fmod keeps the sign of its input, hence the correction below: 190 gives 10 and then -170,
    // while -190 gives -10, 350 and then 170. An input of 180 comes out as -180 and so is written
    // as west.
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0.0)
        lon += 360.0;
    return lon - 180.0;
}

// One angle in the mode's notation with its hemisphere letter.
std::string Angle(double value, char positive, char negative, int mode)
{
    const char hemisphere = value < 0.0 ? negative : positive;
    const double a = std::fabs(value);
    char text[64];
    if (mode == EKLonLatFormat::DMS) {
        // Rounded once in hundredths of a second so 59.999″ carries into the minutes.
        const long long hundredths = std::llround(a * 360000.0);
        // For 116.3° the total is 41868000 hundredths: 116 whole degrees, 6978 whole minutes of
        // which 18 remain after % 60, and 0 hundredths left for the seconds.
        const long long degrees = hundredths / 360000;
        const long long minutes = hundredths / 6000 % 60;
        const double seconds = (hundredths % 6000) / 100.0;
        std::snprintf(text, sizeof text, "%lld°%02lld′%05.2f″%c", degrees, minutes, seconds, hemisphere);
    } else if (mode == EKLonLatFormat::DEGREES_MINUTES) {
        // Rounded once in thousandths of a minute for the same carry: 39.9° is 2394000, which
        // splits into 39 and 54.000.
        const long long thousandths = std::llround(a * 60000.0);
        std::snprintf(text, sizeof text, "%lld° %06.3f′%c", thousandths / 60000, (thousandths % 60000) / 1000.0,
                      hemisphere);
    } else {
        std::snprintf(text, sizeof text, "%.6f°%c", a, hemisphere);
    }
    return text;
}

} // namespace

EKString EKLonLatFormat::Format(double lon, double lat, int mode)
{
    lon = WrapLongitude(lon);
    if (mode == UTM) {
        int zone = 0;
        double easting = 0.0, northing = 0.0;
        ToUtm(lon, lat, zone, easting, northing);
        char text[96];
        std::snprintf(text, sizeof text, "UTM %d%c  E %.2f  N %.2f", zone, lat < 0.0 ? 'S' : 'N', easting, northing);
        return EKString(text);
    }
    if (mode != DMS && mode != DEGREES_MINUTES)
        mode = DECIMAL;
    return EKString((Angle(lon, 'E', 'W', mode) + "  " + Angle(lat, 'N', 'S', mode)).c_str());
}

EKString EKLonLatFormat::FormatLength(double metres)
{
    char text[64];
    // The magnitude picks the unit, so -12000 is written as "-12.00 km".
    if (std::fabs(metres) < 10000.0)
        std::snprintf(text, sizeof text, "%.2f m", metres);
    else
        std::snprintf(text, sizeof text, "%.2f km", metres / 1000.0);
    return EKString(text);
}

void EKLonLatFormat::ToUtm(double lon, double lat, int& zone, double& easting, double& northing)
{
    const double a = 6378137.0;
    const double f = 1.0 / 298.257223563;
    const double k0 = 0.9996;
    const double e2 = f * (2.0 - f);
    const double e4 = e2 * e2, e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);

    lon = WrapLongitude(lon);
    // Longitude 116.3 gives floor(49.38) + 1 = zone 50, whose central meridian below is 117. The
    // cap matters when wrapping rounds up to exactly 180, which would otherwise give zone 61.
    zone = std::min(60, (int)std::floor((lon + 180.0) / 6.0) + 1);
    const double lon0 = (zone - 1) * 6.0 - 180.0 + 3.0;
    const double phi = lat * kDeg;
    const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
    const double n = a / std::sqrt(1.0 - e2 * s * s);
    const double tt = t * t;
    const double cc = ep2 * c * c;
    const double aa = c * (lon - lon0) * kDeg;
    // Length of the meridian arc from the equator to this latitude on the ellipsoid, as a series
    // in e2.
    const double m = a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                          (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                          (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                          (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
    const double a2 = aa * aa, a3 = a2 * aa, a4 = a3 * aa, a5 = a4 * aa, a6 = a5 * aa;
    // On the central meridian aa is 0, so the easting is exactly 500000; that offset keeps points
    // west of it positive.
    easting = k0 * n * (aa + (1.0 - tt + cc) * a3 / 6.0 + (5.0 - 18.0 * tt + tt * tt + 72.0 * cc - 58.0 * ep2) * a5 / 120.0) +
              500000.0;
    northing = k0 * (m + n * t * (a2 / 2.0 + (5.0 - tt + 9.0 * cc + 4.0 * cc * cc) * a4 / 24.0 +
                                  (61.0 - 58.0 * tt + tt * tt + 600.0 * cc - 330.0 * ep2) * a6 / 720.0));
    // South of the equator the projected value is negative; the offset makes it positive.
    if (lat < 0.0)
        northing += 10000000.0;
}

} // namespace EKC
