/*
 * Converts single raster samples between stored bytes and double, and finds the four cells and
 * weights for bilinear sampling at a fractional position. Read and Write pick the C++ type from
 * the format code and go through memcpy where a sample is wider than a byte or is stored. An
 * unknown code reads as 0 and writes nothing, in step with Bytes answering 0.
 */
#include "ekrastersample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace EKC {

namespace {

template <class T>
T Load(const unsigned char* p)
{
    // memcpy lets p sit at any byte address; reading through a cast pointer would need T's
    // alignment.
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void StoreInteger(unsigned char* p, double v)
{
    T t = 0;
    if (!std::isnan(v))
    {
        const double lo = double(std::numeric_limits<T>::lowest());
        const double hi = double(std::numeric_limits<T>::max());
        // The clamp comes before the cast because converting an out-of-range double to an integer
        // is undefined. For int64_t, hi rounds up to 2^63, which does not fit, so the test must be
        // >=. For uint8_t, 300 gives 255, -5 gives 0 and 7.9 gives 7.
        if (v <= lo)
            t = std::numeric_limits<T>::lowest();
        else if (v >= hi)
            t = std::numeric_limits<T>::max();
        else
            t = T(std::trunc(v));
    }
    std::memcpy(p, &t, sizeof(T));
}

template <class T>
void StoreFloat(unsigned char* p, double v)
{
    const T t = T(v);
    std::memcpy(p, &t, sizeof(T));
}

} // namespace

int EKRasterSample::Bytes(int nDataFormat)
{
    switch (nDataFormat)
    {
    case 1: return 1;
    case 2: case 3: return 2;
    case 4: case 5: case 6: return 4;
    case 7: case 8: return 8;
    default: return 0;
    }
}

double EKRasterSample::Read(const unsigned char* p, int nDataFormat)
{
    switch (nDataFormat)
    {
    case 1: return p[0];
    case 2: return Load<int16_t>(p);
    case 3: return Load<uint16_t>(p);
    case 4: return Load<float>(p);
    case 5: return Load<int32_t>(p);
    case 6: return Load<uint32_t>(p);
    case 7: return double(Load<int64_t>(p));
    case 8: return Load<double>(p);
    default: return 0.0;
    }
}

void EKRasterSample::Write(unsigned char* p, int nDataFormat, double dValue)
{
    switch (nDataFormat)
    {
    case 1: StoreInteger<uint8_t>(p, dValue); break;
    case 2: StoreInteger<int16_t>(p, dValue); break;
    case 3: StoreInteger<uint16_t>(p, dValue); break;
    case 4: StoreFloat<float>(p, dValue); break;
    case 5: StoreInteger<int32_t>(p, dValue); break;
    case 6: StoreInteger<uint32_t>(p, dValue); break;
    case 7: StoreInteger<int64_t>(p, dValue); break;
    case 8: StoreFloat<double>(p, dValue); break;
    default: break;
    }
}

EKBilinearTaps::EKBilinearTaps(double dRow, double dCol, int w, int h)
{
    // Positions off the grid move to the nearest edge and non-finite ones to 0; w and h must be at
    // least 1.
    const double r = std::isfinite(dRow) ? std::max(0.0, std::min(dRow, double(h - 1))) : 0.0;
    const double c = std::isfinite(dCol) ? std::max(0.0, std::min(dCol, double(w - 1))) : 0.0;
    const int r0 = int(r), c0 = int(c);
    const int r1 = std::min(r0 + 1, h - 1), c1 = std::min(c0 + 1, w - 1);
    const double fr = r - r0, fc = c - c0;
    row[0] = row[1] = r0;
    row[2] = row[3] = r1;
    col[0] = col[2] = c0;
    col[1] = col[3] = c1;
    // Row 2.25, column 3.5 gives fr 0.25 and fc 0.5, so the weights are 0.375, 0.375, 0.125 and
    // 0.125; they add up to 1.
    weight[0] = (1.0 - fr) * (1.0 - fc);
    weight[1] = (1.0 - fr) * fc;
    weight[2] = fr * (1.0 - fc);
    weight[3] = fr * fc;
}

} // namespace EKC
