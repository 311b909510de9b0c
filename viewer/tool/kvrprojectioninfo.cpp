/*
 * Stores and compares the seven texts that describe a coordinate system.
 */
#include "tool/kvrprojectioninfo.h"

namespace KVR {

// The parameters are all strings, so swapped arguments compile unnoticed; callers have to keep
// this order.
KVRProjectionInfo::KVRProjectionInfo(const QString& strCoordinateSystem, const QString& strProjection,
                                     const QString& strLatitudeOfOrigin, const QString& strCentralMeridian,
                                     const QString& strScaleFactor, const QString& strFalseEasting,
                                     const QString& strFalseNorthing)
    : m_strCoordinateSystem(strCoordinateSystem)
    , m_strProjection(strProjection)
    , m_strLatitudeOfOrigin(strLatitudeOfOrigin)
    , m_strCentralMeridian(strCentralMeridian)
    , m_strScaleFactor(strScaleFactor)
    , m_strFalseEasting(strFalseEasting)
    , m_strFalseNorthing(strFalseNorthing)
{
}

bool KVRProjectionInfo::operator==(const KVRProjectionInfo& other) const
{
    // Texts are compared exactly, so "500000" and "500000.0" differ. A new field has to be added
    // here, and operator!= then follows as the negation.
    return m_strCoordinateSystem == other.m_strCoordinateSystem && m_strProjection == other.m_strProjection
        && m_strLatitudeOfOrigin == other.m_strLatitudeOfOrigin
        && m_strCentralMeridian == other.m_strCentralMeridian && m_strScaleFactor == other.m_strScaleFactor
        && m_strFalseEasting == other.m_strFalseEasting && m_strFalseNorthing == other.m_strFalseNorthing;
}

} // namespace KVR
