/*
 * Handles paths as text, finds folders and loaded libraries, and reads, lists, copies and replaces
 * files through POSIX calls and std::filesystem. Path resolution goes through Split and Join,
 * which turn a string into a root and folded components and back without touching the disk. Files
 * are replaced by finishing a temporary sibling and renaming it over the target, so a reader finds
 * either the old content or the new. The folder strings are filled while the library loads and
 * have no lock, whereas the log and the default relative folder are guarded by mutexes.
 */
#include "ekfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace EKC {

// These strings must stay above g_pathsReady: statics of one source file are initialised in order,
// and its initialiser assigns to them.
EKString EKFile::m_strAppDataPath;
EKString EKFile::m_strAppCachePath;
EKString EKFile::m_strAppTempPath;
EKString EKFile::m_strAppResourcePath;
int EKFile::m_nKMZCopyInfoFileWay = 1;

namespace {

std::atomic<bool> g_bLoadCADPoint{false};
// Guards g_strDefaultRelativeDir; the getter builds its answer while holding the lock.
std::mutex g_relativeDirMutex;
std::string g_strDefaultRelativeDir;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string Slashed(const std::string& path)
{
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string EnvValue(const char* name)
{
    // A variable set to nothing counts as unset, so callers move on to their next choice.
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

std::string StripTrailingSlashes(std::string s)
{
    // The size test keeps a lone "/" intact.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// A path split into its root ("", "/", "d:/" or "scheme://host/") and its folded components.
struct SplitPath
{
    std::string root;
    std::vector<std::string> parts;
    // Kept apart because empty components are dropped, so Join could not otherwise tell "a/b/"
    // from "a/b".
    bool trailingSlash = false;
};

// Folding is done on the text alone: "link/.." vanishes even when link is a symbolic link that
// leads elsewhere.
SplitPath Split(const std::string& input)
{
    SplitPath sp;
    std::string s = Slashed(input);
    size_t pos = 0;
    const size_t scheme = s.find("://");
    bool isUrl = scheme != std::string::npos && scheme > 0 && std::isalpha((unsigned char)s[0]);
    for (size_t i = 0; isUrl && i < scheme; ++i)
        if (!std::isalnum((unsigned char)s[i]) && s[i] != '+' && s[i] != '-' && s[i] != '.')
            isUrl = false;
    if (isUrl)
    {
        const size_t hostEnd = s.find('/', scheme + 3);
        sp.root = (hostEnd == std::string::npos ? s : s.substr(0, hostEnd)) + "/";
        pos = hostEnd == std::string::npos ? s.size() : hostEnd + 1;
    }
    else if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':' &&
             (s.size() == 2 || s[2] == '/'))
    {
        // "d:" and "d:/" both get the root "d:/", while "d:x" fails the test above and stays a
        // relative name.
        sp.root = s.substr(0, 2) + "/";
        pos = std::min(s.size(), (size_t)3);
    }
    else if (!s.empty() && s[0] == '/')
    {
        sp.root = "/";
        pos = 1;
    }
    // The slash that closes the root is not counted, so "/" alone has no trailing slash.
    sp.trailingSlash = s.size() > pos && s.back() == '/';
    while (pos < s.size())
    {
        size_t end = s.find('/', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string part = s.substr(pos, end - pos);
        if (part.empty() || part == ".")
        {
            // nothing
        }
        else if (part == "..")
        {
            // A relative path keeps the ".." it cannot resolve: in "a/../../b" the first one
            // removes "a", the second is stored, and the result is "../b".
            if (!sp.parts.empty() && sp.parts.back() != "..")
                sp.parts.pop_back();
            else if (sp.root.empty())
                sp.parts.push_back(part);
            // ".." above a root stays at the root.
        }
        else
        {
            sp.parts.push_back(part);
        }
        pos = end + 1;
    }
    return sp;
}

std::string Join(const SplitPath& sp)
{
    std::string out = sp.root;
    for (size_t i = 0; i < sp.parts.size(); ++i)
    {
        if (i)
            out += '/';
        out += sp.parts[i];
    }
    // A relative path folded to nothing, such as "a/../", must stay empty; a slash here would turn
    // it into the file-system root.
    if (sp.trailingSlash && !sp.parts.empty())
        out += '/';
    return out;
}

std::string Tidy(const std::string& path)
{
    return Join(Split(path));
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Taken literally by fnmatch, "*.*" would demand a dot and miss names such as "README".
std::string NameMatchPattern(const std::string& pattern)
{
    // "*.*" means every entry, as it always has for these callers.
    if (pattern.empty() || pattern == "*.*")
        return "*";
    return pattern;
}

// Sorted entry names of folder matching pattern; type 0 all, 1 files, 2 folders.
std::vector<std::string> ListEntries(const std::string& folder, const std::string& pattern, int type)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty list, which callers cannot tell
    // from an empty folder. The iterator itself leaves out "." and "..".
    fs::directory_iterator it(folder.empty() ? std::string(".") : Slashed(folder), ec);
    if (ec)
        return names;
    const std::string pat = NameMatchPattern(pattern);
    // An error part way ends the listing with the names gathered so far.
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        // With flags 0 the match is case-sensitive and "*" also accepts a leading dot, so hidden
        // entries are listed.
        if (fnmatch(pat.c_str(), name.c_str(), 0) != 0)
            continue;
        std::error_code dirEc;
        // Links are followed, and an entry that cannot be examined counts as no folder, so a
        // dangling link is listed under type 1.
        const bool dir = it->is_directory(dirEc);
        if ((type == 1 && dir) || (type == 2 && !dir))
            continue;
        names.push_back(name);
    }
    // The file system returns entries in no fixed order; this sorts by byte value, capitals before
    // small letters.
    std::sort(names.begin(), names.end());
    return names;
}

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The file names a module name may have: "Common" -> "libcommon.so" (lower case).
std::string ModuleFileName(const EKString& name)
{
    std::string n = LowerAscii(name.Str());
    // "Common.dll" loses its ending here and becomes "libcommon.so" below; a name that already
    // begins with "lib" gets no second prefix.
    for (const char* ext : {".so", ".dll"})
    {
        const size_t len = std::strlen(ext);
        if (n.size() > len && n.compare(n.size() - len, len, ext) == 0)
            n.resize(n.size() - len);
    }
    if (n.compare(0, 3, "lib") != 0)
        n = "lib" + n;
    return n + ".so";
}

struct ModuleSearch
{
    std::string wanted;
    std::string found;
};

// Callback of dl_iterate_phdr, run for one loaded object at a time; a non-zero answer ends the
// walk, so the first match wins.
int FindModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    // The main program is reported with an empty name and can never be the library looked for.
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    const std::string path = info->dlpi_name;
    const size_t slash = path.rfind('/');
    const std::string base = LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    // Versioned names ("libx.so.1") count as well.
    if (base == search->wanted || base.compare(0, search->wanted.size() + 1, search->wanted + ".") == 0)
    {
        search->found = path;
        return 1;
    }
    return 0;
}

std::string LoadedModuleFile(const EKString& name)
{
    ModuleSearch search;
    search.wanted = ModuleFileName(name);
    dl_iterate_phdr(FindModule, &search);
    return search.found;
}

int64_t Nanoseconds(const struct timespec& ts)
{
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

EKString EKFile::GetSystemAppDataPath()
{
    std::string path = EnvValue("APPDATA");
    // The first variable that is set wins; $HOME is consulted only when neither of the other two
    // gives a folder.
    if (path.empty())
        path = EnvValue("XDG_DATA_HOME");
    if (path.empty())
    {
        std::string home = EnvValue("HOME");
        path = StripTrailingSlashes(home) + "/.local/share";
    }
    return EKString(StripTrailingSlashes(Slashed(path)));
}

EKString EKFile::GetAppPath()
{
    // Worked out once, at the first call, and kept for the life of the process, including the "./"
    // used when the link cannot be read.
    static const std::string appPath = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec)
            return std::string("./");
        return exe.parent_path().string() + "/";
    }();
    return EKString(appPath);
}

EKString EKFile::GetSystemFontPath()
{
    return EKString("/usr/share/fonts");
}

// The handle is borrowed: it stays usable only while another owner keeps the library loaded, and
// callers must not close it.
HINSTANCE EKFile::GetModuleHandleByName(const EKString& name)
{
    const std::string file = LoadedModuleFile(name);
    if (file.empty())
        return nullptr;
    // RTLD_NOLOAD makes dlopen answer null instead of loading the file again if it was unloaded
    // after the search.
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // The library stays loaded by whoever loaded it; keep its reference count as it was.
    if (handle)
        dlclose(handle);
    return handle;
}

EKString EKFile::GetModulePath(const EKString& name)
{
    const std::string file = LoadedModuleFile(name);
    if (file.empty())
        return GetAppPath();
    std::error_code ec;
    // The loader may have recorded a relative path. canonical also resolves links, so the folder
    // is that of the real file; absolute is the fallback when the file can no longer be resolved.
    fs::path full = fs::canonical(file, ec);
    if (ec)
        full = fs::absolute(file, ec);
    return EKString(full.parent_path().string() + "/");
}

EKString EKFile::GetProductVersion()
{
    return EKString(ORV_PRODUCT_VERSION);
}

// The strings are assigned without a lock, so call this again only while no other thread uses
// them. It computes names and creates no folder.
void EKFile::InitDefaultPaths()
{
    const EKString appData = GetSystemAppDataPath();
    m_strAppDataPath = GetModulePath("Common");
    m_strAppCachePath = appData + "/Orvanta/Cache/";
    m_strAppTempPath = appData + "/Orvanta/Temp/";
    // Built from m_strAppDataPath, so it has to follow that assignment.
    m_strAppResourcePath = m_strAppDataPath + "Resource/";
}

namespace {
// The folder statics are ready as soon as the library is loaded.
const bool g_pathsReady = (EKFile::InitDefaultPaths(), true);
} // namespace

void EKFile::WriteLogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = EKString().FormatV(format, args).Str();
    va_end(args);
    // Line ends supplied by the caller are dropped, so an entry closes with a single one whether
    // or not the format had its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    // localtime_r fills a local struct, whereas localtime would share one buffer between threads.
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d.%03d [%ld] ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  (int)(now.tv_nsec / 1000000), (long)syscall(SYS_gettid));
    const std::string line = stamp + text + "\n";

    static std::mutex logMutex;
    // Formatting is finished before the lock is taken, so threads wait only for the file work. The
    // lock covers this process; append mode makes writes from others land at the end too.
    std::lock_guard<std::mutex> lock(logMutex);
    const EKString folder = GetSystemAppDataPath() + "/Orvanta/LogFile/";
    MkDir(folder);
    // Opening the file anew for each entry recreates a deleted log. If it cannot be opened the
    // entry is dropped, apart from the stderr copy.
    if (FILE* f = std::fopen((folder + "Engine.log").Cstr(), "a"))
    {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
    if (EnvValue("ORVANTA_ENGINE_LOG_STDERR") == "1")
        std::fputs(line.c_str(), stderr);
}

