/*
 * Collects the icons and labels that belong to world points, places them in pixels, thins out
 * overlapping labels, draws them and answers mouse hits. The order is Clear, Add for the items,
 * Resolve, then Draw and Hit. Resolve sorts nearest first, and the later steps rely on that: Draw
 * walks the list backwards so near items cover far ones, while Hit walks it forwards and returns
 * the nearest match. Icons and glyphs are gathered into one batch per texture to save device
 * calls.
 */
#include "ekscreenitems.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "ekdrawcontext.h"
#include "ekfeaturerenderer.h"
#include "ekgraphicsdevice.h"
#include "eklabelstyle.h"
#include "ekmatrix4d.h"
#include "ektexture.h"
#include "eklayer.h"
#include "ekspherecamera.h"
#include "ektextstyle.h"

namespace EKC {

namespace {

// Side in pixels of a symbol that has no readable picture.
constexpr int kDotSize = 8;
const EKColor3 kHighlight(1.0f, 1.0f, 0.0f, 1.0f);

// Rectangles that merely share an edge don't overlap: 0 to 10 and 10 to 20 are free of each other.
bool Overlap(const EKRect2i& a, const EKRect2i& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Declutter cells are this many pixels square.
constexpr int kCell = 64;

// Rounds towards minus infinity, where plain division would round towards zero and put pixels -1
// and 1 in the same cell. Pixel -1 gives -1, -64 gives -1, -65 gives -2 and 64 gives 1.
int FloorCell(int pixel)
{
    return pixel >= 0 ? pixel / kCell : -((-pixel + kCell - 1) / kCell);
}

// A rectangle without width never holds the point, whatever the tolerance, so an item with no icon
// can't be hit through its empty icon rectangle.
bool Holds(const EKRect2i& r, const EKPoint2i& p, int grow)
{
    return r.right > r.left && p.x >= r.left - grow && p.x <= r.right + grow && p.y >= r.top - grow &&
           p.y <= r.bottom + grow;
}

// One shared instance that lasts for the whole program, so placed items may keep a pointer to it.
const EKTextStyle& DefaultTextStyle()
{
    static const EKTextStyle style;
    return style;
}

} // namespace

EKScreenItems::EKScreenItems() = default;
EKScreenItems::~EKScreenItems() = default;

void EKScreenItems::Clear()
{
    m_items.clear();
}

// Works out the pixel rectangles of one item and stores it. The icon comes first because the label
// is positioned against its rectangle. Points behind the horizon or without a screen position are
// dropped.
void EKScreenItems::Add(const EKDrawContext& context, EKFeatureRenderer* renderer,
                        const EKFeatureDrawable::ScreenItem& item, float opacity, bool highlight)
{
    if (context.IsBehindHorizon(item.world))
        return;
    const double distance = (item.world - context.GetEye()).Length();
    EKPoint2d pixel;
    if (!context.ToScreen(item.world, pixel))
        return;
    // Zeroed, so picture, layout and labelShown stay unset unless a branch below fills them.
    Placed placed{};
    placed.renderer = renderer;
    placed.world = item.world;
    placed.distance = distance;
    placed.iconColor = item.iconColor;
    placed.opacity = opacity;
    placed.highlight = highlight;
    placed.avoidance = item.avoidance;
    // A label's visible distance hides its text only: the point keeps its symbol from afar.
    const bool textInRange = item.maxDistance <= 0.0 || distance <= item.maxDistance;
    // Empty text is treated like no text.
    placed.text = textInRange && item.text && *item.text ? item.text : nullptr;
    placed.textStyle = item.textStyle ? item.textStyle : &DefaultTextStyle();
    placed.iconPath = item.iconPath;
    static const EKIconTextures::Icon kDot;
    placed.icon = item.dot ? &kDot : m_icons.Get(item.iconPath);

    const int cx = (int)std::lround(pixel.x), cy = (int)std::lround(pixel.y);
    int w = 0, h = 0;
    if (placed.icon) {
        const EKIconTextures::Icon& icon = *placed.icon;
        // A highlighted icon grows by a fifth: 32 pixels at scale 1 become 38. The dot size is
        // fixed and takes no scale.
        const double scale = item.iconScale * (highlight ? 1.2 : 1.0);
        w = icon.readable ? (int)std::lround(icon.width * scale) : kDotSize;
        h = icon.readable ? (int)std::lround(icon.height * scale) : kDotSize;
    }
    // Right and bottom are derived from left and top, so odd sizes survive the halving: width 5 at
    // centre 100 spans 98 to 103.
    placed.iconRect = EKRect2i(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    if (placed.text && EKLabelPictures::IsFramed(item.labelStyle))
        placed.picture = m_pictures.Get(context.GetDevice(), renderer, placed.text, *item.labelStyle);
    // A framed label without a picture falls through to the plain text branch.
    if (placed.picture) {
        const EKLabelStyle& style = *item.labelStyle;
        // Draw reads the style through this pointer, so the style has to outlive the drawing.
        placed.labelStyle = &style;
        placed.anchor = EKPoint2i(cx, placed.iconRect.top);
        // The line's end is an offset from the top of the icon with y upwards, hence the
        // subtraction. Anchor (100, 80), end (20, 30) and a 60 by 24 picture give x from 90 to 150
        // and y from 26 to 50.
        const EKPoint2i end = style.GetHasTracktionLine() ? style.GetTractionLineEndPos() : EKPoint2i(0, 0);
        const int w = placed.picture->GetWidth(), h = placed.picture->GetHeight();
        const int left = cx + end.x - w / 2, bottom = placed.anchor.y - end.y;
        placed.labelRect = EKRect2i(left, bottom - h, left + w, bottom);
        placed.labelShown = true;
    } else if (placed.text) {
        // A pointer to the layout held by m_texts is kept, so that layout must stay in place until
        // Draw.
        placed.layout = &m_texts.Get(context.GetDevice(), placed.text, *placed.textStyle);
        const int tw = placed.layout->width, th = placed.layout->height;
        int align = placed.textStyle->GetAlign();
        if (align < 0 || align > 8)
            align = 5;
        const EKRect2i& r = placed.iconRect;
        // The alignment counts through a 3 by 3 field around the icon, row by row. The fallback 5
        // gives column 2, row 1: right of the icon and vertically centred; 0 is above and to the
        // left.
        const int column = align % 3, row = align / 3;
        const int left = column == 0 ? r.left - tw : (column == 1 ? cx - tw / 2 : r.right);
        const int top = row == 0 ? r.top - th : (row == 1 ? cy - th / 2 : r.bottom);
        placed.labelRect = EKRect2i(left, top, left + tw, top + th);
        placed.labelShown = true;
    }
    // Reached for instance by a point without an icon whose text is out of range.
    if (!placed.icon && !placed.text)
        return;
    m_items.push_back(placed);
}

void EKScreenItems::Resolve()
{
    // Nearest first decides who keeps a label. The stable sort leaves equal distances in the order
    // they were added, so ties fall the same way for the same input.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
    // Shown avoiding labels by the grid cells their rectangles touch.
    std::unordered_map<uint64_t, std::vector<const Placed*>> cells;
    // Visits the cells until the visitor returns false. The far edges are exclusive, so 0 to 64
    // touches cell 0 alone. The casts through 32 bits stop a negative y from spilling into the
    // half of the key that holds x.
    const auto cellsOf = [](const EKRect2i& r, const auto& visit) {
        for (int y = FloorCell(r.top); y <= FloorCell(r.bottom - 1); ++y)
            for (int x = FloorCell(r.left); x <= FloorCell(r.right - 1); ++x)
                if (!visit((uint64_t)(uint32_t)x << 32 | (uint32_t)y))
                    return;
    };
    // Just labels that stay shown are recorded. If A hides B, and B would have overlapped C, C can
    // still appear. Labels without avoidance neither hide others nor get hidden.
    for (Placed& item : m_items) {
        if (!item.avoidance || !item.labelShown)
            continue;
        cellsOf(item.labelRect, [&](uint64_t cell) {
            auto found = cells.find(cell);
            if (found == cells.end())
                return true;
            for (const Placed* other : found->second)
                if (Overlap(item.labelRect, other->labelRect)) {
                    item.labelShown = false;
                    return false;
                }
            return true;
        });
        if (item.labelShown)
            cellsOf(item.labelRect, [&](uint64_t cell) {
                // Recorded in every cell it touches, since two overlapping rectangles share at
                // least one cell. The pointers stay valid because m_items doesn't change during
                // this loop.
                cells[cell].push_back(&item);
                return true;
            });
    }
}

// Batches keep the order in which their textures first appear, and quads keep their order within a
// batch. The search is linear over the textures.
void EKScreenItems::AddQuad(std::vector<std::pair<EKTexture*, std::vector<EKScreenQuad>>>& batches,
                            EKTexture* texture, const EKScreenQuad& quad)
{
    for (auto& batch : batches)
        if (batch.first == texture) {
            batch.second.push_back(quad);
            return;
        }
    batches.emplace_back(texture, std::vector<EKScreenQuad>{quad});
}

// One device call per texture; the list is emptied so the next Draw starts afresh.
void EKScreenItems::DrawBatches(EKGraphicsDevice* device, EKViewport* viewport,
                                std::vector<std::pair<EKTexture*, std::vector<EKScreenQuad>>>& batches)
{
    for (auto& batch : batches)
        device->RenderScreenQuads(viewport, batch.first, batch.second.data(), (int)batch.second.size());
    batches.clear();
}

// Fills two arrays that run parallel to m_items, so it has to come after the sort and before icons
// are drawn.
void EKScreenItems::FindIconTextures(EKGraphicsDevice* device)
{
    // The same picture in the same rectangle and colour drawn again beneath the nearest one adds
    // nothing that shows; the vertex handles of a dense line stack thousands deep this way.
    struct Key
    {
        const EKTexture* texture;
        const EKIconTextures::Icon* icon;
        EKRect2i rect;
        float r, g, b, a;
        bool operator==(const Key& o) const
        {
            return texture == o.texture && icon == o.icon && rect.left == o.rect.left && rect.top == o.rect.top &&
                   rect.right == o.rect.right && rect.bottom == o.rect.bottom && r == o.r && g == o.g && b == o.b &&
                   a == o.a;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            // Colours are left out of the hash. Equal keys still hash alike, and keys that differ
            // just in colour are told apart by the comparison.
            size_t h = std::hash<const void*>()(k.texture) ^ std::hash<const void*>()(k.icon);
            for (int v : {k.rect.left, k.rect.top, k.rect.right, k.rect.bottom})
                h = h * 1000003u ^ std::hash<int>()(v);
            return h;
        }
    };
    m_iconTextures.assign(m_items.size(), nullptr);
    m_coveredIcons.assign(m_items.size(), false);
    std::unordered_set<Key, KeyHash> seen;
    seen.reserve(m_items.size());
    for (size_t k = 0; k < m_items.size(); ++k) {
        const Placed& item = m_items[k];
        if (!item.icon)
            continue;
        m_iconTextures[k] = m_icons.GetTexture(device, item.iconPath);
        // Highlighted icons are drawn on their own with an outline colour, so they neither cover
        // others nor count as covered.
        if (item.highlight)
            continue;
        // The alpha in the key is the final one: 1.0 at opacity 0.5 matches 0.5 at opacity 1.0.
        const Key key{m_iconTextures[k], item.icon, item.iconRect, item.iconColor.r, item.iconColor.g,
                      item.iconColor.b, item.iconColor.a * item.opacity};
        // The list runs nearest first, so a failed insert means an equal icon nearer to the eye is
        // already due to be drawn.
        m_coveredIcons[k] = !seen.insert(key).second;
    }
}

// Paints in layers: icons, then framed pictures, then the halos of plain texts and last their
// letters.
void EKScreenItems::Draw(const EKDrawContext& context)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || m_items.empty()) {
        // The sweep also runs when there is nothing to draw, so both ways out of Draw reach it.
        m_pictures.Sweep();
        return;
    }
    EKViewport* viewport = context.GetCamera() ? context.GetCamera()->GetViewport() : nullptr;
    FindIconTextures(device);
    // Farthest first, so nearer items end on top within each batch.
    for (size_t k = m_items.size(); k-- > 0;) {
        const Placed& item = m_items[k];
        if (!item.icon || m_coveredIcons[k])
            continue;
        const EKRect2i& r = item.iconRect;
        EKTexture* texture = m_iconTextures[k];
        if (item.highlight) {
            device->RenderHudImage(viewport, texture, r.left, r.top, r.Width(), r.bottom - r.top, 0.0f, item.opacity,
                                   1, 0, 1, 1, item.iconColor, kHighlight, 2.0f, EKLT_SOLID, 0);
            continue;
        }
        EKScreenQuad quad;
        quad.left = (float)r.left;
        quad.top = (float)r.top;
        quad.right = (float)r.right;
        quad.bottom = (float)r.bottom;
        // Pictures are stored bottom row first.
        quad.v0 = 1.0f;
        quad.v1 = 0.0f;
        quad.colour = item.iconColor;
        quad.colour.a *= item.opacity;
        AddQuad(m_iconQuads, texture, quad);
    }
    DrawBatches(device, viewport, m_iconQuads);

