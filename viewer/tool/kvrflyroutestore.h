// The fly-route folder and the ".zsf" files in it: one flight path per file.
//
// A file is UTF-8 XML without a byte-order mark, indented by four spaces:
//   <FlyRoute><RouteName/> then per view point <ViewPoint><Duration/><PointName/>
//   <Camera><AltitudeMode/><Distance/><Altitude/><Latitude/><Longitude/><Heading/><Tilt/></Camera>
//   </ViewPoint></FlyRoute>
// Numbers keep six significant digits ('g' format, "." always). The reader is tolerant: RouteName
// and ViewPoint are found at any depth and in any letter case, the names inside a view point are
// exact, and an unknown element inside a view point or camera ends it at its end tag.
#pragma once

#include "tool/kvrflyroutefile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace KVR {

// "<app data>/Orvanta/Temp/Animation/", with the trailing "/".
QString GetFlyRouteFolder();

// The path a route saved at that time gets in the fly-route folder:
// "<name>-yyyyMMddhhmmsszzz.zsf". Only the file name is made safe ("/", "\", control characters
// and : * ? " < > | become "_", leading dots go); the file keeps the real name.
QString NewFlyRoutePath(const QString& strRouteName, const QDateTime& time);

// The file's bytes for the route.
QByteArray FlyRouteDocument(const FlyRouteFile& route);

// Writes the route to its strFilePath (temporary file, then rename), creating the fly-route
// folder first; false when nothing was written.
bool SaveFlyRoute(const FlyRouteFile& route);

// Appends one route per ".zsf" file directly in the fly-route folder, in name order.
void LoadFlyRoutes(QList<FlyRouteFile>& routes, QStringList* pSuspectFiles = nullptr);

// Appends one route per readable file of the list; a file that cannot be opened is skipped. A
// damaged file still gives the route read up to the damage. Files that could not be opened, hit
// an XML error, or have no FlyRoute root with a RouteName are added to pSuspectFiles.
void LoadFlyRouteFiles(const QStringList& paths, QList<FlyRouteFile>& routes, QStringList* pSuspectFiles = nullptr);

} // namespace KVR
