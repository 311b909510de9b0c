/*
 * Checks the file helpers on a temporary folder: bytes survive a round trip, missing parents are
 * created, and a tree cannot reach outside its root.
 */
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestSupport;

TEST(TestFiles, WriteAndReadCreateParentsAndRoundTrip)
{
    QTemporaryDir dir(QDir::homePath() + "/files-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/深/层/文件.bin";
    // The explicit length keeps the zero byte and what follows; without it the array would end
    // after "a".
    const QByteArray bytes("a\0b\xff", 4);
    ASSERT_TRUE(WriteFile(path, bytes));
    EXPECT_EQ(ReadFile(path), bytes);
    // One byte over four: reading back just "x" proves the old content is cut off.
    ASSERT_TRUE(WriteFile(path, "x"));
    EXPECT_EQ(ReadFile(path), "x");
    EXPECT_TRUE(ReadFile(dir.path() + "/missing").isEmpty());
}

TEST(TestFiles, MakeTreeBuildsFilesAndFoldersAndRefusesEscapes)
{
    QTemporaryDir dir(QDir::homePath() + "/files-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/root";
    EXPECT_TRUE(MakeTree(root, {{"a.txt", "A"}, {"sub/b.txt", "B"}, {"empty/", ""}}));
    EXPECT_EQ(ReadFile(root + "/a.txt"), "A");
    EXPECT_EQ(ReadFile(root + "/sub/b.txt"), "B");
    EXPECT_TRUE(QFileInfo(root + "/empty").isDir());

    // The two refused entries make the result false, yet the valid one after them is still
    // written.
    EXPECT_FALSE(MakeTree(root, {{"../outside.txt", "X"}, {"/abs.txt", "X"}, {"ok.txt", "O"}}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/outside.txt"));
    EXPECT_EQ(ReadFile(root + "/ok.txt"), "O");
}
