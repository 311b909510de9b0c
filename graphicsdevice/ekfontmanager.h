// EKFontManager: the FreeType library and the fonts made so far, one per face, size and strokes.
#pragma once

#include "eklist.h"

struct FT_LibraryRec_;

namespace EKC {

class EKFont;
class EKGraphicsDevice;
class EKTextRenderElement;

// Picks (or makes) the font a text style asks for and lets it fill a text element. The manager
// owns the library and the fonts, so it cannot be copied.
class EKFontManager
{
public:
    EKFontManager();
    EKFontManager(const EKFontManager&) = delete;
    EKFontManager& operator=(const EKFontManager&) = delete;
    virtual ~EKFontManager();

    // The device whose texture manager makes the atlas pages; set before glyphs are made.
    void SetGraphicsDevice(EKGraphicsDevice* device) { m_pGraphicsDevice = device; }
    EKGraphicsDevice* GetGraphicsDevice() const { return m_pGraphicsDevice; }
    // Fills the element's glyphs and size from its text and style; nothing for an empty text
    // or no style. Sizes, weights and outlines of 0 or less become 12, 24 and 64.
    void GetTextFontItems(EKTextRenderElement* element);
    // Deletes every font and closes the library.
    void Release();

private:
    EKList<EKFont*> m_Fonts;
    FT_LibraryRec_* m_pFTLibrary = nullptr;
    unsigned char m_bLibraryValid = 0;
    EKGraphicsDevice* m_pGraphicsDevice = nullptr;
};

} // namespace EKC