EKString EKFile::GetDir(const EKString& path)
{
    const std::string& s = path.Str();
    // i stands one past the character examined, which lets the unsigned counter stop at 0 and
    // makes substr(0, i) include the separator.
    for (size_t i = s.size(); i > 0; --i)
        if (IsSeparator(s[i - 1]))
            return EKString(Slashed(s.substr(0, i)));
    return EKString();
}

EKString EKFile::GetName(const EKString& path)
{
    const std::string& s = path.Str();
    // A path that ends in a separator gives "", and one without a separator comes back whole.
    for (size_t i = s.size(); i > 0; --i)
        if (IsSeparator(s[i - 1]))
            return EKString(s.substr(i));
    return path;
}

EKString EKFile::GetTitle(const EKString& path)
{
    const EKString name = GetName(path);
    const EKString ext = GetExt(name);
    return name.Left(name.GetLength() - ext.GetLength());
}

EKString EKFile::GetExt(const EKString& path)
{
    const EKString name = GetName(path);
    // Without this test ".." would yield the extension ".". A name like ".profile" does count as
    // extension throughout, so its title is empty.
    if (name == "." || name == "..")
        return EKString();
    const EKint dot = name.ReverseFind('.');
    return dot < 0 ? EKString() : name.Mid(dot);
}

