// EKFont: one FreeType face at one size, weight and outline, with its glyph cache and atlas.
#pragma once

#include <cstdint>

#include "eklist.h"
#include "ekmap.h"
#include "ekstring.h"

// FreeType's handle types, so this header does not need FreeType's.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace EKC {

class EKFontTextureItem;
class EKGraphicsDevice;
class EKTextRenderElement;
struct EKFontItem;

// Glyphs are rasterised on first use from the stroked outline twice, the halo with the outline
// radius and the fill with the weight radius, into one box (the halo's), and packed shelf by
// shelf into 256 x 256 luminance-alpha pages made by the device's texture manager. Glyphs and
// pages live as long as the font. A face that cannot be opened leaves the font invalid: it
// makes no glyphs. The font owns its face, glyphs and pages, so it cannot be copied.
class EKFont
{
public:
    // Face names of the system table and the fallback files, on this platform.
    static EKString ResolveFontFile(const EKString& faceName);
    static EKString FallbackFontFile();

    // The first existing file of the fallback chain, size 14, weight and outline 0.
    EKFont(FT_LibraryRec_* library, EKGraphicsDevice* device);
    // weight and outline are stroke radii in 26.6 fixed point (64 = one pixel).
    EKFont(FT_LibraryRec_* library, EKGraphicsDevice* device, const EKString& faceName, int fontSize, int weight,
           int outline);
    EKFont(const EKFont&) = delete;
    EKFont& operator=(const EKFont&) = delete;
    virtual ~EKFont();

    // Fills the element's glyph items, size, lowest y and line count from its text.
    void GetTextFontItems(EKTextRenderElement* element, int weight, int outline);

    unsigned char IsValid() const { return m_bValid; }
    const EKString& GetFontFile() const { return m_strFontFile; }
    const EKString& GetFaceName() const { return m_strFaceName; }
    int GetFontSize() const { return m_nFontSize; }
    int GetWeight() const { return m_nWeight; }
    int GetOutline() const { return m_nOutline; }

private:
    void Open();
    // Rasterises, packs and caches one glyph; null for a glyph that cannot be loaded, has an
    // empty box or is larger than a page.
    EKFontItem* CreatFontItem(int charCode, int weight, int outline);
    // The page and place for a glyph of w x h; null when no page can be made.
    EKFontTextureItem* PlaceGlyph(int w, int h, int& x, int& y);
    EKFontTextureItem* AppendPage();

    EKList<EKFontTextureItem*> m_Pages;
    EKMap<int, EKFontItem*> m_Glyphs;
    FT_LibraryRec_* m_pFTLibrary = nullptr;
    FT_FaceRec_* m_pFTFace = nullptr;
    unsigned char m_bValid = 0;
    EKGraphicsDevice* m_pGraphicsDevice = nullptr;
    EKString m_strFontFile;
    EKString m_strFaceName;
    uint16_t m_nFontSize = 14;
    int16_t m_nFontFlag = -2;
    int32_t m_nWeight = 0;
    int32_t m_nOutline = 0;
};

} // namespace EKC
