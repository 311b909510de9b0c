#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>

#include "ekpoint.h"

namespace EKC {
class EKGeoPolyline3D;
} // namespace EKC

namespace KVR {

class KVREngine;

// What to number and where to write it.
struct KVRStationNumParameter
{
    // Must be 1, else nothing is done.
    uint32_t enabled = 0;
    // Station spacing in whole metres.
    int32_t interval = 0;
    QString prefix;
    // 0 kilometres, 1 kilometres of one width, 2 kilometres + metres, 3 hundreds of metres,
    // 4 tens of metres, 5 metres.
    int32_t method = 0;
    // A path ending in "kml" (any case) gets KML placemarks, anything else a CSV table.
    QString path;
    // Not owned.
    EKC::EKGeoPolyline3D* polyline = nullptr;
};

// One station: its name, its distance along the line in metres and its place with the ground height.
struct KVRStationNumPoint
{
    QString name;
    double distance = 0.0;
    EKC::EKPoint3d position;
};

// Chainage markers along a line at every interval, written as KML placemarks or a CSV table.
class KVRStationNumTool
{
public:
    // Set by the caller before GenerateStationNum; not owned.
    static KVREngine* m_pEngine;

    // Samples the line's profile and writes p.path; on any failure nothing is written and the
    // caller finds no file.
    static void GenerateStationNum(const KVRStationNumParameter& p);

    // The stations at positions (station j lies at p.interval × j metres), named by p.method;
    // some methods leave out whole kilometres or hundreds after the first station.
    static QList<KVRStationNumPoint> NameStations(const KVRStationNumParameter& p,
                                                  const QVector<EKC::EKPoint3d>& positions);

private:
    static void WriteKml(const KVRStationNumParameter& p, const QList<KVRStationNumPoint>& stations);
    static void WriteCsv(const KVRStationNumParameter& p, const QList<KVRStationNumPoint>& stations);
};

} // namespace KVR
