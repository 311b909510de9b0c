// EKMath: the published China map offsets (GCJ02 on the Krasovsky ellipsoid, BD09 on top).
#include "ekmath.h"

#include <cmath>

namespace EKC {

namespace {

// Shifts positions between WGS84, GCJ02 and BD09, leaving those outside a fixed rectangle
// unchanged. The GCJ02 offset comes from TransformLat and TransformLon in metres and is scaled to
// degrees on the ellipsoid; the BD09 offset is a small change of radius and angle plus a constant
// shift. The two exact inverses have no formula of their own: InvertExact runs the matching
// forward function repeatedly and corrects its guess by the miss.
constexpr double kPi = 3.14159265358979323846;
constexpr double kAxis = 6378245.0;
constexpr double kEE = 0.00669342162296594323;
// Multiplying degrees by this gives the radians of 3000 times the angle, so the BD09 ripple
// repeats every 0.12°.
constexpr double kXPi = kPi * 3000.0 / 180.0;
// Tighter than the 1e-9° promised, so the preimage itself lands within 1e-9° too.
constexpr double kExactTolerance = 1e-11;
constexpr int kExactSteps = 30;

// Points outside the offset area stay where they are: copies them out and answers true.
bool KeptOutsideChina(double lon, double lat, double& outLon, double& outLat)
{
    // The borders themselves count as inside. On false the outputs are untouched and the caller
    // must fill them.
    if (!(lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271)) {
        return false;
    }
    outLon = lon;
    outLat = lat;
    return true;
}

double TransformLat(double x, double y)
{
    // x and y are degrees from 105° E, 35° N, and the result is in metres. At that centre the
    // sines vanish and −100 remains. x is negative to the west, hence the fabs under the root.
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

double TransformLon(double x, double y)
{
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    // This row and the next use x, where TransformLat uses y; the row above is the same in both.
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

// Finds w with forward(w) = target by fixed-point steps; the offsets move points by well under a
// kilometre and change slowly, so each step removes most of the remaining error.
template <typename Forward>
void InvertExact(Forward forward, double lon, double lat, double& outLon, double& outLat)
{
    // The target itself is the first guess, already off by no more than the local offset.
    double wLon = lon;
    double wLat = lat;
    for (int i = 0; i < kExactSteps; ++i) {
        double fLon, fLat;
        forward(wLon, wLat, fLon, fLat);
        const double dLon = fLon - lon;
        const double dLat = fLat - lat;
        // Tested before the correction, so on success the returned point is the one whose image
        // was checked. If the steps run out, the last estimate is returned without any signal.
        if (std::fabs(dLon) < kExactTolerance && std::fabs(dLat) < kExactTolerance) {
            break;
        }
        // With a shift of 0.006° the first step moves back 0.006°; what remains is only the change
        // of the shift over that distance.
        wLon -= dLon;
        wLat -= dLat;
    }
    outLon = wLon;
    outLat = wLat;
}

} // namespace

void EKMath::WGS84ToGCJ02(double lon, double lat, double& outLon, double& outLat)
{
    if (KeptOutsideChina(lon, lat, outLon, outLat)) {
        return;
    }
    double dLat = TransformLat(lon - 105.0, lat - 35.0);
    double dLon = TransformLon(lon - 105.0, lat - 35.0);
    const double radLat = lat / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1.0 - kEE * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    // Divides by the metres in one degree along the meridian, from its radius of curvature. At the
    // centre, −100 m becomes about −0.0009°.
    dLat = (dLat * 180.0) / ((kAxis * (1.0 - kEE)) / (magic * sqrtMagic) * kPi);
    // A degree of longitude shrinks with the cosine of the latitude: 300 m at the centre becomes
    // about 0.0033°.
    dLon = (dLon * 180.0) / (kAxis / sqrtMagic * std::cos(radLat) * kPi);
    outLon = lon + dLon;
    outLat = lat + dLat;
}

void EKMath::GCJ02ToWGS84Exact(double lon, double lat, double& outLon, double& outLat)
{
    if (KeptOutsideChina(lon, lat, outLon, outLat)) {
        return;
    }
    InvertExact(&EKMath::WGS84ToGCJ02, lon, lat, outLon, outLat);
}

void EKMath::GCJ02ToBD09(double lon, double lat, double& outLon, double& outLat)
{
    if (KeptOutsideChina(lon, lat, outLon, outLat)) {
        return;
    }
    // Treats longitude and latitude as plane coordinates about (0, 0), with z as the radius and
    // theta as the angle.
    const double z = std::sqrt(lon * lon + lat * lat) + 0.00002 * std::sin(lat * kXPi);
    const double theta = std::atan2(lat, lon) + 0.000003 * std::cos(lon * kXPi);
    outLon = z * std::cos(theta) + 0.0065;
    outLat = z * std::sin(theta) + 0.006;
}

void EKMath::BD09ToGCJ02(double lon, double lat, double& outLon, double& outLat)
{
    if (KeptOutsideChina(lon, lat, outLon, outLat)) {
        return;
    }
    // The constant shift was added last, so it comes off first. The ripple is then evaluated at
    // the shifted point rather than at the unknown GCJ02 one, which makes this inverse
    // approximate.
    const double x = lon - 0.0065;
    const double y = lat - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kXPi);
    outLon = z * std::cos(theta);
    outLat = z * std::sin(theta);
}

void EKMath::WGS84ToBD09(double lon, double lat, double& outLon, double& outLat)
{
    double gLon, gLat;
    WGS84ToGCJ02(lon, lat, gLon, gLat);
    // The area test in this second stage sees the GCJ02 position, not the original one.
    GCJ02ToBD09(gLon, gLat, outLon, outLat);
}

void EKMath::BD09ToWGS84Exact(double lon, double lat, double& outLon, double& outLat)
{
    if (KeptOutsideChina(lon, lat, outLon, outLat)) {
        return;
    }
    // Inverts both stages as one function, so the approximation in BD09ToGCJ02 does not enter the
    // result.
    InvertExact(&EKMath::WGS84ToBD09, lon, lat, outLon, outLat);
}

} // namespace EKC
