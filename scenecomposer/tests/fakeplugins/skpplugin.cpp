// A ".skp" model reader for the conversion tests: the models it reads are the ones its test
// builds in code and hands over through the hook.
#include "ekfeaturedataaccessor.h"
#include "ekgeomodel.h"
#include "skppluginhook.h"

using namespace EKC;

namespace {

SkpPluginHook g_hook;

class SkpTestPlugin : public EKFeatureDataAccessor
{
public:
    SkpTestPlugin()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".skp";
    }

    unsigned char ReadFileToEntities(EKArray<EKGeoModel*>& models, const EKString& path) override
    {
        ++g_hook.reads;
        if (g_hook.models)
            g_hook.models(models, path.Str());
        return models.GetSize() > 0;
    }
};

} // namespace

extern "C" SkpPluginHook* SkpPluginHookOf()
{
    return &g_hook;
}

extern "C" EKPlugin* CreatePluginInstance()
{
    return new SkpTestPlugin();
}
