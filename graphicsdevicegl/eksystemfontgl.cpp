/*
 * Measures text with FreeType and turns single characters into one-bit bitmaps or flattened
 * outlines, with bold, italic, underline and strike-out made here from the plain face. Open takes
 * a face from the shared library object and gives this font its own FT_Size on it; when that fails
 * m_pSize stays unset and the queries return empty results. Faces and their glyph slot are shared
 * state, so work on them happens under the library's lock, and pixel work activates this font's
 * size first. Bitmaps use whole pixels, outlines use em units.
 */
#include "eksystemfontgl.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "ekfont.h"
#include "eksystemfontglyphgl.h"
#include "eksystemfontlibrarygl.h"
#include "ektextlinesgl.h"
#include "ektextstyle.h"

namespace EKC {

namespace {

// Hinted for one-bit rendering; embedded bitmaps are skipped so every glyph can be sheared
// and emboldened.
const FT_Int32 kPixelLoad = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
// Outlines stay unhinted and in font units, so dividing by units_per_EM gives a shape independent
// of the pixel size.
const FT_Int32 kOutlineLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
// The window system's conversion buffer, terminator included.
const size_t kWideLimit = 256;
// x += 0.2 y, 16.16.
const FT_Matrix kItalicShear = {0x10000, 0x3333, 0, 0x10000};
// Weights from here on get the synthetic bold of Open.
const int kWindowBold = 600;

int RoundPixels(FT_Pos value26_6)
{
    // 26.6 fixed point to the nearest pixel, halves upwards: 95 gives 1, 96 gives 2, -33 gives -1.
    return int((value26_6 + 32) >> 6);
}

// Flattens FreeType's decomposition into the glyph's polygons, in em units.
struct OutlineFlattener
{
    EKOutlineGlyphGL* glyph = nullptr;
    double scale = 1.0;
    // Largest distance of a curve from its chord, in font units.
    double tolerance = 0.0;
    // The current point in unscaled font units; FreeType's callbacks pass just the new points, so
    // the start of each segment has to be remembered here.
    double x = 0.0;
    double y = 0.0;

