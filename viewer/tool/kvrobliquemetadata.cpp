/*
 * Loads the metadata file, keeps its two texts and derives an origin from them. Read resets the
 * earlier state, so one object can serve several files; ParseSRS then works on the stored texts
 * alone.
 */
#include "tool/kvrobliquemetadata.h"

#include "ekmarkup.h"

#include <QStringList>

namespace KVR {

namespace {

QString Text(const EKC::EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

} // namespace

int KVRObliqueMetadata::Read(const QString& path)
{
    m_strSRS.clear();
    m_strSRSOrigin.clear();
    m_point = EKC::EKPoint3d();
    EKC::EKMarkup markup;
    if (markup.Load(EKC::EKString(path.toLocal8Bit().constData())) && markup.FindElem("ModelMetadata")) {
        markup.IntoElem();
        if (markup.FindElem("SRS"))
            m_strSRS = Text(markup.GetData());
        if (markup.FindElem("SRSOrigin"))
            m_strSRSOrigin = Text(markup.GetData());
        markup.OutOfElem();
    }
    const int origin = ParseSRS();
    // The raw texts stay readable even when they yield no origin; only the derived values are
    // cleared.
    if (origin == NoOrigin) {
        m_strEPSGCode.clear();
        m_point = EKC::EKPoint3d();
    }
    return origin;
}

int KVRObliqueMetadata::ParseSRS()
{
    m_strEPSGCode.clear();
    if (m_strSRS.contains(QLatin1String("ENU:"))) {
        const QStringList parts = QString(m_strSRS).remove(QLatin1String("ENU:")).split(',');
        if (parts.size() != 2)
            return NoOrigin;
        // The text gives latitude first, the point takes longitude first: "ENU:30.5,114.2" becomes
        // (114.2, 30.5, 0).
        m_point = EKC::EKPoint3d(parts[1].toDouble(), parts[0].toDouble(), 0.0);
        return GeographicOrigin;
    }
    if (!m_strSRS.contains(QLatin1String("EPSG:")) || m_strSRSOrigin.isEmpty())
        return NoOrigin;
    const QStringList parts = m_strSRSOrigin.split(',');
    if (parts.size() != 3)
        return NoOrigin;
    m_point = EKC::EKPoint3d(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble());
    // Removal works on a copy, so GetSRS still returns the full text: "EPSG:4547" is kept while
    // the code becomes "4547".
    m_strEPSGCode = QString(m_strSRS).remove(QLatin1String("EPSG:"));
    return ProjectedOrigin;
}

} // namespace KVR
