#pragma once

#include <QElapsedTimer>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <memory>

class QFile;
class QNetworkAccessManager;

namespace KVR {

// One progress report of a single file download.
struct SignalDownLoadParam
{
    qint64 bytesReceived = 0;
    qint64 bytesTotal = 0;
    QString strSpeed;
    QString strRemainTime;
};

// Downloads one address into one local file in the event loop, reporting progress, speed and
// time left. Only the bytes of a successful answer reach the file; a failure keeps what arrived.
class KVRSingleDownloadTool : public QObject
{
    Q_OBJECT

public:
    KVRSingleDownloadTool();
    // A running download is aborted without a signal.
    ~KVRSingleDownloadTool() override;

    // Not owned; every request of the tool goes through it.
    void SetNetworkAccessManager(QNetworkAccessManager* pManager);
    // With resumeFrom 0 the answer replaces any file at the path once its first bytes arrive.
    // Otherwise the rest from that byte is asked for: a 206 starting there is appended, a 200
    // rewrites the file, anything else is an error.
    void StartDownload(const QString& strAddress, const QString& strLocalPath, qint64 resumeFrom = 0);
    // Cancels a running download; no signal follows.
    void StopDownload();

    // The record of one progress report: speed from the bytes of this request over its time.
    static SignalDownLoadParam MakeProgress(qint64 received, qint64 total, qint64 receivedNow, qint64 elapsedMs);

signals:
    void SignalDownloadProcess(SignalDownLoadParam stuParam);
    void SignalDownloadFinished();
    void SignalDownloadError();

private slots:
    void SlotReadyRead();
    void SlotDownloadError(QNetworkReply::NetworkError error);
    void SlotDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void SlotReplyFinished();

private:
    enum class Answer { Unknown, Write, Refused };

    // Decides once, from the status line, whether the answer's bytes go to the file.
    Answer CheckAnswer();
    bool OpenFile();
    void CloseFile();

    QNetworkAccessManager* m_pManager = nullptr;
    QNetworkReply* m_pReply = nullptr;
    QString m_strLocalPath;
    QElapsedTimer m_timer;
    qint64 m_nResumeFrom = 0;
    // Bytes already in the file before this request that the answer continues.
    qint64 m_nKept = 0;
    // Bytes of this answer written to the file.
    qint64 m_nWritten = 0;
    Answer m_answer = Answer::Unknown;
    bool m_bWriteFailed = false;
    std::unique_ptr<QFile> m_pFile;
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::SignalDownLoadParam)
