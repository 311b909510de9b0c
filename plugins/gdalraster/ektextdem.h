// EKTextDem: reader of the national text DEM, a ".dem" text file beginning with "NSDTF-DEM".
#pragma once

#include <memory>

#include "ekstring.h"
#include "ekterraindata.h"

namespace EKC {

// Reads the twelve-token header and the heights (rows from the north, each from the west) of a
// text DEM; every count and spacing is checked before anything is allocated.
class EKTextDem
{
public:
    struct Header
    {
        EKString strUnit;     // "D" or "S": degrees; any other letter projected; "K" scales heights
        double dAngle = 0.0;  // rotation angle; only its sign of the pixel height is used
        double dX0 = 0.0;     // x of the first column (west)
        double dY0 = 0.0;     // y of the first row (north)
        double dDX = 0.0;
        double dDY = 0.0;
        int nRows = 0;
        int nCols = 0;
        double dScale = 1.0;  // stored heights are divided by it

        bool IsDegrees() const;
        // What a stored height is divided by.
        double HeightDivisor() const;
    };

    // False, with a log line, when the file cannot be read or its header is short, not numeric,
    // has fewer than 2 rows or columns, a spacing that is not finite and above 0, a zero height
    // scale, or more heights than the file could hold.
    static bool ReadHeader(const EKString& strPath, Header& header);

    // The heights as a new grid of 32-bit floats (row 0 north), each divided by the height
    // divisor and rounded to single precision; dMin and dMax receive their range. Null, with a
    // log line, when the header no longer gives nRows × nCols or the body is short or not
    // numeric.
    static std::unique_ptr<EKTerrainData> ReadGrid(const EKString& strPath, int nRows, int nCols, double& dMin,
                                                   double& dMax);
};

} // namespace EKC
