// EKPipelineParam: what one pipe of a network is built with.
#pragma once

#include "ekcolor3.h"
#include "ekstring.h"

namespace EKC {

struct EKPipelineParam
{
    // Title of the pipe's model file.
    EKString name;
    double radius = 1.0;
    EKColor3 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Vertices around the tube.
    int slice = 10;
    int cornerSlice = 4;
};

} // namespace EKC
