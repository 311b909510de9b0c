// EKRasterSample and EKBilinearTaps: one sample of a raster data format as a double, and the
// neighbours of a fractional grid position.
#pragma once

#include <cmath>
#include <cstddef>

namespace EKC {

// Samples of enumRasterDataFromat (1 u8, 2 s16, 3 u16, 4 f32, 5 s32, 6 u32, 7 s64, 8 f64) at
// any byte address. Writing an integer format truncates towards zero and clamps to its range
// (not-a-number gives 0).
class EKRasterSample
{
public:
    // Bytes of one sample, 0 for an unknown format.
    static int Bytes(int nDataFormat);
    static double Read(const unsigned char* p, int nDataFormat);
    static void Write(unsigned char* p, int nDataFormat, double dValue);
};

// The four samples around a fractional (row, col), clamped to a grid of w × h, with their
// bilinear weights (taps of weight 0 may repeat a neighbour at the grid's edge).
class EKBilinearTaps
{
public:
    EKBilinearTaps(double dRow, double dCol, int w, int h);

    // Sum of weight × valueAt(k) over the taps of weight above 0; with checkNoData, noData as
    // soon as one of them holds it (within 1e-10).
    template <class ValueAt>
    double Blend(ValueAt valueAt, double noData, bool checkNoData) const
    {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            if (weight[k] <= 0.0)
                continue;
            const double v = valueAt(k);
            if (checkNoData && std::fabs(v - noData) < 1e-10)
                return noData;
            sum += weight[k] * v;
        }
        return sum;
    }

    int row[4];
    int col[4];
    double weight[4];
};

} // namespace EKC
