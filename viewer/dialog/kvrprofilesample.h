#pragma once

#include <QList>

namespace KVR {

// One row of a terrain profile: where the sample lies along the line and on the globe.
struct KVRProfileSample
{
    // Metres from the profile's start.
    double distance = 0.0;
    // Degrees.
    double longitude = 0.0;
    double latitude = 0.0;
    // Metres.
    double elevation = 0.0;
};

// How profile samples become CAD drawing coordinates: X = distance × scaleX + startX,
// Y = (elevation + offsetY) × scaleY + startY.
struct KVRCADCmdParameter
{
    double startX = 0.0;
    double startY = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double offsetY = 0.0;
    bool drawXAxis = true;
    // The check box state as 0.0 or 1.0; the Y axis is drawn when it is not 0.
    double drawYAxis = 1.0;
    QList<KVRProfileSample> samples;
};

} // namespace KVR
