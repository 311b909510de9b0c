#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrpicrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QTableWidget;
class QThread;

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;
class KVRPicModel;
class KVRProgressBar;
class KVRPushButton;

// Common ground of the modeless photo and GPS tools: the engine they work on, their title, the
// photo model on its worker thread, the photo table and the progress bar. The model and the
// thread outlive the dialog until the thread has finished.
class KVRPhotoToolDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The engine is not owned.
    KVRPhotoToolDialog(KVREngine* pEngine, const QString& strTitle, QWidget* parent);
    ~KVRPhotoToolDialog() override;

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRPicModel* GetModel() const { return m_pModel; }
    QThread* GetThread() const { return m_pThread; }
    bool BeforeClose() override { return true; }

signals:
    void SignalGetPicInfo(QString strPicDir, FileInfoType euInfoType);

public slots:
    // A count of 0 ends the scan with "该文件夹下没有照片！".
    void SlotSetPicCount(int nPicCount);
    void SlotProgressValue(int nProgress);

protected:
    // Fixed size, centred on the parent's width and the screen's available height.
    void PlaceDialog(int nWidth, int nHeight);
    // The content column below the title bar: margins 10, spacing 10.
    void SetContent(QLayout* pContent);
    // A label, a disabled path edit and a "..." button in the grid's row; the button is returned.
    KVRPushButton* AddPathRow(QGridLayout* pGrid, int nRow, const QString& strLabel, KVREnteredLineEdit*& pEdit);
    // The photo table: no vertical header, whole single rows, not editable; with column widths
    // given, the last column stretches.
    QTableWidget* NewTable(const QStringList& headers, const QList<int>& widths = {});
    // The content column: the rows given, the photo table, the progress bar and the button row.
    void SetTableContent(std::initializer_list<QLayout*> rows, KVRPushButton* pAction);
    // stretch, action, 50, "取消", stretch; "取消" closes the dialog.
    QHBoxLayout* ButtonRow(KVRPushButton* pAction);
    // Folder and file choosers that start at, and update, the last-open folder.
    QString ChooseFolder();
    QString ChooseFile(const QString& strCaption, const QString& strFilter);
    QString ChooseSaveFile(const QString& strCaption, const QString& strFilter);
    // A chosen folder kept in strFolder, shown in the edit and scanned; false when cancelled.
    bool ScanChosenFolder(KVREnteredLineEdit* pEdit, QString& strFolder, FileInfoType euInfoType);
    // A chosen save path kept in strPath and shown in the edit; false when cancelled.
    bool ChooseSavePath(const QString& strCaption, const QString& strFilter, KVREnteredLineEdit* pEdit,
                        QString& strPath);

    // Empties the table and the records and asks the model for the folder's photos.
    void StartScan(const QString& strFolder, FileInfoType euInfoType);
    void StartThread();
    // quit, then a wait of at most 2000 ms.
    void StopThread();
    bool IsThreadRunning() const;
    // Sets the model's stop flag and stops the thread; with bRemoveTemp also the track build's
    // temporary folder, again once the thread has really finished.
    void AbandonWork(bool bRemoveTemp);
    // The closing question while the thread runs; true when the dialog may close (the work then
    // abandoned). Without a running thread it closes without asking.
    bool ConfirmAbandon(const QString& strText, const QString& strYes, const QString& strNo, bool bYesIsDefault,
                        bool bRemoveTemp);
    void Inform(const QString& strText);
    // A finished scan: the thread stopped, the records kept, the summary in the progress bar and
    // row i of the table showing i + 1 and the texts columns picks from record i.
    void ShowPicInfoList(const QList<KVRPicInfo>& listPicInfo, const QString& strSummary,
                         const std::function<QStringList(const KVRPicInfo&)>& columns, bool bCentreAll);

    // The GUI half of a track build: the KMZ written, then the question whether to load it.
    // On failure the message and the dialog stays.
    void FinishTrack(const PicTrackInfo& track, const QString& strKmzPath, const GenerateTrackParameter& parameter,
                     const QString& strQuestion, const QString& strFailure);

    KVRProgressBar* m_pProgressBar = nullptr;
    QTableWidget* m_pPicTable = nullptr;
    QList<KVRPicInfo> m_listPicInfo;

private:
    KVREngine* m_pEngine;
    KVRPicModel* m_pModel;
    QThread* m_pThread;
    bool m_bRemoveTempWhenFinished = false;
};

} // namespace KVR
