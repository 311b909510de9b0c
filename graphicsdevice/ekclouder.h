// EKClouder: the cloud-effect interface the engine fills in; the device's form draws nothing.
#pragma once

#include "ekmatrix4d.h"
#include "ektime.h"
#include "ekvec.h"

namespace EKC {

// Cloud layer drawing for a view and a sun position given by time and place.
class EKClouder
{
public:
    EKClouder();
    virtual ~EKClouder();

    virtual unsigned char Init();
    virtual void Draw(const EKMatrix4d& view, const EKMatrix4d& projection, const EKVec3d& eye, double nearDist,
                      double farDist, unsigned char underCloud, unsigned char depthTest);
    virtual void SetTimeAndLocation(double longitude, double latitude, double altitude, const EKTime& time);
};

} // namespace EKC
