// Byte records: little-endian forms, and reads past the end fail without allocating.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ekbytestream.h"

using namespace EKC;

// Checks EKByteWriter and EKByteReader against each other and against a fixed byte layout. The
// first test writes values of several kinds, looks at chosen bytes, then reads them back in the
// order written, since the record carries no type tags. The second gives a fresh reader short data
// in each case and expects a failure that sticks to that reader.
TEST(ByteStream, WritesLittleEndianAndReadsBack)
{
    EKByteWriter out;
    out.PutU8(7);
    out.PutI32(-2);
    out.PutU64(0x0102030405060708ull);
    out.PutF64(0.5);
    out.PutString("名字");
    const float floats[] = {1.5f, -3.0f};
    out.PutF32s(floats, 2);
    const uint16_t shorts[] = {0x1234};
    out.PutU16s(shorts, 1);
    const std::vector<uint8_t>& b = out.GetBytes();
    // The sizes fix the offsets: the I32 starts at 1, the U64 at 5, the F64 at 13, the string's
    // 4-byte length at 21. The arrays store no count, so the reader has to be told 2 and 1.
    ASSERT_EQ(size_t(1 + 4 + 8 + 8 + 4 + 6 + 8 + 2), b.size());
    EXPECT_EQ(0xFE, b[1]);
    EXPECT_EQ(0x08, b[5]);
    EXPECT_EQ(6, b[21]);
    EXPECT_EQ(0x34, b[b.size() - 2]);

    EKByteReader in(b.data(), b.size());
    EXPECT_EQ(7, in.GetU8());
    EXPECT_EQ(-2, in.GetI32());
    EXPECT_EQ(0x0102030405060708ull, in.GetU64());
    EXPECT_EQ(0.5, in.GetF64());
    EXPECT_EQ(EKString("名字"), in.GetString());
    std::vector<float> f;
    ASSERT_TRUE(in.GetF32s(f, 2));
    EXPECT_EQ(std::vector<float>({1.5f, -3.0f}), f);
    std::vector<uint16_t> s;
    ASSERT_TRUE(in.GetU16s(s, 1));
    EXPECT_EQ(0x1234, s[0]);
    EXPECT_EQ(0u, in.GetRemaining());
    EXPECT_FALSE(in.IsFailed());
}

TEST(ByteStream, ShortReadsFailAndStayFailed)
{
    // A string or count that claims more than is left, then a read that would fit.
    const uint8_t longString[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 1, 0, 0, 0};
    const uint8_t countOfEight[] = {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        const char* what;
        const uint8_t* data;
        size_t size;
        std::function<void(EKByteReader&)> read;
    };
    const Case cases[] = {
        {"string", longString, sizeof(longString), [](EKByteReader& in) { EXPECT_EQ(EKString(), in.GetString()); }},
        {"count", countOfEight, sizeof(countOfEight), [](EKByteReader& in) { EXPECT_EQ(0u, in.GetCount(8)); }},
        {"array", countOfEight, sizeof(countOfEight),
         [](EKByteReader& in) {
             std::vector<uint32_t> v;
             // Times 4 bytes, this count wraps to 4 in 64-bit arithmetic, so a plain
             // multiplication would let it pass.
             EXPECT_FALSE(in.GetU32s(v, 0x4000000000000001ull));
             EXPECT_TRUE(v.empty());
         }},
        {"number", countOfEight, 3, [](EKByteReader& in) { EXPECT_EQ(0u, in.GetU32()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EKByteReader in(c.data, c.size);
        c.read(in);
        EXPECT_TRUE(in.IsFailed());
        // Unread bytes remain, so this zero comes from the failed state.
        EXPECT_EQ(0u, in.GetU8());
        EXPECT_TRUE(in.IsFailed());
    }
    EKByteReader fits(countOfEight, sizeof(countOfEight));
    // 16 bytes leave 12 after the count, just enough for three items of 4; 15 leave 11.
    EXPECT_EQ(3u, EKByteReader(countOfEight, 16).GetCount(4));
    EXPECT_EQ(0u, EKByteReader(countOfEight, 15).GetCount(4));
    EXPECT_EQ(3u, fits.GetCount(5));
}
