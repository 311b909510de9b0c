// EKTextRenderElement: a text to draw, with its glyphs and measured size.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

class EKTextStyle;
struct EKFontItem;

// The glyph items are borrowed from a font's cache and go stale when the font manager is
// released; callers refill them with EKFontManager::GetTextFontItems before drawing.
class EKTextRenderElement
{
public:
    EKTextRenderElement() = default;
    EKTextRenderElement(const EKTextRenderElement& other) = default;
    EKTextRenderElement& operator=(const EKTextRenderElement& other) = default;
    ~EKTextRenderElement() = default;

    void SetTextStyle(EKTextStyle* style) { m_pTextStyle = style; }
    EKTextStyle* GetTextStyle() const { return m_pTextStyle; }
    void RemoveFontItems() { m_FontItems.RemoveAll(); }
    // Empties text and items and forgets the style.
    void Release();

    // Not owned.
    EKTextStyle* m_pTextStyle = nullptr;
    EKArray<EKFontItem*> m_FontItems;
    EKString m_strText;
    uint64_t m_nUserValue = 0;
    // Pixels.
    EKSize2d m_Size;
    // Lowest glyph box bottom relative to the baseline.
    int16_t m_nMinY = 0;
    int16_t m_nLineNum = 1;
};

} // namespace EKC
