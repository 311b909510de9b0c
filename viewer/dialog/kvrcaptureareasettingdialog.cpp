/*
 * Lets the user pick a polygon and hands it to a capture dialog. Setting the render widget
 * disconnects the main window's own draw handlers, and BeforeClose connects them again. The first
 * valid polygon opens the capture dialog and closes this one.
 */
#include "dialog/kvrcaptureareasettingdialog.h"

#include "dialog/kvrcaptureapoidialog.h"
#include "dialog/kvrrangepickerframe.h"
#include "engine/kvrengine.h"
#include "widget/kvrselectpolygonwidget.h"
#include "window/kvrmainwindow.h"

#include "ekeaction.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"

namespace KVR {

// m_pMainWindow is null when the parent is another kind of widget, so its uses are guarded.
KVRCaptureAreaSettingDialog::KVRCaptureAreaSettingDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pParent(parent)
    , m_pMainWindow(qobject_cast<KVRMainWindow*>(parent))
    , m_pSelectPolygonWidget(new KVRSelectPolygonWidget(pEngine, this))
{
    m_pSelectPolygonWidget->SetRangePurpose(1);
    KVRRangePickerFrame::Frame(this, m_pSelectPolygonWidget, QStringLiteral("抓取区设置"));

    connect(m_pSelectPolygonWidget, &KVRSelectPolygonWidget::SignalPolygonResult, this,
            &KVRCaptureAreaSettingDialog::SlotPolygonResult);
}

void KVRCaptureAreaSettingDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    m_pSelectPolygonWidget->SetRenderWidget(pRenderWidget);
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(false);
}

void KVRCaptureAreaSettingDialog::SlotPolygonResult(EKC::EKGeoPolygon3D* pPolygon, PolygonDataSource)
{
    if (!pPolygon || m_bCaptureOpened)
        return;
    // Has to be set before close(): BeforeClose then leaves the track and selection alone, because
    // the capture dialog still needs the polygon and clears them when it closes itself. It also
    // makes further results be ignored.
    m_bCaptureOpened = true;
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_NONE);
    // Parented to this dialog's parent rather than to this dialog, so it outlives the close()
    // below.
    auto* dialog = new KVRCaptureaPOIDialog(m_pEngine, pPolygon, m_pParent);
    dialog->SetHelpUrl(m_strHelpUrl);
    // This dialog is gone before the capture records anything: they go to the chain's end.
    if (m_pMainWindow)
        connect(dialog, &KVRBaseDialog::SignalRecordUserOperation, m_pMainWindow, &KVRMainWindow::SlotRecordUserOperation);
    dialog->show();
    close();
}

bool KVRCaptureAreaSettingDialog::BeforeClose()
{
    if (!m_bCaptureOpened && m_pEngine)
        m_pEngine->ClearTrackAndSelection();
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(true);
    // Sent whether or not a capture was opened, so the interface is usable again in both cases.
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
