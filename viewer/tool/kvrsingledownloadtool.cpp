/*
 * Streams one HTTP answer into a local file, driven by the signals of the network reply.
 * StartDownload resets the state and connects the slots; arriving bytes pass CheckAnswer, which
 * settles once whether they belong in the file, and OpenFile, which opens it no earlier than the
 * first accepted bytes. SlotReplyFinished takes what is left, compares lengths, lets go of file
 * and reply and only then reports success or failure. Write errors are remembered in a flag and
 * end in that same slot through an abort.
 */
#include "tool/kvrsingledownloadtool.h"

#include "tool/kvrreplyrelease.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace KVR {

namespace {

QMutex& ProgressMutex()
{
    static QMutex mutex;
    return mutex;
}

// Gives 0 while the reply has no status attribute; CheckAnswer takes that as undecided.
int HttpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The first byte of a "bytes <first>-<last>/<size>" range; -1 when it is not one.
qint64 RangeStart(const QByteArray& header)
{
    const QByteArray range = header.trimmed();
    const int dash = range.indexOf('-');
    if (!range.startsWith("bytes ") || dash < 0)
        return -1;
    bool ok = false;
    // In "bytes 500-999/1000" the dash is at index 9, so three characters from index 6 give 500.
    const qint64 start = range.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok ? start : -1;
}

} // namespace

KVRSingleDownloadTool::KVRSingleDownloadTool()
{
    // The signal spells the type without its namespace, and queued delivery finds it by that
    // spelling.
    qRegisterMetaType<SignalDownLoadParam>("SignalDownLoadParam");
}

KVRSingleDownloadTool::~KVRSingleDownloadTool()
{
    StopDownload();
}

void KVRSingleDownloadTool::SetNetworkAccessManager(QNetworkAccessManager* pManager)
{
    m_pManager = pManager;
}

void KVRSingleDownloadTool::StartDownload(const QString& strAddress, const QString& strLocalPath, qint64 resumeFrom)
{
    m_strLocalPath = strLocalPath;
    m_nResumeFrom = qMax<qint64>(0, resumeFrom);
    m_nKept = 0;
    m_nWritten = 0;
    m_answer = Answer::Unknown;
    m_bWriteFailed = false;
    if (!m_pManager)
        return;
    QNetworkRequest request{QUrl(strAddress)};
    if (m_nResumeFrom > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_nResumeFrom) + "-");
    m_pReply = m_pManager->get(request);
    if (!m_pReply)
        return;
    connect(m_pReply, &QNetworkReply::readyRead, this, &KVRSingleDownloadTool::SlotReadyRead);
    connect(m_pReply, &QNetworkReply::downloadProgress, this, &KVRSingleDownloadTool::SlotDownloadProgress);
    connect(m_pReply, &QNetworkReply::finished, this, &KVRSingleDownloadTool::SlotReplyFinished);
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &KVRSingleDownloadTool::SlotDownloadError);
    m_timer.start();
}

void KVRSingleDownloadTool::StopDownload()
{
    if (!m_pReply)
        return;
    // abort() emits finished, so the reply is released first and aborted through a copy of the
    // pointer.
    QNetworkReply* reply = m_pReply;
    ReleaseReply(m_pReply, this);
    reply->abort();
    CloseFile();
}

SignalDownLoadParam KVRSingleDownloadTool::MakeProgress(qint64 received, qint64 total, qint64 receivedNow, qint64 elapsedMs)
{
    // At least 1 ms, so a report in the first instant does not divide by zero.
    const qint64 interval = qMax<qint64>(1, elapsedMs);
    const qint64 speed = receivedNow * 1024 / interval;
    const qint64 remaining = speed > 0 ? (total - received) / speed : 0;
    SignalDownLoadParam param;
    param.bytesReceived = received;
    param.bytesTotal = total;
    param.strSpeed = KVRTreeWidgetTool::SizeToText(speed, true);
    param.strRemainTime = KVRTerrainTool::TimeToText(remaining);
    return param;
}

