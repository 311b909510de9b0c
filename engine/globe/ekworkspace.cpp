#include "ekworkspace.h"

#include <dlfcn.h>

#include <vector>

#include "ekfile.h"

namespace EKC {

namespace {

// Every device ever made, so none is freed while a window may still draw with it. The list is
// never destroyed either, so the devices stay reachable to the very end of the process.
std::vector<EKGraphicsDevice*>& AllDevices()
{
    static auto* devices = new std::vector<EKGraphicsDevice*>();
    return *devices;
}

} // namespace

EKWorkSpace* EKWorkSpace::Instance()
{
    static EKWorkSpace workspace;
    return &workspace;
}

void EKWorkSpace::SetGraphicsDeviceFactory(DeviceFactory factory)
{
    EKWorkSpace* workspace = Instance();
    workspace->m_pFactory = factory;
    workspace->m_pDevice = nullptr;
}

EKGraphicsDevice* EKWorkSpace::AcquireGraphicsDevice()
{
    if (m_pDevice)
        return m_pDevice;
    m_pDevice = m_pFactory ? m_pFactory() : LoadOpenGLDevice();
    if (!m_pDevice) {
        EKFile::WriteLogInfo("EKWorkSpace: no graphics device could be created");
        return nullptr;
    }
    AllDevices().push_back(m_pDevice);
    return m_pDevice;
}

EKGraphicsDevice* EKWorkSpace::LoadOpenGLDevice()
{
    typedef EKGraphicsDevice* (*CreateFunc)();
    const EKString path = EKFile::GetModulePath("Common") + "libGraphicsDeviceGL.so";
    // Kept loaded for the life of the process: the device never goes away.
    void* module = dlopen(path.Cstr(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = dlopen("libGraphicsDeviceGL.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        EKFile::WriteLogInfo("EKWorkSpace: cannot load libGraphicsDeviceGL.so: %s", dlerror());
        return nullptr;
    }
    CreateFunc create = reinterpret_cast<CreateFunc>(dlsym(module, "CreateGraphicsDeviceGL"));
    if (!create) {
        EKFile::WriteLogInfo("EKWorkSpace: libGraphicsDeviceGL.so has no CreateGraphicsDeviceGL");
        return nullptr;
    }
    return create();
}

} // namespace EKC
