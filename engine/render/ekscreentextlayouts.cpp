/*
 * Turns a text and its style into positioned glyph quads and keeps the result under a 64-bit hash
 * of both. Get looks the key up and calls Shape only for a new one; Shape measures the block, then
 * walks it line by line, asking the font manager for each line's glyphs.
 */
#include "ekscreentextlayouts.h"

#include <cstring>

#include "ekfnvhash.h"
#include "ekfontitem.h"
#include "ekfontmanager.h"
#include "ekgraphicsdevice.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"

namespace EKC {

namespace {

// Past this many texts the cache starts again rather than grow without end.
constexpr size_t kMaxLayouts = 100000;

// What the layout is made from; 64 bits leave collisions out of reach of any label set.
uint64_t KeyOf(const char* text, const EKTextStyle& style)
{
    // Two styles that agree in everything added here share one layout, so a style property that
    // changes glyph size or position must be added too.
    EKFnvHash key;
    key.Add(text);
    key.Add(style.GetFaceName().Cstr());
    key.Add(style.GetFontSize());
    for (int v : {style.GetFontWeight(), style.GetFontOutlineWeight(), style.GetWeight(), style.GetLineGap(),
                  style.IsHalo() ? 1 : 0})
        key.Add(v);
    key.Add(style.GetScale());
    key.Add(style.GetCharacterExtraGap());
    return key.Get();
}

} // namespace

const EKScreenTextLayouts::Layout& EKScreenTextLayouts::Get(EKGraphicsDevice* device, const char* text,
                                                            const EKTextStyle& style)
{
    if (!device || !text)
        return m_Empty;
    // Checked before the lookup, so a full cache is emptied even when the text is already in it.
    if (device != m_pDevice || m_Layouts.size() >= kMaxLayouts) {
        m_Layouts.clear();
        m_pDevice = device;
    }
    // References to elements of an unordered_map survive rehashing, so layouts handed out earlier
    // stay in place while new ones are added.
    auto [it, added] = m_Layouts.try_emplace(KeyOf(text, style));
    if (added)
        Shape(device, text, style, it->second);
    return it->second;
}

void EKScreenTextLayouts::Shape(EKGraphicsDevice* device, const char* text, const EKTextStyle& style,
                                Layout& layout) const
{
    // The device measures as it writes; only the measuring is asked of it.
    device->GetMultilineTTFTextSize(text, const_cast<EKTextStyle*>(&style), layout.width, layout.height);
    EKFontManager* fonts = device->GetFontManager();
    // The layout then keeps its measured size but no glyphs, and is cached that way.
    if (!fonts)
        return;
    EKTextRenderElement scratch;
    scratch.SetTextStyle(const_cast<EKTextStyle*>(&style));
    float lineBottom = 0.0f;
    bool first = true;
    for (const char* begin = text; *begin;) {
        const char* end = std::strchr(begin, '\n');
        size_t length = end ? (size_t)(end - begin) : std::strlen(begin);
        const char* next = end ? end + 1 : begin + length;
        if (end && length > 0 && begin[length - 1] == '\r')
            --length;
        if (length > 0) {
            scratch.m_strText = EKString(begin, (int)length);
            fonts->GetTextFontItems(&scratch);
            lineBottom += first ? (float)scratch.m_Size.height : style.GetLineGap() + (float)scratch.m_Size.height;
            first = false;
            // The lowest point of the line rests on lineBottom. With lineBottom 20 and a lowest
            // point of -5, a glyph from 0 to 15 spans y = 0 to 15, leaving 5 px below it.
            const float descent = scratch.m_nMinY;
            float pen = 0.0f;
            for (int i = 0; i < scratch.m_FontItems.GetSize(); ++i) {
                const EKFontItem& item = *scratch.m_FontItems[i];
                const float* uv = item.m_TexCoords;
                layout.glyphs.push_back({pen, lineBottom - (item.m_nMaxY - descent), pen + item.m_nWidth,
                                         lineBottom - (item.m_nMinY - descent), uv[0], uv[1], uv[4], uv[3],
                                         item.m_pFillTexture, item.m_pHaloTexture});
                pen += item.m_fAdvance;
            }
        }
        begin = next;
    }
}

} // namespace EKC
