// Glyph-atlas text: textured glyph quads from the font manager's atlas, and feature labels.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ekblendgl.h"
#include "ekfontitem.h"
#include "ekfontmanager.h"
#include "eklabelstyle.h"
#include "ekorthoframegl.h"
#include "ekrect.h"
#include "ektextlinesgl.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"
#include "ektexture.h"
#include "ekutility.h"
#include "ekviewport.h"

namespace EKC {

namespace {

// Rounds halves away from zero.
int RoundAway(double v)
{
    // The cast truncates toward zero, so the half must carry the sign of v: 2.5 becomes 3 and -2.5
    // becomes -3. Zero takes the second branch, where -0.5 truncates back to 0.
    return v > 0.0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5);
}

EKColor3 WithAlphaTimes(const EKColor3& colour, float factor)
{
    // Scales a copy, because the style's own colour must keep its alpha for the next draw.
    EKColor3 copy = colour;
    copy.a *= factor;
    return copy;
}

// Length of a line in the glyph way, which drops the carriage return before a line feed.
EKint GlyphLineLength(const char* begin, size_t length, bool closed)
{
    // The carriage return goes only when a line feed closed the line: "ab\r" gives 2 when closed
    // and 3 when it ends the text without a line feed. A closed line holding just "\r" gives 0,
    // which the callers treat as empty.
    if (closed && length > 0 && begin[length - 1] == '\r')
        --length;
    return static_cast<EKint>(length);
}

// Writes x and y of the four quad vertices (z as the caller set it): left top, left bottom,
// right top, right bottom.
void SetQuad(float* quads, float left, float right, float top, float bottom)
{
    // Each vertex takes three floats, so indices 2, 5, 8 and 11 hold z and are left as they are.
    // The buffer needs room for 12 floats.
    quads[0] = left;
    quads[1] = top;
    quads[3] = left;
    quads[4] = bottom;
    quads[6] = right;
    quads[7] = top;
    quads[9] = right;
    quads[10] = bottom;
}

// Through the interface so the device's own textured-quad override is the one called.
void DrawGlyph(EKGraphicsDevice& device, const EKFontItem& item, float* quads, bool halo, const EKColor3& haloColour,
               const EKColor3& fillColour)
{
    float* coords = const_cast<float*>(item.m_TexCoords);
    // The halo goes first on the same quad, so that the fill is laid over it and not the other way
    // round.
    if (halo)
        device.RenderTexturePoint(quads, coords, item.m_pHaloTexture, haloColour, 0.0);
    device.RenderTexturePoint(quads, coords, item.m_pFillTexture, fillColour, 0.0);
}

} // namespace

// Draws one line of glyphs from x 0 along the x axis of the current model-view and returns its
// advance width times the style's scale. Matrix, texturing and blending are left to the caller.
// The font items must have been filled in before the call; without them nothing is drawn and the
// width is 0.
float EKGraphicsDeviceGL::RenderSubTTFScreenText(EKTextRenderElement* element, float* quads, float opacity)
{
    const EKint count = element->m_FontItems.GetSize();
    if (count == 0)
        return 0.0f;
    const EKTextStyle* style = element->m_pTextStyle;
    const EKColor3 haloColour = WithAlphaTimes(style->GetOutLineColor(), opacity);
    const EKColor3 fillColour = WithAlphaTimes(style->GetForeColor(), opacity);
    const bool halo = style->IsHalo();
    // Subtracting the element's minimum lifts the line so that its lowest reach sits at y 0. With
    // a minimum of -4, a glyph from -4 to 12 gets a quad from 0 to 16.
    const float descent = element->m_nMinY;
    float pen = 0.0f;
    for (EKint i = 0; i < count; ++i)
    {
        const EKFontItem& item = *element->m_FontItems[i];
        SetQuad(quads, pen, pen + item.m_nWidth, item.m_nMaxY - descent, item.m_nMinY - descent);
        DrawGlyph(*this, item, quads, halo, haloColour, fillColour);
        // The pen moves by the advance and not by the quad's width, so neighbouring quads may
        // overlap or leave a gap.
        pen += item.m_fAdvance;
    }
    // The quads are unscaled and the scale enters just this result: advances of 10 and 12 at scale
    // 2 return 44. That equals the drawn width only if the caller put the same scale into the
    // matrix, as RenderScreenText does.
    return style->GetScale() * pen;
}

