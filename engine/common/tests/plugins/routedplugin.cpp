// A vector plug-in without an extension list, like the GDAL plug-ins.
#include "ekplugin.h"

namespace {

class RoutedTestPlugin : public EKC::EKPlugin
{
public:
    EKC::EKString GetPuginName() override { return "RoutedTestPlugin"; }
    Type GetPluginType() const override { return VectorSourcePlugin; }
    unsigned char IsVectorSourcePlugin() override { return true; }
};

} // namespace

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new RoutedTestPlugin;
}
