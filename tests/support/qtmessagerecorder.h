// Records the Qt messages (qDebug, qWarning, ...) sent while it lives.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

struct QtMessage
{
    QtMsgType type;
    QString text;
};

// RAII over qInstallMessageHandler: while it is the innermost recorder it keeps every message,
// from any thread; it hands the handler back when it ends. Recorders nest and end in reverse order.
class QtMessageRecorder
{
public:
    QtMessageRecorder();
    ~QtMessageRecorder();

    QtMessageRecorder(const QtMessageRecorder&) = delete;
    QtMessageRecorder& operator=(const QtMessageRecorder&) = delete;

    QList<QtMessage> Messages() const;
    int Count() const;
    // Messages whose text contains part.
    int CountContaining(const QString& part) const;
    // All texts, one a line, for failure output.
    QString Text() const;
    void Clear();

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previousHandler;
    QtMessageRecorder* m_outer;
    QList<QtMessage> m_messages;
};

} // namespace TestSupport
