// BakeAtlas of ekmeshreduction.h: every material's diffuse colour in one atlas.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ekmeshreduction.h"
#include "ekspnode.h"

namespace EKC {

namespace {

constexpr int kSmallestAtlas = 32;
// Texels added on every side of a rectangle, so a 100 × 50 image takes 104 × 54 in the packing.
// Fill repeats the edge texels there, so that filtering at a border does not blend in a
// neighbour's colour.
constexpr int kPadding = 2;
// Side of the patch for a plain colour. It is not scaled, so such a material takes 8 × 8 texels
// with its padding at any scale.
constexpr int kCell = 4;
constexpr double kScaleStep = 0.9;
constexpr int kFormatBGR = 20;
constexpr int kFormatBGRA = 21;

// What one material contributes: an image to resample, or one colour.
struct Source
{
    // Borrowed from the material's image, which must outlive this object; null means that only
    // colour counts.
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytes = 0;
    size_t stride = 0;
    uint8_t colour[3] = {255, 255, 255};

    bool IsTextured() const { return pixels != nullptr; }
};

Source SourceOf(const EKSPNodeMat* material)
{
    Source source;
    if (material == nullptr)
        return source;
    // m_diffuse is read backwards to get the atlas's B, G, R order. Clamping comes first so that a
    // value above 1 cannot wrap in the byte; 0.5 becomes 128.
    for (int k = 0; k < 3; ++k)
        source.colour[k] = uint8_t(std::lround(std::clamp(material->m_diffuse[2 - k], 0.0f, 1.0f) * 255.0f));
    // Only the first image is considered. Whenever it cannot be used, the diffuse colour set above
    // stands in for it.
    const EKSImgUnit* image = material->m_images.GetSize() > 0 ? material->m_images[0] : nullptr;
    if (image == nullptr || image->m_nWidth <= 0 || image->m_nHeight <= 0 || image->m_pixels.empty() ||
        (image->m_nFormat != kFormatBGR && image->m_nFormat != kFormatBGRA))
        return source;
    const int bytes = image->GetPixelBytes();
    const uint64_t packed = uint64_t(image->m_nWidth) * uint64_t(bytes);
    // A width of 5 at 3 bytes gives 15 packed bytes, and (120 + 31) / 32 * 4 = 16 padded ones.
    uint64_t stride = packed;
    // Rows padded to 4 bytes, as bitmaps keep them, when the buffer is longer than packed rows.
    if (!image->HasPixels() && packed * uint64_t(image->m_nHeight) < image->GetSize())
        stride = (packed * 8 + 31) / 32 * 4;
    // SampleBilinear reads without bounds checks and relies on this test that the buffer holds all
    // rows.
    if (stride * uint64_t(image->m_nHeight) > image->GetSize())
        return source;
    source.pixels = image->m_pixels.data();
    source.width = image->m_nWidth;
    source.height = image->m_nHeight;
    source.bytes = bytes;
    source.stride = size_t(stride);
    return source;
}

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Shelf packing, tallest first, every rectangle with its padding; false when one is left over.
bool Pack(std::vector<Rect>& rects, int atlasWidth, int atlasHeight)
{
    // Indices are sorted instead of the rectangles, because rects[i] must keep matching sources[i]
    // for the caller.
    std::vector<size_t> order(rects.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // With the tallest first, the rectangle that opens a shelf sets its height and later ones
    // never raise it.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rects[a].height > rects[b].height; });
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order)
    {
        const int w = rects[i].width + 2 * kPadding, h = rects[i].height + 2 * kPadding;
        // A new shelf would not help here; without this test the rectangle would be placed across
        // the atlas's right edge.
        if (w > atlasWidth)
            return false;
        // In an atlas 32 wide, rectangles 10 wide take 14 each: two fit at x = 0 and 14, and the
        // third opens a new shelf because 28 + 14 > 32.
        if (x + w > atlasWidth)
        {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + h > atlasHeight)
            return false;
        // The stored corner is that of the image itself; its padding lies outside the stored
        // rectangle.
        rects[i].x = x + kPadding;
        rects[i].y = y + kPadding;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

// The rectangles at the largest scale (1, 0.9, 0.81, …) at which they all fit.
bool Place(const std::vector<Source>& sources, int atlasWidth, int atlasHeight, std::vector<Rect>& rects)
{
    rects.assign(sources.size(), Rect());
    for (double scale = 1.0;; scale *= kScaleStep)
    {
        // Stays true when every textured rectangle is down to 1 × 1. Shrinking further would
        // change nothing, so a failed packing is then final; this is what ends the loop.
        bool smallest = true;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            const Source& s = sources[i];
            // Sizes are rounded down but stay at least 1: a width of 64 at scale 0.9 gives 57.
            rects[i].width = s.IsTextured() ? std::max(1, int(s.width * scale)) : kCell;
            rects[i].height = s.IsTextured() ? std::max(1, int(s.height * scale)) : kCell;
            smallest = smallest && (!s.IsTextured() || (rects[i].width == 1 && rects[i].height == 1));
        }
        if (Pack(rects, atlasWidth, atlasHeight))
            return true;
        if (smallest)
            return false;
    }
}

void SampleBilinear(const Source& s, double u, double v, uint8_t* out)
{
    // Texel centres lie at half positions: u = 0.5 on a width of 4 gives 1.5, an equal mix of
    // texels 1 and 2. The clamp holds the border texel instead of wrapping round.
    const double fx = std::clamp(u * s.width - 0.5, 0.0, double(s.width - 1));
    const double fy = std::clamp(v * s.height - 0.5, 0.0, double(s.height - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
    const double ax = fx - x0, ay = fy - y0;
    const uint8_t* p00 = s.pixels + size_t(y0) * s.stride + size_t(x0) * s.bytes;
    const uint8_t* p10 = s.pixels + size_t(y0) * s.stride + size_t(x1) * s.bytes;
    const uint8_t* p01 = s.pixels + size_t(y1) * s.stride + size_t(x0) * s.bytes;
    const uint8_t* p11 = s.pixels + size_t(y1) * s.stride + size_t(x1) * s.bytes;
    for (int k = 0; k < 3; ++k)
    {
        const double top = p00[k] * (1 - ax) + p10[k] * ax;
        const double bottom = p01[k] * (1 - ax) + p11[k] * ax;
        out[k] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
    }
}

// Fills the rectangle from its source, then its padding from the nearest edge texel.
void Fill(const Source& s, const Rect& r, EKBakedAtlas& atlas)
{
    const auto texel = [&](int x, int y) { return atlas.pixels.data() + (size_t(y) * atlas.width + x) * 3; };
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            uint8_t* out = texel(r.x + x, r.y + y);
            // Sampling at texel centres makes an unscaled image come out unchanged, since (x +
            // 0.5) / width maps back to source texel x.
            if (s.IsTextured())
                SampleBilinear(s, (x + 0.5) / r.width, (y + 0.5) / r.height, out);
            else
                std::memcpy(out, s.colour, 3);
        }
    // This must follow the loop above, as it copies finished texels outwards. Pack left room on
    // all sides, so neither the atlas's edge nor another rectangle is touched.
    for (int y = r.y - kPadding; y < r.y + r.height + kPadding; ++y)
        for (int x = r.x - kPadding; x < r.x + r.width + kPadding; ++x)
        {
            const int cx = std::clamp(x, r.x, r.x + r.width - 1), cy = std::clamp(y, r.y, r.y + r.height - 1);
            if (cx != x || cy != y)
                std::memcpy(texel(x, y), texel(cx, cy), 3);
        }
}

} // namespace

// One pass over the vertices collects the materials in use, a second rewrites their UVs once the
// rectangles are placed and filled. When placing fails, joined is unchanged and only the atlas's
// size has been set.
bool BakeAtlas(EKJoinedMesh& joined, int width, int height, EKBakedAtlas& atlas)
{
    atlas.width = std::max(width, kSmallestAtlas);
    atlas.height = std::max(height, kSmallestAtlas);
    // One rectangle per material a vertex still uses; the last slot stands for "no material".
    const size_t none = joined.materialTable.size();
    // Maps a material to its index in both sources and rects; −1 means not met yet. Materials that
    // no vertex uses take no atlas space.
    std::vector<int> slotOf(none + 1, -1);
    std::vector<Source> sources;
    for (int material : joined.materials)
    {
        const size_t m = material >= 0 && size_t(material) < none ? size_t(material) : none;
        if (slotOf[m] >= 0)
            continue;
        slotOf[m] = int(sources.size());
        sources.push_back(m < none ? SourceOf(joined.materialTable[m]) : Source());
    }
    std::vector<Rect> rects;
    if (!Place(sources, atlas.width, atlas.height, rects))
        return false;
    atlas.pixels.assign(size_t(atlas.width) * size_t(atlas.height) * 3, 0);
    for (size_t i = 0; i < sources.size(); ++i)
        Fill(sources[i], rects[i], atlas);
    for (size_t v = 0; v < joined.materials.size(); ++v)
    {
        const int material = joined.materials[v];
        // Must pick the slot exactly as the first pass did, or slotOf could still hold −1 here.
        const size_t m = material >= 0 && size_t(material) < none ? size_t(material) : none;
        const Rect& r = rects[size_t(slotOf[m])];
        float& u = joined.uvs[2 * v];
        float& t = joined.uvs[2 * v + 1];
        if (sources[size_t(slotOf[m])].IsTextured())
        {
            // With r.x = 2, a width of 100 and an atlas 256 wide, u = 0.5 becomes 52 / 256 =
            // 0.203125. UVs outside 0 to 1 are held at the edge, so they cannot reach another
            // material's rectangle.
            u = float((r.x + std::clamp(double(u), 0.0, 1.0) * r.width) / atlas.width);
            t = float((r.y + std::clamp(double(t), 0.0, 1.0) * r.height) / atlas.height);
        }
        else
        {
            // A plain colour needs no UV of its own, so the vertex points at the middle of its
            // patch, away from the borders.
            u = float((r.x + 0.5 * r.width) / atlas.width);
            t = float((r.y + 0.5 * r.height) / atlas.height);
        }
    }
    return true;
}

} // namespace EKC
