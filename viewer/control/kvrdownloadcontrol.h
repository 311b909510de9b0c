#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class QFile;

namespace KVR {

class KVRDownloadTool;

// Progress of a file download: bytes so far and the file's length.
struct DownLoadParam
{
    qint64 nBytesReceived = 0;
    qint64 nBytesTotal = 0;
    QString strText1;
    QString strText2;
};

// Downloads one file in several byte ranges at once, all written into "<path>.part" at their
// own offsets; the finished file is renamed over the target, a failed or aborted one removed.
// Every started download ends with exactly one of SignalDownloadFinished and
// SignalDownloadError, or with neither after AbortDownload.
class KVRDownloadControl : public QObject
{
    Q_OBJECT

public:
    explicit KVRDownloadControl(QObject* parent = nullptr);
    // Stops the parts still running and removes the unfinished file.
    ~KVRDownloadControl() override;

    void StartDownload(const QString& strUrl, const QString& strFilePath);
    void AbortDownload();

    void SetPartCount(int nCount) { m_nPartCount = qMax(1, nCount); }
    int GetPartCount() const { return m_nPartCount; }
    int OutstandingPartCount() const { return m_lstParts.size(); }

signals:
    void SignalSendDownloadProcess(DownLoadParam stuParam);
    void SignalDownloadFinished();
    void SignalDownloadError();

public slots:
    void SlotDownloadProcess(qint64 nIncrement, qint64 nTotal);
    void SlotSubPartDownloadFinished();
    void SlotSubPartDownloadError();

private:
    // The file's length from a HEAD request; 0 when there is none.
    qint64 RequestFileSize(const QString& strUrl);
    void TakePart(QObject* pPart);
    void StopParts();
    void DiscardFile();
    void Fail();

    int m_nFinishedCount = 0;
    int m_nStartedCount = 0;
    qint64 m_nReceivedBytes = 0;
    std::unique_ptr<QFile> m_pFile;
    QString m_strTargetPath;
    qint64 m_nFileSize = 0;
    int m_nPartCount;
    QList<KVRDownloadTool*> m_lstParts;
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::DownLoadParam)