float EKGraphicsDeviceGL::RenderScreenText(EKTextRenderElement* element, float* quads, const EKPoint2i& position)
{
    if (element->m_FontItems.GetSize() == 0)
        return 0.0f;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    PushViewportOrthoFrame(viewport, 0.0);
    glTranslated(position.x, position.y + viewport[1], 0.0);
    // Scaling after the translation enlarges the glyphs about the text position. In the opposite
    // order the position itself would be multiplied too.
    const double scale = element->m_pTextStyle->GetScale();
    glScaled(scale, scale, scale);
    glEnable(GL_TEXTURE_2D);
    BlendSourceAlpha();
    glDisable(GL_DEPTH_TEST);
    const float width = RenderSubTTFScreenText(element, quads, 1.0f);
    // These switches are set to fixed values and not to what was found on entry: texturing and
    // blending end up off, depth testing on.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    PopOrthoFrame();
    return width;
}

// Draws an element that may hold several lines. Unlike RenderSubTTFScreenText, it puts scale and
// position into the vertex coordinates and leaves the matrix alone. The point (x, y) is the lower
// left corner of the text block before factor is applied.
void EKGraphicsDeviceGL::RenderPlacemarkText(float* quads, float opacity, EKTextRenderElement* element, float x,
                                             float y, double scale, double factor)
{
    const EKint count = element->m_FontItems.GetSize();
    if (count == 0)
        return;
    const EKTextStyle* style = element->m_pTextStyle;
    const EKColor3 haloColour = WithAlphaTimes(style->GetOutLineColor(), opacity);
    const EKColor3 fillColour = WithAlphaTimes(style->GetForeColor(), opacity);
    const bool halo = style->IsHalo();
    // The lines share the block's height equally. m_nLineNum is a divisor and must not be 0 when
    // there are items.
    const double lineHeight = element->m_Size.height / element->m_nLineNum;
    // Starts at the top line and drops by one line height per line feed. With a height of 60,
    // three lines and a minimum of -4 it runs 44, 24, 4, which puts the lowest reach of the last
    // line at 0.
    double origin = (element->m_nLineNum - 1) * lineHeight - element->m_nMinY;
    double pen = 0.0;
    // The factor multiplies the position as well as the glyph: gx 10, scale 2, x 5 and factor 0.5
    // give 12.5.
    auto mapX = [&](double gx) { return static_cast<float>((gx * scale + x) * factor); };
    auto mapY = [&](double gy) { return static_cast<float>((gy * scale + y) * factor); };
    for (EKint i = 0; i < count; ++i)
    {
        const EKFontItem& item = *element->m_FontItems[i];
        // Code 10 is the line feed. It moves the pen to the start of the next line and draws no
        // quad.
        if (item.m_nCharCode == 10)
        {
            pen = 0.0;
            origin -= lineHeight;
            continue;
        }
        SetQuad(quads, mapX(pen), mapX(pen + item.m_nWidth), mapY(item.m_nMaxY + origin),
                mapY(item.m_nMinY + origin));
        DrawGlyph(*this, item, quads, halo, haloColour, fillColour);
        pen += item.m_fAdvance;
    }
}

