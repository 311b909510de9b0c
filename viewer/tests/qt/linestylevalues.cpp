#include "linestylevalues.h"

#include "ekgeometry.h"
#include "eksimplelinestyle3d.h"

namespace PropertyDialogTest {

LineStyleValues LineStyleOf(const EKC::EKGeometry* geometry)
{
    LineStyleValues values;
    const EKC::EKStyle* style = geometry ? geometry->GetStyle() : nullptr;
    if (!style || style->GetType() != EKC::EKStyle::STYLE_SIMPLE_LINE)
        return values;
    const auto* line = static_cast<const EKC::EKSimpleLineStyle3D*>(style);
    int r = 0, g = 0, b = 0, a = 0;
    line->GetLineColor().GetRGBA(r, g, b, a);
    values.present = true;
    values.color = QColor(r, g, b, a);
    values.width = line->GetLineWidth();
    values.type = line->GetLineType();
    return values;
}

} // namespace PropertyDialogTest
