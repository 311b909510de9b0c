#include "ekfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace EKC {

EKFile::SaveFolder::SaveFolder(const EKString& target) : m_strTarget(target)
{
    static std::atomic<unsigned> counter{0};
    std::string dir = GetDir(target).Str();
    if (dir.empty())
        dir = "./";
    const std::string folder =
        dir + ".orvanta-save-" + std::to_string((long)getpid()) + "-" + std::to_string(counter++);
    // mkdir, not MkDir: the name must be new and the target's folder is not ours to make.
    if (::mkdir(folder.c_str(), 0777) == 0)
        m_strFolder = EKString(folder + "/");
}

EKFile::SaveFolder::~SaveFolder()
{
    if (IsValid())
        RmDir(m_strFolder);
}

EKString EKFile::SaveFolder::GetPath() const
{
    return IsValid() ? m_strFolder + GetName(m_strTarget) : EKString();
}

bool EKFile::SaveFolder::Commit()
{
    if (!IsValid())
        return false;
    const EKString dir = GetDir(m_strTarget).IsEmpty() ? EKString("./") : GetDir(m_strTarget);
    const EKStrings names = ListFiles(m_strFolder, "*", 0);
    bool ok = names.GetSize() > 0;
    // Every file is on disk before the first rename, and the folder is synced once at the end.
    for (int i = 0; ok && i < names.GetSize(); ++i)
    {
        EKFileStatus status;
        ok = GetStatus(m_strFolder + names[i], status) &&
             (status.m_bDirectory || SyncForReplacing(m_strFolder + names[i], dir + names[i]));
    }
    for (int i = 0; ok && i < names.GetSize(); ++i)
        ok = std::rename((m_strFolder + names[i]).Cstr(), (dir + names[i]).Cstr()) == 0;
    if (ok)
        SyncFolderOf(dir + names[0]);
    RmDir(m_strFolder);
    m_strFolder = EKString();
    return ok;
}

} // namespace EKC