// Measures the block that RenderMultiLineTTFScreenText draws: the widest line by the sum of line
// heights and gaps. Both results are cleared first, so null text or text made up of empty lines
// gives 0 by 0. The style supplies the line gap and must not be null when there is text.
void EKGraphicsDeviceGL::GetMultilineTTFTextSize(const char* text, EKTextStyle* style, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!text)
        return;
    EKTextRenderElement scratch;
    scratch.SetTextStyle(style);
    EKForEachTextLine(text, std::strlen(text), [&](const char* begin, size_t size, bool closed) {
        // An empty line has nothing to measure (and the font manager would leave the last size);
        // this also drops the empty part after a trailing line feed.
        const EKint length = GlyphLineLength(begin, size, closed);
        if (length == 0)
            return;
        const bool first = begin == text;
        // The scratch element is reused for each line, so the string has to be set before the font
        // manager is called and the size read before the next line replaces it.
        scratch.m_strText = EKString(begin, length);
        m_pFontManager->GetTextFontItems(&scratch);
        width = std::max(width, static_cast<int>(scratch.m_Size.width));
        const int lineHeight = static_cast<int>(scratch.m_Size.height);
        // The last line, when not closed by "\n", counts even without height.
        if (lineHeight > 0 || !closed)
            height = first ? lineHeight : height + lineHeight + style->GetLineGap();
    });
}

// Turns a box measured downwards from the window's top into GL's upward y. With viewport y 0 and
// height 600, top 100 and bottom 140 become 500 and 460, so top is the larger value, as
// AnchorTextBlock needs. Left and right stay as they are.
EKRect2i EKGraphicsDeviceGL::TextBoxInGL(const EKRect2i& box, const int* viewport, bool boxInGL)
{
    EKRect2i block = box;
    if (!boxInGL)
    {
        const int windowTop = viewport[1] + viewport[3];
        block.top = windowTop - box.top;
        block.bottom = windowTop - box.bottom;
    }
    return block;
}

// Returns the upper left corner of the text block, from which the lines are stepped down. The
// offset works as an inset from the aligned edge: right-aligned text moves left and bottom-aligned
// text moves up, while the other alignments move right and down.
EKPoint2i EKGraphicsDeviceGL::AnchorTextBlock(const EKRect2i& box, int textWidth, int textHeight, EKEnumAlign align,
                                              const EKPoint2i& offset, int rowShift)
{
    const int boxWidth = box.Width();
    const int boxHeight = box.HeightBigTop();
    const int cx = RoundAway(box.left + boxWidth * 0.5);
    const int cy = RoundAway(box.bottom + boxHeight * 0.5);
    // Text that does not fit falls back to the left or top edge of the box, so its beginning stays
    // at the box and the excess runs out to the right or below.
    const bool narrower = textWidth < boxWidth;
    const bool lower = textHeight < boxHeight;
    const int leftX = box.left + offset.x;
    // For a box from 100 to 300 and text 80 wide, without offset, the centred x is 200 - 40 = 160
    // and the right-aligned x is 220. Text 250 wide gives 100 for both.
    const int centreX = (narrower ? cx - RoundAway(textWidth * 0.5) : box.left) + offset.x;
    const int rightX = (narrower ? box.right - textWidth : box.left) - offset.x;
    const int topY = box.top - offset.y + rowShift;
    // For a box from bottom 100 to top 200 and text 40 high, the middle row starts at 150 + 20 =
    // 170 and the bottom row at 140, both being the top of the text.
    const int middleY = (lower ? cy + RoundAway(textHeight * 0.5) : box.top) - offset.y + rowShift;
    const int bottomY = (lower ? box.bottom + textHeight : box.top) + offset.y + rowShift;
    switch (align)
    {
    case EKALIGN_TOP_LEFT:
        return EKPoint2i(leftX, topY);
    case EKALIGN_TOP_CENTER:
        return EKPoint2i(centreX, topY);
    case EKALIGN_TOP_RIGHT:
        return EKPoint2i(rightX, topY);
    case EKALIGN_MIDDLE_LEFT:
        return EKPoint2i(leftX, middleY);
    case EKALIGN_MIDDLE_CENTER:
        return EKPoint2i(centreX, middleY);
    case EKALIGN_MIDDLE_RIGHT:
        return EKPoint2i(rightX, middleY);
    case EKALIGN_BOTTOM_LEFT:
        return EKPoint2i(leftX, bottomY);
    case EKALIGN_BOTTOM_CENTER:
        return EKPoint2i(centreX, bottomY);
    case EKALIGN_BOTTOM_RIGHT:
        return EKPoint2i(rightX, bottomY);
    default:
        return EKPoint2i(0, 0);
    }
}

