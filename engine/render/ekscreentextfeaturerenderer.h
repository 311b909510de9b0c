// EKScreenTextFeatureRenderer: a text fixed on the screen, drawn over the globe.
#pragma once

#include "ekfeaturerenderer.h"
#include "ekrect.h"

namespace EKC {

class EKDrawContext;

// Made by the viewer; its screen text (EKGeoScreenText) arrives through SetGeometryCopy. The
// text's alignment (keypad 0–8) picks the viewport anchor, its position alignment the point of
// the text block placed there, and the offset moves it inwards as HUD controls are moved (a
// caption at 8 with offset (16, 25) ends 16 px from the right and 25 px above the bottom).
class EKScreenTextFeatureRenderer : public EKFeatureRenderer
{
public:
    EKScreenTextFeatureRenderer() = default;

    void DrawScreenText(const EKDrawContext& context);
    // Where a block of the size lands in a viewport (widget pixels, y down).
    static EKRect2i PlaceText(int align, int posAlign, double offsetX, double offsetY, int width, int height,
                              int viewportWidth, int viewportHeight);
};

} // namespace EKC
