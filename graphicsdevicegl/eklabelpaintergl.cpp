/*
 * Turns a label's text and style into a picture by measuring the text, sizing a canvas around it
 * and painting in layers. GenLabelImageData paints the background, then the optional picture, the
 * frame and finally the text, each over the last. DrawMultiLineText places glyphs from the font's
 * ascent, height and advances, with the same row gap that was given to the measurement.
 */
#include "eklabelpaintergl.h"

#include <algorithm>
#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "eklabelcanvasgl.h"
#include "eklabelstyle.h"
#include "eklabeltextmeasurergl.h"
#include "eksystemfontgl.h"
#include "eksystemfontglyphgl.h"
#include "ektextlinesgl.h"

namespace EKC {

EKLabelPainterGL::EKLabelPainterGL(float dpi, EKLabelTextMeasurerGL* measurer) : m_fDpi(dpi), m_pMeasurer(measurer)
{
}

void EKLabelPainterGL::GenLabelImageData(EKImageData*& image, const EKString& text, const EKString& backgroundPath,
                                         EKLabelStyle* style) const
{
    // Cleared first so that each early return below leaves null; the unique_ptr frees the
    // background picture on those paths. The style is not touched until the text is known to be
    // non-empty, and must then be non-null.
    image = nullptr;
    std::unique_ptr<EKImageData> picture(backgroundPath.IsEmpty() ? nullptr
                                                                   : EKImgUtility::LoadImageData(backgroundPath));
    if (text.IsEmpty())
    {
        image = picture.release();
        return;
    }
    const EKTextStyle textStyle = *style->GetTextStyle();
    const EKSystemFontGL font(textStyle, m_fDpi);
    if (!font.IsValid())
        return;
    const int rowGap = int(style->GetRowGap());
    int textWidth = 0;
    int textHeight = 0;
    if (m_pMeasurer)
        m_pMeasurer->GetMultilineTextSize(font, text, rowGap, textWidth, textHeight);
    else
        font.GetMultilineTextSize(text, rowGap, textWidth, textHeight);

    const float outline = style->GetOutlineWidth();
    const float marginX = style->GetHMargin();
    const float marginY = style->GetVMargin();
    // Margins and outline count on both sides: margin 4, text height 20 and outline 2 give 32. A
    // picture 40 high raises that to 44, as it needs room for the outline but not for margins.
    int height = int(2.0f * marginY + float(textHeight) + 2.0f * outline);
    int width = int(2.0f * marginX + float(textWidth) + 2.0f * outline);
    if (picture)
    {
        height = std::max(height, int(float(picture->GetHeight()) + 2.0f * outline));
        width = std::max(width, int(float(picture->GetWidth()) + 2.0f * outline));
    }
    if (width <= 0 || height <= 0)
        return;

    EKLabelCanvasGL canvas(width, height);
    canvas.FillEffect(style->GetBkEffect(), EKRect2i(0, 0, width, height),
                      EKLabelCanvasGL::ToCOLORREF(style->GetBkBeginColor()),
                      EKLabelCanvasGL::ToCOLORREF(style->GetBkMiddleColor()),
                      EKLabelCanvasGL::ToCOLORREF(style->GetBkEndColor()));
    const int inset = int(outline);
    if (picture)
    {
        canvas.DrawImage(*picture, EKRect2i(inset, inset, inset + int(float(width) - 2.0f * outline),
                                            inset + int(float(height) - 2.0f * outline)));
        picture.reset();
    }
    // A pen of width b centred on the picture's edge leaves about half of it inside; width 0
    // still draws one pixel.
    canvas.DrawFrame(std::max(1, (inset + 1) / 2), EKLabelCanvasGL::ToCOLORREF(style->GetOutlineColor()));
    DrawMultiLineText(canvas, font, int(marginX + outline), int(marginY + outline), rowGap, text,
                      EKLabelCanvasGL::ToCOLORREF(textStyle.GetForeColor()));

    // Release leaves the canvas without pixels, so its destructor does not free the array the
    // image now uses.
    image = new EKImageData;
    image->SetDataDirectly(canvas.Release(), width, height, EKPF_BYTE_BGR);
}

// The lambda changes y by reference, carrying the position from line to line. With y 10, height 16
// and gap 2, the second line starts at 28. An empty line returns before the step and takes up no
// height.
int EKLabelPainterGL::DrawMultiLineText(EKLabelCanvasGL& canvas, const EKSystemFontGL& font, int x, int y,
                                        int rowGap, const EKString& text, uint32_t colour)
{
    const int lineHeight = font.GetHeight();
    const int ascent = font.GetAscent();
    EKMonoGlyphGL glyph;
    return EKForEachTextLine(text.Cstr(), size_t(text.GetLength()), [&](const char* line, size_t length, bool closed) {
        if (length == 0)
            return;
        const EKStringW wide = EKStringW::FromString(EKString(line, EKint(length)));
        int pen = x;
        for (EKint i = 0; i < wide.GetLength(); ++i)
        {
            font.GetMonoGlyph(wide[i], glyph);
            canvas.DrawGlyph(glyph, pen, y + ascent, colour);
            pen += glyph.advance;
        }
        if (closed)
            y += rowGap + lineHeight;
    });
}

} // namespace EKC
