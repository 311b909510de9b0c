#pragma once

#include <QString>
#include <QWidget>

#include "control/kvroperatedialogtype.h"

namespace KVR {

class KVRAnalysisTabWidget;
class KVRBeginTabWidget;
class KVRDataDownloadTabWidget;
class KVRDataProccessTabWidget;
class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;
class KVRViewControlTabWidget;
class KVRVivov3ATabWidget;
struct KVRImportTaskInfo;

// The ribbon above the 3D view: its tabs, and the records and requests they send up.
class KVRRibbonControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRRibbonControlWidget(QWidget* parent = nullptr);

    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetEngine(KVREngine* pEngine);

    KVRBeginTabWidget* GetBeginTabWidget() const { return m_pBeginTabWidget; }
    KVRDataDownloadTabWidget* GetDataDownloadTabWidget() const { return m_pDataDownloadTabWidget; }
    KVRAnalysisTabWidget* GetAnalysisTabWidget() const { return m_pAnalysisTabWidget; }
    KVRVivov3ATabWidget* GetVivov3ATabWidget() const { return m_pVivov3ATabWidget; }
    KVRViewControlTabWidget* GetViewControlTabWidget() const { return m_pViewControlTabWidget; }
    KVRDataProccessTabWidget* GetDataProccessTabWidget() const { return m_pDataProccessTabWidget; }

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalShowDataDownLoadDialog(KVROperateDialogType type, KVRImportTaskInfo* importTaskInfo);
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVRBeginTabWidget* m_pBeginTabWidget = nullptr;
    KVRDataDownloadTabWidget* m_pDataDownloadTabWidget = nullptr;
    KVRAnalysisTabWidget* m_pAnalysisTabWidget = nullptr;
    KVRVivov3ATabWidget* m_pVivov3ATabWidget = nullptr;
    KVRViewControlTabWidget* m_pViewControlTabWidget = nullptr;
    KVRDataProccessTabWidget* m_pDataProccessTabWidget = nullptr;
};

} // namespace KVR
