#pragma once

#include "tool/kvroptionsconfigtool.h"
#include "widget/kvrribbontabwidget.h"

#include <QList>

namespace KVR {

class KVREngine;

// The ribbon's 商务合作 tab: the data-server connection and the pages about the other editions
// and services, whose addresses come from the remote web address list.
class KVRBusinessTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The owner (the main window) is kept; the tab itself gets no Qt parent.
    explicit KVRBusinessTabWidget(QWidget* pOwner);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    // Runs the connection dialog modally, then records the click.
    void SlotShowConnectToServerDialog();
    // Opens the sender button's page in the browser and records the click.
    void SlotOpenURLByBrowser();

private:
    KVREngine* m_pEngine = nullptr;
    QWidget* m_pOwner;
    QList<KVRWebUrlItem> m_webUrlList;
};

} // namespace KVR
