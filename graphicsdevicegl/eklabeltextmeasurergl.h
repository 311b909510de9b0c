// EKLabelTextMeasurerGL: how a label picture measures its text; tests put in fixed sizes.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKSystemFontGL;

// Gives the size of a label's multi-line text in its font, with the row gap between lines.
class EKLabelTextMeasurerGL
{
public:
    virtual ~EKLabelTextMeasurerGL() = default;
    virtual void GetMultilineTextSize(const EKSystemFontGL& font, const EKString& text, int rowGap, int& width,
                                      int& height) = 0;
};

} // namespace EKC
