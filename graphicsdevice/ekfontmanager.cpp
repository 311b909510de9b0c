/*
 * Finds or makes the font an element's style asks for, then lets that font fill in the element's
 * glyphs and size. Fonts stay in m_Fonts until Release, told apart by face name, size, weight and
 * outline, and share the FreeType library opened in the constructor. Without that library fonts
 * are still made, but they are invalid and yield no glyphs.
 */
#include "ekfontmanager.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ekfont.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"

namespace EKC {

EKFontManager::EKFontManager()
{
    FT_Library library = nullptr;
    m_bLibraryValid = FT_Init_FreeType(&library) == 0 ? 1 : 0;
    m_pFTLibrary = m_bLibraryValid ? library : nullptr;
}

EKFontManager::~EKFontManager()
{
    Release();
}

void EKFontManager::Release()
{
    // Fonts go first because their destructors close faces that belong to the library.
    for (auto pos = m_Fonts.GetHeadPosition(); !m_Fonts.IsEOF(pos);)
        delete m_Fonts.GetNext(pos);
    m_Fonts.RemoveAll();
    if (m_pFTLibrary)
        FT_Done_FreeType(m_pFTLibrary);
    m_pFTLibrary = nullptr;
    m_bLibraryValid = 0;
}

void EKFontManager::GetTextFontItems(EKTextRenderElement* element)
{
    if (!element || element->m_strText.IsEmpty() || !element->m_pTextStyle)
        return;
    const EKTextStyle* style = element->m_pTextStyle;
    // A size is a 16-bit count of points; NaN and sizes below one point count as 0.
    const double points = style->GetFontSize();
    // The cap matches the font's 16-bit size field; a larger value would wrap there and never
    // match in the search below.
    int size = points >= 1.0 ? static_cast<int>(std::min(points, 65535.0)) : 0;
    int weight = style->GetFontWeight();
    int outline = style->GetFontOutlineWeight();
    const EKString& faceName = style->GetFaceName();
    if (size <= 0)
        size = 12;
    if (weight <= 0)
        weight = 24;
    if (outline <= 0)
        outline = 64;

    EKFont* font = nullptr;
    for (auto pos = m_Fonts.GetHeadPosition(); !m_Fonts.IsEOF(pos);)
    {
        EKFont* candidate = m_Fonts.GetNext(pos);
        if (candidate->GetFontSize() == size && candidate->GetWeight() == weight &&
            candidate->GetOutline() == outline && candidate->GetFaceName().CompareNoCase(faceName.Cstr()) == 0)
        {
            font = candidate;
            break;
        }
    }
    if (!font)
    {
        font = new EKFont(m_pFTLibrary, m_pGraphicsDevice, faceName, size, weight, outline);
        // Kept even if its file failed to open, so the same style does not retry the open for each
        // element.
        m_Fonts.AddTail(font);
    }
    font->GetTextFontItems(element, weight, outline);
}

} // namespace EKC
