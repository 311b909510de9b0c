/*
 * Checks EKFile against real folders, environment variables and threads: where its standard
 * folders lie, how paths are split and resolved, and how files are listed, copied, replaced and
 * logged. Tests that depend on the application data folder first create a TempAppData and look for
 * results below its path, while tests that need just a folder use QTemporaryDir. The writing tests
 * follow one pattern: do the operation, read the bytes back, then list the folder to show that no
 * temporary file stayed. The environment, the umask and the assert handler belong to the whole
 * process, so each test that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ekassert.h"
#include "ekfile.h"
#include "ekutility.h"
#include "stringparts.h"
#include "tempappdata.h"
#include "testfiles.h"

using CommonTestSupport::Parts;
using EKC::EKFile;
using EKC::EKString;
using EKC::EKStrings;
using EKC::EKUtility;

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv
{
public:
    // A null value clears the variable, while "" sets it to an empty text; the path tests use
    // both. The old value is copied before the change because the pointer from getenv may not
    // survive setenv.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one that was set but empty, since m_old is empty in
        // both cases and the destructor has to treat them differently.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects for the same variable may be nested. They are destroyed in reverse order, so the
    // inner one brings back the outer one's value before the outer one restores the original.
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Gives the expected answer independently of EKFile: dladdr names the loaded library that holds
// the code of GetAppPath, and the part up to and including the last slash is its folder. The
// result is empty when the lookup fails, and also when the name has no slash, because npos + 1 is
// 0.
std::string LibraryFolderOfCommon()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&EKFile::GetAppPath), &info) || !info.dli_fname)
        return std::string();
    // With a null buffer realpath allocates the result, which the caller must free. It gives null
    // on failure; then the unresolved name is used, and free does nothing.
    char* real = realpath(info.dli_fname, nullptr);
    std::string path = real ? real : info.dli_fname;
    free(real);
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

TEST(EKFilePathsTest, AppDataFolderFollowsTheEnvironment)
{
    // The slash at the end is there to be dropped: the expected folder below is /tmp/xdg.
    ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg/");
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv appData("APPDATA", "/tmp/x");
        EXPECT_STREQ("/tmp/x", EKFile::GetSystemAppDataPath().Cstr());
    }
    {
        ScopedEnv appData("APPDATA", nullptr);
        EXPECT_STREQ("/tmp/xdg", EKFile::GetSystemAppDataPath().Cstr());
        // An empty XDG_DATA_HOME counts as unset, so the folder falls back to the one below HOME.
        // APPDATA is still cleared in this block; otherwise it would win.
        ScopedEnv noXdg("XDG_DATA_HOME", "");
        EXPECT_STREQ("/home/u/.local/share", EKFile::GetSystemAppDataPath().Cstr());
    }
}

TEST(EKFilePathsTest, HashKeyAndKmzTempFolder)
{
    ScopedEnv appData("APPDATA", "/tmp/x");
    // The exact digits are pinned because the key becomes a folder name below: a changed hash
    // would look for the same file's data in another folder.
    EXPECT_STREQ("e71fa2190541574b", EKUtility::GetValidHashKey("abc").Cstr());
    EXPECT_STREQ("cbf29ce484222325", EKUtility::GetValidHashKey("").Cstr());
    // The key is made from the whole path, so files of the same name in different folders get
    // separate temporary folders. The last part drops one extension only, turning a.b.kmz into
    // a.b.
    const EKString key = EKUtility::GetValidHashKey("/d/a.b.kmz");
    EXPECT_EQ(16, key.GetLength());
    EXPECT_STREQ(("/tmp/x/Orvanta/Temp/KMZ/" + key + "/a.b").Cstr(),
                 EKUtility::GetKMZFileTempDir("/d/a.b.kmz").Cstr());
}

TEST(EKFilePathsTest, ModuleFolderIsWhereCommonIsLoaded)
{
    const std::string folder = LibraryFolderOfCommon();
    ASSERT_FALSE(folder.empty());
    // The module name is matched without regard to case, and the folder ends with a slash.
    EXPECT_EQ(folder, EKFile::GetModulePath("Common").Str());
    EXPECT_EQ(folder, EKFile::GetModulePath("COMMON").Str());
    // Unknown modules fall back to the program folder.
    EXPECT_EQ(EKFile::GetAppPath().Str(), EKFile::GetModulePath("NoSuchModule").Str());
    EXPECT_EQ('/', EKFile::GetAppPath().Str().back());

    // Unlike GetModulePath, the handle lookup has no fallback: an unknown name gives null.
    EXPECT_NE(nullptr, EKFile::GetModuleHandleByName("Common"));
    EXPECT_EQ(nullptr, EKFile::GetModuleHandleByName("NoSuchModule"));
}

TEST(EKFilePathsTest, InitDefaultPathsRecomputesTheFolderStatics)
{
    // The test makes no call of its own to recompute the folders, so creating this object must be
    // enough to move the cache and temp statics below its path.
    TestSupport::TempAppData appData;
    const std::string root = appData.Path().toStdString();
    EXPECT_EQ(root + "/Orvanta/Cache/", EKFile::m_strAppCachePath.Str());
    EXPECT_EQ(root + "/Orvanta/Temp/", EKFile::m_strAppTempPath.Str());
    // The data and resource folders belong to the installed library and not to the user, so they
    // stay beside the module wherever the application data folder points.
    EXPECT_EQ(EKFile::GetModulePath("Common").Str(), EKFile::m_strAppDataPath.Str());
    EXPECT_EQ(EKFile::m_strAppDataPath.Str() + "Resource/", EKFile::m_strAppResourcePath.Str());
    EXPECT_EQ(1, EKFile::m_nKMZCopyInfoFileWay);
    EXPECT_FALSE(EKFile::IsLoadCADPoint());
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(EKFile::GetProductVersion().Cstr()).hasMatch());
}

TEST(EKFilePartsTest, SplitsPathsIntoFolderNameTitleAndExtension)
{
    struct Case
    {
        const char* path;
        const char* dir;
        const char* name;
        const char* title;
        const char* ext;
    };
    // Only the last dot of the name starts the extension, which keeps its dot and its case. A dot
    // in a folder name, as in /d.x/readme, does not count, and a path ending in a slash has no
    // name at all. Backslashes come back as slashes.
    const Case cases[] = {
        {"/d/a.b.kmz", "/d/", "a.b.kmz", "a.b", ".kmz"},
        {"a.txt", "", "a.txt", "a", ".txt"},
        {"/d.x/readme", "/d.x/", "readme", "readme", ""},
        {"/d/sub/", "/d/sub/", "", "", ""},
        {"c:\\data\\m.OSGB", "c:/data/", "m.OSGB", "m", ".OSGB"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.dir, EKFile::GetDir(c.path).Cstr()) << c.path;
        EXPECT_STREQ(c.name, EKFile::GetName(c.path).Cstr()) << c.path;
        EXPECT_STREQ(c.title, EKFile::GetTitle(c.path).Cstr()) << c.path;
        EXPECT_STREQ(c.ext, EKFile::GetExt(c.path).Cstr()) << c.path;
    }
    // The new extension may come with or without its dot, is added when the path has none, and
    // removes the old one together with its dot when empty.
    EXPECT_STREQ("/d/a.dat", EKFile::ChangeExt("/d/a.zop", "dat").Cstr());
    EXPECT_STREQ("/d/a.zop", EKFile::ChangeExt("/d/a.osgb", ".zop").Cstr());
    EXPECT_STREQ("/d/a.xml", EKFile::ChangeExt("/d/a", "xml").Cstr());
    EXPECT_STREQ("/d/a", EKFile::ChangeExt("/d/a.xml", "").Cstr());
}

TEST(EKFilePartsTest, ResolvesAbsoluteAndRelativePaths)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* absolute;
    };
    // The base is a folder with or without its last slash: from /data/model, ".." removes model
    // and leaves /data/tex/a.png. Climbing stops at the root, the drive or the host, so "/" with
    // ../../a gives /a. An absolute path or URL ignores the base, and an empty base leaves the
    // path as it is.
    const Case cases[] = {
        {"/data/model/", "tex/a.png", "/data/model/tex/a.png"},
        {"/data/model", "../tex/./a.png", "/data/tex/a.png"},
        {"/data/model/", "/abs/b.png", "/abs/b.png"},
        {"d:/data/files/", "../../x.png", "d:/x.png"},
        {"http://host/tiles/", "../0/1.png", "http://host/0/1.png"},
        {"/data", "http://host/a.png", "http://host/a.png"},
        {"/", "../../a", "/a"},
        {"", "rel/a", "rel/a"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.absolute, EKFile::GetAbsolutePath(c.base, c.path).Cstr()) << c.base << " + " << c.path;
    EXPECT_STREQ("http://host/a/b.zop", EKFile::GetFttpAbsolutePath("http://host/a/", "b.zop").Cstr());

    struct RelCase
    {
        const char* base;
        const char* path;
        // False means that the path names a folder; its result then ends with a slash, unless it
        // is empty because both folders are the same.
        bool isFile;
        const char* relative;
    };
    // A base that names a file counts as its folder, so from /out/index.xml the path
    // /out/n/data.bin becomes n/data.bin. When the two share no root, as with /data/ and c:/, no
    // relative form exists and the path comes back whole.
    const RelCase rel[] = {
        {"/out/", "/out/Data/t/t.zob", true, "Data/t/t.zob"},
        {"/out", "/out/Data/t/t.zob", true, "Data/t/t.zob"},
        {"/out/index.xml", "/out/n/data.bin", true, "n/data.bin"},
        {"/out/a/", "/out/b/c.png", true, "../b/c.png"},
        {"/src/L1/", "/src/L2/sub", false, "../L2/sub/"},
        {"/src/", "/src/", false, ""},
        {"d:/data/", "d:/data/files/x.png", true, "files/x.png"},
        {"/data/", "c:/other/x.png", true, "c:/other/x.png"},
    };
    for (const RelCase& c : rel)
        EXPECT_STREQ(c.relative, EKFile::GetRelativePath(c.base, c.path, c.isFile).Cstr()) << c.base << " -> " << c.path;

    // The result is the deepest folder common to both files: the root when nothing else is shared,
    // and empty when even the roots differ.
    EXPECT_STREQ("/m/a/", EKFile::GetSamePreDir("/m/a/b/model.obj", "/m/a/tex/t.png").Cstr());
    EXPECT_STREQ("/", EKFile::GetSamePreDir("/m/model.obj", "/n/t.png").Cstr());
    EXPECT_STREQ("", EKFile::GetSamePreDir("/m/model.obj", "c:/t.png").Cstr());
    // The double slash shrinks to one, the backslash becomes a slash, and b/.. cancels out, which
    // leaves /a/c.png.
    EXPECT_STREQ("/a/c.png", EKFile::PreDealPath("/a//b/..\\c.png", 0).Cstr());
}

TEST(EKFileSystemTest, FoldersAreMadeListedSortedAndRemoved)
{
    TestSupport::TempAppData appData;
    const EKString root = EKString(appData.Path().toStdString()) + "/t";
    // The root folder does not exist yet either, so MkDir has to create all missing parents on the
    // way.
    ASSERT_TRUE(EKFile::MkDir(root + "/x/y/z"));
    ASSERT_TRUE(EKFile::MkDirEx(root + "/x/y/z")); // already there
    ASSERT_TRUE(TestSupport::MakeTree(QString::fromStdString(root.Str()),
                                      {{"b.osgb", "1"}, {"a.osg", "22"}, {"C.txt", "333"}, {"sub/", ""}}));

    // The last argument selects what is listed: 0 files and folders, 1 files, 2 folders. Names
    // come without their path and without the contents of subfolders, sorted with capitals first,
    // so C.txt stands before a.osg.
    EXPECT_EQ((std::vector<std::string>{"C.txt", "a.osg", "b.osgb", "sub", "x"}),
              Parts(EKFile::ListFiles(root, "*", 0)));
    EXPECT_EQ((std::vector<std::string>{"C.txt", "a.osg", "b.osgb"}), Parts(EKFile::ListFiles(root, "*.*", 1)));
    EXPECT_EQ((std::vector<std::string>{"sub", "x"}), Parts(EKFile::ListFiles(root, "*", 2)));
    EKStrings names;
    EXPECT_EQ(1, EKFile::ListFiles(names, root, "*.osgb", 0));
    // FindFileExtPaths returns full paths, and the slash at the end of the folder must not appear
    // twice in them. The pattern takes both .osg and .osgb.
    EXPECT_EQ((std::vector<std::string>{(root + "/a.osg").Str(), (root + "/b.osgb").Str()}),
              Parts(EKFile::FindFileExtPaths(root + "/", "*.osg*")));
    EXPECT_EQ(0, EKFile::ListFiles(names, root + "/missing", "*", 0));

    EKFile::EKFileStatus status;
    ASSERT_TRUE(EKFile::GetStatus(root + "/C.txt", status));
    EXPECT_EQ(3u, status.m_size);
    EXPECT_FALSE(status.m_bDirectory);
    EXPECT_FALSE(EKFile::GetStatus(root + "/missing", status));

    EXPECT_FALSE(EKFile::Delete(root + "/sub")); // never a folder
    EXPECT_TRUE(EKFile::Delete(root + "/C.txt"));
    EXPECT_FALSE(EKFile::IsExist(root + "/C.txt"));

    // RecurseDelete empties the folder and keeps the folder itself, whereas RmDir below removes
    // the root together with the files and folders still in it.
    EXPECT_TRUE(EKFile::RecurseDelete(root + "/x"));
    EXPECT_TRUE(EKFile::IsExist(root + "/x"));
    EXPECT_EQ(0, EKFile::ListFiles(names, root + "/x", "*", 0));
    EXPECT_TRUE(EKFile::RmDir(root));
    EXPECT_FALSE(EKFile::IsExist(root));
    // The folder is already gone, and removing a missing one reports failure.
    EXPECT_FALSE(EKFile::RmDir(root));
}

TEST(EKFileSystemTest, CopyHonoursTheOverwriteFlag)
{
    TestSupport::TempAppData appData;
    const QString root = appData.Path();
    ASSERT_TRUE(TestSupport::WriteFile(root + "/src.bin", "new"));
    ASSERT_TRUE(TestSupport::WriteFile(root + "/dst.bin", "old"));
    const EKString src = EKString(root.toStdString()) + "/src.bin";
    const EKString dst = EKString(root.toStdString()) + "/dst.bin";

    EXPECT_FALSE(EKFile::Copy(src, dst, false));
    EXPECT_EQ(QByteArray("old"), TestSupport::ReadFile(root + "/dst.bin"));
    EXPECT_TRUE(EKFile::Copy(src, dst, true));
    EXPECT_EQ(QByteArray("new"), TestSupport::ReadFile(root + "/dst.bin"));
    // A missing source must fail before the target is touched, even when overwriting is allowed.
    EXPECT_FALSE(EKFile::Copy(EKString(root.toStdString()) + "/missing", dst, true));
    EXPECT_EQ(QByteArray("new"), TestSupport::ReadFile(root + "/dst.bin"));
    // No temporary file is left behind.
    EXPECT_EQ(QStringList({"dst.bin", "src.bin"}), QDir(root).entryList(QDir::Files, QDir::Name));
}

TEST(EKFileLogTest, ConcurrentLinesStayWhole)
{
    TestSupport::TempAppData appData;
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                EKFile::WriteLogInfo("thread %d line %d end\n", t, i);
        });
    // Joining first makes sure that all lines have been written before the log is read.
    for (std::thread& th : threads)
        th.join();

    const QByteArray log = TestSupport::ReadFile(appData.Path() + "/Orvanta/LogFile/Engine.log");
    const QList<QByteArray> lines = log.split('\n');
    // Splitting at the 8000 line ends gives 8001 parts.
    ASSERT_EQ(kThreads * kLines + 1, lines.size()); // the last split part is empty
    EXPECT_TRUE(lines.last().isEmpty());
    // The pattern is anchored at both ends, so a line with a piece of another one inside it does
    // not match. One digit is enough for the thread, as they are numbered 0 to 7.
    const QRegularExpression shape(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] thread (\d) line (\d+) end$)");
    std::vector<int> perThread(kThreads, 0);
    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        const QRegularExpressionMatch m = shape.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        ++perThread[(size_t)m.captured(1).toInt()];
    }
    // The total alone would miss a line lost by one thread and doubled by another.
    for (int count : perThread)
        EXPECT_EQ(kLines, count);
}

namespace {
// The handler is a plain function without a context argument, so it has to count in a global,
// which the test sets back to zero before use.
int g_reports = 0;
void CountReport(const char*, const char*, int)
{
    ++g_reports;
}
} // namespace

TEST(EKFileLogTest, AssertReportsToTheHandlerOrTheLogAndReturns)
{
    TestSupport::TempAppData appData;
    g_reports = 0;
    // The previous handler is kept and put back further down, so that tests running later in this
    // process report as before.
    EKC::EKAssertHandler previous = EKC::SetAssertHandler(CountReport);
    EKC::ekassert("n>=0", "engine/x.cpp", 12);
    EXPECT_EQ(1, g_reports);
    // Setting a handler returns the one it replaces. With null set, the next report goes to the
    // engine log.
    EXPECT_EQ(CountReport, EKC::SetAssertHandler(nullptr));

    EKC::ekassert("n>=0", "engine/x.cpp", 12);
    EKC::SetAssertHandler(previous);
    const QByteArray log = TestSupport::ReadFile(appData.Path() + "/Orvanta/LogFile/Engine.log");
    EXPECT_TRUE(log.contains("n>=0")) << log.toStdString();
    EXPECT_TRUE(log.contains("engine/x.cpp")) << log.toStdString();
    // Exactly one line shows that the first report went to the handler alone and the second was
    // written once.
    EXPECT_EQ(1, log.count('\n'));
}

TEST(EKFileContentsTest, WriteReplacingAndReadAllKeepEveryByteAndLeaveNoTemporaryFile)
{
    QTemporaryDir dir;
    const EKC::EKString path((dir.path() + "/data.bin").toStdString());
    const std::string first("old", 3);
    // A zero byte, a byte outside ASCII and a line end would each expose code that handles the
    // data as text.
    const std::string second("a\0b\xff\n", 5);
    ASSERT_TRUE(EKC::EKFile::WriteReplacing(path, first.data(), first.size()));
    ASSERT_TRUE(EKC::EKFile::WriteReplacing(path, second.data(), second.size()));
    std::string text;
    ASSERT_TRUE(EKC::EKFile::ReadAll(path, text));
    EXPECT_EQ(text, second);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(EKC::EKFile::ReadAll(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.bin"});

    // The parent folders are missing, and writing must not create them.
    const EKC::EKString missing((dir.path() + "/no/such/folder/x.bin").toStdString());
    EXPECT_FALSE(EKC::EKFile::WriteReplacing(missing, first.data(), first.size()));
    // The string still holds the bytes read above; a failed read has to clear it so that old data
    // is not taken for the file's.
    EXPECT_FALSE(EKC::EKFile::ReadAll(missing, text));
    EXPECT_TRUE(text.empty());
}

TEST(EKFileContentsTest, DisposableWritesReplaceWholeFilesOnly)
{
    QTemporaryDir dir;
    const EKC::EKString path((dir.path() + "/tile.png").toStdString());
    const std::string first("old", 3);
    const std::string second("a\0b\xff\n", 5);
    ASSERT_TRUE(EKC::EKFile::WriteDisposable(path, first.data(), first.size()));
    ASSERT_TRUE(EKC::EKFile::WriteDisposable(path, second.data(), second.size()));
    std::string text;
    ASSERT_TRUE(EKC::EKFile::ReadAll(path, text));
    EXPECT_EQ(text, second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tile.png"});
    // A name taken by a folder keeps the folder and leaves no temporary file.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/inner"));
    EXPECT_FALSE(EKC::EKFile::WriteDisposable((dir.path() + "/taken").toStdString(), first.data(), first.size()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tile.png"});
}

TEST(EKFileContentsTest, ACommitOverAFolderFailsAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/inner"));
    const EKC::EKString target((dir.path() + "/taken").toStdString());
    // CommitReplacing works on a file that the caller has already written, under the name that
    // TemporaryPathFor gives for the target.
    const EKC::EKString temp = EKC::EKFile::TemporaryPathFor(target);
    ASSERT_TRUE(TestSupport::WriteFile(QString::fromStdString(temp.Str()), "new"));

    // The temporary file is removed on failure too, so the caller has nothing to clean up after a
    // failed commit.
    EXPECT_FALSE(EKC::EKFile::CommitReplacing(temp, target));
    EXPECT_FALSE(EKC::EKFile::WriteReplacing(target, "new", 3));
    // Hidden files are listed as well, since a temporary name may start with a dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(target.Str())).isDir());
}

TEST(EKFileContentsTest, ReplacedFilesKeepTheirPermissionBitsAndNewFilesGetTheDefault)
{
    QTemporaryDir dir;
    // The umask can be read only by setting it, so the old value is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const std::string bytes("new text");
    struct Case
    {
        const char* name;
        int oldMode; // -1: no file there yet
        bool copy;   // through EKFile::Copy instead of WriteReplacing
        mode_t expected;
    };
    // An existing target decides the bits, even for Copy: the source is 0644, but the private
    // target stays 0600. The 0400 file can be replaced because a new file takes its place, and it
    // is read-only again afterwards. A new file gets 0666 without the umask bits, for example 0644
    // with a mask of 022.
    const Case cases[] = {
        {"private.txt", 0600, false, 0600},
        {"shared.txt", 0644, false, 0644},
        {"readonly.txt", 0400, false, 0400},
        {"fresh.txt", -1, false, mode_t(0666 & ~mask)},
        {"copied-private.txt", 0600, true, 0600},
    };
    const std::string source = (dir.path() + "/source.bin").toStdString();
    ASSERT_TRUE(EKFile::WriteReplacing(EKString(source), bytes.data(), bytes.size()));
    ASSERT_EQ(0, ::chmod(source.c_str(), 0644));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() + "/" + c.name).toStdString();
        if (c.oldMode >= 0)
        {
            ASSERT_TRUE(EKFile::WriteReplacing(EKString(path), "old", 3));
            ASSERT_EQ(0, ::chmod(path.c_str(), mode_t(c.oldMode)));
        }
        if (c.copy)
            ASSERT_TRUE(EKFile::Copy(EKString(source), EKString(path), true));
        else
            ASSERT_TRUE(EKFile::WriteReplacing(EKString(path), bytes.data(), bytes.size()));
        struct stat st;
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        // st_mode also holds the file type, which the mask removes before the comparison.
        EXPECT_EQ(c.expected, st.st_mode & 07777);
        std::string text;
        ASSERT_TRUE(EKFile::ReadAll(EKString(path), text));
        EXPECT_EQ(bytes, text);
    }
    // The folder must hold the source and one file for each case, nothing else. The list is sorted
    // because the folder is listed by name.
    QStringList expected{"source.bin"};
    for (const Case& c : cases)
        expected << c.name;
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

TEST(EKFileContentsTest, SaveFolderMovesItsFilesOnCommitAndLeavesNothingOtherwise)
{
    TestSupport::TempAppData appData;
    const QString root = appData.Path() + "/out";
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(TestSupport::WriteFile(root + "/roads.shp", "old"));
    ASSERT_TRUE(TestSupport::WriteFile(root + "/keep.txt", "k"));
    const EKString target = EKString(root.toStdString()) + "/roads.shp";
    // Fills a save folder as a writer of a multi-file dataset would. A failing ASSERT leaves only
    // this lambda, not the test that calls it.
    const auto writeDataset = [](const EKFile::SaveFolder& folder) {
        ASSERT_TRUE(folder.IsValid());
        EXPECT_EQ(folder.GetFolder() + "roads.shp", folder.GetPath());
        const QString inside = QString::fromStdString(folder.GetFolder().Str());
        // The save folder's name starts with a dot, so the listings below have to ask for hidden
        // entries to notice one left behind.
        ASSERT_TRUE(inside.contains("/.orvanta-save-"));
        ASSERT_TRUE(TestSupport::WriteFile(inside + "roads.shp", "new"));
        // This name was not given to SaveFolder. Commit has to move all files it finds in the
        // folder, not just the target.
        ASSERT_TRUE(TestSupport::WriteFile(inside + "roads_Polygon.shp", "poly"));
    };

    {
        // Going out of scope without Commit discards the folder and both files, and the old
        // roads.shp stays.
        EKFile::SaveFolder folder(target);
        writeDataset(folder);
    }
    EXPECT_EQ(QStringList({"keep.txt", "roads.shp"}),
              QDir(root).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name));
    EXPECT_EQ(QByteArray("old"), TestSupport::ReadFile(root + "/roads.shp"));

    {
        EKFile::SaveFolder folder(target);
        writeDataset(folder);
        // A commit works once. After it the object is no longer valid, and a second call fails
        // without undoing the first.
        EXPECT_TRUE(folder.Commit());
        EXPECT_FALSE(folder.IsValid());
        EXPECT_FALSE(folder.Commit());
    }
    EXPECT_EQ(QStringList({"keep.txt", "roads.shp", "roads_Polygon.shp"}),
              QDir(root).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name));
    EXPECT_EQ(QByteArray("new"), TestSupport::ReadFile(root + "/roads.shp"));

    // Nothing written is nothing to commit; a missing target folder is no save folder.
    {
        EKFile::SaveFolder folder(target);
        EXPECT_FALSE(folder.Commit());
    }
    // The three entries are keep.txt and the two committed files, so the empty save folder has
    // been removed as well.
    EXPECT_EQ(3, QDir(root).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size());
    EKFile::SaveFolder missing(EKString(root.toStdString()) + "/no/such/roads.shp");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(missing.GetPath().IsEmpty());
    EXPECT_FALSE(missing.Commit());
}
