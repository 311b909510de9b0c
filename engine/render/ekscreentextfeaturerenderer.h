// EKScreenTextFeatureRenderer: a text fixed on the screen, drawn over the globe.
#pragma once

#include "ekfeaturerenderer.h"

namespace EKC {

// Made by the viewer; its screen text arrives through SetGeometryCopy.
class EKScreenTextFeatureRenderer : public EKFeatureRenderer
{
public:
    EKScreenTextFeatureRenderer() = default;
};

} // namespace EKC
