/*
 * Frames the polygon picker and turns its first usable polygon into a task settings dialog. The
 * constructor switches the GUI off through the main window, SlotPolygonResult passes the polygon
 * on and closes this dialog, and BeforeClose hands the drawing signals back to the main window.
 * m_bHandedOver tells a finished pick from a cancelled one.
 */
#include "dialog/kvrdownloadareasettingdialog.h"

#include "dialog/kvrdownloadtasksettingdialog.h"
#include "dialog/kvrrangepickerframe.h"
#include "engine/kvrengine.h"
#include "widget/kvrselectpolygonwidget.h"
#include "window/kvrmainwindow.h"

namespace KVR {

KVRDownloadAreaSettingDialog::KVRDownloadAreaSettingDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pParent(parent)
    , m_pMainWindow(qobject_cast<KVRMainWindow*>(parent))
    , m_pSelectPolygonWidget(new KVRSelectPolygonWidget(pEngine, this))
{
    m_pSelectPolygonWidget->SetRangePurpose(0);
    KVRRangePickerFrame::Frame(this, m_pSelectPolygonWidget, QStringLiteral("下载区设置"));

    connect(m_pSelectPolygonWidget, &KVRSelectPolygonWidget::SignalPolygonResult, this,
            &KVRDownloadAreaSettingDialog::SlotPolygonResult);
    if (m_pMainWindow)
        connect(this, &KVRDownloadAreaSettingDialog::SignalGUIEnabled, m_pMainWindow, &KVRMainWindow::SignalGUIEnabled);
    // Emitted after the connection above, or the main window would miss it.
    emit SignalGUIEnabled(false);
}

void KVRDownloadAreaSettingDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    m_pSelectPolygonWidget->SetRenderWidget(pRenderWidget);
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(false);
}

KVRDownloadTaskSettingDialog* KVRDownloadAreaSettingDialog::GetTaskSettingDialog() const
{
    return m_pTaskSettingDialog;
}

void KVRDownloadAreaSettingDialog::SlotPolygonResult(EKC::EKGeoPolygon3D* pPolygon, PolygonDataSource)
{
    if (!pPolygon || m_bHandedOver)
        return;
    m_bHandedOver = true;
    // Given this dialog's own parent, so that it outlives the close() below.
    m_pTaskSettingDialog =
        new KVRDownloadTaskSettingDialog(m_pEngine, pPolygon, m_pSceneDataTreeWidget, m_nDownloadType, m_pParent);
    if (m_pEngine)
        m_pEngine->ClearTrackAndSelection();
    m_pTaskSettingDialog->show();
    close();
}

bool KVRDownloadAreaSettingDialog::BeforeClose()
{
    // After a hand-over the GUI stays disabled for the task settings now open; here only a
    // cancelled pick enables it again.
    if (!m_bHandedOver) {
        emit SignalGUIEnabled(true);
        if (m_pEngine)
            m_pEngine->ClearTrackAndSelection();
    }
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(true);
    return true;
}

} // namespace KVR
