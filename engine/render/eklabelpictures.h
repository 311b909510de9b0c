// EKLabelPictures: the framed label pictures of features, kept as textures between frames.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace EKC {

class EKGraphicsDevice;
class EKLabelStyle;
class EKRenderWindow;
class EKTexture;

// A label is framed when its style sets a background: a gradient effect (1–6), or the solid
// effect 0 in a colour other than opaque white. The plain default every shapefile label gets
// (effect 0, opaque white) keeps the glyph path. Pictures are painted by the render window and
// kept per owner until the text or any field of the style changes. GUI thread only.
class EKLabelPictures
{
public:
    EKLabelPictures();
    ~EKLabelPictures();
    EKLabelPictures(const EKLabelPictures&) = delete;
    EKLabelPictures& operator=(const EKLabelPictures&) = delete;

    static bool IsFramed(const EKLabelStyle* style);

    // The window that paints the pictures (null: none are painted).
    void SetRenderWindow(EKRenderWindow* window) { m_pWindow = window; }
    // The owner's picture of the text in the style; null when it cannot be painted.
    EKTexture* Get(EKGraphicsDevice* device, const void* owner, const char* text, const EKLabelStyle& style);
    // Drops the pictures not asked for since the last sweep.
    void Sweep();

private:
    struct Entry
    {
        uint64_t key = 0;
        std::unique_ptr<EKTexture> texture;
        bool used = false;
    };
    std::unordered_map<const void*, Entry> m_Entries;
    EKRenderWindow* m_pWindow = nullptr;
};

} // namespace EKC
