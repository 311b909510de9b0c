// EKMath: tile grids (the system grid, NASA tiles, Web Mercator, Bing quadkeys, the projected grid).
#include "ekmath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace EKC {

namespace {

// Converts positions to tile indices and tile indices back to bounds for several square grids
// whose tile side halves with each level. Index functions pass through TileIndex, which divides
// the distance from the grid's origin by the tile size, and FloorIndex, which rounds down and
// saturates; the Web Mercator ones also clamp in WMIndex. Bounds functions run the same arithmetic
// backwards, so origin and tile size must agree on both sides. The only shared state is the
// projected grid, which is read and written under its mutex.
constexpr double kPi = 3.14159265358979323846;
// Equals π · kEarthRadius, so longitude ±π lands on the square's edge; change it only together
// with kWMFull and kEarthRadius.
constexpr double kWMHalf = 20037508.342789244;
constexpr double kWMFull = 40075016.68557849;
constexpr double kEarthRadius = 6378137.0;
// Latitude (radians) at which the Web Mercator square ends: 2·atan(e^π) − π/2.
const double kWMMaxLatRad = 2.0 * std::atan(std::exp(kPi)) - kPi / 2.0;
constexpr int kMaxLevel = 30;

// floor(q) as an int: saturated at the int range, 0 for a NaN.
int FloorIndex(double q)
{
    // A NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(q))
        return 0;
    const double f = std::floor(q);
    // The limits are compared as doubles before the cast, because converting an out-of-range
    // double to int is undefined; infinities end here too.
    if (f <= (double)INT_MIN)
        return INT_MIN;
    if (f >= (double)INT_MAX)
        return INT_MAX;
    return (int)f;
}

// Index of the tile of size s holding v, counting from origin.
int TileIndex(double v, double origin, double s)
{
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(s > 0.0) || !std::isfinite(s))
        return 0;
    // Flooring matters left of the origin: v = −180.5 with origin −180 and s = 1 gives −0.5 and
    // tile −1, where truncation would merge it into tile 0.
    return FloorIndex((v - origin) / s);
}

double SystemTileSize(int level)
{
    // ldexp builds the power of two as a double, so high levels cannot overflow an integer shift.
    // Level 3 gives 360/8 = 45 degrees.
    return 360.0 / std::ldexp(1.0, level);
}

double WMTileSize(int level)
{
    return kWMFull / std::ldexp(1.0, level);
}

// Clamped to the rows or columns 0 … 2^level − 1 of the Web Mercator square.
int WMIndex(double v, int level)
{
    const int index = TileIndex(v, -kWMHalf, WMTileSize(level));
    // A negative level is treated as level 0 here, which keeps the last index from dropping below
    // 0. At level 2 the east edge yields index 4 and is pulled back to 3.
    const double last = std::ldexp(1.0, std::max(level, 0)) - 1.0;
    return (int)std::min<double>(std::max(index, 0), std::min(last, (double)INT_MAX));
}

// The three values describe one grid and are valid only as a set, so the mutex covers them
// together.
struct ProGrid
{
    std::mutex mutex;
    double x0 = -kWMHalf;
    double y0 = -kWMHalf;
    double size0 = kWMFull;
};

ProGrid& TheProGrid()
{
    // Built on the first call, which C++ makes thread-safe, so it does not depend on the
    // initialization order of other globals.
    static ProGrid grid;
    return grid;
}

void ReadProGrid(double& x0, double& y0, double& size0)
{
    // Copies the whole set under one lock, so a caller never mixes the origin of one grid with the
    // size of another and can calculate after the lock is released.
    ProGrid& grid = TheProGrid();
    std::lock_guard<std::mutex> lock(grid.mutex);
    x0 = grid.x0;
    y0 = grid.y0;
    size0 = grid.size0;
}

} // namespace

int EKMath::GetColFromLongitudeD(double v, double s)
{
    return TileIndex(v, -180.0, s);
}

int EKMath::GetRowFromLatitudeD(double v, double s)
{
    // Rows start at −180, not at the south pole. With s = 45, latitude −90 is row 2, the equator
    // row 4 and latitude 90 row 6.
    return TileIndex(v, -180.0, s);
}

