#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;
class KVRProgressBar;
class KVRRadioButton;
class KVRUpDataProgressBarThread;

// Raster batch import and merge into pyramid or MBTiles files; the process type fixes what it
// makes. One run at a time goes on a worker thread whose progress a 100 ms timer shows.
class KVRDataProcessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRDataProcessDialog(QWidget* parent = nullptr);
    // A run still going is cancelled and waited for.
    ~KVRDataProcessDialog() override;

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // 0 merge images, 1 merge terrains, 2 batch image import, 3 batch terrain import.
    void SetProcessType(int nType);
    int GetProcessType() const;

    QTableWidget* GetSourceTable() const { return m_pSourceTable; }
    QLineEdit* GetOutputPathEdit() const { return m_pOutputPathEdit; }
    QCheckBox* GetFilterCheckBox() const { return m_pFilterCheckBox; }
    QComboBox* GetFilterAreaCombo() const { return m_pFilterAreaCombo; }
    QLineEdit* GetNoValueEdit() const { return m_pNoValueEdit; }
    KVRProgressBar* GetProgressBar() const { return m_pProgressBar; }
    QPushButton* GetStartButton() const { return m_pStartButton; }
    KVRRadioButton* GetMBTilesButton() const { return m_pMBTilesButton; }
    KVRRadioButton* GetZRPButton() const { return m_pZRPButton; }
    KVREnteredLineEdit* GetMaxLevelEdit() const { return m_pMaxLevelEdit; }
    KVREnteredLineEdit* GetMinLevelEdit() const { return m_pMinLevelEdit; }
    KVRUpDataProgressBarThread* GetWorker() const { return m_pWorker; }
    // From the start of a run until its end has been handled.
    bool IsProcessing() const { return m_bProcessing; }

signals:
    void SignalAddDataToLayer(QStringList path);
    void SignalAddDataToTerrain(QStringList path);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void SlotAddData();
    void SlotAddFolder();
    // Opens the file as a raster source and appends its row; false when it cannot be read.
    bool SlotReadDataInfo(const QString& file_url);
    void SlotRemoveSelect();
    void SlotRemoveAll();
    void SlotSaveData();
    void UpdateSaveType(bool bChecked);
    void SlotEnableFilterInvalidData(int nState);
    void SlotItemEntered(QTableWidgetItem* item);
    void SlotBeginProcessThread();
    void SlotTimerUpDate();
    void SlotDataProcessFinished();

public:
    // Esc asks like the close button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Level edits from the batch importer's range; cleared without sources.
    void GetMaxMinLevel();
    // Reads every file; the result message or a level refresh follows.
    void ReadFiles(const QStringList& files);
    // Deletes every source, empties the lists and the table, clears the level edits.
    void ReleaseSources();
    // Outputs the run did not write: the merge's file, or each batch source left unimported.
    QStringList MissingOutputs() const;
    void SetListButtonsEnabled(bool bEnabled);
    QString StartCaption() const;
    bool IsBatch() const;

    KVREngine* m_pEngine = nullptr;
    KVRUpDataProgressBarThread* m_pWorker = nullptr;
    QTimer* m_pTimer = nullptr;
    QElapsedTimer m_runTime;
    int m_nFileCounter = 0;
    bool m_bProcessing = false;

    QTableWidget* m_pSourceTable = nullptr;
    QLabel* m_pOutputPathLabel = nullptr;
    QLineEdit* m_pOutputPathEdit = nullptr;
    QPushButton* m_pOutputPathButton = nullptr;
    QCheckBox* m_pFilterCheckBox = nullptr;
    QLabel* m_pFilterAreaLabel = nullptr;
    QComboBox* m_pFilterAreaCombo = nullptr;
    QLabel* m_pNoValueLabel = nullptr;
    QLineEdit* m_pNoValueEdit = nullptr;
    KVRProgressBar* m_pProgressBar = nullptr;
    QPushButton* m_pStartButton = nullptr;
    QPushButton* m_pAddDataButton = nullptr;
    QPushButton* m_pAddFolderButton = nullptr;
    QPushButton* m_pRemoveButton = nullptr;
    QPushButton* m_pRemoveAllButton = nullptr;
    QGroupBox* m_pFormatGroup = nullptr;
    KVRRadioButton* m_pMBTilesButton = nullptr;
    KVRRadioButton* m_pZRPButton = nullptr;
    QGroupBox* m_pLevelGroup = nullptr;
    KVREnteredLineEdit* m_pMaxLevelEdit = nullptr;
    KVREnteredLineEdit* m_pMinLevelEdit = nullptr;
};

} // namespace KVR
