#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

#include "eklist.h"

namespace EKC {
class EKGeometry;
class EKGeoPolygon3D;
} // namespace EKC

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace KVR {

class DownLoadImageThread;
class ExportImageThread;
class KVREngine;
struct KVRImportTaskInfo;

// The quick terrain download: a range picked on the globe, a level and a task folder; a pool of
// workers fetches the range's tiles into the folder, then an export mosaics them. The task is
// saved as "<name>.ztsk" and "<name>.kml" in the task folder so the Download tab can import it.
class KVRDataDownLoadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRDataDownLoadDialog(QWidget* parent);
    // Stops the workers; says it is going when no close has said so.
    ~KVRDataDownLoadDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Shows the sources and levels of the current download type.
    void ApplyDownloadType();
    // The task to continue; not owned. An imported one becomes the range, level, name and folder.
    void SetImportTaskInfo(KVRImportTaskInfo* pTaskInfo);
    KVRImportTaskInfo* GetImportTaskInfo() const { return m_pTaskInfo; }
    // A picked or drawn polygon becomes the download range; the dialog keeps a copy (null, or
    // a geometry that is no polygon, clears it).
    void SetRangeGeometry(EKC::EKGeometry* pGeometry);
    const EKC::EKGeoPolygon3D* GetDownloadArea() const { return m_pArea.get(); }
    QString GetSourceText() const;

    // The running download workers (empty when none) and the export worker.
    const EKC::EKList<DownLoadImageThread*>& GetDownloadThreads() const { return m_lstThreads; }
    ExportImageThread* GetExportThread() const { return m_pExportThread; }

    // 1 imagery, 2 terrain.
    int m_nDownloadType = 1;

public slots:
    void SlotBeginDownLoad();
    void SlotBeginExport();
    void SlotLevelChanged(int nIndex);
    void SlotDownLoadTypeChanged(int nIndex);
    void SlotTileDownLoadFailed(QString strMessage);
    void SlotTimerUpDate();
    void SlotDownLoadFinished();
    void SlotReleaseThread();
    void SlotSelectSavePath();
    void SlotOpenSavePath();
    void SlotExportTimerUpDate();
    void SlotExportDataFinished();
    void SlotChangeMouseActionToSelect();
    void SlotChangeMouseActionToDrawPolygon();
    void SlotChangeMouseActionToDrawRect();
    void SlotExportTypeChanged(int nId);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalDeleteImportTaskLayer();
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);
    // The dialog is going: whoever keeps a pointer to it drops it.
    void SignalDeleteDataDownLoadPoint();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    // An imported task was taken: its files exist and are not written again.
    bool IsImported() const;
    // The range is set: its buttons off, the settings on.
    void EnableRangeSettings();
    void ShowRangeBounds();
    void UpdateLevelFigures(int nLevel);
    void CalcRange(int& nRowMin, int& nColMin, int& nRowMax, int& nColMax) const;
    QString TaskFolder() const;
    void WriteTaskFile();
    void SetMouseAction(int nDrawKind, int nAction, int nDrawMode);
    void ShowTip(const QString& strText);
    // Asks while work runs; on yes stops the download and tidies the 3D view.
    bool QueryClose();
    // QueryClose once per way out (closing also rejects); true when the dialog may go.
    bool Leave();

    KVREngine* m_pEngine = nullptr;
    KVRImportTaskInfo* m_pTaskInfo = nullptr;
    std::unique_ptr<EKC::EKGeoPolygon3D> m_pArea;
    EKC::EKList<DownLoadImageThread*> m_lstThreads;
    ExportImageThread* m_pExportThread;
    int m_nThreadCount;
    int m_nLevel = 10;
    QTimer m_downloadTimer;
    QTimer m_exportTimer;
    QString m_strGeServerUrl;
    bool m_bImportTaken = false;
    bool m_bGoneSaid = false;

    QGroupBox* m_pRangeGroup;
    QGroupBox* m_pDownloadGroup;
    QGroupBox* m_pExportGroup;
    QLabel* m_pMaxLonLabel;
    QLabel* m_pMinLonLabel;
    QLabel* m_pMaxLatLabel;
    QLabel* m_pMinLatLabel;
    QPushButton* m_pDrawRectButton;
    QPushButton* m_pDrawPolygonButton;
    QPushButton* m_pSelectButton;
    QComboBox* m_pSourceCombo;
    QComboBox* m_pLevelCombo;
    QLabel* m_pResolutionLabel;
    QLabel* m_pSizeLabel;
    QLineEdit* m_pTaskNameEdit;
    QLineEdit* m_pSaveFolderEdit;
    QPushButton* m_pBrowseButton;
    QCheckBox* m_pAutoExportCheck;
    QCheckBox* m_pAutoOpenCheck;
    QProgressBar* m_pDownloadBar;
    QPushButton* m_pBeginDownloadButton;
    QPushButton* m_pPreviewButton;
    QComboBox* m_pExportTypeCombo;
    QCheckBox* m_pCompressCheck;
    QCheckBox* m_pWorldFileCheck;
    QButtonGroup* m_pExportModeGroup;
    QLineEdit* m_pBlockSizeEdit;
    QProgressBar* m_pExportBar;
    QPushButton* m_pBeginExportButton;
    QPushButton* m_pOpenFolderButton;
};

} // namespace KVR
