/*
 * Exercises the static helpers of KVRFileTool on real files. Most tests build a small tree in a
 * temporary folder, call one helper and compare what is left on disk: the folder listing, file
 * contents or permission bits. Listings include hidden entries, so a forgotten temporary file
 * fails a test. Archives are opened again with JlCompress instead of trusting the return value.
 * The KMZ and CAD cache tests move the application data folder with TempAppData, while the path
 * tests need no files.
 */
#include "tool/kvrfiletool.h"

#include "ekfile.h"
#include "ekutility.h"
#include "tempappdata.h"
#include "testfiles.h"

#include <JlCompress.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace KVR;
using TestSupport::MakeTree;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// Order in a folder or an archive is not what most tests check, so lists are sorted before
// comparing. The sort is case-sensitive and puts capitals first.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Lists folders and hidden entries too, so that leftovers of any kind show up.
QStringList EntriesOf(const QString& dir)
{
    return Sorted(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Names of the entries matching a pattern (anchored).
QStringList Matching(const QString& dir, const QString& pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QStringList names;
    for (const QString& name : EntriesOf(dir))
        if (re.match(name).hasMatch())
            names << name;
    return names;
}

// Keeps the permission bits together with setuid, setgid and sticky, and drops the file type. A
// failed stat gives -1, which no real mode can equal.
int Mode(const QString& path)
{
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

class FileToolFolder : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test works on a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    QString Path(const QString& relative) const { return m_tmp.path() + "/" + relative; }
    QString Root() const { return m_tmp.path(); }
    void Make(const QList<TestSupport::TreeEntry>& entries) { ASSERT_TRUE(MakeTree(Root(), entries)); }

    QTemporaryDir m_tmp;
};

} // namespace

// The name has two dots to tell the helpers apart: the base name loses only the last suffix and is
// "roads.old", while the prefix ends at the first dot and is "roads". GetNewFilePath keeps the
// name when given true and puts 17 digits in its place when given false.
TEST(FileToolPaths, PartsOfAPath)
{
    const QString path = "/data/roads.old.shp";
    EXPECT_EQ("/data", KVRFileTool::GetFileDir(path));
    EXPECT_EQ("roads.old", KVRFileTool::GetBaseName(path));
    EXPECT_EQ("roads.old.shp", KVRFileTool::GetFileName(path));
    EXPECT_EQ("shp", KVRFileTool::GetSuffix(path));
    EXPECT_EQ(".shp", KVRFileTool::GetDotSuffix(path));
    EXPECT_EQ("roads", KVRFileTool::GetFileNamePrefix("roads.old.shp"));
    EXPECT_EQ("/data/roads.old", KVRFileTool::RemoveSuffix(path));
    EXPECT_EQ("/data/roads.old", KVRFileTool::GetPathWithoutSuffix(path));
    EXPECT_EQ("/data/roads.old", KVRFileTool::GetNewFilePath(path, true));
    EXPECT_TRUE(QRegularExpression("^/data/\\d{17}$").match(KVRFileTool::GetNewFilePath(path, false)).hasMatch());
    EXPECT_EQ("/data", KVRFileTool::GetEKStringFileDir(EKC::EKString("/data/roads.old.shp")));

    // The dot is there even when the name has no suffix, so callers cannot test the result for
    // being empty.
    EXPECT_EQ(".", KVRFileTool::GetDotSuffix("/data/noext"));
    EXPECT_EQ("noext", KVRFileTool::GetFileNamePrefix("noext"));
    for (const QString& empty : {KVRFileTool::GetFileDir(""), KVRFileTool::GetBaseName(""),
                                 KVRFileTool::GetFileName(""), KVRFileTool::GetFileNamePrefix(""),
                                 KVRFileTool::GetEKStringFileDir(EKC::EKString(""))})
        EXPECT_TRUE(empty.isEmpty());
    // The exception among the empty inputs: it gives a lone slash and so is not in the list above.
    EXPECT_EQ("/", KVRFileTool::RemoveSuffix(""));
    // Chinese names pass through the engine's 8-bit strings unchanged.
    EXPECT_EQ(QString::fromUtf8("/数据/道路"), KVRFileTool::GetEKStringFileDir(EKC::EKString("/数据/道路/a.shp")));
}

TEST(FileToolPaths, VersionsAndNames)
{
    struct Version
    {
        const char* current;
        const char* candidate;
        bool newer;
    };
    // Parts are compared as numbers, so 4.1.10 is newer than 4.1.2 although it sorts before it as
    // text. Versions with a different number of parts, or an empty one, never count as newer. In
    // 4.x.1 the part that is not a number ranks below the 1 of 4.1.0.
    const Version versions[] = {
        {"4.1.2", "4.1.10", true}, {"4.1.10", "4.1.2", false}, {"4.1", "4.1.1", false},
        {"4.1.1", "4.1.1", false}, {"", "4.1.1", false},       {"4.1.1", "", false},
        {"4.x.1", "4.1.0", true},
    };
    for (const Version& v : versions)
        EXPECT_EQ(v.newer, KVRFileTool::IsNewerVersion(v.current, v.candidate)) << v.current << " vs " << v.candidate;

    struct Network
    {
        const char* path;
        bool network;
    };
    // Only http and https count as network paths, in upper or lower case; ftp does not.
    const Network networks[] = {{"HTTP://a", true}, {"https://a", true}, {"ftp://a", false},
                                {"/x", false},      {"", false},         {"D:/x", false}};
    for (const Network& n : networks)
        EXPECT_EQ(n.network, KVRFileTool::IsNetworkPath(EKC::EKString(n.path))) << n.path;

    // The ending is enough, with or without a dot before it, and its case does not matter.
    EXPECT_TRUE(KVRFileTool::IsVectorFile("/data/noshp"));
    EXPECT_TRUE(KVRFileTool::IsVectorFile("/data/a.KMZ"));
    EXPECT_FALSE(KVRFileTool::IsVectorFile("/data/a.tif"));
}

TEST_F(FileToolFolder, TestsAndContent)
{
    Make({{"Roads.shp", "x"}, {"abc.txt", "abc"}, {"sub/roads.shp", "y"}});
    // Fails for two reasons that both matter: the comparison is case-sensitive, so Roads.shp is no
    // match, and sub/roads.shp, which would match, lies in a subfolder that is not searched.
    EXPECT_FALSE(KVRFileTool::HasFileWithBaseName(Root(), {"*.shp"}, "roads"));
    EXPECT_TRUE(KVRFileTool::HasFileWithBaseName(Root(), {"*.shp"}, "Roads"));

    EXPECT_TRUE(KVRFileTool::IsFileExist(EKC::EKString(Path("abc.txt").toUtf8().constData())));
    // -1 sets a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(-1, KVRFileTool::GetFileSize(Path("missing")));
    EXPECT_TRUE(KVRFileTool::GetFileMd5(Path("missing")).isEmpty());
    EXPECT_EQ(3, KVRFileTool::GetFileSize(Path("abc.txt")));
    // The well-known MD5 test value for "abc"; the helper returns it in capitals.
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", KVRFileTool::GetFileMd5(Path("abc.txt")));

    QByteArray data = "kept";
    // A file that cannot be read leaves the buffer as it was. A readable one replaces the contents
    // and does not append, or the second check would see "keptabc".
    KVRFileTool::ReadFileData(Path("missing"), data);
    EXPECT_EQ("kept", data);
    KVRFileTool::ReadFileData(Path("abc.txt"), data);
    EXPECT_EQ("abc", data);
}

TEST_F(FileToolFolder, ZrcFileType)
{
    Make({{"t.ZRC", "<Root><Info><FileExt>GTTZ</FileExt></Info></Root>"},
          {"e.zrc", "<Root><fileext>tif</fileext><FILEEXT>gett</FILEEXT></Root>"},
          {"n.zrc", "<Root><Name>x</Name></Root>"},
          {"k.kml", "<Root><FileExt>gttz</FileExt></Root>"}});
    struct Case
    {
        const char* name;
        int expected;
    };
    const Case cases[] = {{"t.ZRC", 1}, {"e.zrc", 1}, {"n.zrc", 0}, {"missing.zrc", 0}, {"k.kml", 7}};
    for (const Case& c : cases) {
        // Starts at 7, a value the helper does not produce, to tell "set to 0" from "not touched".
        // The kml file keeps the 7 although its content would match, because its extension rules
        // it out; a missing zrc is set to 0.
        int isTerrain = 7;
        KVRFileTool::GetZrcFileType(Path(c.name), isTerrain);
        EXPECT_EQ(c.expected, isTerrain) << c.name;
    }
}

TEST_F(FileToolFolder, CopyCreateRemove)
{
    Make({{"a.txt", "new"}, {"b.txt", "old"}, {"data/tmp/x.txt", "x"}});
    EXPECT_FALSE(KVRFileTool::CopyFile(Path("a.txt"), Path("b.txt"), false));
    EXPECT_EQ("old", ReadFile(Path("b.txt")));
    EXPECT_TRUE(KVRFileTool::CopyFile(Path("a.txt"), Path("b.txt"), true));
    EXPECT_EQ("new", ReadFile(Path("b.txt")));
    // Copying a path onto itself counts as done, even though zz does not exist. With a different
    // target the missing source is an error.
    EXPECT_TRUE(KVRFileTool::CopyFile(Path("zz"), Path("zz"), false));
    EXPECT_FALSE(KVRFileTool::CopyFile(Path("zz"), Path("yy"), true));

    EXPECT_FALSE(KVRFileTool::MakePath(""));
    EXPECT_TRUE(KVRFileTool::MakePath(Path("p/q/r")));
    EXPECT_TRUE(QFileInfo(Path("p/q/r")).isDir());

    const QString oldCurrent = QDir::currentPath();
    // Makes the relative path point at the real folder. Otherwise the check that RemoveDir ignores
    // relative and empty paths would pass simply because nothing was found.
    ASSERT_TRUE(QDir::setCurrent(Root()));
    KVRFileTool::RemoveDir("data/tmp");
    KVRFileTool::RemoveDir("");
    // The current directory belongs to the whole process and would otherwise stay inside a folder
    // that is deleted after the test. It is restored before the first check.
    QDir::setCurrent(oldCurrent);
    EXPECT_TRUE(QFileInfo::exists(Path("data/tmp/x.txt")));
    KVRFileTool::RemoveDir(Path("data/tmp"));
    EXPECT_FALSE(QFileInfo::exists(Path("data/tmp")));
}

// MakeFilesWritable adds the owner's write bit and leaves the others alone, in subfolders too:
// 0444 becomes 0644, 0400 becomes 0600, and 0755 stays. ResetDir then removes the contents,
// subfolders included, but the folder itself is there afterwards.
TEST_F(FileToolFolder, ResetDirMakesFilesOwnerWritableThenEmptiesTheFolder)
{
    Make({{"w/ro.txt", "a"}, {"w/run.sh", "b"}, {"w/sub/secret.txt", "c"}});
    ASSERT_EQ(0, chmod(QFile::encodeName(Path("w/ro.txt")).constData(), 0444));
    ASSERT_EQ(0, chmod(QFile::encodeName(Path("w/run.sh")).constData(), 0755));
    ASSERT_EQ(0, chmod(QFile::encodeName(Path("w/sub/secret.txt")).constData(), 0400));

    KVRFileTool::MakeFilesWritable(Path("w"));
    EXPECT_EQ(0644, Mode(Path("w/ro.txt")));
    EXPECT_EQ(0755, Mode(Path("w/run.sh")));
    EXPECT_EQ(0600, Mode(Path("w/sub/secret.txt")));

    KVRFileTool::ResetDir(Path("w"), true);
    EXPECT_TRUE(QFileInfo(Path("w")).isDir());
    EXPECT_TRUE(EntriesOf(Path("w")).isEmpty());
}

// Unlike MakeFilesWritable, this sets exactly the given bits: owner and group read give 0440. The
// folders must keep their search permission, or the files below them could not be reached any
// more.
TEST_F(FileToolFolder, SetPermissionsRecursivelySetsWhatItIsGiven)
{
    Make({{"w/a.txt", "a"}, {"w/sub/b.txt", "b"}, {"w/.hidden", "h"}});
    // Set explicitly, so the later check that hidden files are skipped does not depend on the
    // umask.
    ASSERT_EQ(0, chmod(QFile::encodeName(Path("w/.hidden")).constData(), 0600));
    KVRFileTool::SetPermissionsRecursively(Path("w"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(0440, Mode(Path("w/a.txt")));
    EXPECT_EQ(0440, Mode(Path("w/sub/b.txt")));
    EXPECT_EQ(0600, Mode(Path("w/.hidden")));
}

TEST_F(FileToolFolder, ListingAndSorting)
{
    // The trailing slash makes x.shp a folder. It matches the filter by name but must not be
    // listed as a file.
    Make({{"b.shp", ""}, {"A.shp", ""}, {"c.kml", ""}, {"x.shp/", ""}, {"sub/d.shp", ""}, {"sub/deep/e.shp", ""}});
    QStringList list{"first"};
    KVRFileTool::GetFileList(Root(), {"*.shp"}, list);
    // Results are appended after what the list already holds, in name order and without those from
    // subfolders.
    EXPECT_EQ(QStringList({"first", Path("A.shp"), Path("b.shp")}), list);

    QStringList all;
    EXPECT_TRUE(KVRFileTool::GetAllFileList(Root(), {"*.shp"}, all));
    EXPECT_EQ(QStringList({Path("A.shp"), Path("b.shp"), Path("sub/d.shp"), Path("sub/deep/e.shp")}), Sorted(all));
    QStringList none{"kept"};
    // A missing folder is reported by the return value, and the list keeps its contents.
    EXPECT_FALSE(KVRFileTool::GetAllFileList(Path("missing"), {"*.shp"}, none));
    EXPECT_EQ(QStringList({"kept"}), none);

    // The old entry for "sub" must be replaced by the path found. The map holds direct subfolders
    // only, so "deep" is not in it.
    QMap<QString, QString> dirs{{"sub", "old"}};
    EXPECT_TRUE(KVRFileTool::GetSubDirMap(Root() + "/", dirs));
    EXPECT_EQ((QMap<QString, QString>{{"sub", Root() + "/sub"}, {"x.shp", Root() + "/x.shp"}}), dirs);
    EXPECT_FALSE(KVRFileTool::GetSubDirMap(Path("missing/"), dirs));

    QStringList cities{QString::fromUtf8("上海"), QString::fromUtf8("北京"), QString::fromUtf8("广州")};
    KVRFileTool::SortByLocale(cities);
    // The order of a Chinese locale, by pronunciation: Beijing, Guangzhou, Shanghai. By character
    // code Shanghai would come first.
    EXPECT_EQ(QStringList({QString::fromUtf8("北京"), QString::fromUtf8("广州"), QString::fromUtf8("上海")}), cities);
}

// The folder is made of a hash key of the whole KMZ path and, below it, the base name, here "a.b".
// Two files of the same name in different places therefore do not share a folder.
TEST(FileToolKmz, TempDirIsBelowAppDataByHashKey)
{
    TestSupport::TempAppData appData;
    const QString kmz = "/d/a.b.kmz";
    const QString key = QString::fromUtf8(EKC::EKUtility::GetValidHashKey(EKC::EKString(kmz.toUtf8().constData())).Cstr());
    const QString dir = KVRFileTool::GetKmzTempDir(kmz);
    EXPECT_EQ(appData.Path() + "/Orvanta/Temp/KMZ/" + key + "/a.b", dir);
    // The engine unpacks into the same folder, which the balloon view reads pictures from.
    for (const QString& path : {kmz, QString::fromUtf8("/数据/三维 场景.kmz")})
        EXPECT_EQ(KVRFileTool::GetKmzTempDir(path),
                  QString::fromUtf8(EKC::EKUtility::GetKMZFileTempDir(EKC::EKString(path.toUtf8().constData())).Cstr()))
            << path.toStdString();

    ASSERT_TRUE(WriteFile(dir + "/doc.kml", "<kml/>"));
    KVRFileTool::RemoveKmzTempDir(kmz);
    // The whole key folder has to go, not just "a.b" inside it, while the KMZ folder above, shared
    // with other files, stays.
    EXPECT_FALSE(QFileInfo::exists(appData.Path() + "/Orvanta/Temp/KMZ/" + key));
    EXPECT_TRUE(QFileInfo(appData.Path() + "/Orvanta/Temp/KMZ").isDir());
}

TEST(FileToolCadCache, RemovesTheConvertedDrawingOnly)
{
    TestSupport::TempAppData appData;
    const QString cache = QString::fromUtf8(EKC::EKFile::m_strAppCachePath.Cstr());
    EXPECT_TRUE(cache.startsWith(appData.Path()));
    // The names are appended directly, so the cache path has to end with a separator.
    for (const char* name : {"plan.dxf", "plan.prj", "plan.dwg", "other.dxf"})
        ASSERT_TRUE(WriteFile(cache + name, "x"));
    // Files are chosen by the base name of the drawing, which itself lies elsewhere. The dxf and
    // prj named "plan" go; the dwg of that name and the other drawing stay.
    KVRFileTool::RemoveCADCacheFiles("/drawings/plan.dwg");
    EXPECT_EQ(QStringList({"other.dxf", "plan.dwg"}), EntriesOf(cache));
}

TEST_F(FileToolFolder, BackupDataFilePacksSiblingsAndLeavesTheUserFolderAlone)
{
    // Larger than one read of the packing loop, and not a whole number of them.
    QByteArray table;
    // Running numbers instead of one repeated byte, so a block that was lost, doubled or swapped
    // while packing changes the contents.
    for (int i = 0; table.size() < 200000; ++i)
        table += QByteArray::number(i) + ',';
    // The folder "roads" has the same name as the data set. Packing must not use it for temporary
    // files or clear it.
    Make({{"roads.shp", "shp"},
          {"roads.dbf", table},
          {"roads.shx", "shx"},
          {"roads.zip-2001010101.bak", "old archive"},
          {"roads/notes.txt", "mine"},
          {"rivers.shp", "other"}});
    ASSERT_TRUE(KVRFileTool::BackupDataFile(Path("roads.shp")));

    const QStringList archives = Matching(Root(), "roads\\.zip-\\d{10}\\.bak");
    ASSERT_EQ(2, archives.size());
    // The old archive matches the pattern as well. Its name is known, so the other one is the new
    // backup.
    const QString fresh = archives.at(0) == "roads.zip-2001010101.bak" ? archives.at(1) : archives.at(0);
    EXPECT_EQ(QStringList({"roads.dbf", "roads.shp", "roads.shx"}), Sorted(JlCompress::getFileList(Path(fresh))));
    QTemporaryDir restored;
    for (const TestSupport::TreeEntry& part : QList<TestSupport::TreeEntry>{{"roads.dbf", table}, {"roads.shp", "shp"}}) {
        const QString out = restored.path() + "/" + part.path;
        ASSERT_EQ(out, JlCompress::extractFile(Path(fresh), part.path, out));
        EXPECT_EQ(part.contents, ReadFile(out)) << part.path.toStdString();
    }
    EXPECT_EQ("old archive", ReadFile(Path("roads.zip-2001010101.bak")));

    EXPECT_EQ(QStringList({"notes.txt"}), EntriesOf(Path("roads")));
    EXPECT_EQ("mine", ReadFile(Path("roads/notes.txt")));
    // The six entries made above plus the new archive; an eighth would be a temporary file left
    // behind.
    EXPECT_EQ(7, EntriesOf(Root()).size()) << EntriesOf(Root()).join(", ").toStdString();
}

TEST_F(FileToolFolder, BackupDataFileCopiesALoneFile)
{
    Make({{"tree.kml", "<kml/>"}, {"tree.kml-2001010101.bak", "older"}, {"roads.old.shp", "shp"},
          {"roads.old.dbf", "dbf"}});
    ASSERT_TRUE(KVRFileTool::BackupDataFile(Path("tree.kml")));
    // The earlier backup is still there next to the new one, which makes two.
    const QStringList backups = Matching(Root(), "tree\\.kml-\\d{10}\\.bak");
    ASSERT_EQ(2, backups.size());
    for (const QString& name : backups) {
        if (name != "tree.kml-2001010101.bak") {
            EXPECT_EQ("<kml/>", ReadFile(Path(name)));
        }
    }

    // A base name with a dot has no siblings by name prefix: the file alone is copied.
    ASSERT_TRUE(KVRFileTool::BackupDataFile(Path("roads.old.shp")));
    EXPECT_EQ(1, Matching(Root(), "roads\\.old\\.shp-\\d{10}\\.bak").size());

    // Both failures are reported as false, without a backup being made.
    EXPECT_FALSE(KVRFileTool::BackupDataFile(Path("missing.kml")));
    EXPECT_FALSE(KVRFileTool::BackupDataFile(""));
}

// Failure is reported as an empty path, both for a plain file given as the folder and for a folder
// that does not exist. The latter must not be created on the way.
TEST_F(FileToolFolder, BackupIntoAnUnusableFolderReportsFailure)
{
    Make({{"a.kml", "<kml/>"}, {"plain", "a file, not a folder"}, {"roads.shp", "s"}, {"roads.dbf", "d"}});
    for (const QString& dir : {Path("plain"), Path("missing/parent")}) {
        EXPECT_TRUE(KVRFileTool::BackupFile(Path("a.kml"), dir).isEmpty()) << dir.toStdString();
        EXPECT_TRUE(KVRFileTool::PackBackupFiles(dir, "roads", {"roads.shp", "roads.dbf"}).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    EXPECT_TRUE(KVRFileTool::BackupFile("", Root()).isEmpty());

    ASSERT_TRUE(QDir().mkpath(Path("backups")));
    // The same source file succeeds with a usable folder, which shows that the folder caused the
    // failures above.
    const QString done = KVRFileTool::BackupFile(Path("a.kml"), Path("backups"));
    EXPECT_TRUE(QRegularExpression("/backups/a\\.kml-\\d{10}\\.bak$").match(done).hasMatch()) << done.toStdString();
    EXPECT_EQ("<kml/>", ReadFile(done));
}

TEST_F(FileToolFolder, CompressDataFile)
{
    Make({{"roads.shp", "shp"},
          {"roads.dbf", "dbf"},
          {"roads.shx", "shx"},
          {"roads.shp.zip", "leftover"},
          {"roads.rar", "rar"},
          {"roads/notes.txt", "mine"},
          {"a.kml", "<kml/>"},
          {"a.dbf", "not packed with a kml"},
          {"o/roads.old.shp", "shp"},
          {"o/roads.old.dbf", "dbf"},
          {"o/roads.dbf", "other data set"}});
    QString zip;
    // The leftover roads.shp.zip is not an archive, so listing its entries proves that it was
    // replaced. The rar file shares the base name but is not packed.
    KVRFileTool::CompressDataFile(Path("roads.shp"), zip);
    ASSERT_EQ(Path("roads.shp.zip"), zip);
    EXPECT_EQ(QStringList({"roads.dbf", "roads.shp", "roads.shx"}), Sorted(JlCompress::getFileList(zip)));
    EXPECT_EQ(QStringList({"notes.txt"}), EntriesOf(Path("roads")));

    KVRFileTool::CompressDataFile(Path("a.kml"), zip);
    ASSERT_EQ(Path("a.kml.zip"), zip);
    // A kml is packed alone, although a.dbf with the same base name lies beside it.
    EXPECT_EQ(QStringList({"a.kml"}), JlCompress::getFileList(zip));

    KVRFileTool::CompressDataFile(Path("o/roads.old.shp"), zip);
    ASSERT_EQ(Path("o/roads.old.shp.zip"), zip);
    // Siblings are found by the full base name "roads.old", so roads.dbf stays out. BackupDataFile
    // treats such a name differently and copies the single file.
    EXPECT_EQ(QStringList({"roads.old.dbf", "roads.old.shp"}), Sorted(JlCompress::getFileList(zip)));

    // Only the archives and no temporary files are left beside the data.
    EXPECT_EQ(QStringList({"a.dbf", "a.kml", "a.kml.zip", "o", "roads", "roads.dbf", "roads.rar", "roads.shp",
                           "roads.shp.zip", "roads.shx"}),
              EntriesOf(Root()));

    // An empty source path leaves the output string alone, while a missing file clears it. A
    // caller that looks at the string afterwards has to set it beforehand.
    zip = "untouched";
    KVRFileTool::CompressDataFile("", zip);
    EXPECT_EQ("untouched", zip);
    KVRFileTool::CompressDataFile(Path("missing.shp"), zip);
    EXPECT_TRUE(zip.isEmpty());
}

TEST_F(FileToolFolder, CompressDataFileIntoAFolder)
{
    Make({{"data/a.shp", "shp"},
          {"data/a.dbf", "dbf"},
          {"data/a.shx", "shx"},
          {"data/a.prj", "prj"},
          {"data/a.shp.zip", "the user's own"},
          {"out/keep.txt", "x"}});
    QString beside;
    // Without a target folder the archive lands beside the data. This first run supplies the list
    // of entries that the run with a folder is compared with.
    KVRFileTool::CompressDataFile(Path("data/a.shp"), beside);
    ASSERT_FALSE(beside.isEmpty());
    const QStringList entries = Sorted(JlCompress::getFileList(beside));
    ASSERT_TRUE(QFile::remove(beside));
    // The first run replaced the user's archive, so it is put back before the real check.
    ASSERT_TRUE(MakeTree(Root(), {{"data/a.shp.zip", "the user's own"}}));

    QString zip;
    KVRFileTool::CompressDataFile(Path("data/a.shp"), zip, Path("out"));
    ASSERT_EQ(Path("out/a.shp.zip"), zip);
    EXPECT_EQ(entries, Sorted(JlCompress::getFileList(zip)));
    EXPECT_EQ(QStringList({"a.shp.zip", "keep.txt"}), EntriesOf(Path("out")));
    // Nothing was added beside the data, so any temporary file must have been made elsewhere or
    // removed again.
    EXPECT_EQ(QStringList({"a.dbf", "a.prj", "a.shp", "a.shp.zip", "a.shx"}), EntriesOf(Path("data")));
    QFile own(Path("data/a.shp.zip"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("the user's own"), own.readAll());

    // A folder that cannot exist (below a file) and no folder at all.
    for (const QString& target : {Path("data/a.shp/sub"), QString()}) {
        // Reset for each target to show that a failure clears the string. The empty target is an
        // error, not the same as leaving the argument out, which packs beside the data.
        zip = "untouched";
        KVRFileTool::CompressDataFile(Path("data/a.shp"), zip, target);
        EXPECT_TRUE(zip.isEmpty()) << target.toStdString();
    }
}

TEST(FileToolHosts, ModifyHostsFileEditsNothing)
{
    const QFileInfo before("/etc/hosts");
    // Read before the call, to compare the contents with those found after it.
    const QByteArray content = ReadFile("/etc/hosts");
    EXPECT_FALSE(KVRFileTool::ModifyHostsFile());
    const QFileInfo after("/etc/hosts");
    EXPECT_EQ(content, ReadFile("/etc/hosts"));
    EXPECT_EQ(before.lastModified(), after.lastModified());
}
