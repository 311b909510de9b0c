/*
 * Turns text into cached glyph items that point into texture pages. The constructors pick a font
 * file and open it at the wanted size; GetTextFontItems then walks a string, looks each character
 * up in m_Glyphs and calls CreatFontItem for those not there. That rasterises the glyph as halo
 * and fill, gets a slot from PlaceGlyph, uploads both bitmaps and stores the item. The face holds
 * one loaded glyph at a time, so loading it, stroking it and reading its advance must not be
 * interleaved with another load.
 */
#include "ekfont.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include "ekfile.h"
#include "ekfontitem.h"
#include "ekfonttextureitem.h"
#include "ekgraphicsdevice.h"
#include "ekpixelformat.h"
#include "ektextrenderelement.h"
#include "ektexture.h"
#include "ektexturemanager.h"
#include "ekutility.h"

namespace EKC {

namespace {

// The system's CJK face and the last resort, relative to the system font folder.
const char* const kCjkFontFile = "/truetype/wqy/wqy-zenhei.ttc";
const char* const kLastFontFile = "/truetype/dejavu/DejaVuSans.ttf";
const char* const kCjkFaceNames[] = {"Arial Unicode MS", "宋体", "黑体", "微软雅黑", "楷体", "隶书", "华文仿宋"};

const int kPage = EKFontTextureItem::kPageSize;

// A folder is no font file, whatever its name.
bool IsFontFile(const EKString& path)
{
    EKFile::EKFileStatus status;
    return EKFile::GetStatus(path, status) && !status.m_bDirectory;
}

// Owns the FreeType objects of one glyph rasterisation.
class GlyphScratch
{
public:
    GlyphScratch() = default;
    GlyphScratch(const GlyphScratch&) = delete;
    GlyphScratch& operator=(const GlyphScratch&) = delete;
    ~GlyphScratch()
    {
        // FT_Done_Glyph ignores null, so CreatFontItem may return before either copy exists.
        FT_Done_Glyph(m_Halo);
        FT_Done_Glyph(m_Fill);
        if (m_Stroker)
            FT_Stroker_Done(m_Stroker);
    }