    // Ends the contour being built. points holds x and y alternately while contourEnds counts
    // whole points, hence the factors of 2. It also runs before the first contour, where there is
    // nothing to close and nothing is recorded.
    void CloseContour()
    {
        std::vector<double>& p = glyph->points;
        const size_t start = glyph->contourEnds.empty() ? 0 : glyph->contourEnds.back();
        size_t end = p.size() / 2;
        // FreeType closes every contour back to its start; the polygon closes itself.
        if (end - start > 1 && p[2 * start] == p[2 * end - 2] && p[2 * start + 1] == p[2 * end - 1])
        {
            p.resize(p.size() - 2);
            --end;
        }
        // Fewer than three points enclose no area, so they are removed and no end is recorded.
        if (end - start < 3)
            p.resize(2 * start);
        else
            glyph->contourEnds.push_back(end);
    }
    void Add(double px, double py)
    {
        std::vector<double>& p = glyph->points;
        const size_t start = glyph->contourEnds.empty() ? 0 : glyph->contourEnds.back();
        const double sx = px * scale;
        const double sy = py * scale;
        // Drops a point equal to the previous one of the same contour, so no zero-length edges
        // arise. The test against start keeps it from comparing with the contour before.
        if (p.size() / 2 > start && p[p.size() - 2] == sx && p.back() == sy)
            return;
        p.push_back(sx);
        p.push_back(sy);
    }
    void Conic(double x0, double y0, double cx, double cy, double x1, double y1, int depth)
    {
        // A quadratic curve strays from its chord by at most a quarter of |p0 - 2c + p1|. For
        // (0,0), (50,100), (100,0) that is 200 / 4 = 50; each halving of the curve divides it by
        // four, so the pieces reach 12.5, then 3.125. The depth ends the recursion even for a
        // tolerance of 0.
        const double dx = x0 - 2.0 * cx + x1;
        const double dy = y0 - 2.0 * cy + y1;
        if (depth == 0 || std::sqrt(dx * dx + dy * dy) * 0.25 <= tolerance)
        {
            Add(x1, y1);
            return;
        }
        const double ax = (x0 + cx) * 0.5, ay = (y0 + cy) * 0.5;
        const double bx = (cx + x1) * 0.5, by = (cy + y1) * 0.5;
        const double mx = (ax + bx) * 0.5, my = (ay + by) * 0.5;
        Conic(x0, y0, ax, ay, mx, my, depth - 1);
        Conic(mx, my, bx, by, x1, y1, depth - 1);
    }
    void Cubic(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1, double y1, int depth)
    {
        // Three quarters of the larger second difference bounds the distance of a cubic from its
        // chord, so the test may split more than needed but not too little.
        const double d1 = std::hypot(x0 - 2.0 * c1x + c2x, y0 - 2.0 * c1y + c2y);
        const double d2 = std::hypot(c1x - 2.0 * c2x + x1, c1y - 2.0 * c2y + y1);
        if (depth == 0 || std::max(d1, d2) * 0.75 <= tolerance)
        {
            Add(x1, y1);
            return;
        }
        const double ax = (x0 + c1x) * 0.5, ay = (y0 + c1y) * 0.5;
        const double bx = (c1x + c2x) * 0.5, by = (c1y + c2y) * 0.5;
        const double cx = (c2x + x1) * 0.5, cy = (c2y + y1) * 0.5;
        const double abx = (ax + bx) * 0.5, aby = (ay + by) * 0.5;
        const double bcx = (bx + cx) * 0.5, bcy = (by + cy) * 0.5;
        const double mx = (abx + bcx) * 0.5, my = (aby + bcy) * 0.5;
        // Both halves meet at the curve's midpoint; the first is emitted before the second to keep
        // the points in contour order.
        Cubic(x0, y0, ax, ay, abx, aby, mx, my, depth - 1);
        Cubic(mx, my, bcx, bcy, cx, cy, x1, y1, depth - 1);
    }

    static OutlineFlattener& Of(void* user) { return *static_cast<OutlineFlattener*>(user); }
    static int MoveTo(const FT_Vector* to, void* user)
    {
        // A move is the sole sign that the previous contour has ended, so that one is closed
        // before the new start is added.
        OutlineFlattener& f = Of(user);
        f.CloseContour();
        f.x = double(to->x);
        f.y = double(to->y);
        f.Add(f.x, f.y);
        // A non-zero result would make FreeType abandon the decomposition.
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        OutlineFlattener& f = Of(user);
        f.x = double(to->x);
        f.y = double(to->y);
        f.Add(f.x, f.y);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        OutlineFlattener& f = Of(user);
        f.Conic(f.x, f.y, double(control->x), double(control->y), double(to->x), double(to->y), 16);
        f.x = double(to->x);
        f.y = double(to->y);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        OutlineFlattener& f = Of(user);
        f.Cubic(f.x, f.y, double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y), 16);
        f.x = double(to->x);
        f.y = double(to->y);
        return 0;
    }
};

} // namespace

EKSystemFontGL::EKSystemFontGL(float dpi)
{
    Open(EKTextStyle(), dpi);
}

EKSystemFontGL::EKSystemFontGL(const EKTextStyle& style, float dpi)
{
    Open(style, dpi);
}

EKSystemFontGL::~EKSystemFontGL()
{
    if (!m_pSize)
        return;
    // The size hangs on a face that other fonts may be using, so removing it needs the lock. The
    // face itself is left to the library.
    std::lock_guard<EKMutex> lock(EKSystemFontLibraryGL::Instance().GetLock());
    FT_Done_Size(m_pSize);
}

