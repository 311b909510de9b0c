/*
 * Decides whether an update time is new by comparing it for equality, so an older time counts too,
 * and stamps the page address down to the millisecond.
 */
#include "widget/kvradvertschedule.h"

namespace KVR {

KVRAdvertSchedule::KVRAdvertSchedule(const QString& lastUpdateTime)
    : m_strLastUpdateTime(lastUpdateTime)
{
}

bool KVRAdvertSchedule::TakeUpdateTime(int code, const QString& time)
{
    if (code != 0 || time.isEmpty() || time == m_strLastUpdateTime)
        return false;
    m_strLastUpdateTime = time;
    return true;
}

QString KVRAdvertSchedule::PageUrl(const QString& advertUrl, const QDateTime& now)
{
    return advertUrl + "?time=" + now.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

} // namespace KVR
