// Fuzzes the workspace reader of the layer and terrain lists: the markup's "Layers" and
// "Terrains" sections. Plug-ins come from an empty folder, so only the engine's own kinds open.
#include <cstdlib>
#include <string>

#include "ekdatamanager.h"
#include "ekfile.h"
#include "eklayers.h"
#include "ekmarkup.h"
#include "ekpluginmanager.h"
#include "ekterrains.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("workspace.xml");
    static const bool bNoPlugins = [] {
        const char* tmp = std::getenv("TMPDIR");
        m_gPluginManager.SetPluginDir(EKString((std::string(tmp ? tmp : "/tmp") + "/no-plugins/").c_str()));
        return true;
    }();
    (void)bNoPlugins;
    if (!file.Write(data, size))
        return 0;
    EKMarkup markup;
    if (!markup.Load(EKString(file.Path().c_str())) || !markup.FindElem("GlobeWorkSpace") || !markup.IntoElem())
        return 0;
    const EKString base = EKFile::GetDir(EKString(file.Path().c_str()));
    EKDataManager manager;
    {
        EKLayers layers(&manager);
        EKTerrains terrains(&manager);
        layers.Load(markup, base);
        terrains.Load(markup, base);
    }
    manager.RemoveAllDataset();
    return 0;
}
