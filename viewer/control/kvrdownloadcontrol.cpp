/*
 * Downloads one file as several byte ranges at once. StartDownload asks the server for the length,
 * opens a ".part" file beside the target and starts one tool per range, all writing to that file.
 * Each part reports back through the slots, which add up progress and take the part off the list.
 * When all have finished, the file is renamed over the target; if any failed, it is deleted once
 * the last part has reported.
 */
#include "control/kvrdownloadcontrol.h"

#include "tool/kvrdownloadtool.h"
#include "tool/kvronlinesettings.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace KVR {

// Two parts per processor thread; the lower bound of 1 keeps the count positive if the thread
// count is unknown.
KVRDownloadControl::KVRDownloadControl(QObject* parent)
    : QObject(parent)
    , m_nPartCount(2 * qMax(1, QThread::idealThreadCount()))
{
    // Signals name the type without its namespace; queued connections and spies look it up so.
    qRegisterMetaType<DownLoadParam>();
    qRegisterMetaType<DownLoadParam>("DownLoadParam");
}

KVRDownloadControl::~KVRDownloadControl()
{
    // The parts write through m_pFile: they go before it does.
    StopParts();
    DiscardFile();
}

// Blocks in a local event loop until the reply finishes or the timer fires. Returns 0 on a
// timeout, a network error, or a missing, malformed or negative length. Other events run
// meanwhile, so this object may be deleted during the call; the function therefore uses only
// locals.
qint64 KVRDownloadControl::RequestFileSize(const QString& strUrl)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.head(QNetworkRequest(QUrl(strUrl)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(KVROnlineSettings::DownloadHeadTimeOutMs());
    // If the reply had already finished, its signal would be past and the loop would wait for the
    // timer.
    if (!reply->isFinished())
        loop.exec();
    qint64 size = 0;
    if (!reply->isFinished()) {
        qWarning() << "The server did not tell the file's length in time";
        reply->abort();
    } else if (reply->error() == QNetworkReply::NoError) {
        bool ok = false;
        size = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (!ok || size < 0)
            size = 0;
    }
    delete reply;
    return size;
}

void KVRDownloadControl::StartDownload(const QString& strUrl, const QString& strFilePath)
{
    StopParts();
    DiscardFile();
    m_nFinishedCount = 0;
    m_nStartedCount = 0;
    m_nReceivedBytes = 0;
    m_strTargetPath = strFilePath;

    // The nested event loop below can delete this object, so no member may be touched until self
    // has been checked.
    QPointer<KVRDownloadControl> self(this);
    const qint64 size = RequestFileSize(strUrl);
    if (!self)
        return;
    m_nFileSize = size;
    if (m_nFileSize <= 0) {
        qWarning() << "No file length from the server; nothing downloaded";
        emit SignalDownloadError();
        return;
    }

    // Being in the target's folder, the file can later be renamed without crossing file systems.
    m_pFile.reset(new QFile(m_strTargetPath + QStringLiteral(".part")));
    if (!m_pFile->open(QIODevice::WriteOnly)) {
        qWarning() << "Cannot write" << m_pFile->fileName() << m_pFile->errorString();
        m_pFile.reset();
        emit SignalDownloadError();
        return;
    }

    const QUrl url(strUrl);
    // No more parts than bytes, so each range holds at least one byte.
    const qint64 parts = qMin<qint64>(m_nPartCount, m_nFileSize);
    const qint64 length = m_nFileSize / parts;
    m_nStartedCount = int(parts);
    for (qint64 i = 0; i < parts; ++i) {
        const qint64 from = length * i;
        // Both ends are inclusive and the last part takes the remainder: 10 bytes in 4 parts give
        // 0-1, 2-3, 4-5 and 6-9.
        const qint64 to = i == parts - 1 ? m_nFileSize - 1 : length * (i + 1) - 1;
        auto* part = new KVRDownloadTool;
        m_lstParts.append(part);
        connect(part, &KVRDownloadTool::SignalDownloadProcess, this, &KVRDownloadControl::SlotDownloadProcess);
        connect(part, &KVRDownloadTool::SignalDownloadFinished, this, &KVRDownloadControl::SlotSubPartDownloadFinished);
        connect(part, &KVRDownloadTool::SignalDownloadError, this, &KVRDownloadControl::SlotSubPartDownloadError);
        part->StartRangeDownload(url, m_pFile.get(), quint64(from), quint64(to), m_nFileSize);
    }
}

void KVRDownloadControl::AbortDownload()
{
    StopParts();
    DiscardFile();
}

void KVRDownloadControl::SlotDownloadProcess(qint64 nIncrement, qint64)
{
    // Parts report increments, so one running sum covers them all.
    m_nReceivedBytes += nIncrement;
    DownLoadParam param;
    param.nBytesReceived = m_nReceivedBytes;
    param.nBytesTotal = m_nFileSize;
    emit SignalSendDownloadProcess(param);
}

void KVRDownloadControl::SlotSubPartDownloadFinished()
{
    TakePart(sender());
    ++m_nFinishedCount;
    if (m_nFinishedCount < m_nStartedCount) {
        // Nothing is running, yet fewer parts finished than started, so an earlier one failed.
        // With 4 started, one error and three finishes end here with a count of 3.
        if (m_lstParts.isEmpty())
            Fail();
        return;
    }
    if (!m_pFile)
        return;
    const QString partPath = m_pFile->fileName();
    // Buffered bytes that cannot be written show up here, before the old target is replaced.
    const bool flushed = m_pFile->flush();
    m_pFile->close();
    m_pFile.reset();
    // rename(2) replaces the target in one step, so the old file stays until the new one is whole.
    if (!flushed || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(m_strTargetPath).constData()) != 0) {
        qWarning() << "Cannot move the download to" << m_strTargetPath;
        QFile::remove(partPath);
        emit SignalDownloadError();
        return;
    }
    emit SignalDownloadFinished();
}

// One failed part does not stop the others. The error is emitted only when no part is left, so the
// download reports it once.
void KVRDownloadControl::SlotSubPartDownloadError()
{
    TakePart(sender());
    if (m_lstParts.isEmpty())
        Fail();
}

void KVRDownloadControl::TakePart(QObject* pPart)
{
    auto* part = qobject_cast<KVRDownloadTool*>(pPart);
    if (!part || !m_lstParts.removeOne(part))
        return;
    disconnect(part, nullptr, this, nullptr);
    // The part is still emitting the signal that led here, so it must not be deleted at once.
    part->deleteLater();
}

void KVRDownloadControl::StopParts()
{
    // Works on a copy with the list already empty, and disconnects before aborting, so nothing a
    // part emits while stopping reaches the slots.
    const QList<KVRDownloadTool*> parts = m_lstParts;
    m_lstParts.clear();
    for (KVRDownloadTool* part : parts) {
        disconnect(part, nullptr, this, nullptr);
        part->AbortDownload();
        part->deleteLater();
    }
}

void KVRDownloadControl::DiscardFile()
{
    if (!m_pFile)
        return;
    m_pFile->close();
    m_pFile->remove();
    m_pFile.reset();
}

void KVRDownloadControl::Fail()
{
    // The file goes first, so a slot that starts a new download from this signal does not have its
    // file discarded afterwards.
    DiscardFile();
    emit SignalDownloadError();
}

} // namespace KVR
