/*
 * Copies colour, width and type out of a simple line style; the geometry form only passes its
 * style, or null, on to the style form.
 */
#include "linestylevalues.h"

#include "ekgeometry.h"
#include "eksimplelinestyle3d.h"

namespace PropertyDialogTest {

LineStyleValues LineStyleOf(const EKC::EKGeometry* geometry)
{
    return LineStyleValuesOf(geometry ? geometry->GetStyle() : nullptr);
}

LineStyleValues LineStyleValuesOf(const EKC::EKStyle* style)
{
    LineStyleValues values;
    if (!style || style->GetType() != EKC::EKStyle::STYLE_SIMPLE_LINE)
        return values;
    // The type check makes this downcast valid; null and other styles have already returned with
    // present false.
    const auto* line = static_cast<const EKC::EKSimpleLineStyle3D*>(style);
    int r = 0, g = 0, b = 0, a = 0;
    line->GetLineColor().GetRGBA(r, g, b, a);
    values.present = true;
    values.color = QColor(r, g, b, a);
    values.lineColor = line->GetLineColor();
    values.width = line->GetLineWidth();
    values.type = line->GetLineType();
    return values;
}

} // namespace PropertyDialogTest