EKString EKFile::ChangeExt(const EKString& path, const EKString& ext)
{
    const EKString oldExt = GetExt(path);
    // Cut by length from the original text, so the separators in the folder part stay as they were
    // given.
    EKString out = path.Left(path.GetLength() - oldExt.GetLength());
    EKString newExt = ext;
    if (newExt.GetAt(0) == '.')
        newExt = newExt.Mid(1);
    if (!newExt.IsEmpty())
        out += "." + newExt;
    return out;
}

EKString EKFile::GetAbsolutePath(const EKString& base, const EKString& path)
{
    const SplitPath sp = Split(path.Str());
    if (!sp.root.empty() || base.IsEmpty())
        return EKString(Join(sp));
    // Joining an empty path would add a slash to base: "x" would come back as "x/".
    if (path.IsEmpty())
        return EKString(Tidy(base.Str()));
    return EKString(Tidy(base.Str() + "/" + path.Str()));
}

EKString EKFile::GetFttpAbsolutePath(const EKString& base, const EKString& path)
{
    return GetAbsolutePath(base, path);
}

EKString EKFile::GetRelativePath(const EKString& base, const EKString& path, bool isFile)
{
    std::string baseFolder = Slashed(base.Str());
    // The tests run from cheap to costly, and the disk is asked only when the text ends without a
    // slash. A folder named "v1.2" that does not exist yet is taken for a file, so pass it with a
    // trailing "/".
    const bool baseIsFolder = baseFolder.empty() || baseFolder.back() == '/' || IsDirectory(baseFolder) ||
                              GetExt(base).IsEmpty();
    if (!baseIsFolder)
        baseFolder = GetDir(base).Str();
    const SplitPath from = Split(baseFolder);
    const SplitPath to = Split(path.Str());
    if (from.root != to.root)
        return EKString(Join(to));

    // From "/a/b/" to "/a/c/d.txt" one component is shared; the one left in the base gives "../",
    // and the answer is "../c/d.txt".
    size_t common = 0;
    while (common < from.parts.size() && common < to.parts.size() && from.parts[common] == to.parts[common])
        ++common;
    std::string out;
    for (size_t i = common; i < from.parts.size(); ++i)
        out += "../";
    for (size_t i = common; i < to.parts.size(); ++i)
    {
        out += to.parts[i];
        if (i + 1 < to.parts.size())
            out += '/';
    }
    if (!isFile && !out.empty() && out.back() != '/')
        out += '/';
    return EKString(out);
}