    FT_Stroker m_Stroker = nullptr;
    FT_Glyph m_Halo = nullptr;
    FT_Glyph m_Fill = nullptr;
};

// A copy of the face's loaded glyph replaced by its outside border at the stroker's radius.
bool StrokedCopy(FT_GlyphSlot slot, FT_Stroker stroker, FT_Glyph& glyph)
{
    // FT_Get_Glyph copies the slot, so the face's own outline stays unstroked and can be copied
    // again for the second radius.
    if (FT_Get_Glyph(slot, &glyph))
    {
        glyph = nullptr;
        return false;
    }
    // On failure the source glyph is left in place; the caller frees it.
    return FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

void SetStrokeRadius(FT_Stroker stroker, int radius)
{
    FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
}

// Renders the outline, moved by (dx, dy), anti-aliased into a cleared w x h coverage bitmap
// (top row first) and writes luminance-alpha pairs, bottom row first, scaled by factor.
void RasteriseInto(FT_Library library, FT_Glyph glyph, FT_Pos dx, FT_Pos dy, int w, int h, double factor,
                   std::vector<unsigned char>& coverage, std::vector<unsigned char>& pairs)
{
    // The caller reuses one buffer for halo and fill, and the rasteriser writes only covered
    // spans; without clearing, halo pixels would show up in the fill.
    std::fill(coverage.begin(), coverage.end(), 0);
    // The cast holds because StrokedCopy accepts only glyphs in outline format.
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_Outline_Translate(outline, dx, dy);

    FT_Bitmap bitmap = {};
    bitmap.rows = static_cast<unsigned int>(h);
    bitmap.width = static_cast<unsigned int>(w);
    bitmap.pitch = w;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params = {};
    params.target = &bitmap;
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(library, outline, &params);

    pairs.assign(size_t(w) * size_t(h) * 2, 0);
    for (int r = 0; r < h; ++r)
    {
        for (int k = 0; k < w; ++k)
        {
            const unsigned char c = coverage[size_t(r) * size_t(w) + size_t(k)];
            if (!c)
                continue;
            // With factor 0.8 a coverage of 200 becomes 160; factor 1.0 keeps the byte as it is.
            const auto value = static_cast<unsigned char>(factor == 1.0 ? c : int(c * factor));
            // Flips the rows: with h = 3, bitmap row 0 (the top) goes to output row 2 and row 2
            // goes to row 0.
            const size_t pair = (size_t(h - 1 - r) * size_t(w) + size_t(k)) * 2;
            pairs[pair] = value;
            pairs[pair + 1] = value;
        }
    }
}

} // namespace

EKString EKFont::FallbackFontFile()
{
    const EKString fonts = EKFile::GetSystemFontPath();
    const EKString chain[] = {EKFile::GetModulePath("Common") + "ARIALUNI.TTF", fonts + kCjkFontFile};
    for (const EKString& file : chain)
    {
        if (IsFontFile(file))
            return file;
    }
    // Returned without a check. If this file is missing too, Open fails and the font is marked
    // invalid.
    return fonts + kLastFontFile;
}

// A name from the table, compared without case, selects the CJK face; any other name is treated as
// a font file name under the system font folder. If the result is no file, the fallback chain
// decides.
EKString EKFont::ResolveFontFile(const EKString& faceName)
{
    const EKString fonts = EKFile::GetSystemFontPath();
    EKString file;
    for (const char* name : kCjkFaceNames)
    {
        if (faceName.CompareNoCase(name) == 0)
        {
            file = fonts + kCjkFontFile;
            break;
        }
    }
    if (file.IsEmpty())
        file = EKFile::GetAbsolutePath(fonts, faceName);
    return IsFontFile(file) ? file : FallbackFontFile();
}

EKFont::EKFont(FT_LibraryRec_* library, EKGraphicsDevice* device)
    : m_pFTLibrary(library), m_pGraphicsDevice(device), m_strFontFile(FallbackFontFile())
{
    Open();
}

EKFont::EKFont(FT_LibraryRec_* library, EKGraphicsDevice* device, const EKString& faceName, int fontSize, int weight,
               int outline)
    : m_pFTLibrary(library),
      m_pGraphicsDevice(device),
      m_strFontFile(ResolveFontFile(faceName)),
      m_strFaceName(faceName),
      m_nFontSize(static_cast<uint16_t>(fontSize)),
      m_nWeight(weight),
      m_nOutline(outline)
{
    Open();
}

EKFont::~EKFont()
{
    // Items are deleted here, so nothing may use a glyph item after its font is gone. The FreeType
    // library must still be open when the face is closed below.
    int code = 0;
    EKFontItem* item = nullptr;
    for (auto pos = m_Glyphs.GetStartPosition(); !m_Glyphs.IsEOF(pos);)
    {
        m_Glyphs.GetNextAssoc(pos, code, item);
        delete item;
    }
    m_Glyphs.RemoveAll();
    for (auto pos = m_Pages.GetHeadPosition(); !m_Pages.IsEOF(pos);)
        delete m_Pages.GetNext(pos);
    m_Pages.RemoveAll();
    if (m_pFTFace)
        FT_Done_Face(m_pFTFace);
}

void EKFont::Open()
{
    if (!m_pFTLibrary || FT_New_Face(m_pFTLibrary, m_strFontFile.Cstr(), 0, &m_pFTFace) != 0)
    {
        // The destructor closes any non-null face, so a failed open must leave null here.
        m_pFTFace = nullptr;
        m_bValid = 0;
        EKFile::WriteLogInfo("装载字体失败");
        return;
    }
    m_bValid = 1;
    // FreeType takes sizes in 26.6 fixed point, so size 14 is passed on as 14 * 64 = 896. Width
    // and height are converted separately, as the device scale may differ by axis.
    const auto width = static_cast<FT_F26Dot6>(EKUtility::ComputeDevSize(double(m_nFontSize) * 64.0, 0));
    const auto height = static_cast<FT_F26Dot6>(EKUtility::ComputeDevSize(double(m_nFontSize) * 64.0, 1));
    FT_Set_Char_Size(m_pFTFace, width, height, 0, 0);
}

// Lays the text out with a whole-pixel pen, restarted at each newline, and records the widest pen
// position and the tallest glyph. Characters that yield no item are skipped and take no room.
void EKFont::GetTextFontItems(EKTextRenderElement* element, int weight, int outline)
{
    if (!element)
        return;
    element->RemoveFontItems();
    const EKStringW text = EKStringW::FromString(element->m_strText, 1);

    double width = 0.0;
    double height = 0.0;
    // Starting at -1 means the stored lowest y is never above -1, even for text that stays on the
    // baseline.
    int minY = -1;
    int lines = 1;
    int penX = 0;
    const EKFontItem* last = nullptr;
    for (EKint i = 0; i < text.GetLength(); ++i)
    {
        const int code = text.GetAt(i);
        last = nullptr;
        if (code == 10)
        {
            ++lines;
            penX = 0;
        }
        // Control characters have no glyph to show (a face may map them to its missing-glyph box).
        if (code < 32)
            continue;
        EKFontItem* item = nullptr;
        // The cache key is the character code alone, so weight and outline matter only when a
        // glyph is first made. Callers must pass the same pair for the life of the font, as
        // EKFontManager does.
        if (!m_Glyphs.Lookup(code, item) || !item)
            item = CreatFontItem(code, weight, outline);
        if (!item)
            continue;
        last = item;
        element->m_FontItems.Add(item);
        penX = static_cast<int>(static_cast<float>(penX) + item->m_fAdvance);
        width = std::max(width, double(penX));
        height = std::max(height, double(item->m_nHeight));
        minY = std::min(minY, int(item->m_nMinY));
    }
    // Each line counts as high as the tallest glyph: heights up to 15 over 3 lines give 45.
    height *= lines;
    // The last glyph counts with its box width instead of its advance: on a single line with the
    // pen at 31, advance 11 and width 9, the result is 29.
    if (last)
        width += double(last->m_nWidth) - double(last->m_fAdvance);
    element->m_Size = EKSize2d(width, height);
    element->m_nMinY = static_cast<int16_t>(minY);
    element->m_nLineNum = static_cast<int16_t>(lines);
}

// Does the fallible work first and allocates the item last, so each early return leaves the cache
// unchanged, with GlyphScratch freeing the FreeType objects.
EKFontItem* EKFont::CreatFontItem(int charCode, int weight, int outline)
{
    if (!m_bValid)
        return nullptr;
    FT_Face face = m_pFTFace;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(charCode));
    // Embedded bitmaps are refused because the stroker needs an outline.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0)
        return nullptr;