    // Framed pictures go to the device at once, whereas plain texts are collected and follow after
    // the loop.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const Placed& item = *it;
        if (!item.labelShown)
            continue;
        if (item.picture) {
            DrawPicture(device, viewport, context.GetHeight(), item);
            continue;
        }
        if (!item.text || !item.layout)
            continue;
        const EKTextStyle& style = *item.textStyle;
        // The foreground alpha counts twice, as the device's own text writing has it.
        const float alpha = style.GetForeColor().a * item.opacity;
        // With a foreground alpha of 0.5 at full opacity, the fill ends at 0.25 and an opaque halo
        // at 0.5.
        EKColor3 fill = style.GetForeColor(), halo = style.GetOutLineColor();
        fill.a *= alpha;
        halo.a *= alpha;
        const float x = (float)item.labelRect.left, y = (float)item.labelRect.top;
        for (const EKScreenTextLayouts::Glyph& g : item.layout->glyphs) {
            EKScreenQuad quad;
            // Glyph positions are relative to the top left corner of the label rectangle.
            quad.left = x + g.left;
            quad.top = y + g.top;
            quad.right = x + g.right;
            quad.bottom = y + g.bottom;
            quad.u0 = g.u0;
            quad.v0 = g.v0;
            quad.u1 = g.u1;
            quad.v1 = g.v1;
            if (style.IsHalo() && g.halo) {
                quad.colour = halo;
                AddQuad(m_haloQuads, g.halo, quad);
            }
            quad.colour = fill;
            AddQuad(m_fillQuads, g.fill, quad);
        }
    }
    // All halos go before all letters, so the halo of one glyph can't cover the letter beside it.
    DrawBatches(device, viewport, m_haloQuads);
    DrawBatches(device, viewport, m_fillQuads);
    m_pictures.Sweep();
}

