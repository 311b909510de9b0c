// Safe unpacking of downloaded archives: entries land below the target folder or not at all.
#include "tool/kvrfiletool.h"
#include "tool/kvrzipparts.h"

#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using KVR::KVRFileTool;

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

// Writes the entries in the given order and under the given names, including repeated names and
// names that lead out of a folder, which the tests rely on.
bool WriteZip(const QString& path, const Entries& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries)
        if (!KVR::KVRZipParts::Write(zip, entry.first, entry.second))
            return false;
    // Closing writes the archive's central directory, so a failure there shows only in the error
    // code read afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder)
{
    // Hidden files are included, so a leftover whose name starts with a dot is found too. A folder
    // that does not exist gives an empty list, and sorting makes the result independent of the
    // order on disk.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Compares both what the call reports and what is really on disk. Dot parts are resolved before an
// entry is judged: a/./b/../c.zrc stays inside and lands at a/c.zrc, while a/../../evil.zrc climbs
// out and is skipped. Folder entries are not reported as written.
TEST(ZipExtraction, EntriesLeavingTheFolderAreSkippedAndTheRestWritten)
{
    const struct
    {
        const char* name;
        Entries entries;
        QStringList written; // relative to the target
    } cases[] = {
        {"folders and files",
         {{QString::fromUtf8("天地图/"), ""}, {QString::fromUtf8("天地图/影像.zrc"), "<a/>"}, {"b/c/d.zfp", "d"}},
         {"b/c/d.zfp", QString::fromUtf8("天地图/影像.zrc")}},
        {"parent entry", {{"../evil.zrc", "evil"}, {"ok.zrc", "ok"}}, {"ok.zrc"}},
        {"absolute entry", {{"/tmp/orvanta-zip-test-absolute.zrc", "abs"}}, {}},
        {"climbing through a folder", {{"a/../../evil.zrc", "evil"}, {"a/./b/../c.zrc", "c"}}, {"a/c.zrc"}},
        {"dot names", {{"..", "x"}, {".", "x"}, {"./", ""}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString zip = root.path() + "/package.zip";
        ASSERT_TRUE(WriteZip(zip, c.entries));
        // The target lies two levels below the temporary root, so an entry that climbs one level
        // up would land in out/, where the listing of the whole root finds it.
        const QString target = root.path() + "/out/inner";
        const QStringList written = KVRFileTool::ExtractZipSafely(zip, target);

        QStringList expected;
        for (const QString& file : c.written)
            expected << target + "/" + file;
        // Both lists are sorted because only the set of files matters here, not the order in which
        // they were extracted.
        QStringList sorted = written;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(expected, sorted);
        // Nothing beside the target, and nothing in it that was not reported.
        QStringList below;
        for (const QString& file : c.written)
            below << "out/inner/" + file;
        // The archive itself lies in the root and so belongs to the expected listing.
        below << "package.zip";
        below.sort();
        EXPECT_EQ(below, FilesBelow(root.path()));
    }
    // An absolute entry would be written outside the temporary root, where the listings above
    // cannot see it.
    EXPECT_FALSE(QFileInfo::exists("/tmp/orvanta-zip-test-absolute.zrc"));
}

// Flips bytes of the compressed data of the entry's nth local header: it fails its check.
QByteArray DamageEntry(QByteArray bytes, const QByteArray& name, int nth)
{
    // Starting at -1 makes the first search begin at byte 0. The nth occurrence counts from 0, and
    // since the local headers come before the central directory, the first occurrences of a name
    // are those in the headers. The name must occur often enough in the archive.
    int at = -1;
    for (int i = 0; i <= nth; ++i)
        at = bytes.indexOf(name, at + 1);
    const int data = at + name.size();
    // XOR with a nonzero value changes each byte it touches, and the length stays the same, so the
    // offsets stored in the archive remain correct and only the entry's data is bad.
    for (int i = data; i < data + 8 && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    return bytes;
}

// Of two good entries with the same name the later one wins, but a later one that fails its check
// must not destroy the earlier content. The existing output may therefore be replaced only once
// the new data has been verified.
TEST(ZipExtraction, RepeatedEntryKeepsTheLastGoodContent)
{
    QTemporaryDir root;
    const QString zip = root.path() + "/p.zip";
    ASSERT_TRUE(WriteZip(zip, {{"t.zrc", "one"}, {"t.zrc", "two"}, {"u.zrc", "good"}, {"u.zrc", QByteArray(4096, 'u')}}));
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Index 1 selects the second u.zrc, the one with 4096 bytes; the first keeps its content good.
    const QByteArray damaged = DamageEntry(file.readAll(), "u.zrc", 1);
    file.close();
    ASSERT_TRUE(TestSupport::WriteFile(zip, damaged));

    const QStringList written = KVRFileTool::ExtractZipSafely(zip, root.path() + "/out");
    // A repeated name is reported once, even though t.zrc was extracted twice.
    EXPECT_EQ((QStringList{root.path() + "/out/t.zrc", root.path() + "/out/u.zrc"}), written);
    const struct
    {
        const char* name;
        QByteArray content;
    } files[] = {{"t.zrc", "two"}, {"u.zrc", "good"}};
    for (const auto& f : files) {
        QFile out(root.path() + "/out/" + f.name);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), f.content) << f.name;
    }
    // The full listing also shows that no partial or temporary file is left from the damaged
    // entry.
    EXPECT_EQ((QStringList{"out/t.zrc", "out/u.zrc", "p.zip"}), FilesBelow(root.path()));
}

// Covers a file that is no archive, an empty one, one whose only entry is damaged, and a path that
// does not exist. Each must give an empty result.
TEST(ZipExtraction, UnreadableArchivesWriteNothing)
{
    QTemporaryDir root;
    const QString good = root.path() + "/good.zip";
    ASSERT_TRUE(WriteZip(good, {{"a.zrc", QByteArray(4096, 'a')}}));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = DamageEntry(file.readAll(), "a.zrc", 0);
    file.close();

    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not an archive", "plain text"},
        {"empty file", ""},
        {"damaged entry", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.path() + "/" + c.name + ".zip";
        ASSERT_TRUE(TestSupport::WriteFile(path, c.bytes));
        const QString target = root.path() + "/" + c.name;
        EXPECT_TRUE(KVRFileTool::ExtractZipSafely(path, target).isEmpty());
        // The damaged entry can be opened and fails only while its data is read, so this checks
        // that a partly written file does not remain.
        EXPECT_TRUE(FilesBelow(target).isEmpty());
    }
    EXPECT_TRUE(KVRFileTool::ExtractZipSafely(root.path() + "/missing.zip", root.path() + "/m").isEmpty());
}

namespace {

// An archive whose entries may be stored as Unix symbolic links.
bool WriteZipWithLinks(const QString& path, const QList<QPair<QString, bool>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries) {
        QuaZipNewInfo info(entry.first);
        // The upper 16 bits of the external attributes carry the Unix file mode. Octal 0120000
        // marks a symbolic link and 0777 is its permissions.
        if (entry.second)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        // For a symbolic link the entry's content is the path it points to, so an extractor that
        // honoured the mode would create a link to /etc.
        file.write(entry.second ? "/etc" : "data");
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace

// Runs each archive through both ways of calling: with a list for the refused names, and without
// one. Backslashes and drive letters are refused on every platform, even where they would be
// ordinary characters in a file name.
TEST(ZipExtraction, ForeignNamesAndLinksAreRefusedAndReported)
{
    const struct
    {
        const char* name;
        QList<QPair<QString, bool>> entries;
        QStringList refused;
    } cases[] = {
        {"backslashes", {{"a\\..\\b", false}, {"ok.kml", false}}, {"a\\..\\b"}},
        {"drive letters", {{"C:evil.txt", false}, {"d:/x.txt", false}, {"ok.kml", false}}, {"C:evil.txt", "d:/x.txt"}},
        {"symbolic link", {{"link", true}, {"ok.kml", false}}, {"link"}},
        {"parent and absolute", {{"../up.txt", false}, {"/tmp/orvanta-zip-refused.txt", false}, {"ok.kml", false}},
         {"../up.txt", "/tmp/orvanta-zip-refused.txt"}},
        {"nothing to refuse", {{"ok.kml", false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString zip = root.path() + "/p.zip";
        ASSERT_TRUE(WriteZipWithLinks(zip, c.entries));
        // Refusing whole: nothing is written when anything is refused.
        QStringList refused{"stale"};
        // The list starts with a stale name to check that the call replaces its content instead of
        // adding to it. Refused names come back exactly as stored in the archive, in archive
        // order.
        const QStringList written = KVRFileTool::ExtractZipSafely(zip, root.path() + "/whole", &refused);
        EXPECT_EQ(c.refused, refused);
        EXPECT_EQ(c.refused.isEmpty() ? QStringList{root.path() + "/whole/ok.kml"} : QStringList(), written);
        // Skipping, as the other callers do: the good entry is still written, no link is made.
        EXPECT_EQ(QStringList{root.path() + "/skip/ok.kml"}, KVRFileTool::ExtractZipSafely(zip, root.path() + "/skip"));
        // Only an archive with nothing to refuse leaves a file below whole/, while skip/ok.kml is
        // expected in every case.
        QStringList expected{"p.zip", "skip/ok.kml"};
        if (c.refused.isEmpty())
            expected << "whole/ok.kml";
        expected.sort();
        EXPECT_EQ(expected, FilesBelow(root.path()));
    }
    // This entry names a place outside the temporary root, so it needs its own check.
    EXPECT_FALSE(QFileInfo::exists("/tmp/orvanta-zip-refused.txt"));
}

// The name sub/evil.txt looks harmless by itself; it leads out only because sub is already a link
// on disk. Checking the text of the name is therefore not enough: the folders it passes through
// have to be examined as well.
TEST(ZipExtraction, AFolderLinkOnDiskDoesNotLeadEntriesOut)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    const QString target = root.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(target));
    // The link is made before extraction and points to a second temporary folder, so a file that
    // slipped through would land where the last check looks for it.
    ASSERT_TRUE(QFile::link(outside.path(), target + "/sub"));
    const QString zip = root.path() + "/p.zip";
    ASSERT_TRUE(WriteZip(zip, {{"sub/evil.txt", "evil"}, {"ok.kml", "ok"}}));
    // Only the entry behind the link is dropped; the rest of the archive is still extracted and
    // reported.
    EXPECT_EQ(QStringList{target + "/ok.kml"}, KVRFileTool::ExtractZipSafely(zip, target));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/evil.txt"));
}