void EKGraphicsDeviceGL::RenderMultiLineTTFScreenText(float* quads, const char* text, const EKRect2i& box,
                                                      EKTextStyle* style, EKEnumAlign align, float opacity,
                                                      const EKPoint2i& offset, EKPoint2d scale, float rotation,
                                                      unsigned char boxInGL, unsigned char, unsigned char depthOff)
{
    // Returns before any GL state or matrix is touched, so the push and pop below stay paired.
    if (!text || !style)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    PushViewportOrthoFrame(viewport);
    if (depthOff)
        glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    BlendSourceAlpha();

    const EKRect2i block = TextBoxInGL(box, viewport, boxInGL);
    int textWidth = 0;
    int textHeight = 0;
    GetMultilineTTFTextSize(text, style, textWidth, textHeight);

    // Turns about the centre of the scaled text, measured from the left and top of the box. The
    // translations before and after the rotation hold that point still: text 100 by 40 at scale 1
    // with left 10 and top 200 turns about (60, 180).
    if (std::fabs(rotation) >= 1e-10)
    {
        const double pivotX = textWidth * scale.x * 0.5 + block.left;
        const double pivotY = block.top - textHeight * scale.y * 0.5;
        glTranslated(pivotX, pivotY, 0.0);
        glRotated(rotation, 0.0, 0.0, 1.0);
        glTranslated(-pivotX, -pivotY, 0.0);
    }
    // The foreground alpha enters twice: here and again in the glyph colours.
    const float alpha = style->GetForeColor().a * opacity;
    const EKPoint2i corner = AnchorTextBlock(block, textWidth, textHeight, align, offset);
    glTranslated(corner.x, corner.y, 0.0);
    // Scaling comes after the move to the corner, so the corner is not scaled, but the glyphs and
    // the line steps below are.
    glScaled(scale.x, scale.y, 1.0);

    EKTextRenderElement scratch;
    scratch.SetTextStyle(style);
    bool firstDrawn = true;
    EKForEachTextLine(text, std::strlen(text), [&](const char* begin, size_t size, bool closed) {
        const EKint length = GlyphLineLength(begin, size, closed);
        // An empty line takes no step, just as GetMultilineTTFTextSize leaves it out. The two must
        // agree, or the block would no longer match its measured height.
        if (length == 0)
            return;
        scratch.m_strText = EKString(begin, length);
        m_pFontManager->GetTextFontItems(&scratch);
        const double step = firstDrawn ? scratch.m_Size.height : style->GetLineGap() + scratch.m_Size.height;
        // Glyphs are drawn upwards from y 0, so the matrix goes down by the line's height before
        // drawing. The steps add up: lines of 20 and 20 with a gap of 5 are drawn at -20 and -45.
        glTranslated(0.0, -step, 0.0);
        firstDrawn = false;
        RenderSubTTFScreenText(&scratch, quads, alpha);
    });

    if (depthOff)
        glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The current colour outlives the matrix frame, so it goes back to white to keep from tinting
    // later drawing.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    PopOrthoFrame();
}

void EKGraphicsDeviceGL::RenderScreenText2D(const char*, const EKPoint2i& position, EKTextStyle* style)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    PushViewportOrthoFrame(viewport, 0.0);
    glTranslated(position.x, position.y, 0.0);
    if (style)
    {
        const double scale = style->GetScale();
        glScaled(scale, scale, scale);
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glPopAttrib();
    PopOrthoFrame();
}

