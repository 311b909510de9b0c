/*
 * Checks that a program, its argument list and its working folder reach the start of a process
 * unchanged and without a shell between. The first test swaps the launcher's starter for a
 * recorder, so nothing runs; the second starts programs for real. The starter is shared by all
 * calls, so the first test has to put the default back before it ends.
 */
#include "tool/kvrprocesslauncher.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;

TEST(ProcessLauncher, RecorderSeesExactlyWhatWouldStart)
{
    struct Call
    {
        QString program;
        QStringList arguments;
        QString folder;
    };
    QList<Call> calls;
    // The recorder holds a reference to the local list and must not outlive it; its return value
    // becomes the result of StartDetached.
    KVRProcessLauncher::SetStarter([&calls](const QString& program, const QStringList& arguments, const QString& folder) {
        calls.append(Call{program, arguments, folder});
        return true;
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.path() + "/started";
    // Were this run by a shell, the second argument would create the marker file.
    EXPECT_TRUE(KVRProcessLauncher::StartDetached("/x/prog", {"a", "b c"}, "/tmp"));
    EXPECT_TRUE(KVRProcessLauncher::StartDetached("/bin/sh", {"-c", "touch " + marker}, dir.path()));
    // An empty starter brings back the default one.
    KVRProcessLauncher::SetStarter(KVRProcessLauncher::Starter());

    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].program, QString("/x/prog"));
    EXPECT_EQ(calls[0].arguments, (QStringList{"a", "b c"}));
    EXPECT_EQ(calls[0].folder, QString("/tmp"));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessLauncher, DefaultStartsRealProgramsWithoutShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char* name;
        QString program;
        QStringList arguments;
        bool started;
    };
    // In the last case the whole text is taken as the name of a program, which does not exist, so
    // the start fails. A shell would have run /bin/true and then created x.
    const Case cases[] = {
        {"existing program", "/bin/true", {}, true},
        {"missing program", dir.path() + "/no-such-program", {}, false},
        {"shell text is no program", "/bin/true; touch " + dir.path() + "/x", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVRProcessLauncher::StartDetached(c.program, c.arguments, dir.path()), c.started);
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
}
