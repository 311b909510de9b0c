// A geometry's simple line style read where the line style's header cannot meet the render
// device's (both name a line type enum).
#pragma once

#include "ekcolor3.h"

#include <QColor>

namespace EKC {
class EKGeometry;
class EKStyle;
} // namespace EKC

namespace PropertyDialogTest {

struct LineStyleValues
{
    bool present = false;
    QColor color;
    // The colour as stored, for exact comparisons.
    EKC::EKColor3 lineColor;
    float width = 0.0f;
    int type = -1;
};

// Empty values when the geometry has no simple line style.
LineStyleValues LineStyleOf(const EKC::EKGeometry* geometry);
// Empty values when the style is none or no simple line style.
LineStyleValues LineStyleValuesOf(const EKC::EKStyle* style);

} // namespace PropertyDialogTest
