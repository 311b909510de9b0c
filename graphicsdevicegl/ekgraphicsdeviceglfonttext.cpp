// System-font text of EKGraphicsDeviceGL: bitmap and extruded outline glyphs of FreeType fonts
// made from text styles.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>

#include "ekblendgl.h"
#include "ekorthoframegl.h"
#include "ekrect.h"
#include "eksupportgl.h"
#include "eksystemfontgl.h"
#include "eksystemfontglyphgl.h"
#include "eksystemfontlistsgl.h"
#include "ektextlinesgl.h"
#include "ektextstyle.h"

namespace EKC {

namespace {

// Outline glyphs, in ems.
const double kOutlineDeviation = 0.1;
const double kOutlineExtrusion = 0.2;
const GLfloat kOutlineShininess = 50.0f;

// Runs write under an identity model-view and the window projection with texturing off, then
// restores every attribute and loads both matrices back.
template <typename Write>
void InWindowProjection(const GLint* viewport, Write write)
{
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint mode = GL_MODELVIEW;
    // The attribute stack does not hold matrices, so both are read here and loaded back at the
    // end.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1.0, 1.0);
    write();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView);
    // glPopAttrib has already restored the matrix mode, but the two loads above change it again,
    // so the saved mode is set last.
    glMatrixMode(GLenum(mode));
}

} // namespace

void EKGraphicsDeviceGL::TextOut2DText(const char* text, const EKPoint2i& position)
{
    if (!text)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const EKSystemFontGL font(m_pSupport->GetScreenDpi());
    InWindowProjection(viewport, [&] { TextOut2DTextDirectly(font, position.x, position.y, text, viewport); });
}

void EKGraphicsDeviceGL::TextOut2DText(const char* text, const EKVec3d& point)
{
    if (!text)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const EKSystemFontGL font(m_pSupport->GetScreenDpi());
    // The viewport origin is taken off and y is flipped. With a viewport of 0, 0, 800, 600 the
    // point (40, 100) becomes x = 50 and y = 500.
    const int x = int(point.x - viewport[0] + 10.0);
    const int y = int(viewport[3] - (point.y - viewport[1]));
    // x and y already have the viewport origin taken off, so a zero origin keeps
    // TextOut2DTextDirectly from subtracting it a second time.
    int origin[4] = {0, 0, 0, 0};
    InWindowProjection(viewport, [&] { TextOut2DTextDirectly(font, x, y, text, origin); });
}

void EKGraphicsDeviceGL::TextOut2DMultiLineText(const char* text, const EKRect2i& box, EKTextStyle* style,
                                                EKEnumAlign align, float opacity, const EKPoint2i& offset, EKPoint2d,
                                                float, unsigned char boxInGL, unsigned char projection,
                                                unsigned char depthOff)
{
    if (!text || !style)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glDisable(GL_TEXTURE_2D);
    if (depthOff)
        glDisable(GL_DEPTH_TEST);
    // The frame pushed here is popped at the end under the same flag; a return added in between
    // must pop it too.
    if (projection)
        PushViewportOrthoFrame(viewport);
    const EKColor3& fore = style->GetForeColor();
    const float alpha = fore.a * opacity;
    // The colour must be set before the lines are drawn, because glRasterPos2i latches the current
    // colour for the bitmaps that follow.
    glColor4f(fore.r, fore.g, fore.b, fore.a * alpha);
    if (alpha < 1.0f)
        BlendSourceAlpha();
    const EKRect2i block = TextBoxInGL(box, viewport, boxInGL);
    const EKSystemFontGL font(*style, m_pSupport->GetScreenDpi());
    const EKString lines(text);
    int textWidth = 0;
    int textHeight = 0;
    font.GetMultilineTextSize(lines, style->GetLineGap(), textWidth, textHeight);
    const int lineHeight = font.GetHeight();
    // The raster position is a baseline: a quarter line above the cell's bottom.
    const int baseline = int(lineHeight * 0.25 + 0.5);
    // For a line height of 20 the baseline is int(5.5) = 5, so the vertical shift passed on is
    // -15.
    const EKPoint2i corner =
        AnchorTextBlock(block, textWidth, textHeight, align, offset, baseline - lineHeight);
    TextOut2DMultiLineText(font, corner.x, corner.y, lines, style->GetLineGap(), viewport);
    // These are fixed values, not the ones found on entry: depth testing ends up on even if it was
    // off before the call.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (projection)
        PopOrthoFrame();
}