int EKSystemFontGL::PixelSize(double points, float dpi)
{
    // Fractions of a point are cut before scaling: 10.5 points at 96 dpi count as 10 and give
    // 13.33, so 13 pixels.
    return int(std::round(std::trunc(points) * double(dpi) / 72.0));
}

bool EKSystemFontGL::ToWide(const char* text, EKStringW& wide)
{
    wide = EKStringW::FromString(EKString(text ? text : ""));
    // Room for the terminator is counted, so 255 units pass and 256 are refused with an empty
    // result.
    if (size_t(wide.GetLength()) + 1 <= kWideLimit)
        return true;
    wide = EKStringW();
    return false;
}

void EKSystemFontGL::Open(const EKTextStyle& style, float dpi)
{
    m_nPixelSize = PixelSize(style.GetFontSize(), dpi);
    m_nExtraSpacing = int(style.GetCharacterExtraGap());
    m_bItalic = style.IsItalic();
    m_bUnderline = style.IsUnderline();
    m_bStrikeOut = style.IsStrikeOut();
    const EKString file = EKFont::ResolveFontFile(style.GetFaceName());

    EKSystemFontLibraryGL& library = EKSystemFontLibraryGL::Instance();
    std::lock_guard<EKMutex> lock(library.GetLock());
    FT_Face face = library.GetFace(file);
    FT_Size size = nullptr;
    if (!face || FT_New_Size(face, &size) != 0)
        return;
    // FT_Set_Pixel_Sizes changes the face's active size; without this call it would resize another
    // one.
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(m_nPixelSize, 0))) != 0)
    {
        FT_Done_Size(size);
        return;
    }
    // Stored just after sizing has succeeded, so a set m_pSize means that both pointers are
    // usable.
    m_pFace = face;
    m_pSize = size;
    const FT_Size_Metrics& metrics = size->metrics;
    m_nAscent = RoundPixels(metrics.ascender);
    m_nDescent = RoundPixels(metrics.descender);
    if (style.GetWindowWeight() >= kWindowBold)
    {
        // FreeType's own synthetic bold, em / 24, kept to whole pixels so advances stay whole.
        const FT_Pos strength = FT_MulFix(face->units_per_EM, metrics.y_scale) / 24;
        // In 26.6 units: a 32 pixel em gives 85, rounded to 64 or one pixel; a 48 pixel em gives
        // 128 or two. Small sizes still get one full pixel.
        m_nBoldStrength = std::max<FT_Pos>(64, (strength + 32) & ~FT_Pos(63));
        m_nBoldUnits = face->units_per_EM / 24;
    }
    // At least one row below the baseline: a position of -200 in a 2048 unit em at 16 pixels is
    // -100 in 26.6 units, hence row -2.
    m_nUnderlineRow = std::min(-1, RoundPixels(FT_MulFix(face->underline_position, metrics.y_scale)));
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Fonts without an OS/2 table or a positive position get the line at a third of the ascent.
    m_nStrikeOutRow = os2 && os2->yStrikeoutPosition > 0
                          ? RoundPixels(FT_MulFix(os2->yStrikeoutPosition, metrics.y_scale))
                          : m_nAscent / 3;
}

// Leaves the glyph in the face's shared slot, so the caller must hold the lock and have activated
// m_pSize. The advance is set even when loading fails; it then consists of the bold and extra
// spacing alone.
bool EKSystemFontGL::LoadGlyph(unsigned glyphIndex, int& advance) const
{
    const bool loaded = FT_Load_Glyph(m_pFace, glyphIndex, kPixelLoad) == 0;
    advance = (loaded ? RoundPixels(m_pFace->glyph->advance.x) : 0) + int(m_nBoldStrength >> 6) + m_nExtraSpacing;
    return loaded;
}

