#pragma once

#include "widget/kvradvertschedule.h"
#include "widget/kvrwebview.h"

class QTimer;

namespace KVR {

class KVROptionsConfigTool;

// The advertisement panel at the foot of the left panel: loads the configured page and reloads
// it whenever the service reports a newer update time.
class KVRMessageWebView : public KVRWebView
{
    Q_OBJECT

public:
    explicit KVRMessageWebView(QWidget* parent = nullptr);

    void LoadAdvertPage();
    void CheckAdvertUpdate();

    QString AdvertUrl() const { return m_strAdvertUrl; }
    QString LastUpdateTime() const { return m_schedule.LastUpdateTime(); }

private:
    void SlotCheckAfterLoad();

    KVROptionsConfigTool* m_pConfigTool;
    QTimer* m_pHourlyTimer;
    QTimer* m_pCheckTimer;
    QString m_strAdvertUrl;
    // The hide flag and the last update time.
    KVRAdvertSchedule m_schedule;
};

} // namespace KVR
