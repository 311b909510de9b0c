#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "control/kvroperatedialogtype.h"

class QTabWidget;

namespace KVR {

class KVRAnalysisTabWidget;
class KVRBeginTabWidget;
class KVRBusinessTabWidget;
class KVRControlTabWidget;
class KVRDataDownloadTabWidget;
class KVRDataProccessTabWidget;
class KVREngine;
class KVRHelpTabWidget;
class KVROnLineMapTabWidget;
class KVRRenderWidget;
class KVRRibbonTabWidget;
class KVRSceneDataTreeWidget;
class KVRViewControlTabWidget;
class KVRVivov3ATabWidget;
struct KVRImportTaskInfo;

// The ribbon above the 3D view: its ten tabs, the remote list's buttons on them, and the
// records and requests they send up to the main window.
class KVRRibbonControlWidget : public QWidget
{
    Q_OBJECT

public:
    // The main window is the ribbon's parent and the tabs' owner of dialogs.
    explicit KVRRibbonControlWidget(QWidget* pMainWindow);

    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetEngine(KVREngine* pEngine);

    QTabWidget* GetTabWidget() const { return m_pTabWidget; }

    // The tabs, in their starting order; the main window reaches some of them directly.
    KVRBeginTabWidget* m_pBeginTabWidget = nullptr;
    KVROnLineMapTabWidget* m_pOnLineMapTabWidget = nullptr;
    KVRControlTabWidget* m_pControlTabWidget = nullptr;
    KVRDataDownloadTabWidget* m_pDataDownloadTabWidget = nullptr;
    KVRDataProccessTabWidget* m_pDataProccessTabWidget = nullptr;
    KVRAnalysisTabWidget* m_pAnalysisTabWidget = nullptr;
    KVRVivov3ATabWidget* m_pVivov3ATabWidget = nullptr;
    KVRViewControlTabWidget* m_pViewControlTabWidget = nullptr;
    KVRBusinessTabWidget* m_pBusinessTabWidget = nullptr;
    KVRHelpTabWidget* m_pHelpTabWidget = nullptr;

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalShowDataDownLoadDialog(KVROperateDialogType type, KVRImportTaskInfo* importTaskInfo);
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    // Records the tab now at that position, whichever tab it is.
    void OnCurrentTabChanged(int nIndex);

private:
    void CreateTabs();
    void ConnectRelays();
    // Fetches the remote button list (at most one wait) and puts each button on its tab.
    void AddConfiguredButtons();

    QWidget* m_pMainWindow;
    QTabWidget* m_pTabWidget;
    const QStringList m_strTitles;
};

} // namespace KVR
