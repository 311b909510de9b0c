#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "ekgeobbox.h"
#include "ekpoint.h"

namespace KVR {

// One data line of a text point list.
struct KVRPointListLine
{
    bool counted = false;    // it held at least one field
    bool recognised = false; // it made a point
    double longitude = 0.0;
    double latitude = 0.0;
    double elevation = 0.0;
    QString name;
};

// The fields of a line: cut at ",", then at blanks, then at ";"; empty pieces are dropped.
QStringList SplitPointListLine(const QString& line);
// True when the first two fields are "Longitude" and "Latitude" in any case.
bool IsPointListHeader(const QStringList& fields);
// Longitude, latitude, elevation and name; two fields make an unnamed point at elevation 0.
// A field that is not a complete number, or a position off the globe, leaves it unrecognised.
KVRPointListLine ParsePointListLine(const QString& line);
// UTF-8 when the bytes are valid UTF-8, else GB18030.
QString DecodePointListText(const QByteArray& bytes);

// A whole point list: the header check, then the lines up to the end or the first empty line.
struct KVRPointList
{
    bool header = false;
    int total = 0; // lines holding a field
    std::vector<KVRPointListLine> points; // the recognised ones, in file order
};
KVRPointList ReadPointList(const QByteArray& bytes);

// The longitude/latitude box of the points with the given height range; all zeros without
// points.
EKC::EKGeoBBox PointsLonLatBox(const std::vector<EKC::EKPoint3d>& points, double minZ, double maxZ);

} // namespace KVR
