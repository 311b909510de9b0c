// A geometry's simple line style read where the line style's header cannot meet the render
// device's (both name a line type enum).
#pragma once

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
    float width = 0.0f;
    int type = -1;
};

// Empty values when the geometry has no simple line style.
LineStyleValues LineStyleOf(const EKC::EKGeometry* geometry);
// Empty values when the style is none or no simple line style.
LineStyleValues LineStyleValuesOf(const EKC::EKStyle* style);

} // namespace PropertyDialogTest
