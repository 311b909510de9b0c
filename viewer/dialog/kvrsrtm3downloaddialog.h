#pragma once

#include "control/kvrdownloadcontrol.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace KVR {

// Downloads one SRTM3 block archive, unpacks its ".hgt" tiles and, for TIF output, merges them
// into "<block>.tif"; then opens the output folder and closes. Deleted when closed.
class KVRSRTM3DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRSRTM3DownloadDialog(QWidget* parent = nullptr);

    void SetOutputTif(bool bTif);
    void StartSRTM3Download(const QString& strUrl, const QString& strArchivePath);
    // True when the dialog may close; asks first while parts are still downloading.
    bool QueryClose();

    KVRDownloadControl* GetDownloadControl() const { return m_pDownloadControl; }

    void reject() override;
    void done(int r) override;

public slots:
    void SlotCloseDialog();
    void SlotShowDownloadProcess(DownLoadParam stuParam);
    void SlotDownloadFinished();
    void SlotDownloadError();
    void SlotShowConvertProgress(int nCurCount, int nTotalCount);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_strArchivePath;
    QString m_strDownloadUrl;
    QPointer<KVRDownloadControl> m_pDownloadControl;
    bool m_bOutputTif = true;
    bool m_bClosed = false;
    QProgressBar* m_pDownloadBar;
    QLabel* m_pFileNameLabel;
    QLabel* m_pReceivedLabel;
    QLabel* m_pTotalLabel;
    QLabel* m_pConvertLabel;
    QProgressBar* m_pConvertBar;
    QPushButton* m_pCancelButton;
};

} // namespace KVR
