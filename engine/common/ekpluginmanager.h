// EKPluginManager: finds accessor plug-ins by category and file extension.
#pragma once

#include <mutex>
#include <vector>

#include "ekplugin.h"
#include "ekstring.h"

namespace EKC {

// Loads every plug-in library of its folder on first use and hands out new plug-in objects
// by extension; thread-safe. Libraries stay loaded for the life of the process.
class EKPluginManager
{
public:
    EKPluginManager() = default;
    EKPluginManager(const EKPluginManager&) = delete;
    EKPluginManager& operator=(const EKPluginManager&) = delete;

    // Folder scanned instead of "<program folder>/plugins/"; takes effect at the next lookup.
    void SetPluginDir(const EKString& dir);

    // A new plug-in of the category ("AccessorPlugin") serving ext (".shp"; any case, dot
    // optional), owned by the caller; null and a log line when none serves it.
    EKPlugin* FindPluginByExt(const EKString& category, const EKString& ext);

private:
    struct LoadedPlugin
    {
        EKString name;      // lib<name>.so
        EKStrings exts;     // lower case, with the dot
        EKCreatePluginInstanceFunc create = nullptr;
    };

    void ScanLocked();
    // The creator serving a normalised extension: a plug-in listing it, else a fixed route.
    EKCreatePluginInstanceFunc CreatorLocked(const EKString& ext) const;

    std::mutex m_mutex;
    EKString m_strDir;
    bool m_bScanned = false;
    std::vector<LoadedPlugin> m_plugins;
};

// The process's plug-in manager.
extern EKPluginManager m_gPluginManager;

} // namespace EKC
