#include "tool/kvrterraintool.h"

#include <QStringList>

namespace KVR {

QString KVRTerrainTool::TimeToText(qint64 seconds)
{
    if (seconds <= 0)
        return QString("%1秒").arg(0);
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QStringList parts;
    if (days > 0)
        parts << QString("%1天").arg(days);
    if (hours > 0)
        parts << QString("%1小时").arg(hours);
    if (minutes > 0)
        parts << QString("%1分钟").arg(minutes);
    if (rest > 0)
        parts << QString("%1秒").arg(rest);
    return parts.join(' ');
}

} // namespace KVR
