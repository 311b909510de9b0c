#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QFile;
class QNetworkAccessManager;

namespace KVR {

// Downloads one HTTP resource, or one byte range of it, into a file the caller opened, each
// block at its own place, so several tools can fill one shared file. Each request ends with
// exactly one of SignalDownloadFinished and SignalDownloadError, or with neither after an abort.
class KVRDownloadTool : public QObject
{
    Q_OBJECT

public:
    KVRDownloadTool();

    void StartDownload(const QUrl& url, QFile* file);
    // Bytes from .. to, both included, written at file position from onwards. With total set,
    // the answer must name that as the resource's size, so all parts come from one version.
    void StartRangeDownload(const QUrl& url, QFile* file, quint64 from, quint64 to, qint64 total = -1);
    void AbortDownload();

signals:
    // Bytes received since the last report, and the reply's total (-1 when unknown).
    void SignalDownloadProcess(qint64 increment, qint64 total);
    void SignalDownloadFinished();
    void SignalDownloadError();

public slots:
    void SlotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void SlotDownloadFinished();
    void SlotDownloadError(QNetworkReply::NetworkError error);
    void SlotReadyRead();

private:
    void Start(const QNetworkRequest& request, QFile* file);
    // The answer must be the one asked for: 200 for a plain request, 206 starting at the
    // range's first byte (and of the expected total, when given) for a range request.
    bool IsExpectedAnswer();
    void Fail(const QString& reason);
    void Detach();

    QNetworkAccessManager* m_pManager;
    QNetworkReply* m_pReply = nullptr;
    QFile* m_pFile = nullptr;
    qint64 m_nStartOffset = 0;
    qint64 m_nBytesWritten = 0;
    qint64 m_nBytesReported = 0;
    bool m_bRange = false;
    qint64 m_nRangeLength = 0;
    qint64 m_nExpectedTotal = -1;
    bool m_bAnswerChecked = false;
    bool m_bEnded = false;
};

} // namespace KVR
