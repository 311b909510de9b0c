#pragma once

#include "tool/kvroptionsconfigtool.h"
#include "widget/kvrribbontabwidget.h"

#include <QList>

namespace KVR {

// The ribbon's 帮助 tab: help, official and feedback pages from the remote web address list,
// the about box and the WeChat account's QR code.
class KVRHelpTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The owner (the main window) is kept; the tab itself gets no Qt parent.
    explicit KVRHelpTabWidget(QWidget* pOwner);

public slots:
    // Opens the sender button's page in the browser and records the click.
    void SlotOpenURLByBrowser();
    void SlotShowWebChatDialog();
    void SlotShowAboutDialog();

private:
    QWidget* m_pOwner;
    // Apart from the business tab's list: each tab fetches its own.
    QList<KVRWebUrlItem> m_webUrlList;
};

} // namespace KVR