    GlyphScratch scratch;
    if (FT_Stroker_New(m_pFTLibrary, &scratch.m_Stroker) != 0)
    {
        scratch.m_Stroker = nullptr;
        return nullptr;
    }
    SetStrokeRadius(scratch.m_Stroker, outline);
    if (!StrokedCopy(face->glyph, scratch.m_Stroker, scratch.m_Halo))
        return nullptr;
    FT_BBox box;
    // Grid fitting rounds the box outwards to whole pixels, so the shifts below lose nothing: x
    // from -70 to 650 becomes -128 to 704, which is 13 pixels.
    FT_Glyph_Get_CBox(scratch.m_Halo, FT_GLYPH_BBOX_GRIDFIT, &box);

    int w = static_cast<int>((box.xMax - box.xMin) >> 6);
    int h = static_cast<int>((box.yMax - box.yMin) >> 6);
    // A space has no outline and so an empty box; a fixed blank 32 x 32 cell gets it past the size
    // test below, and its advance still moves the pen.
    if (charCode == 32)
        w = h = 32;
    // A glyph larger than a page could not be placed without writing outside it.
    if (w <= 0 || h <= 0 || w > kPage || h > kPage)
        return nullptr;

    std::vector<unsigned char> coverage(size_t(w) * size_t(h));
    std::vector<unsigned char> halo;
    std::vector<unsigned char> fill;
    // Moving by the negated box minimum puts the box's lower left corner at the bitmap origin. The
    // fill below uses the same shift and size, so both layers line up and share one set of texture
    // coordinates.
    RasteriseInto(m_pFTLibrary, scratch.m_Halo, -box.xMin, -box.yMin, w, h, 0.8, coverage, halo);

    SetStrokeRadius(scratch.m_Stroker, weight);
    if (!StrokedCopy(face->glyph, scratch.m_Stroker, scratch.m_Fill))
        return nullptr;
    RasteriseInto(m_pFTLibrary, scratch.m_Fill, -box.xMin, -box.yMin, w, h, 1.0, coverage, fill);

