// The pyramid layout writer: header, index size, zero-filled index, blobs, and a file that
// reaches its path only on Commit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

#include "ekmemstream.h"
#include "ekutility.h"
#include "ekzrplayoutwriter.h"
#include "scenecomposerfixtures.h"
#include "zrpwriter.h"

using namespace EKC;
using PyramidTest::Bytes;

namespace {

// One tile at each of levels 0–2.
const EKRect2d kSmall(10, 20, 20, 10);

// kSmall falls into a single tile per level: (0, 0), (1, 1) and (2, 2). At level 2 tiles are 90°
// wide, so (10 + 180) / 90 = 2.1 and (20 + 180) / 90 = 2.2 both give 2. The index therefore has
// three entries.
PyramidTest::ZrpWriter SmallReference()
{
    return PyramidTest::ZrpWriter(EKTFT_ZMQ, 1, 1, kSmall, 0, 2);
}

Bytes BlobOf(int level, int row, int col)
{
    // Every other item left empty; lengths differ so offsets tell the items apart.
    if ((level + row + col) % 2 == 1)
        return Bytes();
    // For the small pyramid this gives three bytes of 0x40 at level 0, nothing at level 1 because
    // 1 + 1 + 1 is odd, and five bytes of 0x42 at level 2. The empty item sits between two filled
    // ones.
    return Bytes(size_t(3 + level), (unsigned char)(0x40 + level));
}

// The writer works on a temporary file beside the target, so the tests also list the folder.
// Others returns whatever is there besides the names a test expects.
class ScCoreZrpLayout : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }
    // Anything beside the named files (a temporary file left behind).
    QStringList Others(const QStringList& expected) const
    {
        QStringList others = ScTest::Entries(m_dir.path());
        for (const QString& name : expected)
            others.removeAll(name);
        return others;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScCoreZrpLayout, ThreeLevelsOfOneTile)
{
    const PyramidTest::ZrpWriter reference = SmallReference();
    ASSERT_EQ(reference.EntryCount(), 3u);
    EKZRPLayoutWriter writer;
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("a.zrp")), reference.Header()));
    ASSERT_TRUE(writer.WriteIndex(reference.EntryCount()));
    // The layout is 180 bytes of header, 8 bytes of index size, then 12 bytes per entry: 188 + 3 ×
    // 12 = 224, where the first blob will go.
    EXPECT_EQ(writer.GetEndPos(), 224u);
    const unsigned char blob[4] = {1, 2, 3, 4};
    // AppendBlob does two things: it puts the bytes at the current end and writes their place into
    // the entry at the given position. The first entry is at 188.
    ASSERT_TRUE(writer.AppendBlob(reference.EntryPos(0, 0, 0), blob, 4));
    ASSERT_TRUE(writer.Commit());

    const std::vector<unsigned char> bytes = ScTest::ReadBytes(Path("a.zrp"));
    ASSERT_EQ(bytes.size(), 228u);
    EXPECT_EQ(ScTest::GetU64(bytes, 180), 36u);
    // An entry is a 64-bit offset followed by a 32-bit length, so the first one occupies 188–199.
    // The two entries that got no blob must read as zeros up to 224.
    EXPECT_EQ(ScTest::GetU64(bytes, 188), 224u);
    EXPECT_EQ(ScTest::GetU32(bytes, 196), 4u);
    for (size_t pos = 200; pos < 224; ++pos)
        EXPECT_EQ(bytes[pos], 0) << pos;
    EXPECT_EQ(bytes[224], 1);
    EXPECT_EQ(Others({"a.zrp"}), QStringList());
}

