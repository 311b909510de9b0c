// EKDataPumpAssistant: the folder that files linked by cached features are written relative to.
#pragma once

#include "ekdatapathmanager.h"
#include "ekstring.h"

namespace EKC {

// Resolves and shortens the paths of files that features refer to against one data folder.
// Files are referenced where they lie, never copied.
class EKDataPumpAssistant
{
public:
    // The folder; a path naming a file (an extension and not an existing folder) means the
    // file's folder. "" clears it.
    void SetDataDir(const EKString& folder);
    // The folder with its trailing "/", "" when none is set.
    const EKString& GetDataDir() const { return m_strDataDir; }
    bool HasDataDir() const { return !m_strDataDir.IsEmpty(); }

    // relative resolved against the data folder; an absolute path only tidied.
    EKString GetAbsolutePath(const EKString& relative) const;
    // path written relative to the data folder (unchanged without one or on another root).
    EKString GetRelativePath(const EKString& path) const;

    EKDataPathManager& GetDataPathManager() { return m_pathManager; }
    const EKDataPathManager& GetDataPathManager() const { return m_pathManager; }

private:
    EKString m_strDataDir;
    EKDataPathManager m_pathManager;
};

} // namespace EKC
