/*
 * Picks at most one graphics-card text, then joins it with the system tip.
 */
#include "window/kvrstarttips.h"

#include <QStringList>

namespace KVR {

QString VideoCardTip(int nCount, const QString& strVersion, const QString& strCardType)
{
    // The first match wins: a single Intel card with version 3.1 gets this text, not the driver
    // one.
    if (nCount < 2 && strCardType.contains(QLatin1String("Intel")))
        return QStringLiteral("您电脑是Intel的集成显卡，KVR运行可能会出现异情况！");
    if (nCount >= 2 && strCardType.contains(QLatin1String("ATI")))
        return QStringLiteral("您电脑目前使用的是非NVIDIA显卡，建议使用N卡，运行效果更佳！");
    // Only the first character counts: "3.3" matches, "4.6" does not.
    if (strVersion.startsWith('1') || strVersion.startsWith('2') || strVersion.startsWith('3'))
        return QStringLiteral("您的显卡驱动版本过低，建议升级显卡驱动！");
    return QString();
}

QString JoinStartTips(const QString& strVideoCardTip, const QString& strOSTip)
{
    QStringList tips;
    for (const QString& strTip : {strVideoCardTip, strOSTip})
        if (!strTip.isEmpty())
            tips << strTip;
    return tips.join('\n');
}

} // namespace KVR
