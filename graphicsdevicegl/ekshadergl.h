// EKShaderGL: a GPU program of the GL device.
#pragma once

#include "ekshader.h"

namespace EKC {

// Registered in the device's program map by createGpuProgram.
class EKShaderGL : public EKShader
{
};

} // namespace EKC