void EKSystemFontGL::GetTextExtent(const char16_t* text, size_t count, int& width, int& height) const
{
    width = height = 0;
    if (!m_pSize || count == 0)
        return;
    std::lock_guard<EKMutex> lock(EKSystemFontLibraryGL::Instance().GetLock());
    FT_Activate_Size(m_pSize);
    for (size_t i = 0; i < count; ++i)
    {
        int advance = 0;
        // Each 16-bit unit is measured on its own and the advances are added, without kerning
        // between neighbours.
        LoadGlyph(FT_Get_Char_Index(m_pFace, FT_ULong(text[i])), advance);
        width += advance;
    }
    height = GetHeight();
}

void EKSystemFontGL::GetMultilineTextSize(const EKString& text, int lineGap, int& width, int& height) const
{
    width = height = 0;
    const EKStringW wide = EKStringW::FromString(text);
    EKForEachTextLine(wide.Cstr(), size_t(wide.GetLength()), [&](const char16_t* line, size_t count, bool closed) {
        if (!closed && count == 0)
        {
            // Text ending in a line feed: no gap after its last line.
            if (height > 0 && wide.GetLength() > 0)
                height -= lineGap;
            return;
        }
        int w = 0;
        int h = 0;
        GetTextExtent(line, count, w, h);
        width = std::max(width, w);
        if (!closed)
            height += h;
        else if (h > 0)
            height += lineGap + h;
    });
}

bool EKSystemFontGL::GetMonoGlyph(char16_t ch, EKMonoGlyphGL& glyph) const
{
    glyph.width = glyph.height = glyph.left = glyph.bottom = glyph.advance = 0;
    glyph.bits.clear();
    if (!m_pSize)
        return false;
    std::lock_guard<EKMutex> lock(EKSystemFontLibraryGL::Instance().GetLock());
    FT_Activate_Size(m_pSize);
    FT_GlyphSlot slot = m_pFace->glyph;
    // A glyph that fails to load or has no outline leaves an empty bitmap but keeps its advance,
    // and the result is still true.
    if (LoadGlyph(FT_Get_Char_Index(m_pFace, FT_ULong(ch)), glyph.advance) &&
        slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        if (m_bItalic)
            FT_Outline_Transform(&slot->outline, &kItalicShear);
        if (m_nBoldStrength)
            FT_Outline_Embolden(&slot->outline, m_nBoldStrength);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0)
        {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.width = int(bitmap.width);
            glyph.height = int(bitmap.rows);
            glyph.left = slot->bitmap_left;
            // Rows are counted from the baseline: a top of 10 with 12 rows puts the bottom at -2.
            glyph.bottom = slot->bitmap_top - glyph.height;
            const size_t pitch = size_t(glyph.Pitch());
            glyph.bits.resize(pitch * size_t(glyph.height));
            // FreeType's rows run from the top; glBitmap's from the bottom.
            for (int r = 0; r < glyph.height; ++r)
            {
                // The source rows are stepped by FreeType's own pitch, which may include padding;
                // just the bytes of the glyph's pitch are copied.
                const unsigned char* source = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
                std::copy(source, source + pitch, glyph.bits.begin() + std::ptrdiff_t((glyph.height - 1 - r) * pitch));
            }
        }
    }
    // Applies to blank glyphs too, so that the line runs on through spaces.
    if (m_bUnderline || m_bStrikeOut)
        AddLines(glyph);
    return true;
}

