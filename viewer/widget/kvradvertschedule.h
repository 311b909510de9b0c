#pragma once

#include <QDateTime>
#include <QString>

namespace KVR {

// When the advertisement panel shows, hides and reloads: the page may hide it for good, but a
// newer update time from the service brings it back.
class KVRAdvertSchedule
{
public:
    explicit KVRAdvertSchedule(const QString& lastUpdateTime = QString());

    // The page asked to hide the panel; never undone.
    void SetHidden() { m_bHidden = true; }
    bool IsHidden() const { return m_bHidden; }
    // The check a few seconds after a load: whether the panel is to be shown.
    bool ShowAfterLoad() const { return !m_bHidden; }
    // The hourly check's answer: true (storing time) when the panel is to be shown, its cache
    // cleared and its page reloaded.
    bool TakeUpdateTime(int code, const QString& time);
    QString LastUpdateTime() const { return m_strLastUpdateTime; }

    // The address loaded for the advertisement page at local time now.
    static QString PageUrl(const QString& advertUrl, const QDateTime& now);

private:
    bool m_bHidden = false;
    QString m_strLastUpdateTime;
};

} // namespace KVR
