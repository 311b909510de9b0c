// EKRasterFilter: the resampling filters of image and grid scaling.
#pragma once

namespace EKC {

// Names the filter that scaling operations take as an int.
class EKRasterFilter
{
public:
    enum Type
    {
        NEAREST = 0,
        BILINEAR = 1
    };
};

} // namespace EKC
