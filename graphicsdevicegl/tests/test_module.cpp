// Loading the device module the way the engine does.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ekfile.h"
#include "ekgraphicsdevice.h"

namespace {

typedef EKC::EKGraphicsDevice* (*CreateFunc)();

TEST(GraphicsDeviceGLModule, LoadsAndCreatesNamedDevice)
{
    EKC::EKString path = EKC::EKFile::GetModulePath("Common") + "libGraphicsDeviceGL.so";
    void* module = dlopen(path.Cstr(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    CreateFunc create = reinterpret_cast<CreateFunc>(dlsym(module, "CreateGraphicsDeviceGL"));
    ASSERT_NE(create, nullptr);

    EKC::EKGraphicsDevice* device = create();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetName().Cstr(), "OpenGL Rendering Subsystem");
    EXPECT_EQ(&device->GetName(), &device->GetName());
    EXPECT_TRUE(device->IsSupportMultisample());
    EXPECT_NE(device->GetExt(), nullptr);
    delete device;
    // Kept loaded: its X connection outlives the device by design.
}

} // namespace