// Needs a viewport for the pixel projection and a bound texture; lacking either, the label is left
// out of this frame.
void EKScreenItems::DrawPicture(EKGraphicsDevice* device, EKViewport* viewport, int height, const Placed& item)
{
    if (!viewport)
        return;
    item.picture->LoadTexture((unsigned char)1);
    if (!item.picture->IsBinded())
        return;
    // The device draws the picture and its line from the origin, in pixels with y up, over
    // everything.
    device->SetDepthBufferParams(0, 0, CMPF_LESS_EQUAL);
    device->PushOrthoMatrix(viewport, EKVec3d::ZERO, 0.0, 0.0, 1.0);
    // Flips the anchor to y upwards: with a height of 600, a pixel row of 80 becomes 520.
    device->PushViewMatrix(EKMatrix4d::Translation(item.anchor.x, height - item.anchor.y, 0.0));
    // Works on a copy, since scaling the shared style would fade it further with every frame.
    EKLabelStyle style = *item.labelStyle;
    style.SetOpaque(style.GetOpaque() * item.opacity);
    device->RenderFeatureLabel(item.picture, &style);
    // The matrices come off in reverse order of pushing, and the depth settings go to fixed values
    // rather than to those found on entry.
    device->PopViewMatrix();
    device->PopOrthoMatrix();
    device->SetDepthBufferParams(1, 1, CMPF_LESS_EQUAL);
}

// A hidden label can't be hit, but its icon still can. Items on unselectable layers are passed
// over, so one behind them may answer. The world position is written on a hit and left alone
// otherwise.
EKFeatureRenderer* EKScreenItems::Hit(const EKPoint2i& pixel, int tolerance, EKVec3d& world) const
{
    for (const Placed& item : m_items) {
        const EKLayer* layer = item.renderer->GetLayer();
        if (layer && !layer->IsSelectable())
            continue;
        if (Holds(item.iconRect, pixel, tolerance) || (item.text && item.labelShown && Holds(item.labelRect, pixel, tolerance))) {
            world = item.world;
            return item.renderer;
        }
    }
    return nullptr;
}

} // namespace EKC