TEST_F(ScCoreZrpLayout, IndexBeyondOneMiBIsFilledInWholeMiB)
{
    struct Case
    {
        uint64_t entries;
        uint64_t zeroBytes;
    };
    // With 87381 entries the index takes 1048572 bytes, four short of a MiB, and is written at its
    // exact size. One entry more gives 1048584, eight bytes over, and the zeros then run to two
    // full MiB.
    for (const Case& c : {Case{87381, 1048572}, Case{87382, 2097152}})
    {
        SCOPED_TRACE(c.entries);
        const uint64_t size = 12 * c.entries;
        EKZRPLayoutWriter writer;
        ASSERT_TRUE(writer.Open(ScTest::Ek(Path("big.zrp")), EKZRPHeader()));
        ASSERT_TRUE(writer.WriteIndex(c.entries));
        // The size is read from the file on disk, so buffered bytes have to be written out first.
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(uint64_t(QFileInfo(QString::fromUtf8(writer.GetTempPath().Cstr())).size()), 188 + c.zeroBytes);
        // The end position counts the index alone and ignores the extra zeros, so the first blob
        // is written over them and not after them.
        EXPECT_EQ(writer.GetEndPos(), 188 + size);
        const unsigned char blob[2] = {7, 8};
        ASSERT_TRUE(writer.AppendBlob(188, blob, 2));
        ASSERT_TRUE(writer.Commit());

        const std::vector<unsigned char> bytes = ScTest::ReadBytes(Path("big.zrp"));
        // In the first case the blob extends the file to 188 + 1048572 + 2 bytes. In the second it
        // lands inside the zero-filled stretch, so the file keeps its 188 + 2097152 bytes.
        EXPECT_EQ(bytes.size(), std::max<uint64_t>(188 + c.zeroBytes, 188 + size + 2));
        EXPECT_EQ(ScTest::GetU64(bytes, 180), size);
        EXPECT_EQ(ScTest::GetU64(bytes, 188), 188 + size);
        EXPECT_EQ(bytes.at(188 + size), 7);
    }
}

TEST_F(ScCoreZrpLayout, BlobsInEntryOrderMatchTheReferenceWriter)
{
    const PyramidTest::ZrpWriter reference = SmallReference();
    const EKArray<EKLeveIndexlInfo> records = reference.Records();
    EKZRPLayoutWriter writer;
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("same.zrp")), reference.Header()));
    // The entry count comes from the library's own grid calculation here instead of the reference,
    // so the byte comparison at the end also checks that both agree.
    ASSERT_TRUE(writer.WriteIndex(EKUtility::CalcKVLatLonGridTotalTiles(kSmall, 0, 2, 1, 1)));
    for (int level = 0; level <= 2; ++level)
    {
        const EKLeveIndexlInfo& info = records[level];
        // Blobs get their offsets in the order they are appended. Going by level, then row, then
        // column is needed for the offsets to equal those of the reference file.
        for (int row = info.rowMin; row <= info.rowMax; ++row)
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                const Bytes blob = BlobOf(level, row, col);
                uint64_t pos = 0;
                ASSERT_TRUE(EKZRPLayoutWriter::EntryPos(records, level, row, col, pos));
                // Nothing is written for an empty blob; its entry keeps the zeros that WriteIndex
                // put there, which is how a missing item is marked.
                if (!blob.empty())
                {
                    ASSERT_TRUE(writer.AppendBlob(pos, blob.data(), uint32_t(blob.size())));
                }
            }
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ScTest::ReadBytes(Path("same.zrp")), reference.Make(BlobOf));
}

