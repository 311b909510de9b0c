// EKWorkSpace: the process-wide workspace that owns the render device of every 3D window.
#pragma once

#include "ekgraphicsdevice.h"

namespace EKC {

// The device is made by the first window that needs one: by the injected factory when one is
// set, else by loading the OpenGL device library beside Common. Devices are never deleted.
class EKWorkSpace
{
public:
    typedef EKGraphicsDevice* (*DeviceFactory)();

    static EKWorkSpace* Instance();

    // 1 selects the OpenGL device; to be set before the first window.
    void SetGraphicsDeviceType(int type) { m_nDeviceType = type; }
    int GetGraphicsDeviceType() const { return m_nDeviceType; }
    // Null until a window made one.
    EKGraphicsDevice* GetGraphicsDevice() const { return m_pDevice; }
    // The device, made now when there is none; null (and a log line) when that fails.
    EKGraphicsDevice* AcquireGraphicsDevice();

    // Replaces how the device is made (null: load the OpenGL library again); the next window
    // makes a new device. The previous device stays alive for windows still using it.
    static void SetGraphicsDeviceFactory(DeviceFactory factory);

private:
    EKWorkSpace() = default;
    static EKGraphicsDevice* LoadOpenGLDevice();

    int m_nDeviceType = 1;
    EKGraphicsDevice* m_pDevice = nullptr;
    DeviceFactory m_pFactory = nullptr;
};

// Kept for callers that clean the workspace up at exit; the device outlives every window, so
// there is nothing to do.
class EKWorkSpaceCleaner
{
public:
    static void Clean() {}
};

} // namespace EKC