int EKMath::GetColFromLongitudeD(double v, int s)
{
    // The size is raised to 1 before the division, so s = 0 at longitude 10 gives column 190
    // instead of TileIndex's 0 for a refused size.
    return TileIndex(v, -180.0, (double)std::max(s, 1));
}

int EKMath::GetRowFromLatitudeD(double v, int s)
{
    return TileIndex(v, -180.0, (double)std::max(s, 1));
}

EKRect2d EKMath::CalcTileBounds(int level, int row, int col)
{
    const double s = SystemTileSize(level);
    const double west = col * s - 180.0;
    const double south = row * s - 180.0;
    // The rectangle takes left, top, right, bottom. Level 2, row 2, column 1 has s = 90 and gives
    // west −90, north 90, east 0, south 0.
    return EKRect2d(west, south + s, west + s, south);
}

void EKMath::CalcTileBounds(EKRect2d& bounds, int level, int row, int col)
{
    bounds = CalcTileBounds(level, row, col);
}

void EKMath::CaclRowCol(int& row, int& col, double lon, double lat, int level)
{
    const double s = SystemTileSize(level);
    row = GetRowFromLatitudeD(lat, s);
    col = GetColFromLongitudeD(lon, s);
}

uint64_t EKMath::CalcTotalTiles(int beginLevel, int endLevel, double west, double east, double south,
                                double north)
{
    uint64_t total = 0;
    for (int level = beginLevel; level <= endLevel; ++level)
    {
        int row0, col0, row1, col1;
        CaclRowCol(row0, col0, west, south, level);
        CaclRowCol(row1, col1, east, north, level);
        // A range whose corner indices are reversed adds nothing. The indices may be saturated, so
        // they are widened to 64 bits before subtracting. At level 1 the whole globe has columns 0
        // to 2, since longitude 180 opens column 2, and rows 0 to 1: 6 tiles.
        if (row1 >= row0 && col1 >= col0)
            total += (uint64_t)((int64_t)row1 - row0 + 1) * (uint64_t)((int64_t)col1 - col0 + 1);
    }
    return total;
}

void EKMath::ComputeTileByPos(int& level, int& row, int& col, const EKVec3d& pos, const EKBBox& box)
{
    const EKVec3d size = box.GetSize();
    const double extent = std::max(std::fabs(size.x), std::fabs(size.y));
    // Metres of one degree of latitude.
    const double metresPerDegree = kPi * kEarthRadius / 180.0;
    // Stays at the finest level when the box has no usable horizontal extent.
    level = kMaxLevel;
    if (extent > 0.0 && std::isfinite(extent))
    {
        // The numerator is the height of a level-0 tile in metres. An extent of 1000 m gives
        // log2(40075) ≈ 15.3, hence level 15 with tiles of about 1223 m; level 16 would have only
        // 611 m.
        const double fit = std::floor(std::log2(360.0 * metresPerDegree / extent));
        level = (int)std::min<double>(std::max(fit, 0.0), kMaxLevel);
    }
    CaclRowCol(row, col, pos.x, pos.y, level);
}

int EKMath::GetColFromLonDNasa(double lon, double d)
{
    return TileIndex(lon, -180.0, d);
}

int EKMath::GetRowFromLatDNasa(double lat, double d)
{
    // The origin is −90 here, unlike the system grid: with d = 36 the equator falls in row 2, and
    // latitude 90 gives row 5, one past the last.
    return TileIndex(lat, -90.0, d);
}

int EKMath::GetWebMecatorRow(double y, int level)
{
    return WMIndex(y, level);
}

int EKMath::GetWebMecatorCol(double x, int level)
{
    return WMIndex(x, level);
}

EKRect2d EKMath::CalcWMTileBounds(int level, int row, int col, int flag)
{
    const double side = WMTileSize(level);
    const double west = col * side - kWMHalf;
    double south;
    // Counting from the north, row + 1 tile sides lead down to the tile's south edge. At level 1,
    // row 0 with flag 0 is the same tile as row 1 with flag 1. Rows from GetWebMecatorRow need a
    // nonzero flag.
    if (flag == 0)
        south = kWMHalf - (row + 1.0) * side;
    else
        south = row * side - kWMHalf;
    return EKRect2d(west, south + side, west + side, south);
}