// Measures with the same font set-up and line gap as TextOut2DMultiLineText uses for drawing. With
// a null text or style, width and height keep their old values, so the caller should set them
// first.
void EKGraphicsDeviceGL::GetMultilineTextSize(const char* text, EKTextStyle* style, int& width, int& height)
{
    if (!text || !style)
        return;
    const EKSystemFontGL font(*style, m_pSupport->GetScreenDpi());
    font.GetMultilineTextSize(EKString(text), style->GetLineGap(), width, height);
}

// Draws one compiled list per character from a cache that the first call fills. The caller keeps
// this new[] array: entry 0 is the count and the rest are list names, so two characters take three
// entries. A non-null cache is drawn whatever the text says, so changed text needs the lists and
// array freed and the pointer set to null.
void EKGraphicsDeviceGL::TextOut3DText(const char* text, const EKVec3d&, const EKColor3& colour, int*& cache)
{
    if (!text)
        return;
    if (!cache)
    {
        // A text that does not convert keeps a cache of no glyphs rather than none, so it is not
        // converted again every frame.
        EKStringW wide;
        EKSystemFontGL::ToWide(text, wide);
        const EKint count = wide.GetLength();
        cache = new int[size_t(count) + 1];
        cache[0] = count;
        const EKSystemFontGL font(m_pSupport->GetScreenDpi());
        EKOutlineGlyphGL glyph;
        for (EKint i = 0; i < count; ++i)
        {
            font.GetOutlineGlyph(wide[i], kOutlineDeviation, glyph);
            const GLuint list = glGenLists(1);
            EKSystemFontListsGL::CompileOutline(list, glyph, kOutlineExtrusion);
            cache[i + 1] = int(list);
        }
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    const GLfloat diffuse[4] = {colour.r, colour.g, colour.b, colour.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kOutlineShininess);
    for (int i = 1; i <= cache[0]; ++i)
        EKGraphicsDevice::CountDrawCall(), glCallList(GLuint(cache[i]));
    glPopAttrib();
}

int EKGraphicsDeviceGL::TextOut2DMultiLineText(const EKSystemFontGL& font, int x, int y, const EKString& text,
                                               int lineGap, int* viewport)
{
    const int step = lineGap + font.GetHeight();
    return EKForEachTextLine(text.Cstr(), size_t(text.GetLength()), [&](const char* line, size_t length, bool closed) {
        if (length == 0)
            return;
        // The slice may have no terminator of its own, so it is copied into a string; the
        // temporary lives until the call returns.
        TextOut2DTextDirectly(font, x, y, EKString(line, EKint(length)).Cstr(), viewport);
        // y grows upwards, so later lines go lower: a gap of 4 and a height of 16 put lines at
        // 100, 80 and 60.
        if (closed)
            y -= step;
    });
}

void EKGraphicsDeviceGL::TextOut2DTextDirectly(const EKSystemFontGL& font, int x, int y, const char* text,
                                               int* viewport)
{
    EKStringW wide;
    if (!text || !font.IsValid() || !EKSystemFontGL::ToWide(text, wide))
        return;
    // The position is set once, and each later glyph starts where the list before it leaves the
    // raster position. If it falls outside the clip volume, GL marks it invalid and draws no
    // bitmaps from it, even ones that would reach into view.
    glRasterPos2i(x - viewport[0], y - viewport[1]);
    EKMonoGlyphGL glyph;
    for (EKint i = 0; i < wide.GetLength(); ++i)
    {
        font.GetMonoGlyph(wide[i], glyph);
        const GLuint list = glGenLists(1);
        EKSystemFontListsGL::CompileBitmap(list, glyph);
        EKGraphicsDevice::CountDrawCall(), glCallList(list);
        glFlush();
        glDeleteLists(list, 1);
    }
}

} // namespace EKC
