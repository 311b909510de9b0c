/*
 * Downloads one URL, whole or as a byte range, into a QFile supplied by the caller. Both entry
 * points end in Start, which connects the reply; arriving blocks are written once the answer's
 * status and range have been accepted. m_bEnded marks the end, after which nothing more is written
 * and no second end signal goes out. Start resets neither this flag nor the counters, so use one
 * object per download.
 */
#include "kvrdownloadtool.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace KVR {

KVRDownloadTool::KVRDownloadTool()
    : m_pManager(new QNetworkAccessManager(this))
{
}

void KVRDownloadTool::StartDownload(const QUrl& url, QFile* file)
{
    if (!file)
        return;
    m_bRange = false;
    Start(QNetworkRequest(url), file);
}

void KVRDownloadTool::StartRangeDownload(const QUrl& url, QFile* file, quint64 from, quint64 to, qint64 total)
{
    if (!file)
        return;
    m_nStartOffset = qint64(from);
    // A negative total leaves out the size comparison in IsExpectedAnswer.
    m_nExpectedTotal = total;
    m_bRange = true;
    // Both ends are inclusive: 100 to 199 is 199 - 100 + 1 = 100 bytes. With to before from the
    // length is 0 and nothing gets written.
    m_nRangeLength = to >= from ? qint64(to - from + 1) : 0;
    QNetworkRequest request(url);
    request.setRawHeader("Range", QStringLiteral("bytes=%1-%2").arg(from).arg(to).toLatin1());
    Start(request, file);
}

void KVRDownloadTool::Start(const QNetworkRequest& request, QFile* file)
{
    m_pFile = file;
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::downloadProgress, this, &KVRDownloadTool::SlotDownloadProgress);
    connect(m_pReply, &QNetworkReply::finished, this, &KVRDownloadTool::SlotDownloadFinished);
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &KVRDownloadTool::SlotDownloadError);
    connect(m_pReply, &QNetworkReply::readyRead, this, &KVRDownloadTool::SlotReadyRead);
}

void KVRDownloadTool::AbortDownload()
{
    if (!m_pReply)
        return;
    // Whatever is still queued for the reply must not reach a file the caller may now close.
    Detach();
    m_pFile = nullptr;
    if (m_pReply->isFinished())
        return;
    m_pReply->close();
    m_pReply->abort();
}

void KVRDownloadTool::SlotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // The reply counts from its start, the signal carries the increase: after a report at 1000,
    // one at 2500 emits 1500.
    const qint64 increment = bytesReceived - m_nBytesReported;
    if (increment > 0) {
        emit SignalDownloadProcess(increment, bytesTotal);
        m_nBytesReported = bytesReceived;
    }
}

void KVRDownloadTool::SlotDownloadFinished()
{
    if (m_bEnded)
        return;
    // An answer without a body may not have raised readyRead, so it is checked here too.
    if (!IsExpectedAnswer()) {
        Fail(QStringLiteral("unexpected answer"));
        return;
    }
    // Takes what is still unread; this can itself fail and end the download, hence the second test
    // of m_bEnded.
    SlotReadyRead();
    if (m_bEnded)
        return;
    // A range cut short would leave a hole in the shared file.
    if (m_bRange && m_nBytesWritten < m_nRangeLength) {
        Fail(QStringLiteral("range cut short after %1 of %2 bytes").arg(m_nBytesWritten).arg(m_nRangeLength));
        return;
    }
    m_bEnded = true;
    emit SignalDownloadFinished();
}

void KVRDownloadTool::SlotDownloadError(QNetworkReply::NetworkError error)
{
    if (m_bEnded)
        return;
    qDebug() << QStringLiteral("下载过程中出现异常:%1").arg(int(error));
    m_bEnded = true;
    // The finished signal that follows an error is not forwarded.
    Detach();
    emit SignalDownloadError();
}

void KVRDownloadTool::SlotReadyRead()
{
    if (!m_pFile || !m_pReply || m_bEnded)
        return;
    if (!IsExpectedAnswer()) {
        Fail(QStringLiteral("unexpected answer"));
        return;
    }
    QByteArray block = m_pReply->readAll();
    if (m_bRange) {
        // Never past the range: the bytes beyond it belong to another tool's part of the file.
        const qint64 room = qMax<qint64>(0, m_nRangeLength - m_nBytesWritten);
        if (block.size() > room)
            block.truncate(int(room));
    }
    if (block.isEmpty())
        return;
    // Seeks for each block, since another user of the same QFile may have moved its position. With
    // offset 1000 and 300 bytes written, the next block goes to 1300.
    if (!m_pFile->seek(m_nStartOffset + m_nBytesWritten) || m_pFile->write(block) != block.size()) {
        Fail(QStringLiteral("write failed: %1").arg(m_pFile->errorString()));
        return;
    }
    m_nBytesWritten += block.size();
}

bool KVRDownloadTool::IsExpectedAnswer()
{
    if (m_bAnswerChecked)
        return true;
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_bRange) {
        m_bAnswerChecked = status == 200;
        return m_bAnswerChecked;
    }
    // A server that ignores the Range header answers 200 with the whole file, whose first bytes do
    // not belong at this offset.
    if (status != 206)
        return false;
    // "bytes <first>-<last>/<size>"
    const QByteArray range = m_pReply->rawHeader("Content-Range").trimmed();
    const int dash = range.indexOf('-');
    if (!range.startsWith("bytes ") || dash < 0)
        return false;
    // In "bytes 100-199/5000" the dash is at index 9, so three characters from index 6 give 100.
    const QByteArray first = range.mid(6, dash - 6).trimmed();
    bool ok = false;
    const qint64 start = first.toLongLong(&ok);
    if (!ok || start != m_nStartOffset)
        return false;
    if (m_nExpectedTotal >= 0) {
        const int slash = range.indexOf('/');
        // An unknown size, sent as "*", does not parse and is refused; a missing slash gives -1,
        // which cannot match.
        const qint64 total = slash < 0 ? -1 : range.mid(slash + 1).trimmed().toLongLong(&ok);
        if (!ok || total != m_nExpectedTotal)
            return false;
    }
    m_bAnswerChecked = true;
    return true;
}

void KVRDownloadTool::Fail(const QString& reason)
{
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The query may carry a key; it stays out of the log.
    qWarning() << "Download of" << m_pReply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
               << "stopped:" << reason << "HTTP status" << status;
    m_bEnded = true;
    // Detached first because abort makes the reply emit its own signals, which would otherwise
    // re-enter the slots here.
    Detach();
    m_pReply->abort();
    emit SignalDownloadError();
}

void KVRDownloadTool::Detach()
{
    disconnect(m_pReply, nullptr, this, nullptr);
}

} // namespace KVR