EKString EKFile::GetSamePreDir(const EKString& path1, const EKString& path2)
{
    const SplitPath a = Split(GetDir(path1).Str());
    const SplitPath b = Split(GetDir(path2).Str());
    if (a.root != b.root)
        return EKString();
    SplitPath common;
    common.root = a.root;
    // Whole components are compared, so "/ab/x" and "/ac/y" share "/" and not "/a".
    for (size_t i = 0; i < a.parts.size() && i < b.parts.size() && a.parts[i] == b.parts[i]; ++i)
        common.parts.push_back(a.parts[i]);
    if (common.root.empty() && common.parts.empty())
        return EKString();
    common.trailingSlash = true;
    return EKString(Join(common));
}

EKString EKFile::PreDealPath(const EKString& path, int flag)
{
    if (flag == 1 && Split(path.Str()).root.empty())
    {
        std::error_code ec;
        // If the current folder cannot be read, the path falls through and comes back tidied but
        // still relative.
        const std::string cwd = fs::current_path(ec).string();
        if (!ec)
            return EKString(Tidy(cwd + "/" + path.Str()));
    }
    return EKString(Tidy(path.Str()));
}

bool EKFile::IsExist(const EKString& path)
{
    // stat follows links, so a link whose target is gone does not exist here.
    struct stat st;
    return !path.IsEmpty() && ::stat(Slashed(path.Str()).c_str(), &st) == 0;
}

bool EKFile::MkDir(const EKString& path)
{
    if (path.IsEmpty())
        return false;
    const std::string folder = Slashed(path.Str());
    std::error_code ec;
    // The error code is not consulted: what counts is that the folder is there afterwards, even if
    // another process made it meanwhile.
    fs::create_directories(folder, ec);
    return IsDirectory(folder);
}

