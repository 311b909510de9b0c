#include "ekscenegraphplugin.h"

#include "ekprojmanager.h"
#include "ekworkspace.h"

#include <new>

namespace EKC {

EKString m_gCurModelPath;

namespace {

// Run when the library is unloaded; the engine's singletons need nothing from this library.
[[maybe_unused]] EKProjManagerCleaner g_ProjManagerCleaner;
[[maybe_unused]] EKProjManagerCleaner g_ProjManagerCleaner2;
[[maybe_unused]] EKWorkSpaceCleaner g_WorkSpaceCleaner;

} // namespace

EKSceneGraphPlugin::EKSceneGraphPlugin()
{
    m_aExtNames.Add(".osg");
    m_aExtNames.Add(".osgb");
    m_aExtNames.Add(".dae");
    m_aExtNames.Add(".obj");
}

EKSceneGraphPlugin::EKSceneGraphPlugin(const EKSceneGraphPlugin& other) = default;

EKSceneGraphPlugin& EKSceneGraphPlugin::operator=(const EKSceneGraphPlugin& other) = default;

EKSceneGraphPlugin::~EKSceneGraphPlugin() = default;

EKString EKSceneGraphPlugin::GetPuginName()
{
    return "OsgDataAccessor";
}

} // namespace EKC

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new (std::nothrow) EKC::EKSceneGraphPlugin();
}
