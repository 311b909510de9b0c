#pragma once

#include "control/kvroperatedialogtype.h"
#include "tool/kvroptionsconfigtool.h"
#include "widget/kvrribbontabwidget.h"

#include <QHash>
#include <QList>

#include <memory>

class QAction;

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRRibbonButton;
class KVRDownloadTaskFile;
class KVRSceneDataTreeWidget;
struct KVRImportTaskInfo;

// The ribbon's Download tab: imagery, terrain, elevation point and POI downloads, saved download
// tasks and the net-disk links of prepared elevation data. Most downloads need a logged-in user.
class KVRDataDownloadTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The main window parents the tab's dialogs; the tab itself gets no Qt parent.
    explicit KVRDataDownloadTabWidget(QWidget* pMainWindow);
    ~KVRDataDownloadTabWidget() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

    // Hides 谷歌地形(90米) (the remote configuration turned terrain downloads off).
    void HideTerrainDownloadButton();

    // The record handed with every download-dialog request; it describes the latest one only.
    KVRImportTaskInfo* GetImportTaskInfo() const { return m_pImportTaskInfo.get(); }

    // The folder that holds a terrain task's own folder: "/x/tasks" for "/x/tasks/t1/t1.ztsk".
    // Empty when the task's folder has no parent.
    static QString TerrainTaskRootFolder(const QString& strTaskPath);

signals:
    void SignalShowDataDownLoadDialog(KVROperateDialogType type, KVRImportTaskInfo* importTaskInfo);
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    // The area of an imagery download (history imagery for that button, plain imagery for any
    // other sender, such as the 3D view's menu).
    void ShowDownloadAreaDialog();
    // Opens a downloaded-tile data file in the download manager.
    void ImportDownloadTaskFile();
    // Reads a saved terrain task; it is acted on only when the 导入任务 action asked.
    void SlotImportDownloadTask();
    void SlotShowTerrainDownLoadDialog();
    void SlotLoadSRTM3Data();
    void SlotShowGetAltitudePointDialog();
    // Copies the extraction code of the sender's net-disk entry and shows its link.
    void SlotDownloadFromBaiduDisk();
    void SlotShowCaptureAreaDialog();

private:
    void CreateImageGroup();
    void CreateTerrainGroup();
    void CreateVectorGroup();
    void ImportTerrainTask(const QString& strTaskPath, const QString& strAreaFile, const QString& strTaskName,
                           const KVRDownloadTaskFile& task);

    QWidget* m_pMainWindow;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    std::unique_ptr<KVRImportTaskInfo> m_pImportTaskInfo;
    QList<KVRWebUrlItem> m_netDiskList;
    // The net-disk entry name each of the four net-disk buttons and actions wants.
    QHash<const QObject*, QString> m_netDiskNames;

    KVRRibbonButton* m_pHistoryImageButton = nullptr;
    KVRRibbonButton* m_pTerrainDownloadButton = nullptr;
    KVRRibbonButton* m_pCaptureButton = nullptr;
    QAction* m_pImportTaskAction = nullptr;
};

} // namespace KVR