bool EKFile::RmDir(const EKString& path)
{
    const std::string folder = Slashed(path.Str());
    if (path.IsEmpty() || !IsDirectory(folder))
        return false;
    std::error_code ec;
    fs::remove_all(folder, ec);
    return !ec && !IsExist(path);
}

bool EKFile::RecurseDelete(const EKString& path)
{
    const std::string folder = Slashed(path.Str());
    if (path.IsEmpty() || !IsDirectory(folder))
        return false;
    bool ok = true;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code rmEc;
        // A link inside the folder is removed as a link; what it points to is left alone. An entry
        // that fails does not stop the others, but turns the answer false.
        fs::remove_all(it->path(), rmEc);
        ok = ok && !rmEc;
    }
    return ok && !ec;
}

bool EKFile::Delete(const EKString& path)
{
    const std::string file = Slashed(path.Str());
    // The test follows links, so a link to a folder is refused, while unlink on a link to a file
    // removes just the link.
    if (path.IsEmpty() || IsDirectory(file))
        return false;
    return ::unlink(file.c_str()) == 0;
}

bool EKFile::Copy(const EKString& source, const EKString& target, bool overwrite)
{
    const std::string from = Slashed(source.Str());
    const std::string to = Slashed(target.Str());
    if (source.IsEmpty() || target.IsEmpty() || IsDirectory(from) || IsDirectory(to))
        return false;
    if (!overwrite && IsExist(target))
        return false;
    std::error_code ec;
    // When both names lead to one file there is nothing to copy; going on would replace a link at
    // the target with a separate file.
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec))
        return true;
    // The temporary file lies in the target's folder, which keeps the final rename within one
    // folder.
    const EKString temp = TemporaryPathFor(EKString(to));
    fs::copy_file(from, temp.Str(), ec);
    if (ec)
    {
        std::error_code ignored;
        fs::remove(temp.Str(), ignored);
        return false;
    }
    return CommitReplacing(temp, EKString(to));
}

bool EKFile::GetStatus(const EKString& path, EKFileStatus& status)
{
    struct stat st;
    // On failure status is left untouched, so callers must check the answer before using it.
    if (path.IsEmpty() || ::stat(Slashed(path.Str()).c_str(), &st) != 0)
        return false;
    status.m_mtime = Nanoseconds(st.st_mtim);
    status.m_atime = Nanoseconds(st.st_atim);
    status.m_ctime = Nanoseconds(st.st_ctim);
    status.m_size = (uint64_t)st.st_size;
    status.m_bDirectory = S_ISDIR(st.st_mode);
    return true;
}

EKStrings EKFile::ListFiles(const EKString& folder, const EKString& pattern, int type)
{
    EKStrings names;
    ListFiles(names, folder, pattern, type);
    return names;
}

EKint EKFile::ListFiles(EKStrings& names, const EKString& folder, const EKString& pattern, int type)
{
    names.RemoveAll();
    for (const std::string& name : ListEntries(folder.Str(), pattern.Str(), type))
        names.Add(EKString(name));
    return names.GetSize();
}

EKStrings EKFile::FindFileExtPaths(const EKString& folder, const EKString& pattern)
{
    EKStrings paths;
    // An empty folder lists the current folder but adds no prefix, so the results are bare names
    // that resolve from there.
    std::string prefix = Slashed(folder.Str());
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    for (const std::string& name : ListEntries(folder.Str(), pattern.Str(), 0))
        paths.Add(EKString(prefix + name));
    return paths;
}

void EKFile::SetLoadCADPoint(bool bLoad)
{
    g_bLoadCADPoint = bLoad;
}

bool EKFile::IsLoadCADPoint()
{
    return g_bLoadCADPoint;
}

EKString EKFile::GetDefaultLinkDataDir()
{
    std::lock_guard<std::mutex> lock(g_relativeDirMutex);
    return EKString(g_strDefaultRelativeDir);
}

void EKFile::SetDefaultRelativeDir(const EKString& folder)
{
    std::lock_guard<std::mutex> lock(g_relativeDirMutex);
    g_strDefaultRelativeDir = folder.Str();
}

