/*
 * Qt has one message handler for the whole process; it is pointed at a static function that
 * appends to the recorder in g_innermost. Constructors push onto a chain linked through m_outer
 * and destructors pop it, with one mutex held around each step.
 */
#include "qtmessagerecorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace TestSupport {
namespace {

// Guards the innermost recorder and every recorder's list.
QMutex& RecorderMutex()
{
    static QMutex mutex;
    return mutex;
}

QtMessageRecorder* g_innermost = nullptr;

} // namespace

QtMessageRecorder::QtMessageRecorder()
{
    QMutexLocker lock(&RecorderMutex());
    m_outer = g_innermost;
    g_innermost = this;
    // For a nested recorder the previous handler is this same function, so putting it back leaves
    // the outer recorder recording.
    m_previousHandler = qInstallMessageHandler(&QtMessageRecorder::Handler);
}

QtMessageRecorder::~QtMessageRecorder()
{
    QMutexLocker lock(&RecorderMutex());
    qInstallMessageHandler(m_previousHandler);
    g_innermost = m_outer;
}

void QtMessageRecorder::Handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&RecorderMutex());
    // Messages are not passed on to the previous handler. The null check covers a call still
    // waiting for the mutex when the last recorder ended.
    if (g_innermost)
        g_innermost->m_messages.append(QtMessage{type, text});
}

QList<QtMessage> QtMessageRecorder::Messages() const
{
    QMutexLocker lock(&RecorderMutex());
    return m_messages;
}

int QtMessageRecorder::Count() const
{
    QMutexLocker lock(&RecorderMutex());
    return m_messages.size();
}

int QtMessageRecorder::CountContaining(const QString& part) const
{
    QMutexLocker lock(&RecorderMutex());
    int count = 0;
    for (const QtMessage& message : m_messages)
        if (message.text.contains(part))
            ++count;
    return count;
}

QString QtMessageRecorder::Text() const
{
    QMutexLocker lock(&RecorderMutex());
    QString text;
    for (const QtMessage& message : m_messages)
        text += message.text + '\n';
    return text;
}

void QtMessageRecorder::Clear()
{
    QMutexLocker lock(&RecorderMutex());
    m_messages.clear();
}

} // namespace TestSupport
