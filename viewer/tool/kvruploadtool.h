#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace KVR {

// Posts one zip archive to the cloud's upload address as multipart form data, on the logged-in
// manager so the session cookie goes along; reports progress and the server's result code.
class KVRUploadTool : public QObject
{
    Q_OBJECT

public:
    KVRUploadTool();
    // A running upload is aborted without a signal.
    ~KVRUploadTool() override;

    // Not owned; the manager of the logged-in cloud service tool.
    void SetNetworkManager(QNetworkAccessManager* pManager);
    // Starts the post; the outcome arrives through the signals. Without a manager, or with an
    // archive too large to post, SignalUploadError follows through the event loop.
    void UploadFile(const QUrl& url, const QString& strArchivePath);
    // Stops the running upload; neither end signal follows.
    void AbortUpload();

    // "---------------------------" and three numbers drawn after seeding with the given seconds.
    static QByteArray Boundary(qint64 nSeconds);
    // Everything of the body before and after the archive's bytes.
    static QByteArray BodyHead(const QByteArray& boundary, const QString& strFileName);
    static QByteArray BodyTail(const QByteArray& boundary);

signals:
    void SignalUploadProcess(qlonglong bytesSent, qlonglong bytesTotal);
    void SignalUploadFinished(QString strResult);
    void SignalUploadError();

private slots:
    void SlotUploadFinished();
    void SlotUploadError(QNetworkReply::NetworkError error);
    void SlotUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

private:
    void FailLater();

    QNetworkAccessManager* m_pManager = nullptr;
    QNetworkReply* m_pReply = nullptr;
    bool m_bProgressDone = false;
    bool m_bAborted = false;
};

} // namespace KVR
