// FlyRouteViewPoint, FlyRouteFile: a flight path and its view points, as a ".zsf" file holds them.
#pragma once

#include "ekcamerastate.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace KVR {

// One stop of a flight path: a camera of the globe, a name and a time in seconds.
struct FlyRouteViewPoint
{
    QString strPointName;
    // The transition into this point lasts this plus the previous point's time.
    float fDuration = 0.0f;
    EKC::EKCameraState cameraState;
};

// A named, ordered list of view points and the file that stores it (empty until first saved).
struct FlyRouteFile
{
    QString strRouteName;
    QString strFilePath;
    QList<FlyRouteViewPoint> lstViewPoints;
};

// Makes FlyRouteFile known to queued connections and signal spies; safe to call often.
void RegisterFlyRouteMetaType();

} // namespace KVR

Q_DECLARE_METATYPE(KVR::FlyRouteFile)