void EKSystemFontGL::AddLines(EKMonoGlyphGL& glyph) const
{
    // The lines run under the whole advance, so the box grows to hold them.
    int left = 0;
    int right = glyph.advance;
    // The underline lies below the strike-out row in the usual case, so it sets the bottom when
    // present; top is one past the highest row. Rows -2 and 4 give a box from -2 to 5, seven rows
    // high, before the glyph's own box is merged in.
    int bottom = m_bUnderline ? m_nUnderlineRow : m_nStrikeOutRow;
    int top = (m_bStrikeOut ? m_nStrikeOutRow : m_nUnderlineRow) + 1;
    if (glyph.width > 0 && glyph.height > 0)
    {
        left = std::min(left, glyph.left);
        right = std::max(right, glyph.left + glyph.width);
        bottom = std::min(bottom, glyph.bottom);
        top = std::max(top, glyph.bottom + glyph.height);
    }
    // Happens when there is neither a positive advance nor any bitmap: no column would hold a
    // line.
    if (right <= left)
        return;
    EKMonoGlyphGL grown;
    grown.width = right - left;
    grown.height = top - bottom;
    grown.left = left;
    grown.bottom = bottom;
    grown.advance = glyph.advance;
    const size_t pitch = size_t(grown.Pitch());
    grown.bits.assign(pitch * size_t(grown.height), 0);
    auto set = [&](int x, int y) {
        // The leftmost pixel is the highest bit: column 9 is byte 1, mask 0x40. Row 0 of the
        // buffer is the bottom one.
        const int c = x - left;
        grown.bits[size_t(y - bottom) * pitch + size_t(c >> 3)] |= static_cast<unsigned char>(0x80 >> (c & 7));
    };
    for (int r = 0; r < glyph.height; ++r)
    {
        for (int c = 0; c < glyph.width; ++c)
        {
            if (glyph.IsSet(c, r))
                set(glyph.left + c, glyph.bottom + r);
        }
    }
    // Covers exactly the advance, so the lines of neighbouring characters join without a gap.
    for (int x = 0; x < glyph.advance; ++x)
    {
        if (m_bUnderline)
            set(x, m_nUnderlineRow);
        if (m_bStrikeOut)
            set(x, m_nStrikeOutRow);
    }
    glyph = std::move(grown);
}

bool EKSystemFontGL::GetOutlineGlyph(char16_t ch, double deviation, EKOutlineGlyphGL& glyph) const
{
    glyph.Clear();
    if (!m_pSize)
        return false;
    std::lock_guard<EKMutex> lock(EKSystemFontLibraryGL::Instance().GetLock());
    const double unitsPerEm = double(m_pFace->units_per_EM);
    FT_GlyphSlot slot = m_pFace->glyph;
    // A failed load still returns true, with no contours and the advance Clear left behind; false
    // is kept for a font that did not open. No size is activated, since the load is unscaled.
    if (FT_Load_Glyph(m_pFace, FT_Get_Char_Index(m_pFace, FT_ULong(ch)), kOutlineLoad) != 0)
        return true;
    glyph.advance = double(slot->advance.x + m_nBoldUnits) / unitsPerEm;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    FT_Outline& outline = slot->outline;
    if (m_bItalic)
        FT_Outline_Transform(&outline, &kItalicShear);
    if (m_nBoldUnits)
        FT_Outline_Embolden(&outline, m_nBoldUnits);
    // Read after shearing and emboldening, from the shape that is really flattened. Any
    // orientation but PostScript's, an undetermined one included, counts as clockwise.
    glyph.clockwiseFill = FT_Outline_Get_Orientation(&outline) != FT_ORIENTATION_POSTSCRIPT;
    OutlineFlattener flattener;
    flattener.glyph = &glyph;
    flattener.scale = 1.0 / unitsPerEm;
    // The deviation arrives in em units while the curves are in font units: 0.001 in a 2048 unit
    // em allows about 2 units.
    flattener.tolerance = deviation * unitsPerEm;
    FT_Outline_Funcs funcs = {};
    funcs.move_to = &OutlineFlattener::MoveTo;
    funcs.line_to = &OutlineFlattener::LineTo;
    funcs.conic_to = &OutlineFlattener::ConicTo;
    funcs.cubic_to = &OutlineFlattener::CubicTo;
    FT_Outline_Decompose(&outline, &funcs, &flattener);
    // No move follows the last contour, so it has to be closed here or its points would have no
    // recorded end.
    flattener.CloseContour();
    return true;
}

} // namespace EKC
