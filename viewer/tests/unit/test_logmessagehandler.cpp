// The program log: line layout, first-message truncation, folder choice and concurrent writers.
#include "window/kvrlogfolder.h"
#include "window/kvrlogmessagehandler.h"

#include "tempappdata.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

using namespace KVR;

namespace {

// The groups are level, file name, line number, thread id and text. The file name may be empty, as
// it is for a message without a source file, but may not contain a colon.
const QRegularExpression kLinePattern(
    QStringLiteral(R"(^\[ (\w+) \] \[ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \] \[ ([^:]*):(\d+) ThreadID=(\d+) \] - (.*)$)"));

// Each test writes into a folder of its own, which also starts a new run of the handler.
class LogMessageHandler : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + "/LogFile/";
        KVRSetLogFolderOverride(m_folder);
    }
    void TearDown() override { KVRSetLogFolderOverride(QString()); }

    // The handler is called directly instead of through Qt's logging macros, since Qt itself
    // aborts the process after a fatal message and the fatal case could not be tested that way.
    static void Log(QtMsgType type, const QString& text, const char* file = "viewer/window/x.cpp", int line = 7)
    {
        const QMessageLogContext context(file, line, "function", "default");
        KVRLogMessageHandler(type, context, text);
    }
    QString LogPath() const { return m_folder + "OrvantaViewer.log"; }
    QStringList Lines() const
    {
        // Splitting "a\nb\n" gives "a", "b" and an empty part. That last part proves the final
        // newline and is then removed, so the list size equals the number of lines.
        QStringList lines = QString::fromUtf8(TestSupport::ReadFile(LogPath())).split('\n');
        EXPECT_EQ(lines.last(), QString()) << "the last line is not ended";
        lines.removeLast();
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace

TEST_F(LogMessageHandler, TheFirstMessageOfARunEmptiesTheFileAndLaterOnesAppend)
{
    // If the old text survived, four lines would be found instead of two.
    ASSERT_TRUE(TestSupport::WriteFile(LogPath(), "an older run\nof two lines\n"));
    Log(QtDebugMsg, "first");
    Log(QtDebugMsg, "second");

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    const QRegularExpressionMatch first = kLinePattern.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(1), "Debug");
    EXPECT_EQ(first.captured(2), "x.cpp");
    EXPECT_EQ(first.captured(3), "7");
    // The id in the line is the kernel's thread id from gettid, not a pthread handle.
    EXPECT_EQ(first.captured(4).toLongLong(), (long long)gettid());
    EXPECT_EQ(first.captured(5), "first");
    EXPECT_TRUE(lines[1].endsWith("] - second")) << lines[1].toStdString();
}

TEST_F(LogMessageHandler, ADeletedLogFolderIsMadeAgain)
{
    Log(QtWarningMsg, "before");
    // The folder goes away between two messages of one run, so the handler cannot count on a file
    // it opened or a folder it made earlier. On Linux, writes to a deleted file that is still open
    // would succeed and be lost.
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    Log(QtWarningMsg, "after");
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("] - after")) << lines[0].toStdString();
}

TEST_F(LogMessageHandler, LevelsTextsAndSourceFilesMakeTheLine)
{
    // The path is cut after its last slash of either kind, so "d/e\\f.cpp" becomes "f.cpp". Info
    // messages get the level text "Unknow". A text shorter than two characters gives an empty
    // line: "ab" is written in full, "a" is not. Percent signs and place markers in the text stay
    // as they are.
    const struct
    {
        QtMsgType type;
        const char* text;
        const char* file;
        int line;
        const char* expected; // "" for an empty line
    } cases[] = {
        {QtDebugMsg, "debug", "/x/y.cpp", 12, "[ Debug ] y.cpp:12 - debug"},
        {QtWarningMsg, "warn", "a\\b\\c.cpp", 3, "[ Warning ] c.cpp:3 - warn"},
        {QtCriticalMsg, "crit", "plain.cpp", 100, "[ Critical ] plain.cpp:100 - crit"},
        {QtFatalMsg, "fatal", "d/e\\f.cpp", 1, "[ Fatal ] f.cpp:1 - fatal"},
        {QtInfoMsg, "info", "g.cpp", 0, "[ Unknow ] g.cpp:0 - info"},
        {QtDebugMsg, "no file", nullptr, 0, "[ Debug ] :0 - no file"},
        {QtDebugMsg, "50% of %1 and %2", "h.cpp", 5, "[ Debug ] h.cpp:5 - 50% of %1 and %2"},
        {QtDebugMsg, "中文内容", "i.cpp", 9, "[ Debug ] i.cpp:9 - 中文内容"},
        {QtDebugMsg, "ab", "j.cpp", 2, "[ Debug ] j.cpp:2 - ab"},
        {QtDebugMsg, "a", "k.cpp", 2, ""},
        {QtWarningMsg, "", "l.cpp", 2, ""},
    };
    for (const auto& c : cases)
        Log(c.type, QString::fromUtf8(c.text), c.file, c.line);

    const QStringList lines = Lines();
    // Empty texts still take up a line, which keeps line i matched to case i in the loop below.
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const QString expected = QString::fromUtf8(cases[i].expected);
        if (expected.isEmpty()) {
            EXPECT_EQ(lines[i], QString());
            continue;
        }
        const QRegularExpressionMatch match = kLinePattern.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        // The four-argument form of arg fills all markers in one pass. Chained calls would also
        // replace the "%1" and "%2" that belong to a logged text. Time and thread id are left out
        // because they vary between runs.
        EXPECT_EQ(QStringLiteral("[ %1 ] %2:%3 - %4")
                      .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(5)),
                  expected);
    }
}

