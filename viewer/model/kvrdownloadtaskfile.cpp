#include "model/kvrdownloadtaskfile.h"

#include <QFile>

namespace KVR {

namespace {

// A task is a few words; anything larger is no task and is not read.
constexpr qint64 kMaxTaskFileSize = 64 * 1024;

} // namespace

KVRDownloadTaskFile KVRDownloadTaskFile::Parse(const QByteArray& text)
{
    KVRDownloadTaskFile task;
    task.m_sections = QString::fromLocal8Bit(text).split(QStringLiteral("======"));
    return task;
}

KVRDownloadTaskFile KVRDownloadTaskFile::Read(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTaskFileSize)
        return KVRDownloadTaskFile();
    return Parse(file.read(kMaxTaskFileSize));
}

int KVRDownloadTaskFile::Number(int nSection) const
{
    return m_sections.value(nSection).trimmed().toInt();
}

} // namespace KVR
