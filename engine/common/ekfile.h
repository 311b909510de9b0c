// EKFile: path arithmetic, file-system helpers, the engine's well-known folders and its log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ekplatform.h"
#include "ekstring.h"

namespace EKC {

// Static helpers over files and folders; every path uses "/" (a "\" is read as "/" too).
class EKFile
{
public:
    // A temporary sub-folder ".orvanta-save-<pid>-<n>/" in a target's folder in which a
    // multi-file dataset is written under the target's own name, so every file it produces
    // gets its final name. Commit moves them all into the target's folder; destroyed
    // uncommitted, it removes the sub-folder and leaves the target's folder as it was.
    class SaveFolder
    {
    public:
        // Creates the sub-folder; the target's folder must exist (IsValid tells).
        explicit SaveFolder(const EKString& target);
        ~SaveFolder();
        SaveFolder(const SaveFolder&) = delete;
        SaveFolder& operator=(const SaveFolder&) = delete;

        // Whether the sub-folder was made and is not committed yet.
        bool IsValid() const { return !m_strFolder.IsEmpty(); }
        // The sub-folder with its trailing "/" ("" when invalid).
        const EKString& GetFolder() const { return m_strFolder; }
        // Where to write: the target's file name inside the sub-folder ("" when invalid).
        EKString GetPath() const;
        // Renames every entry of the sub-folder over its namesake in the target's folder (files
        // synced first) and removes the sub-folder. False when the sub-folder holds nothing or
        // a rename fails; what was not moved is removed then.
        bool Commit();

    private:
        EKString m_strTarget;
        EKString m_strFolder;
    };

    // What GetStatus reports; the times are nanoseconds since 1970 (modification, access,
    // status change), so two snapshots of an unchanged file compare equal.
    struct EKFileStatus
    {
        int64_t m_mtime = 0;
        int64_t m_atime = 0;
        int64_t m_ctime = 0;
        uint64_t m_size = 0;
        bool m_bDirectory = false;
    };

    // $APPDATA, else $XDG_DATA_HOME, else $HOME/.local/share; no trailing "/".
    static EKString GetSystemAppDataPath();
    // Folder of the running program, with a trailing "/".
    static EKString GetAppPath();
    static EKString GetSystemFontPath();
    // Handle of the loaded lib<name>.so (any case), or null; never loads anything.
    static HINSTANCE GetModuleHandleByName(const EKString& name);
    // Folder of the loaded lib<name>.so (any case) with a trailing "/"; the program folder when
    // no such library is loaded.
    static EKString GetModulePath(const EKString& name);
    static EKString GetProductVersion();

    // Recomputes the folder statics below from the current environment.
    static void InitDefaultPaths();

    // Appends "yyyy-MM-dd hh:mm:ss.zzz [tid] text" to <app data>/Orvanta/LogFile/Engine.log
    // (printf-style); safe from any thread. A copy goes to stderr when
    // ORVANTA_ENGINE_LOG_STDERR=1.
    static void WriteLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Folder part with its trailing "/" ("" when there is none).
    static EKString GetDir(const EKString& path);
    // File name with its extension.
    static EKString GetName(const EKString& path);
    // File name without its last extension ("a.b" for "/d/a.b.kmz").
    static EKString GetTitle(const EKString& path);
    // Last extension with its dot (".kmz"), "" when there is none.
    static EKString GetExt(const EKString& path);
    // Replaces the last extension; ext may come with or without its dot, "" removes it.
    static EKString ChangeExt(const EKString& path, const EKString& ext);

