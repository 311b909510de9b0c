/*
 * Checks that a recorder collects Qt log messages for as long as it lives and then puts the
 * earlier handler back. Qt has one message handler for the whole process, so recorders must end in
 * the reverse order of their creation, which nested scopes ensure.
 */
#include "qtmessagerecorder.h"

#include <QDebug>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using TestSupport::QtMessage;
using TestSupport::QtMessageRecorder;

TEST(QtMessageRecorder, KeepsTypeAndTextFromAnyThread)
{
    QtMessageRecorder recorder;
    qDebug() << "from the test thread";
    std::unique_ptr<QThread> worker(QThread::create([] { qWarning("from a worker %d", 7); }));
    worker->start();
    // The worker must have ended before the messages are read, or its warning could still be
    // missing.
    ASSERT_TRUE(worker->wait(5000));

    const QList<QtMessage> messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 2) << recorder.Text().toStdString();
    EXPECT_EQ(messages[0].type, QtDebugMsg);
    // QDebug drops the trailing space it adds after a streamed item, so the text matches exactly.
    EXPECT_EQ(messages[0].text, QString("from the test thread"));
    EXPECT_EQ(messages[1].type, QtWarningMsg);
    EXPECT_EQ(messages[1].text, QString("from a worker 7"));
    EXPECT_EQ(recorder.CountContaining("worker"), 1);

    recorder.Clear();
    EXPECT_EQ(recorder.Count(), 0);
}

TEST(QtMessageRecorder, NestedRecorderHandsMessagesBackWhenItEnds)
{
    QtMessageRecorder outer;
    qInfo("before");
    {
        QtMessageRecorder inner;
        qInfo("during");
        EXPECT_EQ(inner.CountContaining("during"), 1);
    }
    qInfo("after");

    EXPECT_EQ(outer.CountContaining("before"), 1);
    // The inner recorder keeps its messages to itself and does not pass them to the outer one.
    EXPECT_EQ(outer.CountContaining("during"), 0);
    EXPECT_EQ(outer.CountContaining("after"), 1);
    EXPECT_EQ(outer.Count(), 2);
}

TEST(QtMessageRecorder, RestoresThePreviousHandler)
{
    // Static because a lambda used as a plain function pointer cannot capture a local.
    static QStringList seen;
    const QtMessageHandler original = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { seen << text; });
    {
        QtMessageRecorder recorder;
        qWarning("recorded");
    }
    qWarning("handed on");
    qInstallMessageHandler(original);
    EXPECT_EQ(seen, QStringList{"handed on"});
}