TEST_F(ScCoreZrpLayout, RunCopiedFromAnotherStream)
{
    const PyramidTest::ZrpWriter reference = SmallReference();
    EKZRPLayoutWriter writer;
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("run.zrp")), reference.Header()));
    ASSERT_TRUE(writer.WriteIndex(3));
    std::vector<unsigned char> source(40);
    // Each byte equals its own index, so the copied item shows exactly which part of the source
    // was read.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (unsigned char)i;
    EKMemStream from;
    ASSERT_TRUE(from.Open(source.data(), source.size(), EKStreamRead));
    // The run starts at the stream's current position, not at its beginning. After 25 bytes the
    // stream stands at 35 of 40, so the later request for 100 cannot be met.
    ASSERT_TRUE(from.SetPosition(10));
    unsigned char buffer[7];
    uint64_t offset = 0;
    // The buffer is smaller than the run and not a divisor of it: 25 bytes through 7 take three
    // full pieces and a last one of 4.
    ASSERT_TRUE(writer.AppendRun(from, 25, buffer, sizeof(buffer), offset));
    EXPECT_EQ(offset, 224u);
    EXPECT_EQ(writer.GetEndPos(), 249u);
    // AppendRun only reports where the bytes went, so the entry is written separately. This suits
    // a run that holds several items, each needing an entry of its own.
    ASSERT_TRUE(writer.WriteEntry(reference.EntryPos(2, 2, 2), offset, 25));

    std::vector<unsigned char> item;
    // The item is read back through the writer before any commit, from the file still being built.
    ASSERT_TRUE(writer.ReadItem(reference.Records(), 2, 2, 2, item));
    EXPECT_EQ(item, std::vector<unsigned char>(source.begin() + 10, source.begin() + 35));
    // A run longer than the stream fails.
    EXPECT_FALSE(writer.AppendRun(from, 100, buffer, sizeof(buffer), offset));
}

TEST_F(ScCoreZrpLayout, ExistingFileChangesOnlyOnCommit)
{
    const QString path = Path("old.zrp");
    const Bytes old(5000, 0xAB);
    ASSERT_TRUE(PyramidTest::WriteBytes(path.toStdString(), old));
    const PyramidTest::ZrpWriter reference = SmallReference();
    const unsigned char blob[3] = {5, 6, 7};
    {
        EKZRPLayoutWriter writer;
        ASSERT_TRUE(writer.Open(ScTest::Ek(path), reference.Header()));
        ASSERT_TRUE(writer.WriteIndex(3));
        ASSERT_TRUE(writer.AppendBlob(188, blob, 3));
        ASSERT_TRUE(writer.Flush());
        // Even with everything flushed, the path still shows the old 5000 bytes. The second file
        // counted below is the temporary one.
        EXPECT_EQ(ScTest::ReadBytes(path), old);
        EXPECT_EQ(ScTest::Entries(m_dir.path()).size(), 2);
        ASSERT_TRUE(writer.Commit());
    }
    const std::vector<unsigned char> bytes = ScTest::ReadBytes(path);
    // The result is shorter than the old file, 224 + 3 = 227 bytes, so the old content was
    // replaced as a whole and no tail of it remains.
    EXPECT_EQ(bytes.size(), 227u);
    EXPECT_EQ(bytes.back(), 7);
    EXPECT_EQ(Others({"old.zrp"}), QStringList());
}

TEST_F(ScCoreZrpLayout, DiscardAndFailedCommitLeaveTheOldState)
{
    const QString path = Path("keep.zrp");
    const Bytes old(300, 0x11);
    ASSERT_TRUE(PyramidTest::WriteBytes(path.toStdString(), old));
    {
        EKZRPLayoutWriter writer;
        ASSERT_TRUE(writer.Open(ScTest::Ek(path), EKZRPHeader()));
        ASSERT_TRUE(writer.WriteIndex(3));
        writer.Discard();
        // After Discard there is nothing left to put in place, so Commit must report failure and
        // not touch the old file.
        EXPECT_FALSE(writer.Commit());
    }
    {
        // Destroyed without a commit.
        EKZRPLayoutWriter writer;
        ASSERT_TRUE(writer.Open(ScTest::Ek(path), EKZRPHeader()));
        ASSERT_TRUE(writer.WriteIndex(3));
    }
    EXPECT_EQ(ScTest::ReadBytes(path), old);
    EXPECT_EQ(Others({"keep.zrp"}), QStringList());

    // A folder where the file should go cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("folder.zrp/inside"));
    EKZRPLayoutWriter writer;
    // Opening succeeds although the path is a folder, because only the temporary file is created
    // at this point. The conflict shows up at Commit.
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("folder.zrp")), EKZRPHeader()));
    ASSERT_TRUE(writer.WriteIndex(3));
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(QFileInfo(Path("folder.zrp/inside")).isDir());
    // The writer still exists here, so the failed Commit itself has removed the temporary file; it
    // was not left to the destructor.
    EXPECT_EQ(Others({"keep.zrp", "folder.zrp"}), QStringList());
}