void EKGraphicsDeviceGL::RenderGeoText2D(const char*, const EKVec3d& position, EKTextStyle* style)
{
    const double length = ComputerOnePix2RealLength(position) * (style ? style->GetScale() : 1.0f);
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // The transpose of the rotation part undoes the view's turn, so the text faces the screen.
    GLdouble unturn[16] = {modelView[0], modelView[4], modelView[8], 0.0, modelView[1], modelView[5], modelView[9],
                           0.0,          modelView[2], modelView[6], modelView[10], 0.0, 0.0, 0.0, 0.0, 1.0};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    glMultMatrixd(unturn);
    glScaled(length, length, length);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glPopAttrib();
    glPopMatrix();
}

void EKGraphicsDeviceGL::ShowFrameStat()
{
    EKViewport* viewport = GetViewport();
    if (!viewport)
        return;
    EKTextStyle style;
    EKString line;
    line.Format("Average FPS: %.2f", viewport->GetAverageFPS());
    RenderScreenText2D(line.Cstr(), EKPoint2i(0, 100), &style);
    line.Format("Best FPS: %.2f", viewport->GetBestFPS());
    RenderScreenText2D(line.Cstr(), EKPoint2i(0, 80), &style);
    line.Format("Last FPS: %.2f", viewport->GetLastFPS());
    RenderScreenText2D(line.Cstr(), EKPoint2i(0, 60), &style);
    line.Format("Triangle Count: %d", static_cast<int>(m_nFaceCount));
    RenderScreenText2D(line.Cstr(), EKPoint2i(0, 40), &style);
}

// Draws the label texture upright with the middle of its lower edge on the anchor. The anchor is
// the model-view origin, or the far end of the leader line when the style has one. Neither label
// nor style may be null.
void EKGraphicsDeviceGL::RenderFeatureLabel(EKTexture* label, EKLabelStyle* style)
{
    // Saves the line width, stipple, smoothing, blending, texturing and colour changed below,
    // which the pop at the end brings back together.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    BlendSourceAlpha();
    double anchorX = 0.0;
    double anchorY = 0.0;
    if (style->GetHasTracktionLine())
    {
        const EKPoint2i& end = style->GetTractionLineEndPos();
        anchorX = EKUtility::ComputeDevSize(end.x, 0);
        anchorY = EKUtility::ComputeDevSize(end.y, 1);
        const EKColor3& colour = style->GetTractionLineColor();
        glColor4f(colour.r, colour.g, colour.b, colour.a);
        glLineWidth(style->GetTracktionLineWidth());
        // Unknown types keep whatever stipple is set.
        const int type = style->GetTractionLineType();
        if (type >= EKLT_SOLID && type <= EKLT_DOT_DOT_DASH)
            SetLineType(static_cast<EKELineType>(type));
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(anchorX, anchorY, 0.0);
        glEnd();
    }
    // Sizes are cut to whole units and the half is cut again, so an odd width loses one: 101 gives
    // a half of 50 and a quad 100 wide.
    const int width = static_cast<int>(EKUtility::ComputeDevSize(label->GetWidth(), 0));
    const int height = static_cast<int>(EKUtility::ComputeDevSize(label->GetHeight(), 1));
    const int half = static_cast<int>(width * 0.5);
    // White replaces the leader line's colour, which would otherwise tint a modulated texture. The
    // alpha carries the label's opacity.
    glColor4f(1.0f, 1.0f, 1.0f, style->GetOpaque());
    glEnable(GL_TEXTURE_2D);
    label->BindTexture();
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2d(anchorX - half, anchorY);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2d(anchorX + half, anchorY);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2d(anchorX + half, anchorY + height);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2d(anchorX - half, anchorY + height);
    glEnd();
    glPopAttrib();
}

} // namespace EKC
