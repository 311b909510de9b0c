#include "window/kvrlogmessagehandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <unistd.h>

#include "window/kvrlogfolder.h"

namespace KVR {
namespace {

QString LevelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug");
    case QtWarningMsg:
        return QStringLiteral("Warning");
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal");
    default:
        return QStringLiteral("Unknow");
    }
}

// The file name after the last "\" or "/" of the context's path.
QString SourceFileName(const char* file)
{
    if (!file)
        return QString();
    const QString path = QString::fromUtf8(file);
    return path.mid(qMax(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1);
}

} // namespace

void KVRLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    static QMutex mutex;
    // The folder whose log this run has already emptied; a test override starts a new run.
    static QString runFolder;
    // A message raised while writing one (a Qt warning from inside) would wait on the lock
    // this thread holds: it is dropped.
    static thread_local bool writing = false;
    if (writing)
        return;
    writing = true;
    QMutexLocker lock(&mutex);

    QString line;
    if (msg.size() > 1) {
        line = QStringLiteral("[ %1 ] [ %2 ] [ %3:%4 ThreadID=%5 ] - %6")
                   .arg(LevelWord(type),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")),
                        SourceFileName(context.file), QString::number(context.line),
                        QString::number(static_cast<unsigned>(gettid())), msg);
    }

    const QString folder = KVRLogFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);

    QFile file(folder + QStringLiteral("%1.log").arg(QStringLiteral("OrvantaViewer")));
    bool opened;
    if (runFolder != folder) {
        runFolder = folder;
        opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        opened = file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    if (opened) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << line << Qt::endl;
        stream.flush();
        file.close();
    }
    writing = false;
}

} // namespace KVR