TEST_F(ScCoreZrpLayout, EmptyEntriesAndItemsOutsideReadAsNoData)
{
    // At level 3 tiles are 45° wide, so the bounds cover row 4 and columns 4–6. Having several
    // columns allows one filled entry and one empty entry in the same level.
    const PyramidTest::ZrpWriter reference(EKTFT_ZMQ, 1, 1, EKRect2d(10, 20, 100, 10), 2, 3);
    const EKArray<EKLeveIndexlInfo> records = reference.Records();
    EKZRPLayoutWriter writer;
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("holes.zrp")), reference.Header()));
    ASSERT_TRUE(writer.WriteIndex(reference.EntryCount()));
    const EKLeveIndexlInfo& level3 = records[3];
    const unsigned char blob[2] = {1, 2};
    ASSERT_TRUE(writer.AppendBlob(reference.EntryPos(3, level3.rowMin, level3.colMin), blob, 2));

    std::vector<unsigned char> item;
    // This successful read leaves two bytes in item, so the first failing case below also shows
    // that the vector is emptied and old content is not returned.
    EXPECT_TRUE(writer.ReadItem(records, 3, level3.rowMin, level3.colMin, item));
    EXPECT_EQ(item.size(), 2u);
    struct Case
    {
        const char* name;
        int level, row, col;
    };
    const Case cases[] = {
        {"entry of length 0", 3, level3.rowMin, level3.colMax},
        {"column past the level", 3, level3.rowMin, level3.colMax + 1},
        {"row below the level", 3, level3.rowMin - 1, level3.colMin},
        {"level without a record", 4, level3.rowMin, level3.colMin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(writer.ReadItem(records, c.level, c.row, c.col, item));
        EXPECT_TRUE(item.empty());
    }
}

TEST_F(ScCoreZrpLayout, ReplacementWritesInPlaceUnlessLonger)
{
    EKZRPLayoutWriter writer;
    ASSERT_TRUE(writer.Open(ScTest::Ek(Path("replace.zrp")), EKZRPHeader()));
    ASSERT_TRUE(writer.WriteIndex(2));
    const unsigned char first[4] = {1, 1, 1, 1};
    ASSERT_TRUE(writer.AppendBlob(188, first, 4));
    const unsigned char other[2] = {9, 9};
    ASSERT_TRUE(writer.AppendBlob(200, other, 2));
    // Two entries end the index at 188 + 24 = 212. The blobs follow at 212–215 and 216–217, which
    // makes 218 the end.
    ASSERT_EQ(writer.GetEndPos(), 218u);

    const unsigned char shorter[3] = {2, 2, 2};
    // Three bytes fit into the old four, so they are written at 212 and only the length in the
    // entry changes. The fourth old byte stays in the file as unused space, which the check on
    // 212–215 expects.
    ASSERT_TRUE(writer.ReplaceBlob(188, shorter, 3));
    EXPECT_EQ(writer.GetEndPos(), 218u);
    const unsigned char longer[5] = {3, 3, 3, 3, 3};
    // Five bytes do not fit into two, so the blob goes to the end at 218 and its entry is pointed
    // there. The two old bytes at 216 stay behind with no entry referring to them.
    ASSERT_TRUE(writer.ReplaceBlob(200, longer, 5));
    EXPECT_EQ(writer.GetEndPos(), 223u);
    ASSERT_TRUE(writer.Commit());

    const std::vector<unsigned char> bytes = ScTest::ReadBytes(Path("replace.zrp"));
    EXPECT_EQ(ScTest::GetU64(bytes, 188), 212u);
    EXPECT_EQ(ScTest::GetU32(bytes, 196), 3u);
    EXPECT_EQ(ScTest::GetU64(bytes, 200), 218u);
    EXPECT_EQ(ScTest::GetU32(bytes, 208), 5u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 212, bytes.begin() + 216),
              (std::vector<unsigned char>{2, 2, 2, 1}));
    EXPECT_EQ(bytes.back(), 3);
}