    // path resolved against the folder base ("." and ".." folded); an absolute path, a drive
    // path or a web address is only tidied.
    static EKString GetAbsolutePath(const EKString& base, const EKString& path);
    // The same resolution; the name serves callers that resolve against web addresses.
    static EKString GetFttpAbsolutePath(const EKString& base, const EKString& path);
    // path written relative to base. base is a folder when it ends with "/", is an existing
    // folder or has no extension, else a file whose folder is used. isFile false marks path as
    // a folder: the answer then ends with "/" (unless empty). Paths of different roots come
    // back tidied but unchanged.
    static EKString GetRelativePath(const EKString& base, const EKString& path, bool isFile);
    // Longest common leading folder of two file paths, with its trailing "/" ("" for none).
    static EKString GetSamePreDir(const EKString& path1, const EKString& path2);
    // Tidies separators, "." and ".."; flag 1 also makes the path absolute against the
    // current folder.
    static EKString PreDealPath(const EKString& path, int flag);

    static bool IsExist(const EKString& path);
    // Creates the folder with every missing parent; true when it exists afterwards.
    static bool MkDir(const EKString& path);
    static bool MkDirEx(const EKString& path) { return MkDir(path); }
    // Removes a folder with its content.
    static bool RmDir(const EKString& path);
    // Removes a folder's content and keeps the folder.
    static bool RecurseDelete(const EKString& path);
    // Removes one file (never a folder).
    static bool Delete(const EKString& path);
    // Copies through a temporary file, so a failed copy never leaves a partial target.
    static bool Copy(const EKString& source, const EKString& target, bool overwrite);
    static bool GetStatus(const EKString& path, EKFileStatus& status);
    // The whole file's bytes; false when it cannot be opened or read.
    static bool ReadAll(const EKString& path, std::string& bytes);
    static bool ReadAll(const EKString& path, std::vector<unsigned char>& bytes);
    // Writes beside the target under a name of its own and commits it with CommitReplacing, so
    // a failed write never leaves a damaged file.
    static bool WriteReplacing(const EKString& path, const void* data, size_t size);
    // The same without the syncs, for disposable cache entries (tiles, bags): an interrupted
    // write never leaves a short file under the name, but a crash may lose the entry.
    static bool WriteDisposable(const EKString& path, const void* data, size_t size);
    // A name beside path that no other call, in this process or another, is using.
    static EKString TemporaryPathFor(const EKString& path);
    // Makes the finished file temp (named by TemporaryPathFor) the file at path: syncs it to
    // disk, gives it the permission bits of the file it replaces (a new file keeps the default
    // ones), renames it over path and syncs the folder. temp is removed on failure.
    static bool CommitReplacing(const EKString& temp, const EKString& path);

    // Names in folder matching pattern ("*", "?", "*.*" = everything), sorted by name;
    // type 0 files and folders, 1 files only, 2 folders only.
    static EKStrings ListFiles(const EKString& folder, const EKString& pattern, int type);
    static EKint ListFiles(EKStrings& names, const EKString& folder, const EKString& pattern, int type);
    // Full paths of the entries (files and folders) of folder matching pattern, sorted by name.
    static EKStrings FindFileExtPaths(const EKString& folder, const EKString& pattern);

    // Whether DXF point entities are read as markers.
    static void SetLoadCADPoint(bool bLoad);
    static bool IsLoadCADPoint();

    // The folder against which linked data of features is resolved when no other is given.
    static EKString GetDefaultLinkDataDir();
    static void SetDefaultRelativeDir(const EKString& folder);

    // Folder of the Common library (its resources live below it).
    static EKString m_strAppDataPath;
    // <app data>/Orvanta/Cache/
    static EKString m_strAppCachePath;
    // <app data>/Orvanta/Temp/
    static EKString m_strAppTempPath;
    // Common's folder + "Resource/"
    static EKString m_strAppResourcePath;
    // How pictures named in KMZ descriptions are packed: 1 all, 2 relative ones only, else none.
    static int m_nKMZCopyInfoFileWay;

private:
    // Gives the finished file temp the permission bits of the file at path (when there is one)
    // and syncs it to disk.
    static bool SyncForReplacing(const EKString& temp, const EKString& path);
    // Syncs the folder holding path.
    static void SyncFolderOf(const EKString& path);
};

} // namespace EKC
