// A plug-in that lists its own extensions and counts its live objects.
#include <atomic>
#include <vector>

#include "ekplugin.h"

namespace {

std::atomic<int> g_nLive{0};

// Holds heap memory, so a delete that skips this destructor leaks.
class FakeTestPlugin : public EKC::EKPlugin
{
public:
    FakeTestPlugin() : m_payload(4096, 7)
    {
        m_aExtNames.SetSize(3);
        m_aExtNames[0] = ".fake";
        m_aExtNames[1] = ".dxf";
        // The last entry stays empty, as some plug-ins leave one.
        ++g_nLive;
    }
    ~FakeTestPlugin() override { --g_nLive; }

    EKC::EKString GetPuginName() override { return "FakeTestPlugin"; }
    Type GetPluginType() const override { return FeatureDataAccessorPlugin; }
    unsigned char IsFeatureDataAccessorPlugin() override { return true; }

private:
    std::vector<int> m_payload;
};

} // namespace

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new FakeTestPlugin;
}

extern "C" int FakeTestPluginLiveCount()
{
    return g_nLive.load();
}
