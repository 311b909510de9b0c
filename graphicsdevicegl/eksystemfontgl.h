// EKSystemFontGL: the font of a text style for the system-font text, on FreeType.
#pragma once

#include <cstddef>

#include "ekstring.h"

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace EKC {

class EKTextStyle;
struct EKMonoGlyphGL;
struct EKOutlineGlyphGL;

// A style's face (through the glyph atlas's font table) at the style's size in pixels, with
// synthetic bold from window weight 600 up, a 0.2 italic shear, one-pixel underline and
// strike-out lines and the style's extra spacing after each character. Metrics are whole
// pixels: the line height is ascender minus descender of the sized face. A face that cannot
// be opened leaves the font invalid: it measures nothing and makes no glyphs. Fonts are cheap
// to make (faces are shared), so callers make one per call, as the window system would.
class EKSystemFontGL
{
public:
    // The default font: that of a default-constructed text style.
    explicit EKSystemFontGL(float dpi);
    EKSystemFontGL(const EKTextStyle& style, float dpi);
    ~EKSystemFontGL();
    EKSystemFontGL(const EKSystemFontGL&) = delete;
    EKSystemFontGL& operator=(const EKSystemFontGL&) = delete;

    // Em height in pixels: the points truncated, times dpi / 72, halves away from zero.
    static int PixelSize(double points, float dpi);
    // UTF-8 to UTF-16 within 256 wide characters, the terminator included; false (and wide
    // empty) when the text does not fit.
    static bool ToWide(const char* text, EKStringW& wide);

    bool IsValid() const { return m_pSize != nullptr; }
    int GetPixelSize() const { return m_nPixelSize; }
    // tmHeight.
    int GetHeight() const { return m_nAscent - m_nDescent; }
    int GetAscent() const { return m_nAscent; }

    // One line: the advances plus the extra spacing wide, GetHeight() high; (0, 0) when empty.
    void GetTextExtent(const char16_t* text, size_t count, int& width, int& height) const;
    // Lines split at line feeds (a carriage return stays in its line): width of the widest,
    // height of every non-empty closed line plus the gap, the last line without one.
    void GetMultilineTextSize(const EKString& text, int lineGap, int& width, int& height) const;
    // The character's bitmap with the underline and strike-out lines; false for an invalid
    // font. A character the face lacks gets the face's missing-glyph box.
    bool GetMonoGlyph(char16_t ch, EKMonoGlyphGL& glyph) const;
    // The character's outline flattened to within deviation (em units), advance without the
    // extra spacing; false for an invalid font.
    bool GetOutlineGlyph(char16_t ch, double deviation, EKOutlineGlyphGL& glyph) const;

private:
    void Open(const EKTextStyle& style, float dpi);
    // Loads a glyph hinted for one-bit rendering into the face's slot and gives its whole-pixel
    // advance with bold and spacing (measure and drawing share it, so they always agree); the
    // lock is held and the size active.
    bool LoadGlyph(unsigned glyphIndex, int& advance) const;
    void AddLines(EKMonoGlyphGL& glyph) const;

    FT_FaceRec_* m_pFace = nullptr;
    FT_SizeRec_* m_pSize = nullptr;
    int m_nPixelSize = 0;
    int m_nAscent = 0;
    int m_nDescent = 0;
    // Embolden strength in 26.6 pixels (whole pixels) and in font units; 0 when regular.
    long m_nBoldStrength = 0;
    long m_nBoldUnits = 0;
    int m_nExtraSpacing = 0;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    // Rows of the lines, pixels above the baseline (negative below).
    int m_nUnderlineRow = 0;
    int m_nStrikeOutRow = 0;
};

} // namespace EKC
