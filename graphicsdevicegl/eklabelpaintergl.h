// EKLabelPainterGL: paints framed label pictures for feature labels, without a window system.
#pragma once

#include <cstdint>

#include "ekstring.h"

namespace EKC {

class EKImageData;
class EKLabelCanvasGL;
class EKLabelStyle;
class EKLabelTextMeasurerGL;
class EKSystemFontGL;

// A label picture is the style's background (solid or a gradient effect), an optional
// background picture stretched inside the outline, a frame of the outline colour and the
// text in the style's system font and fore colour, laid out from the label style. The result
// is a new 24-bit BGR EKImageData (format 20), bottom row first.
class EKLabelPainterGL
{
public:
    // dpi sizes the fonts; a null measurer measures with the label's font, any other is borrowed.
    explicit EKLabelPainterGL(float dpi, EKLabelTextMeasurerGL* measurer = nullptr);

    // image becomes the caller's new picture. An empty text gives the background picture as
    // loaded (or null) and paints nothing; no font or an empty label gives null.
    void GenLabelImageData(EKImageData*& image, const EKString& text, const EKString& backgroundPath,
                           EKLabelStyle* style) const;

    // Draws every non-empty line with its cell's top at y, stepping y down by rowGap + the
    // line height after each one; returns the number of line feeds plus one.
    static int DrawMultiLineText(EKLabelCanvasGL& canvas, const EKSystemFontGL& font, int x, int y, int rowGap,
                                 const EKString& text, uint32_t colour);

private:
    float m_fDpi;
    EKLabelTextMeasurerGL* m_pMeasurer;
};

} // namespace EKC
