/*
 * Sends one archive as a multipart POST built whole in memory and turns the reply into signals.
 * UploadFile joins head, archive and tail under one boundary, posts them and connects the reply to
 * the three slots, which forward progress, an error or the server's result code. The running reply
 * in m_pReply is the shared state: the end slots and AbortUpload hand it to ReleaseReply before
 * they go on. SetNetworkManager has to come before UploadFile, which otherwise reports an error
 * through the event loop.
 */
#include "tool/kvruploadtool.h"

#include "tool/kvrclock.h"
#include "tool/kvrcloudreplyreader.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrreplyrelease.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <limits>

namespace KVR {

namespace {

// A name goes into a quoted header value: a quote would end it, CR and LF would start new lines.
QByteArray HeaderSafeName(const QString& strName)
{
    // The quote is percent-encoded rather than dropped: a"b.zip becomes a%22b.zip.
    QByteArray name = strName.toUtf8();
    name.replace('"', "%22");
    name.replace('\r', QByteArray());
    name.replace('\n', QByteArray());
    return name;
}

// The whole body: head, the archive read straight into place, tail. A missing or unreadable
// archive leaves the middle empty; false when the body would not fit one array.
bool BuildBody(const QString& strArchivePath, const QByteArray& head, const QByteArray& tail, QByteArray& body)
{
    QFile file(strArchivePath);
    const bool readable = file.open(QIODevice::ReadOnly);
    const qint64 size = readable ? file.size() : 0;
    // Summed in 64 bits, so the limit is checked before the casts to int below; a total within 64
    // bytes of the int maximum is refused too.
    const qint64 total = qint64(head.size()) + size + tail.size();
    if (total > qint64(std::numeric_limits<int>::max()) - 64)
        return false;
    body.reserve(int(total));
    body.append(head);
    if (size > 0) {
        // Makes room behind the head for the file to be read into. With a head of 150 bytes and an
        // archive of 1000 the body grows to 1150; if only 600 bytes arrive it shrinks to 750 and
        // then to 150, so a partly read archive is not sent.
        body.resize(int(head.size() + size));
        const qint64 read = file.read(body.data() + head.size(), size);
        // A failed read returns -1; clamping it to 0 keeps the head whole.
        body.resize(head.size() + int(qMax<qint64>(0, read)));
        if (read != size)
            body.resize(head.size());
    }
    body.append(tail);
    return true;
}

} // namespace

KVRUploadTool::KVRUploadTool() = default;

KVRUploadTool::~KVRUploadTool()
{
    AbortUpload();
}

void KVRUploadTool::SetNetworkManager(QNetworkAccessManager* pManager)
{
    m_pManager = pManager;
}

QByteArray KVRUploadTool::Boundary(qint64 nSeconds)
{
    // The seed alone decides the numbers, so equal seconds give an equal boundary. Each shift
    // keeps a number below 2^31, and the last one drawn is written first.
    QRandomGenerator generator(static_cast<quint32>(nSeconds));
    const quint32 first = generator.generate() >> 1;
    const quint32 second = generator.generate() >> 1;
    const quint32 third = generator.generate() >> 1;
    return QByteArray(27, '-') + QByteArray::number(third) + QByteArray::number(second) + QByteArray::number(first);
}

QByteArray KVRUploadTool::BodyHead(const QByteArray& boundary, const QString& strFileName)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data;name=\"file\";filename=\"" + HeaderSafeName(strFileName)
           + "\"\r\nContent-Type: application/zip\r\n\r\n";
}

QByteArray KVRUploadTool::BodyTail(const QByteArray& boundary)
{
    // The leading line break belongs to the delimiter, not to the archive; the closing "--" marks
    // the end of the whole body.
    return "\r\n--" + boundary + "--\r\n";
}

void KVRUploadTool::UploadFile(const QUrl& url, const QString& strArchivePath)
{
    m_bAborted = false;
    m_bProgressDone = false;
    if (!m_pManager) {
        qWarning() << "Upload without a network manager:" << strArchivePath;
        FailLater();
        return;
    }
    const QByteArray boundary = Boundary(CurrentDateTime().toSecsSinceEpoch());
    QByteArray body;
    if (!BuildBody(strArchivePath, BodyHead(boundary, KVRFileTool::GetFileName(strArchivePath)), BodyTail(boundary), body)) {
        qWarning() << "Archive too large to upload:" << strArchivePath;
        FailLater();
        return;
    }

    QNetworkRequest request(url);
    // The header names the bare boundary; the two dashes in front of it appear only in the body.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    m_pReply = m_pManager->post(request, body);
    if (!m_pReply)
        return;
    connect(m_pReply, &QNetworkReply::finished, this, &KVRUploadTool::SlotUploadFinished);
    connect(m_pReply, &QNetworkReply::uploadProgress, this, &KVRUploadTool::SlotUploadProgress);
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &KVRUploadTool::SlotUploadError);
}

void KVRUploadTool::AbortUpload()
{
    // Set even when no reply is running, because a failure queued by FailLater checks it before
    // emitting.
    m_bAborted = true;
    if (!m_pReply)
        return;
    // Aborting makes a running reply emit its end signals, so it is released from this tool first;
    // the local copy keeps the pointer for the abort.
    QNetworkReply* reply = m_pReply;
    ReleaseReply(m_pReply, this);
    reply->abort();
}

void KVRUploadTool::SlotUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    if (m_bProgressDone)
        return;
    if (bytesSent == bytesTotal) {
        // The complete report is the last one forwarded.
        m_bProgressDone = true;
        if (m_pReply)
            disconnect(m_pReply, &QNetworkReply::uploadProgress, this, &KVRUploadTool::SlotUploadProgress);
    }
    emit SignalUploadProcess(bytesSent, bytesTotal);
}

void KVRUploadTool::SlotUploadError(QNetworkReply::NetworkError error)
{
    qDebug() << QStringLiteral("上传过程中出现异常:%1").arg(int(error));
    ReleaseReply(m_pReply, this);
    // Receivers may delete the tool.
    emit SignalUploadError();
}

void KVRUploadTool::SlotUploadFinished()
{
    // Stays empty after a network error or without a reply, and receivers then get an empty
    // result.
    QString code;
    if (m_pReply && m_pReply->error() == QNetworkReply::NoError) {
        const QJsonDocument document = KVRCloudReplyReader::Parse(m_pReply->readAll());
        QString message;
        KVRCloudReplyReader::ReadText(document, QStringLiteral("resultMsg"), message);
        KVRCloudReplyReader::ReadText(document, QStringLiteral("resultCode"), code);
        qDebug() << QStringLiteral("ServiceName==%1 && resultCode == %2 && resultMsg == %3").arg("uploadFileData", code, message);
    }
    ReleaseReply(m_pReply, this);
    emit SignalUploadFinished(code);
}

void KVRUploadTool::FailLater()
{
    // Queued so that UploadFile returns before the signal. The flag is read when the call runs, so
    // an abort in between silences it, and Qt drops the call if the tool is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_bAborted)
                emit SignalUploadError();
        },
        Qt::QueuedConnection);
}

} // namespace KVR
