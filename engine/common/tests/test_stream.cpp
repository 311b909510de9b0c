/*
 * Tests the binary file stream, the memory stream and the line-based text file. Values go out
 * through operator<< or Save and come back through operator>> or Load, and the file tests compare
 * the bytes on disk with a separate read. The second argument of a file's Open is the direction: 1
 * writes and truncates, 2 reads, 3 does both and keeps the content. A failed read or write is
 * remembered by the stream and reported by IsFailed().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QByteArray>

#include "ekfstdio.h"
#include "ekfstream.h"
#include "ekmemstream.h"
#include "tempappdata.h"
#include "testfiles.h"

using EKC::EKFStdio;
using EKC::EKFStream;
using EKC::EKMemStream;
using EKC::EKString;

namespace {

// Googletest builds a new fixture for each test, so each gets its own TempAppData. PathOf gives
// the streams a path in it, while Bytes reads the same file without using the classes under test.
class EKStreamTest : public ::testing::Test
{
protected:
    EKString PathOf(const char* name) const { return EKString(m_appData.Path().toStdString()) + "/" + name; }
    QByteArray Bytes(const char* name) const { return TestSupport::ReadFile(m_appData.Path() + "/" + name); }

    TestSupport::TempAppData m_appData;
};

} // namespace

TEST_F(EKStreamTest, NumbersAndStringsAreLittleEndian)
{
    EKFStream out;
    ASSERT_TRUE(out.Open(PathOf("n.bin"), 1, 8192));
    // The casts fix how many bytes each value takes: 8, 4 and 2.
    out << (uint64_t)0x0102030405060708ULL << (uint32_t)0xA1B2C3D4u << (int16_t)-2 << EKString("北京") << 1.5
        << "x";
    ASSERT_FALSE(out.IsFailed());
    // Closed before the file is read back, so nothing written is still waiting in a buffer.
    ASSERT_TRUE(out.Close());

    // A string is stored as a 32-bit byte count followed by its UTF-8 bytes, with no terminator:
    // the two Chinese characters take 6 bytes, hence 06000000. The int16 -2 is 0xFFFE, stored as
    // fe ff.
    const QByteArray expected = QByteArray::fromHex("0807060504030201"
                                                    "d4c3b2a1"
                                                    "feff"
                                                    "06000000e58c97e4baac"
                                                    "000000000000f83f"
                                                    "0100000078");
    EXPECT_EQ(expected.toHex(), Bytes("n.bin").toHex());

    EKFStream in;
    ASSERT_TRUE(in.Open(PathOf("n.bin"), 2, 16));
    uint64_t a = 0;
    uint32_t b = 0;
    int16_t c = 0;
    EKString d;
    double e = 0;
    EKString f;
    in >> a >> b >> c >> d >> e >> f;
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(0x0102030405060708ULL, a);
    EXPECT_EQ(0xA1B2C3D4u, b);
    EXPECT_EQ(-2, c);
    EXPECT_STREQ("北京", d.Cstr());
    EXPECT_EQ(1.5, e);
    EXPECT_STREQ("x", f.Cstr());
    // Starts at 7 to show that a failed read overwrites the target with 0.
    uint32_t past = 7;
    in >> past;
    EXPECT_TRUE(in.IsFailed());
    EXPECT_EQ(0u, past);
}

TEST_F(EKStreamTest, ReadWriteKeepsTheLengthWhileWriteTruncates)
{
    ASSERT_TRUE(TestSupport::WriteFile(m_appData.Path() + "/k.bin", QByteArray(1024, 'z')));
    {
        EKFStream s;
        ASSERT_TRUE(s.Open(PathOf("k.bin"), 3, 8192));
        EXPECT_EQ(1024u, s.GetLength());
        // Writing starts at an explicit position, so the result doesn't depend on where opening
        // leaves the stream.
        ASSERT_TRUE(s.SetPosition(0));
        EXPECT_EQ(4u, s.Save("abcd", 4));
        EXPECT_EQ(1024u, s.GetLength());
        // Reading right after writing sees the bytes that follow.
        char next = 0;
        EXPECT_EQ(1u, s.Load(&next, 1));
        EXPECT_EQ('z', next);
    }
    // Read only after the scope above has destroyed the stream.
    const QByteArray kept = Bytes("k.bin");
    EXPECT_EQ(1024, kept.size());
    EXPECT_TRUE(kept.startsWith("abcdz"));

    {
        EKFStream s;
        ASSERT_TRUE(s.Open(PathOf("k.bin"), 1, 8192));
        EXPECT_EQ(4u, s.Save("abcd", 4));
    }
    EXPECT_EQ(QByteArray("abcd"), Bytes("k.bin"));

    // Direction 3 makes a missing file; direction 2 does not.
    EKFStream s;
    // This has to come before the open with direction 3, which creates the file.
    EXPECT_FALSE(s.Open(PathOf("new.bin"), 2, 8192));
    EXPECT_TRUE(s.Open(PathOf("new.bin"), 3, 8192));
    EXPECT_EQ(0u, s.GetLength());
    // The file exists by now, so only the unknown direction can be the reason for refusal.
    EXPECT_FALSE(s.Open(PathOf("new.bin"), 4, 8192));
    EXPECT_FALSE(s.Open(PathOf("nofolder/a.bin"), 1, 8192));
}

TEST_F(EKStreamTest, SpaceIsTheWholeContentBeforeAndAfterLoading)
{
    ASSERT_TRUE(TestSupport::WriteFile(m_appData.Path() + "/s.bin", "0123456789"));
    EKFStream s;
    ASSERT_TRUE(s.Open(PathOf("s.bin"), 2, 8192));
    const uint64_t before = s.GetSpace();
    std::vector<char> block(before);
    EXPECT_EQ(before, s.Load(block.data(), before));
    EXPECT_EQ(10u, before);
    // GetSpace still gives 10 after everything has been read, so it can't be used as the number of
    // bytes left.
    EXPECT_EQ(before, s.GetSpace());
    EXPECT_EQ(0u, s.Save("x", 1)); // read-only
}

TEST_F(EKStreamTest, MemoryStreamStaysInsideTheCallersBuffer)
{
    unsigned char buffer[12];
    // The stream is given only 10 of the 12 bytes; the last two keep 0xEE unless something writes
    // past the limit.
    std::memset(buffer, 0xEE, sizeof(buffer));
    EKMemStream out;
    ASSERT_TRUE(out.Open(buffer, 10, 1));
    EXPECT_EQ(0u, out.GetLength());
    out << (uint64_t)0x0102030405060708ULL;
    EXPECT_EQ(8u, out.GetLength());
    EXPECT_FALSE(out.IsFailed());
    // 8 + 4 would be 12, so the first two bytes are stored, the length stops at 10 and the stream
    // is marked as failed.
    out << (uint32_t)0xFFFFFFFFu; // only two bytes fit
    EXPECT_TRUE(out.IsFailed());
    EXPECT_EQ(10u, out.GetLength());
    EXPECT_EQ(0xEE, buffer[10]);
    EXPECT_EQ(0x08, buffer[0]);
    // Position 11 is beyond the 10-byte buffer.
    EXPECT_FALSE(out.SetPosition(11));

    EKMemStream in;
    ASSERT_TRUE(in.Open(buffer, 8, 2));
    uint64_t v = 0;
    in >> v;
    EXPECT_EQ(0x0102030405060708ULL, v);
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(0u, in.Save("x", 1));
    EXPECT_FALSE(in.Open(nullptr, 8, 2));
}

TEST_F(EKStreamTest, DamagedStringLengthFailsWithoutReadingPastTheEnd)
{
    // The first four bytes claim a length of 0x7FFFFFFF, over two billion, with only four bytes
    // behind it. The count must be checked against what is left before it is used.
    unsigned char buffer[8] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'};
    EKMemStream in;
    ASSERT_TRUE(in.Open(buffer, sizeof(buffer), 2));
    // Holds text beforehand to show that a failed read empties the string and leaves no old
    // content in it.
    EKString s("keep?");
    in >> s;
    EXPECT_TRUE(in.IsFailed());
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(EKStreamTest, TextFileReadsAndWritesLines)
{
    {
        EKFStdio out;
        ASSERT_TRUE(out.Open(PathOf("t.txt"), 1, 8192));
        EXPECT_TRUE(out.WriteLine("1 255 0 0"));
        EXPECT_TRUE(out.WriteLine("北京"));
    }
    // WriteLine ends each line with a single \n, with no carriage return on any platform.
    EXPECT_EQ(QByteArray("1 255 0 0\n北京\n"), Bytes("t.txt"));

    ASSERT_TRUE(TestSupport::WriteFile(m_appData.Path() + "/crlf.txt", "a b\r\n\r\nlast"));
    EKFStdio in;
    ASSERT_TRUE(in.Open(PathOf("crlf.txt"), 2, 8192));
    std::vector<std::string> lines;
    // IsEOF has to turn true right after "last", which has no line end; otherwise the loop would
    // add an extra empty line.
    while (!in.IsEOF())
        lines.push_back(in.ReadLine().Cstr());
    EXPECT_EQ((std::vector<std::string>{"a b", "", "last"}), lines);
    // Past the end ReadLine gives the same empty text as a blank line does, so callers need IsEOF
    // to tell them apart.
    EXPECT_TRUE(in.ReadLine().IsEmpty());
}
