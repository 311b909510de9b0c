/*
 * Installs a workspace factory that gives windows a counting test device, and remembers the newest
 * one so tests can read its counters.
 */
#include "testgraphicsdevice.h"

#include "ekworkspace.h"

namespace GDTest {

namespace {

TestGraphicsDevice* g_pLastDevice = nullptr;

EKC::EKGraphicsDevice* MakeFakeDevice()
{
    g_pLastDevice = new TestGraphicsDevice;
    return g_pLastDevice;
}

} // namespace

void UseFakeGraphicsDevice()
{
    EKC::EKWorkSpace::SetGraphicsDeviceFactory(&MakeFakeDevice);
}

TestGraphicsDevice* GetFakeGraphicsDevice()
{
    return g_pLastDevice;
}

} // namespace GDTest
