// EKColorset: the palette of a raster, packed EKRGB colours indexed by pixel value.
#pragma once

#include <cstdint>

#include "ekarray.h"

namespace EKC {

// A list of colours packed with EKRGB (R | G<<8 | B<<16); entry i is the colour of value i.
class EKColorset : public EKArray<uint32_t>
{
public:
    // The colour of a pixel value; false for a value outside the palette.
    bool GetColor(double dValue, uint32_t& colour) const
    {
        if (!(dValue >= 0.0) || dValue >= double(GetSize()))
            return false;
        colour = GetAt(EKint(dValue));
        return true;
    }
};

} // namespace EKC
