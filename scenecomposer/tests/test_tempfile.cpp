// Level range tile files: blobs appended behind a zeroed index, read back by the test reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

#include "ekfstream.h"
#include "ekrasterimporter.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

// The blobs go in out of row order, so the checks can tell append order, which decides offsets,
// from cell order, which decides the index entry.
TEST(ScCoreTempFile, BlobsLandAtTheirEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EKSLevelRangeTileFile file;
    file.nLevel = 7;
    file.nBeginRow = 10;
    file.nEndRow = 11;
    file.nBeginCol = 20;
    file.nEndCol = 22;
    file.strPath = ScTest::Ek(dir.filePath("7_10_11_20_22.tmp"));

    EKFStream stream;
    ASSERT_TRUE(stream.Open(file.strPath, EKStreamReadWrite));
    // Two rows by three columns, 12 bytes per entry: 72 zero bytes. They must be in place before
    // the first blob, because blobs are appended behind them and a cell never written keeps its
    // zeros.
    const std::vector<unsigned char> zeros(2 * 3 * 12, 0);
    ASSERT_EQ(stream.Save(zeros.data(), zeros.size()), zeros.size());

    struct Blob
    {
        int row;
        int col;
        std::vector<unsigned char> bytes;
    };
    // Lengths 3, 5 and 1 differ, so a swapped entry shows up in the length as well as in the
    // bytes.
    const Blob blobs[] = {{10, 20, {1, 2, 3}}, {11, 22, {4, 5, 6, 7, 8}}, {10, 21, {9}}};
    EKRasterImporter importer;
    for (const Blob& b : blobs)
        EXPECT_TRUE(importer.WriteTile2TempFile(stream, file, 7, b.row, b.col, b.bytes.data(),
                                                unsigned(b.bytes.size())));
    // Outside the file's range nothing is written.
    const unsigned char stray[2] = {0xEE, 0xEE};
    // Row 12 and column 23 lie one past the end row 11 and end column 22, so both ends of the
    // range count as inside.
    EXPECT_FALSE(importer.WriteTile2TempFile(stream, file, 7, 12, 20, stray, 2));
    EXPECT_FALSE(importer.WriteTile2TempFile(stream, file, 7, 10, 23, stray, 2));
    // The reader opens the file by itself, so the stream is closed first to have everything on
    // disk.
    ASSERT_TRUE(stream.Close());

    ScTest::LevelRangeTileReader reader(file);
    ASSERT_TRUE(reader.IsOpen());
    // 81 bytes in all; either stray blob would have added 2.
    EXPECT_EQ(reader.FileSize(), 72u + 3 + 5 + 1);
    // Runs through 72, 75 and 80 as the blobs are visited in the order they were written.
    uint64_t expectOffset = 72;
    for (const Blob& b : blobs)
    {
        SCOPED_TRACE(testing::Message() << b.row << "," << b.col);
        uint64_t offset = 0;
        uint32_t length = 0;
        ASSERT_TRUE(reader.Entry(b.row, b.col, offset, length));
        EXPECT_EQ(offset, expectOffset);
        EXPECT_EQ(length, b.bytes.size());
        EXPECT_EQ(reader.Blob(b.row, b.col), b.bytes);
        expectOffset += b.bytes.size();
    }
    for (const auto& absent : {std::make_pair(10, 22), std::make_pair(11, 20), std::make_pair(11, 21)})
    {
        // Starting at 1 proves that the zeros come from the reader and not from the initial
        // values.
        uint64_t offset = 1;
        uint32_t length = 1;
        ASSERT_TRUE(reader.Entry(absent.first, absent.second, offset, length));
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(length, 0u);
    }
}
