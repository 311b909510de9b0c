/*
 * Gives the defaults of a plug-in that overrides nothing; the kind tests do not consult
 * GetPluginType, so a plug-in must override both to agree.
 */
#include "ekplugin.h"

namespace EKC {

EKString EKPlugin::GetPuginName()
{
    return EKString();
}

EKPlugin::Type EKPlugin::GetPluginType() const
{
    return UnknownPlugin;
}

unsigned char EKPlugin::IsDataSourcePlugin()
{
    return false;
}

unsigned char EKPlugin::IsVectorSourcePlugin()
{
    return false;
}

unsigned char EKPlugin::IsRasterSourcePlugin()
{
    return false;
}

unsigned char EKPlugin::IsFeatureDataAccessorPlugin()
{
    return false;
}

EKPlugin::~EKPlugin() = default;

} // namespace EKC
