#pragma once

#include "ekpoint.h"

#include <QString>

namespace KVR {

// What the "metadata.xml" of an oblique-photogrammetry product says about the model's origin:
// its "SRS" and "SRSOrigin" texts under "ModelMetadata". "ENU:lat,lon" gives a geographic
// origin at height 0; "EPSG:code" with an "x,y,z" origin gives a projected one.
class KVRObliqueMetadata
{
public:
    enum Origin { NoOrigin = 0, ProjectedOrigin = 1, GeographicOrigin = 2 };

    // Reads the file (any bytes); the answer is the kind of origin it gives. A missing or
    // malformed file gives NoOrigin with empty texts.
    int Read(const QString& path);

    const QString& GetSRS() const { return m_strSRS; }
    const QString& GetSRSOrigin() const { return m_strSRSOrigin; }
    // The text after "EPSG:" of a projected origin; empty for every other answer.
    const QString& GetEPSGCode() const { return m_strEPSGCode; }
    // Projected: x, y, z in the SRS; geographic: longitude, latitude (degrees) and 0.
    const EKC::EKPoint3d& GetPoint() const { return m_point; }

private:
    int ParseSRS();

    QString m_strSRS;
    QString m_strSRSOrigin;
    QString m_strEPSGCode;
    EKC::EKPoint3d m_point;
};

} // namespace KVR