namespace {

template <typename Bytes>
bool ReadAllInto(const EKString& path, Bytes& bytes)
{
    // Emptied first, so a file that cannot be opened leaves no old content behind. After a read
    // error the bytes read so far remain, and only the false answer shows it.
    bytes.clear();
    FILE* file = std::fopen(path.Cstr(), "rb");
    if (!file)
        return false;
    char buffer[65536];
    size_t n;
    // Reading until nothing more comes avoids relying on a reported size. fread gives 0 at the end
    // and on error alike, which ferror then tells apart.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

bool EKFile::ReadAll(const EKString& path, std::string& bytes)
{
    return ReadAllInto(path, bytes);
}

bool EKFile::ReadAll(const EKString& path, std::vector<unsigned char>& bytes)
{
    return ReadAllInto(path, bytes);
}

EKString EKFile::TemporaryPathFor(const EKString& path)
{
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates calls: "/d/a.kmz" may become
    // "/d/a.kmz.4711.0.tmp". This makes a name only; no file is created.
    return EKString(path.Str() + "." + std::to_string((long)getpid()) + "." + std::to_string(counter++) + ".tmp");
}

bool EKFile::SyncForReplacing(const EKString& temp, const EKString& path)
{
    const int fd = ::open(temp.Cstr(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An owner-only file stays owner-only once replaced.
    struct stat old;
    // The bits are set before the rename, so the file never appears under its final name with
    // wider ones. The mask 07777 drops the file type. A target that is absent or not a regular
    // file imposes nothing.
    bool ok = (::stat(path.Cstr(), &old) != 0 || !S_ISREG(old.st_mode) || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    return ::close(fd) == 0 && ok;
}

void EKFile::SyncFolderOf(const EKString& path)
{
    // Renames reach the disk with the folder; file systems that cannot sync a folder still
    // hold the complete files.
    const std::string dir = fs::path(path.Str()).parent_path().string();
    // A bare file name has an empty parent, which means the current folder.
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool EKFile::CommitReplacing(const EKString& temp, const EKString& path)
{
    // The content must reach the disk before the rename; in the other order a crash could leave
    // the final name on an incomplete file.
    if (!SyncForReplacing(temp, path) || std::rename(temp.Cstr(), path.Cstr()) != 0)
    {
        ::unlink(temp.Cstr());
        return false;
    }
    // The folder is synced after the rename because it records the new name. Its outcome does not
    // change the answer, as the file is already in place.
    SyncFolderOf(path);
    return true;
}

namespace {

// Writes the bytes to a new file temp; removes it and answers false when any write fails.
bool WriteNewFile(const EKString& temp, const void* data, size_t size)
{
    // O_EXCL refuses a name that already exists, so a leftover file is never written into. Nothing
    // is unlinked when open fails, since such a file is not ours. The mode 0666 is narrowed by the
    // umask.
    const int fd = ::open(temp.Cstr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    bool ok = true;
    size_t done = 0;
    while (ok && done < size)
    {
        // write may take fewer bytes than offered, so the loop resumes at done; an interrupted
        // call is retried, and a result of 0 counts as failure, which keeps the loop from
        // spinning.
        const ssize_t w = ::write(fd, bytes + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += (size_t)w;
    }
    // close can report a delayed write error, so its result counts too.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(temp.Cstr());
    return ok;
}

} // namespace

bool EKFile::WriteReplacing(const EKString& path, const void* data, size_t size)
{
    const EKString temp = TemporaryPathFor(path);
    // Each step removes temp when it fails itself, so nothing is left to clean up here.
    return WriteNewFile(temp, data, size) && CommitReplacing(temp, path);
}

bool EKFile::WriteDisposable(const EKString& path, const void* data, size_t size)
{
    const EKString temp = TemporaryPathFor(path);
    if (!WriteNewFile(temp, data, size))
        return false;
    // As CommitReplacing is bypassed, the permission bits of a replaced file are not carried over
    // either.
    if (std::rename(temp.Cstr(), path.Cstr()) == 0)
        return true;
    ::unlink(temp.Cstr());
    return false;
}

} // namespace EKC