    int x = 0;
    int y = 0;
    // Requested only after both renderings have succeeded, so a failed stroke uses up no page
    // space.
    EKFontTextureItem* page = PlaceGlyph(w, h, x, y);
    if (!page)
        return nullptr;
    page->m_pFillTexture->LoadSubTexture(x, y, w, h, EKPF_L8A8, fill.data(), 0);
    page->m_pHaloTexture->LoadSubTexture(x, y, w, h, EKPF_L8A8, halo.data(), 0);

    auto* item = new EKFontItem();
    item->m_nCharCode = charCode;
    item->m_nMinX = static_cast<int16_t>(box.xMin >> 6);
    item->m_nMinY = static_cast<int16_t>(box.yMin >> 6);
    item->m_nMaxX = static_cast<int16_t>(box.xMax >> 6);
    item->m_nMaxY = static_cast<int16_t>(box.yMax >> 6);
    // Measured from the box's left edge, not from the pen origin: an advance of 10 pixels with the
    // box starting at -1 is stored as 11.
    item->m_fAdvance = static_cast<float>((face->glyph->advance.x >> 6) - (box.xMin >> 6));
    item->m_nWidth = w;
    item->m_nHeight = h;
    item->m_pFillTexture = page->m_pFillTexture;
    item->m_pHaloTexture = page->m_pHaloTexture;
    const float left = float(x) / kPage;
    const float right = float(x + w) / kPage;
    // The rows were uploaded bottom first, so y is the glyph's lower edge and y + h its upper one.
    // On a 256 page, x = 64 and w = 32 give left 0.25 and right 0.375.
    const float bottom = float(y) / kPage;
    const float top = float(y + h) / kPage;
    const float corners[8] = {left, top, left, bottom, right, top, right, bottom};
    std::copy(corners, corners + 8, item->m_TexCoords);
    // Only finished glyphs are cached; a character that failed is tried again each time it occurs.
    m_Glyphs.SetAt(charCode, item);
    return item;
}

// Fills the last page in rows from left to right and does not go back to earlier rows or pages.
// With the cursor at 250, a glyph 10 wide would end at 260, past 256, so it starts a new row.
EKFontTextureItem* EKFont::PlaceGlyph(int w, int h, int& x, int& y)
{
    EKFontTextureItem* page = m_Pages.IsEmpty() ? AppendPage() : m_Pages.GetTail();
    if (!page)
        return nullptr;
    if (page->m_nCursorX + w > kPage)
    {
        // The finished row's height must be added before it is replaced by h, or the new row would
        // overlap the old one.
        page->m_nCursorY += page->m_nRowHeight;
        page->m_nRowHeight = h;
        page->m_nCursorX = 0;
    }
    // Tested after the row change, since that may have moved the cursor down. An exact fit to the
    // page edge is allowed.
    if (page->m_nCursorY + h > kPage)
    {
        page = AppendPage();
        if (!page)
            return nullptr;
        page->m_nRowHeight = h;
    }
    x = page->m_nCursorX;
    y = page->m_nCursorY;
    page->m_nCursorX += w;
    page->m_nRowHeight = std::max(page->m_nRowHeight, h);
    return page;
}

EKFontTextureItem* EKFont::AppendPage()
{
    EKTextureManager* manager = m_pGraphicsDevice ? m_pGraphicsDevice->GetTextureManager() : nullptr;
    if (!manager)
        return nullptr;
    auto* page = new EKFontTextureItem();
    EKString name;
    // The page's address serves as the texture name, which differs between pages that exist at the
    // same time.
    name.Format("%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(page)));
    for (EKTexture** texture : {&page->m_pFillTexture, &page->m_pHaloTexture})
    {
        *texture = manager->CreateTexture(name);
        if (!*texture)
        {
            delete page;
            return nullptr;
        }
        (*texture)->AddRef();
        (*texture)->SetCompressedUsed(0);
        (*texture)->GenGPUTexture(kPage, kPage, EKPF_L8A8);
    }
    // Added only once both textures exist; being the tail makes it the page PlaceGlyph fills next.
    m_Pages.AddTail(page);
    return page;
}

} // namespace EKC
