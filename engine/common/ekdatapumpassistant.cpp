/*
 * Keeps one data folder, normalised when it is set, and leaves resolving and shortening paths
 * against it to EKFile.
 */
#include "ekdatapumpassistant.h"

#include "ekfile.h"

namespace EKC {

void EKDataPumpAssistant::SetDataDir(const EKString& folder)
{
    if (folder.IsEmpty())
    {
        m_strDataDir.Empty();
        return;
    }
    EKString dir = EKFile::PreDealPath(folder, 0);
    const char last = dir.GetAt(dir.GetLength() - 1);
    if (last != '/')
    {
        // The disk is asked before the extension is judged, so an existing folder named "data.v1"
        // is kept whole. A path with neither an extension nor a folder on disk is still taken as a
        // folder.
        EKFile::EKFileStatus status;
        const bool isFolder = EKFile::GetStatus(dir, status) && status.m_bDirectory;
        if (!isFolder && !EKFile::GetExt(dir).IsEmpty())
            dir = EKFile::GetDir(dir);
        else
            dir += '/';
    }
    m_strDataDir = dir;
}

EKString EKDataPumpAssistant::GetAbsolutePath(const EKString& relative) const
{
    return EKFile::GetAbsolutePath(m_strDataDir, relative);
}

EKString EKDataPumpAssistant::GetRelativePath(const EKString& path) const
{
    if (m_strDataDir.IsEmpty())
        return path;
    return EKFile::GetRelativePath(m_strDataDir, path, true);
}

} // namespace EKC
