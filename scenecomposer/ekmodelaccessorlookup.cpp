#include "ekmodelaccessorlookup.h"

#include "ekpluginmanager.h"

namespace EKC {

std::unique_ptr<EKFeatureDataAccessor> FindModelAccessor(const EKString& ext)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
    if (!plugin || !plugin->IsFeatureDataAccessorPlugin())
        return nullptr;
    auto* accessor = dynamic_cast<EKFeatureDataAccessor*>(plugin.get());
    if (accessor == nullptr)
        return nullptr;
    plugin.release();
    return std::unique_ptr<EKFeatureDataAccessor>(accessor);
}

} // namespace EKC