KVRSingleDownloadTool::Answer KVRSingleDownloadTool::CheckAnswer()
{
    if (m_answer != Answer::Unknown || !m_pReply)
        return m_answer;
    const int status = HttpStatus(m_pReply);
    if (status == 0)
        return Answer::Unknown;
    if (m_nResumeFrom > 0 && status == 206) {
        // Resuming at 500, a part starting at 500 is appended with m_nKept 500; one starting at
        // 400 would misplace its bytes and is refused.
        const bool continues = RangeStart(m_pReply->rawHeader("Content-Range")) == m_nResumeFrom;
        m_answer = continues ? Answer::Write : Answer::Refused;
        m_nKept = continues ? m_nResumeFrom : 0;
    } else if (m_nResumeFrom > 0) {
        // A 200 carries the whole file; m_nKept stays 0, which makes OpenFile truncate.
        m_answer = status == 200 ? Answer::Write : Answer::Refused;
    } else {
        m_answer = status >= 200 && status < 300 ? Answer::Write : Answer::Refused;
    }
    return m_answer;
}

bool KVRSingleDownloadTool::OpenFile()
{
    if (m_pFile)
        return m_pFile->isOpen();
    m_pFile.reset(new QFile(m_strLocalPath));
    const QIODevice::OpenMode mode = m_nKept > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                 : QIODevice::WriteOnly | QIODevice::Truncate;
    // Append mode writes at the end whatever the size, so 480 bytes on disk with 500 kept would
    // shift the rest; the sizes must match.
    if (m_pFile->open(mode) && (m_nKept == 0 || m_pFile->size() == m_nKept))
        return true;
    qWarning() << "Cannot write the download file" << m_strLocalPath << m_pFile->errorString();
    m_bWriteFailed = true;
    return false;
}

void KVRSingleDownloadTool::CloseFile()
{
    if (m_pFile)
        m_pFile->close();
    m_pFile.reset();
}

void KVRSingleDownloadTool::SlotReadyRead()
{
    if (!m_pReply || CheckAnswer() != Answer::Write) {
        // Refused bytes (an error page) never reach the file.
        if (m_answer == Answer::Refused && m_pReply)
            m_pReply->readAll();
        return;
    }
    if (m_bWriteFailed || !OpenFile()) {
        // abort() can run SlotReplyFinished before it returns, and a receiver may then delete the
        // tool, so no member is used afterwards.
        m_pReply->abort();
        return;
    }
    const QByteArray block = m_pReply->readAll();
    m_nWritten += block.size();
    if (m_pFile->write(block) != block.size()) {
        qWarning() << "Cannot write the download file" << m_strLocalPath << m_pFile->errorString();
        m_bWriteFailed = true;
        m_pReply->abort();
    }
}

void KVRSingleDownloadTool::SlotDownloadError(QNetworkReply::NetworkError error)
{
    // Only logs; finished still follows and settles the outcome.
    qDebug() << QStringLiteral("下载过程中出现异常:%1").arg(int(error));
}

void KVRSingleDownloadTool::SlotDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (CheckAnswer() == Answer::Refused)
        return;
    QMutexLocker lock(&ProgressMutex());
    const qint64 interval = qMax<qint64>(1, m_timer.elapsed());
    // With 500 bytes kept, 100 of 500 received is shown as 600 of 1000, yet the speed counts only
    // the 100.
    const qint64 total = bytesTotal >= 0 ? bytesTotal + m_nKept : bytesTotal;
    const SignalDownLoadParam param = MakeProgress(bytesReceived + m_nKept, total, bytesReceived, interval);
    emit SignalDownloadProcess(param);
}

void KVRSingleDownloadTool::SlotReplyFinished()
{
    if (!m_pReply)
        return;
    SlotReadyRead();
    // A connection closed early can end the reply without an error: the announced length decides.
    // (A length of compressed bytes that Qt unpacked says nothing about the bytes written.)
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = m_pReply->rawHeader("Content-Encoding").trimmed().toLower();
    // A 206 announces only its own part, so m_nWritten is compared without m_nKept: 1000 announced
    // and 600 written is a failure even without a network error.
    const bool whole = !length.isValid() || (!encoding.isEmpty() && encoding != "identity") || length.toLongLong() == m_nWritten;
    // OpenFile runs here too, so a successful 200 without a body still leaves an empty file.
    const bool ok = m_pReply->error() == QNetworkReply::NoError && CheckAnswer() == Answer::Write && !m_bWriteFailed
                    && whole && OpenFile() && m_pFile->flush();
    if (!ok)
        qWarning() << "Download failed:" << m_pReply->url().toString(QUrl::RemoveQuery) << "HTTP status" << HttpStatus(m_pReply)
                   << m_pReply->errorString();
    CloseFile();
    ReleaseReply(m_pReply, this);
    // Receivers may delete the tool.
    if (ok)
        emit SignalDownloadFinished();
    else
        emit SignalDownloadError();
}

} // namespace KVR
