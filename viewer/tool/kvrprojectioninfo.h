#pragma once

#include <QString>

namespace KVR {

// A coordinate system as the projection dialog shows it: the two halves of its WKT name and the
// texts of its first five PARAMETER values, kept as text.
class KVRProjectionInfo
{
public:
    KVRProjectionInfo() = default;
    KVRProjectionInfo(const QString& strCoordinateSystem, const QString& strProjection,
                      const QString& strLatitudeOfOrigin, const QString& strCentralMeridian,
                      const QString& strScaleFactor, const QString& strFalseEasting,
                      const QString& strFalseNorthing);

    bool operator==(const KVRProjectionInfo& other) const;
    bool operator!=(const KVRProjectionInfo& other) const { return !(*this == other); }

    QString m_strCoordinateSystem;
    QString m_strProjection;
    QString m_strLatitudeOfOrigin;
    QString m_strCentralMeridian;
    QString m_strScaleFactor;
    QString m_strFalseEasting;
    QString m_strFalseNorthing;
};

} // namespace KVR
