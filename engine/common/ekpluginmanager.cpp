/*
 * Loads plug-in libraries and picks the factory that serves a file extension. The first lookup
 * scans the folder, creating one probe object per library to copy its extensions; later lookups
 * only search that list. The mutex guards the folder, the scanned flag and the list, and the
 * methods ending in Locked expect the caller to hold it. Extensions pass through NormalizeExt both
 * when listed and when looked up, so a plain comparison matches them.
 */
#include "ekpluginmanager.h"

#include <dlfcn.h>

#include <memory>

#include "ekfile.h"

namespace EKC {

EKPluginManager m_gPluginManager;

namespace {

const char* const kAccessorCategory = "AccessorPlugin";

// Libraries that serve extensions without listing them (GDAL's plug-ins register none).
struct PluginRoute
{
    const char* szLibName;
    const char* szExts; // separated by blanks
};

const PluginRoute kRoutes[] = {
    {"GdalVectorPlugin", ".shp .dxf .mif .tab .gml .geojson .json .dgn .gpx .csv .gpkg .sqlite .fgb .e00"},
    {"GdalRasterPlugin", ".tif .tiff .img .dem .adf .idr .sid .ecw .ers .hdr .grd .asc .hgt .jpg .jpeg .png .bmp "
                         ".gif .jp2 .mbtiles .nc .cdf .vrt .bil .raw"},
    {"PyramidPlugin", ".zrp"},
    // ".zgd" is a KML document under the system's own name.
    {"KmlSourcePlugin", ".zgd"},
    // ".zop" tiles without the ZOB signature hold osgb bytes.
    {"SceneGraphPlugin", ".ive .3ds .flt .stl .osgt .zop"},
};

// Blanks around both the list and the extension make whole entries match: ".tif" is found as
// itself and not as the start of ".tiff".
bool RouteServes(const PluginRoute& route, const EKString& ext)
{
    const std::string list = std::string(" ") + route.szExts + " ";
    return list.find(" " + ext.Str() + " ") != std::string::npos;
}

// ".shp" from "SHP", ".Shp" or " .shp "; empty stays empty.
EKString NormalizeExt(const EKString& ext)
{
    EKString norm(ext);
    norm.Trim();
    norm.MakeLower();
    if (!norm.IsEmpty() && norm.GetAt(0) != '.')
        norm = "." + norm;
    return norm;
}

// "GdalVectorPlugin" from "libGdalVectorPlugin.so".
EKString LibraryBaseName(const EKString& fileName)
{
    EKString name(fileName);
    if (name.GetLength() > 3 && name.Right(3) == ".so")
        name = name.Left(name.GetLength() - 3);
    if (name.GetLength() > 3 && name.Left(3) == "lib")
        name = name.Mid(3);
    return name;
}

} // namespace

// An empty dir brings back the default folder. The closing slash is needed because ScanLocked
// joins folder and file name directly.
void EKPluginManager::SetPluginDir(const EKString& dir)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strDir = dir;
    if (!m_strDir.IsEmpty() && m_strDir.Right(1) != "/")
        m_strDir += "/";
    m_bScanned = false;
    m_plugins.clear();
}

void EKPluginManager::ScanLocked()
{
    // Set before the work, so an empty or unreadable folder is not scanned again at each lookup.
    m_bScanned = true;
    m_plugins.clear();
    const EKString dir = m_strDir.IsEmpty() ? EKFile::GetAppPath() + "plugins/" : m_strDir;
    const EKStrings files = EKFile::ListFiles(dir, "*.so", 1);
    for (EKint i = 0; i < files.GetSize(); ++i)
    {
        const EKString path = dir + files[i];
        // RTLD_NOW makes a library with unresolved functions fail here, where it is logged, and
        // not in a later call. RTLD_LOCAL keeps the symbols apart, as every library exports the
        // same factory name.
        void* pHandle = dlopen(path.Cstr(), RTLD_NOW | RTLD_LOCAL);
        if (!pHandle)
        {
            // Read once into a variable, because dlerror clears the message it returns.
            const char* szError = dlerror();
            EKFile::WriteLogInfo("EKPluginManager: cannot load %s: %s", path.Cstr(), szError ? szError : "");
            continue;
        }
        auto create = (EKCreatePluginInstanceFunc)dlsym(pHandle, "CreatePluginInstance");
        if (!create)
        {
            EKFile::WriteLogInfo("EKPluginManager: %s exports no CreatePluginInstance", path.Cstr());
            dlclose(pHandle);
            continue;
        }

        LoadedPlugin plugin;
        plugin.name = LibraryBaseName(files[i]);
        plugin.create = create;
        // One probe object tells the extensions; it goes at once.
        bool bProbed = false;
        // An exception from one library's constructor must not end the scan of the others.
        try
        {
            std::unique_ptr<EKPlugin> probe(create());
            if (probe)
            {
                for (EKint k = 0; k < probe->m_aExtNames.GetSize(); ++k)
                {
                    const EKString ext = NormalizeExt(probe->m_aExtNames[k]);
                    if (!ext.IsEmpty())
                        plugin.exts.Add(ext);
                }
                bProbed = true;
            }
        }
        catch (...)
        {
            bProbed = false;
        }
        if (!bProbed)
        {
            // Kept loaded: a half-built probe may have left objects of the library behind.
            EKFile::WriteLogInfo("EKPluginManager: %s created no plug-in", path.Cstr());
            continue;
        }
        // The handle is not kept and not closed; the library therefore stays loaded and the create
        // pointer valid, even after the list is cleared.
        m_plugins.push_back(plugin);
    }
    EKFile::WriteLogInfo("EKPluginManager: %d plug-ins found in %s", (int)m_plugins.size(), dir.Cstr());
}

EKCreatePluginInstanceFunc EKPluginManager::CreatorLocked(const EKString& ext) const
{
    if (ext.IsEmpty())
        return nullptr;
    // Listed extensions go first, so a plug-in that names ".jpg" itself wins over the
    // GdalRasterPlugin route. When two list the same one, the earlier in scan order serves it.
    for (const LoadedPlugin& plugin : m_plugins)
        for (EKint k = 0; k < plugin.exts.GetSize(); ++k)
            if (plugin.exts[k] == ext)
                return plugin.create;
    for (const PluginRoute& route : kRoutes)
    {
        if (!RouteServes(route, ext))
            continue;
        // A route whose library was not loaded is passed over, and the search goes on with the
        // next route.
        for (const LoadedPlugin& plugin : m_plugins)
            if (plugin.name == route.szLibName)
                return plugin.create;
    }
    return nullptr;
}

EKPlugin* EKPluginManager::FindPluginByExt(const EKString& category, const EKString& ext)
{
    if (category != kAccessorCategory)
    {
        EKFile::WriteLogInfo("EKPluginManager: unknown plug-in category \"%s\"", category.Cstr());
        return nullptr;
    }
    const EKString norm = NormalizeExt(ext);

    EKCreatePluginInstanceFunc create = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bScanned)
            ScanLocked();
        create = CreatorLocked(norm);
    }
    if (!create)
    {
        EKFile::WriteLogInfo("EKPluginManager: no plug-in serves \"%s\"", ext.Cstr());
        return nullptr;
    }

    // Outside the lock: a plug-in may look up another one while it is being built.
    try
    {
        // May itself be null if the factory makes nothing; exceptions are turned into null below,
        // so callers need only the one test.
        return create();
    }
    catch (...)
    {
        EKFile::WriteLogInfo("EKPluginManager: the plug-in for \"%s\" failed to start", ext.Cstr());
        return nullptr;
    }
}

} // namespace EKC
