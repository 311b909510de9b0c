// EKScreenTextLayouts: glyph layouts of screen texts, made once per text and style.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace EKC {

class EKGraphicsDevice;
class EKTextStyle;
class EKTexture;

// A text is measured and laid out (lines down from the block's top-left corner, as the device
// writes multi-line screen text) the first time it is asked for in a style, then kept, so a
// frame neither measures nor shapes its labels again. Glyph pages belong to the device's fonts:
// a layout is valid while its device is, and the cache empties when the device changes.
class EKScreenTextLayouts
{
public:
    struct Glyph
    {
        // Pixels from the block's top-left corner, y down.
        float left, top, right, bottom;
        // Texture corners at top-left and bottom-right.
        float u0, v0, u1, v1;
        EKTexture* fill;
        EKTexture* halo;
    };
    struct Layout
    {
        int width = 0;
        int height = 0;
        std::vector<Glyph> glyphs;
    };

    // The layout of the text in the style; an empty one without a device. The reference stays
    // valid until the cache empties.
    const Layout& Get(EKGraphicsDevice* device, const char* text, const EKTextStyle& style);

private:
    void Shape(EKGraphicsDevice* device, const char* text, const EKTextStyle& style, Layout& layout) const;

    std::unordered_map<uint64_t, Layout> m_Layouts;
    EKGraphicsDevice* m_pDevice = nullptr;
    Layout m_Empty;
};

} // namespace EKC
