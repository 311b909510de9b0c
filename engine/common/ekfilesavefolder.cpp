/*
 * Collects output in a new folder beside the target and renames it into place once it is complete.
 * The constructor makes the folder, GetPath names the target's twin inside it, and Commit moves
 * what is listed there into the target's folder. A folder that was never committed is removed by
 * the destructor.
 */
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
    // Files written beside the target move along with it; an empty folder counts as a failure.
    const EKStrings names = ListFiles(m_strFolder, "*", 0);
    bool ok = names.GetSize() > 0;
    // The first failed move ends the loop, and entries moved before it are not moved back.
    for (int i = 0; ok && i < names.GetSize(); ++i)
    {
        const EKString from = m_strFolder + names[i];
        const EKString to = dir + names[i];
        EKFileStatus status;
        if (GetStatus(from, status) && status.m_bDirectory)
            ok = std::rename(from.Cstr(), to.Cstr()) == 0;
        else
            ok = CommitReplacing(from, to);
    }
    RmDir(m_strFolder);
    m_strFolder = EKString();
    return ok;
}

} // namespace EKC