EKPoint2d EKMath::LatLon2WebMecator(double lonRad, double latRad)
{
    // Without the clamp, atanh would run to infinity at the poles. Longitude is neither clamped
    // nor wrapped.
    const double lat = std::min(std::max(latRad, -kWMMaxLatRad), kWMMaxLatRad);
    // atanh(sin φ) = ln tan(π/4 + φ/2), and exactly 0 on the equator.
    return EKPoint2d(kEarthRadius * lonRad, kEarthRadius * std::atanh(std::sin(lat)));
}

EKPoint2d EKMath::WebMecator2LatLon(double x, double y)
{
    return EKPoint2d(x / kEarthRadius, 2.0 * std::atan(std::exp(y / kEarthRadius)) - kPi / 2.0);
}

EKRect2d EKMath::LatLonBounds2WMBounds(const EKRect2d& lonLatDegrees, int /*steps*/)
{
    const double toRad = kPi / 180.0;
    // Latitudes beyond the square are clamped on the way, so a rectangle reaching 90° comes back
    // from WMBounds2LatLonBounds ending near 85.05°.
    const EKPoint2d sw = LatLon2WebMecator(lonLatDegrees.left * toRad, lonLatDegrees.bottom * toRad);
    const EKPoint2d ne = LatLon2WebMecator(lonLatDegrees.right * toRad, lonLatDegrees.top * toRad);
    return EKRect2d(sw.x, ne.y, ne.x, sw.y);
}

EKRect2d EKMath::WMBounds2LatLonBounds(const EKRect2d& metres, int /*steps*/)
{
    const double toDeg = 180.0 / kPi;
    const EKPoint2d sw = WebMecator2LatLon(metres.left, metres.bottom);
    const EKPoint2d ne = WebMecator2LatLon(metres.right, metres.top);
    return EKRect2d(sw.x * toDeg, ne.y * toDeg, ne.x * toDeg, sw.y * toDeg);
}

bool EKMath::BingMapQuadKeyToTile(const EKString& quadKey, int& level, int& x, int& y)
{
    const int n = quadKey.GetLength();
    // Thirty digits keep x and y below 2^30, so the shifts stay within int.
    if (n > kMaxLevel)
        return false;
    int tx = 0;
    int ty = 0;
    for (int i = 0; i < n; ++i)
    {
        const char digit = quadKey.GetAt(i);
        if (digit < '0' || digit > '3')
            return false;
        const int bits = digit - '0';
        // Each digit appends one bit to both indices, its low bit to x and its high bit to y.
        // "213" gives x = 011 = 3 and y = 101 = 5 at level 3.
        tx = (tx << 1) | (bits & 1);
        ty = (ty << 1) | ((bits >> 1) & 1);
    }
    level = n;
    x = tx;
    y = ty;
    return true;
}

void EKMath::SetProGridInfo(double x0, double y0, double size0)
{
    ProGrid& grid = TheProGrid();
    std::lock_guard<std::mutex> lock(grid.mutex);
    grid.x0 = x0;
    grid.y0 = y0;
    grid.size0 = size0;
}

void EKMath::GetProColRow(int& col, int& row, double x, double y, int level)
{
    double x0, y0, size0;
    ReadProGrid(x0, y0, size0);
    // Must match the side used in GetProGeoRange, or indices and ranges would no longer describe
    // the same tiles.
    const double side = size0 / std::ldexp(1.0, level);
    col = TileIndex(x, x0, side);
    row = TileIndex(y, y0, side);
}

void EKMath::GetProGeoRange(double& west, double& east, double& south, double& north, int level, int row,
                            int col)
{
    double x0, y0, size0;
    // Each call takes its own copy of the grid, so an index obtained before a SetProGridInfo call
    // refers to other ground afterwards.
    ReadProGrid(x0, y0, size0);
    const double side = size0 / std::ldexp(1.0, level);
    west = x0 + col * side;
    east = west + side;
    south = y0 + row * side;
    north = south + side;
}

} // namespace EKC