TEST_F(LogMessageHandler, ChineseIsWrittenAsUtf8WhateverTheLocaleCodec)
{
    // What a LANG=C start would give the process without its UTF-8 setting.
    QTextCodec* utf8 = QTextCodec::codecForLocale();
    // This codec cannot represent Chinese characters, so a handler that wrote through the locale
    // codec would lose them. The previous codec is put back before the checks, so a failure cannot
    // leak the change into later tests.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    Log(QtDebugMsg, QStringLiteral("程序版本:1.0"));
    QTextCodec::setCodecForLocale(utf8);

    const QByteArray bytes = TestSupport::ReadFile(LogPath());
    EXPECT_TRUE(bytes.endsWith(QByteArray("] - ") + QStringLiteral("程序版本:1.0").toUtf8() + "\n")) << bytes.constData();
}

TEST_F(LogMessageHandler, ConcurrentThreadsWriteWholeLines)
{
    const int kThreads = 4;
    const int kMessages = 500;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop variable changes while the threads
    // are already running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kMessages; ++i)
                Log(QtDebugMsg, QStringLiteral("thread %1 message %2").arg(t).arg(i));
        });
    for (std::thread& thread : threads)
        thread.join();

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), kThreads * kMessages);
    QSet<QString> texts;
    QSet<QString> threadIds;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = kLinePattern.match(line);
        // Two messages mixed into one line would fail the pattern or yield a text that was never
        // logged.
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        texts.insert(match.captured(5));
        threadIds.insert(match.captured(4));
    }
    // All 4 * 500 = 2000 texts differ, so a full set together with the line count shows that none
    // was lost or written twice.
    EXPECT_EQ(texts.size(), kThreads * kMessages);
    EXPECT_EQ(threadIds.size(), kThreads);
}

TEST(LogFolder, TheProgramFolderWhenItCanBeWrittenElseAppData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file in the middle of a path stops folder creation even for root, whom permission
    // bits would not hold back, so the fallback case works under any account.
    ASSERT_TRUE(TestSupport::WriteFile(dir.path() + "/file", "not a folder"));
    const QString appData = dir.path() + "/appdata";

    // A trailing slash on the program folder must not be doubled in the answer, and each expected
    // path ends in a slash because the log file name is appended to it directly.
    const struct
    {
        const char* name;
        QString programFolder;
        QString expected;
    } cases[] = {
        {"writable", dir.path() + "/bin", dir.path() + "/bin/LogFile/"},
        {"trailing slash", dir.path() + "/bin2/", dir.path() + "/bin2/LogFile/"},
        {"below a regular file", dir.path() + "/file/bin", appData + "/Orvanta/LogFile/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVRChooseLogFolder(c.programFolder, appData), c.expected);
    }
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(dir.path() + "/bin/LogFile").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(LogFolder, TheOverrideReplacesTheAnswerUntilCleared)
{
    // The answer without an override is remembered first, since it depends on where the test
    // program runs. The override gains a closing slash if it has none, and a null string brings
    // the remembered answer back.
    const QString decided = KVRLogFolder();
    EXPECT_TRUE(decided.endsWith("/LogFile/")) << decided.toStdString();
    KVRSetLogFolderOverride("/tmp/some/where");
    EXPECT_EQ(KVRLogFolder(), "/tmp/some/where/");
    KVRSetLogFolderOverride(QString());
    EXPECT_EQ(KVRLogFolder(), decided);
}
