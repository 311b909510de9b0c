// EKSystemFontListsGL: display lists of system-font glyphs, bitmap and extruded outline.
#pragma once

namespace EKC {

struct EKMonoGlyphGL;
struct EKOutlineGlyphGL;

// Compiles glyph display lists on the current context, as the window system's font-to-list
// calls do.
class EKSystemFontListsGL
{
public:
    // One glBitmap at the raster position that moves it on by the advance.
    static void CompileBitmap(unsigned list, const EKMonoGlyphGL& glyph);
    // Front face at z = 0 facing +z, back face at z = -extrusion, the sides between them, then
    // a translation by the advance so lists called one after the other set glyphs side by side.
    static void CompileOutline(unsigned list, const EKOutlineGlyphGL& glyph, double extrusion);
};

} // namespace EKC
