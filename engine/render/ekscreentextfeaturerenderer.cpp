/*
 * Measures, places and writes one text at a fixed spot of the viewport. DrawScreenText asks the
 * device for the size of the whole block, PlaceText turns that size, both alignments and the
 * offset into a pixel rectangle, and the device writes the text there. This class stores none of
 * it, so a changed text or viewport size counts from the next draw.
 */
#include "ekscreentextfeaturerenderer.h"

#include <cmath>

#include "ekdrawcontext.h"
#include "ekfeature.h"
#include "ekgeoscreenobj.h"
#include "ekgraphicsdevice.h"
#include "ektextstyle.h"

namespace EKC {

EKRect2i EKScreenTextFeatureRenderer::PlaceText(int align, int posAlign, double offsetX, double offsetY, int width,
                                                int height, int viewportWidth, int viewportHeight)
{
    // An alignment outside 0–8 falls back to 0, the top-left corner.
    if (align < 0 || align > 8)
        align = 0;
    if (posAlign < 0 || posAlign > 8)
        posAlign = 0;
    const int column = align % 3, row = align / 3;
    // The offset points inwards from the edge the anchor lies on.
    const double ax = column == 0 ? offsetX : (column == 1 ? viewportWidth * 0.5 + offsetX : viewportWidth - offsetX);
    const double ay = row == 0 ? offsetY : (row == 1 ? viewportHeight * 0.5 + offsetY : viewportHeight - offsetY);
    const int pc = posAlign % 3, pr = posAlign / 3;
    // Only the corner is rounded; right and bottom add the whole size, so the box never loses a
    // pixel. A 101-px block centred on x = 400 starts at lround(349.5) = 350 and ends at 451.
    const int left = (int)std::lround(ax - (pc == 0 ? 0.0 : (pc == 1 ? width * 0.5 : width)));
    const int top = (int)std::lround(ay - (pr == 0 ? 0.0 : (pr == 1 ? height * 0.5 : height)));
    return EKRect2i(left, top, left + width, top + height);
}

void EKScreenTextFeatureRenderer::DrawScreenText(const EKDrawContext& context)
{
    EKGraphicsDevice* device = context.GetDevice();
    const auto* text = dynamic_cast<const EKGeoScreenText*>(GetGeometry());
    if (!device || !text || text->GetText().IsEmpty() || !IsVisible() || !GetFeature()->IsVisible())
        return;
    // Lives on the stack for this draw only, for texts that have no style.
    EKTextStyle fallback;
    EKTextStyle* style = text->GetTextStyle() ? text->GetTextStyle() : &fallback;
    int width = 0, height = 0;
    device->GetMultilineTTFTextSize(text->GetText().Cstr(), style, width, height);
    const EKRect2i box = PlaceText(text->GetAlign(), text->GetPosAlign(), text->GetOffset().x, text->GetOffset().y,
                                   width, height, context.GetWidth(), context.GetHeight());
    float quads[12] = {};
    device->RenderMultiLineTTFScreenText(quads, text->GetText().Cstr(), box, style, EKALIGN_TOP_LEFT, 1.0f,
                                         EKPoint2i(0, 0), EKPoint2d(1.0, 1.0), 0.0f, 0, 0, 1);
}

} // namespace EKC
