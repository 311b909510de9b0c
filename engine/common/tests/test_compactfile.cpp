// Compact files: written under a temporary name until Close, later entries win, damage refused.
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ekfile.h"
#include "ektilestorage.h"
#include "tempappdata.h"

using namespace EKC;

namespace {

// The length comes from the string and not from a terminator, so embedded zero bytes are stored
// and an empty string gives content of size 0.
EKTileContent Content(const std::string& text)
{
    EKTileContent content;
    content.SetData(text.data(), text.size());
    return content;
}

std::string Text(const EKTileContent& content)
{
    return std::string((const char*)content.GetData(), (size_t)content.GetSize());
}

// Plain writes: the damaged copies need no crash safety.
void WriteRaw(const EKString& path, const std::vector<unsigned char>& bytes, size_t size)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be opened right after. Passing a size below bytes.size() writes a cut copy; trunc drops
    // what the previous round left under the same name.
    std::ofstream(path.Cstr(), std::ios::binary | std::ios::trunc).write((const char*)bytes.data(), (std::streamsize)size);
}

EKString PathIn(const QTemporaryDir& dir, const char* name)
{
    return EKString((dir.path() + "/" + name).toUtf8().constData());
}

} // namespace

TEST(CompactFile, WrittenAsideUntilCloseThenLaterEntriesWin)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    const EKString path = PathIn(dir, "cache.cpf");
    {
        EKTileStorage storage;
        ASSERT_TRUE(storage.Create(path, ""));
        ASSERT_TRUE(storage.SaveData("a.zob", Content("first")));
        // The explicit 5 keeps the zeros at both ends. Without it the string would end at the
        // first byte and be empty.
        ASSERT_TRUE(storage.SaveData("b.zob", Content(std::string("\0bin\0", 5))));
        ASSERT_TRUE(storage.SaveData("a.zob", Content("second")));
        ASSERT_TRUE(storage.SaveData("c.zob", Content("")));
        EXPECT_FALSE(EKFile::IsExist(path));
        // One file is there although the final name is not: the entries are going to the temporary
        // one.
        EXPECT_EQ(1, QDir(dir.path()).entryList(QDir::Files).size());
        EKTileContent unread;
        // Entries already saved cannot be read back while the storage is still being written.
        EXPECT_FALSE(storage.ReadData("a.zob", unread));
        ASSERT_TRUE(storage.Close());
    }
    EXPECT_EQ(QStringList{"cache.cpf"}, QDir(dir.path()).entryList(QDir::Files));

    EKTileStorage storage;
    ASSERT_TRUE(storage.Open(path));
    struct Case
    {
        const char* name;
        bool found;
        std::string bytes;
    };
    // The last two names were never saved. A.zob differs from a.zob in case alone, so lookup has
    // to be case sensitive.
    const Case cases[] = {{"a.zob", true, "second"}, {"b.zob", true, std::string("\0bin\0", 5)}, {"c.zob", true, ""},
                          {"d.zob", false, ""}, {"A.zob", false, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Old bytes are put in first, so that finding the empty c.zob must clear them and not
        // merely leave the content alone.
        EKTileContent content = Content("stale");
        EXPECT_EQ(c.found, storage.ReadData(c.name, content));
        EXPECT_EQ(c.found, storage.HasData(c.name));
        if (c.found)
        {
            EXPECT_EQ(c.bytes, Text(content));
        }
    }
}

TEST(CompactFile, ReplacesAnOldFileOnlyAtClose)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    const EKString path = PathIn(dir, "c.cpf");
    EKTileStorage first;
    ASSERT_TRUE(first.Create(path, ""));
    ASSERT_TRUE(first.SaveData("x", Content("old")));
    ASSERT_TRUE(first.Close());

    EKTileStorage second;
    ASSERT_TRUE(second.Create(path, ""));
    ASSERT_TRUE(second.SaveData("x", Content("new")));
    // The reader opens the path between the second storage's SaveData and its Close, the moment
    // when an early replacement would show "new" or a half-written file.
    EKTileStorage reader;
    EKTileContent content;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.ReadData("x", content));
    EXPECT_EQ("old", Text(content));
    reader.Close();
    ASSERT_TRUE(second.Close());
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.ReadData("x", content));
    EXPECT_EQ("new", Text(content));
}

TEST(CompactFile, CutOrDamagedFilesAreRefused)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    const EKString path = PathIn(dir, "whole.cpf");
    {
        // There is no Close here, yet ReadAll below needs the finished file under its final name,
        // so leaving the block has to complete it.
        EKTileStorage storage;
        ASSERT_TRUE(storage.Create(path, ""));
        ASSERT_TRUE(storage.SaveData("one", Content("1111")));
        ASSERT_TRUE(storage.SaveData("two", Content("22")));
    }
    std::vector<unsigned char> good;
    ASSERT_TRUE(EKFile::ReadAll(path, good));
    const EKString damaged = PathIn(dir, "damaged.cpf");
    // Tries each length from 0 to one byte short of the whole file, the full length being the
    // valid one.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        WriteRaw(damaged, good, cut);
        EKTileStorage storage;
        EXPECT_FALSE(storage.Open(damaged));
    }
    struct Case
    {
        const char* what;
        // Counted back from the end, where 1 is the last byte. The trailer takes 8 + 4 = 12 bytes,
        // so 12 hits the first byte of the offset and 13 the last byte of the length before it.
        size_t fromEnd;
        unsigned char value;
    };
    // The trailer: u64 directory offset, "CPFE"; before it the last record's u64 length.
    const Case cases[] = {{"end mark", 1, 'X'}, {"directory offset", 12, 0xFF}, {"entry length", 13, 0x7F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from the good bytes each time, so a refusal can be put down to the one changed
        // byte.
        std::vector<unsigned char> bytes = good;
        bytes[bytes.size() - c.fromEnd] = c.value;
        WriteRaw(damaged, bytes, bytes.size());
        EKTileStorage storage;
        EXPECT_FALSE(storage.Open(damaged));
    }
    EKTileStorage storage;
    EXPECT_FALSE(storage.Open(PathIn(dir, "absent.cpf")));
}
