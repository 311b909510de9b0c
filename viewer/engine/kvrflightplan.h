#pragma once

#include "ekpoint.h"

namespace KVR {

// What a camera flight request comes to: where to fly, or why not.
struct KVRFlightPlan
{
    enum Kind {
        Nothing,
        Fly,
        // The position lies outside longitude ±180 / latitude ±90.
        BadCoordinates,
        // The geometry carries its own camera state; the camera flies to that.
        StoredCameraState
    };

    Kind kind = Nothing;
    EKC::EKPoint3d target;
    int altitudeMode = 0;
    double distance = 0.0;
};

} // namespace KVR
