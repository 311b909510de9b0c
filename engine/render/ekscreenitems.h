// EKScreenItems: marker icons and labels placed, decluttered and drawn in screen space.
#pragma once

#include <vector>

#include "ekfeaturedrawable.h"
#include "ekicontextures.h"
#include "eklabelpictures.h"
#include "ekscreenquad.h"
#include "ekscreentextlayouts.h"
#include "ekrect.h"

namespace EKC {

class EKFeatureRenderer;
class EKGraphicsDevice;
class EKViewport;

// Collected every frame from the drawn features: each item is projected, hidden behind the
// horizon or beyond its visible distance, and gets an icon rectangle (icon pixels × icon scale,
// × 1.2 when highlighted; an 8-px dot when the icon cannot be read) and a label rectangle beside
// it by the text style's alignment (255 → 5, right of the icon, middle). Items whose marker
// style asks for text avoidance lose their label when it overlaps one placed before, nearest
// first (found through a grid of screen cells). Drawing is batched: the icons of one picture in
// one draw call, then the glyphs of one font page in one call (halos first); texts are measured
// and laid out once per text and style. Icons are read once per path and kept as textures of the device. A framed label
// (EKLabelPictures) is its label picture standing above the icon, at the end of its traction
// line when it has one.
class EKScreenItems
{
public:
    EKScreenItems();
    ~EKScreenItems();
    EKScreenItems(const EKScreenItems&) = delete;
    EKScreenItems& operator=(const EKScreenItems&) = delete;

    void Clear();
    void Add(const EKDrawContext& context, EKFeatureRenderer* renderer, const EKFeatureDrawable::ScreenItem& item,
             float opacity, bool highlight);
    // Sorts nearest first and removes overlapping labels of avoiding items.
    void Resolve();
    void Draw(const EKDrawContext& context);
    // The nearest item of a selectable layer (or of none) whose icon or label holds the widget
    // pixel (rectangles grown by tolerance), and its world point.
    EKFeatureRenderer* Hit(const EKPoint2i& pixel, int tolerance, EKVec3d& world) const;
    int GetCount() const { return (int)m_items.size(); }

    // The icon pictures, for the HUD's images too.
    EKIconTextures& GetIcons() { return m_icons; }
    EKLabelPictures& GetLabelPictures() { return m_pictures; }

private:
    struct Placed
    {
        EKFeatureRenderer* renderer;
        EKVec3d world;
        double distance;
        // Null: no icon; unreadable: a dot.
        const char* iconPath;
        const EKIconTextures::Icon* icon;
        EKColor3 iconColor;
        // Widget pixels, y down.
        EKRect2i iconRect;
        EKRect2i labelRect;
        const char* text;
        const EKTextStyle* textStyle;
        const EKScreenTextLayouts::Layout* layout;
        // A framed label: its picture, its style and the point its traction line starts at.
        EKTexture* picture;
        const EKLabelStyle* labelStyle;
        EKPoint2i anchor;
        float opacity;
        bool highlight;
        bool avoidance;
        bool labelShown;
    };

    // Fills m_iconTextures with each item's icon texture, and m_coveredIcons with true for an
    // icon that a nearer item draws identically.
    void FindIconTextures(EKGraphicsDevice* device);
    static void DrawPicture(EKGraphicsDevice* device, EKViewport* viewport, int height, const Placed& item);
    // Appends the quads of a batch to the list of its texture.
    void AddQuad(std::vector<std::pair<EKTexture*, std::vector<EKScreenQuad>>>& batches, EKTexture* texture,
                 const EKScreenQuad& quad);
    static void DrawBatches(EKGraphicsDevice* device, EKViewport* viewport,
                            std::vector<std::pair<EKTexture*, std::vector<EKScreenQuad>>>& batches);

    std::vector<Placed> m_items;
    EKScreenTextLayouts m_texts;
    // Reused every frame: quads per texture of icons, halos and glyph fills.
    std::vector<std::pair<EKTexture*, std::vector<EKScreenQuad>>> m_iconQuads, m_haloQuads, m_fillQuads;
    // Reused every frame, one entry per item.
    std::vector<EKTexture*> m_iconTextures;
    std::vector<bool> m_coveredIcons;
    EKIconTextures m_icons;
    EKLabelPictures m_pictures;
};

} // namespace EKC
