/*
 * Draws the globe as a quadtree of textured terrain tiles whose images and heights arrive through
 * a loader. DrainResults takes finished loads into the tile cache; Draw then gathers the visible
 * sources, walks the tree from its roots, asks for missing data and draws the chosen tiles with
 * their own or an ancestor's data. Tiles live in one map and are linked by raw pointers, so
 * eviction takes leaves only. A terrain generation number tells which meshes hold outdated
 * heights. Height and ray queries read what the cache and the last drawn frame hold.
 */
#include "ekglobetiles.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "ekbbox.h"
#include "ekfile.h"
#include "ekframecontext.h"
#include "ekgraphicsdevice.h"
#include "ekggrid.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmath.h"
#include "ekrasterdataset.h"
#include "ekrawdatatypecachemanager.h"
#include "ekrenderargs.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "ekspherecamera.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "ektexture.h"
#include "ektexturemanager.h"
#include "ektileloader.h"
#include "ekviewport.h"

namespace EKC {

namespace {

const double kRadius = EKSphereCamera::EARTH_RADIUS;
const double kDeg = 3.14159265358979323846 / 180.0;
// Tiles of this level are the roots of the tree. They are created together with Impl and Evict
// passes them over, so raw pointers to them stay good.
const int kRootLevel = 2;
const int kMaxLevel = 22;
const int kBaseEndLevel = 4;
// Key of the base image. Other sources take their keys from nextKey, which starts at 1, so none
// can collide with it.
const int kBaseSource = 0;
// Vertices along one tile edge, which makes 16 cells. A 33 x 33 height grid has 32 cells, so a
// tile drawn with its own heights reads every second post: vertex 5 takes post 10.
const int kGrid = 17;
// Texture units one tile can use. The base needs one of them, which leaves seven for image layers.
const int kMaxUnits = 8;
const double kSplitPixels = 256.0;
// Soft cap on tile records. The byte budget in Evict counts textures alone, so this is what holds
// back meshes and height grids.
const int kMaxTiles = 2000;
const int64_t kStaleMs = 10000;
const char* kBlueMarble = "/usr/share/marble/data/maps/earth/bluemarble/bluemarble.jpg";

uint64_t TileKey(int level, int row, int col)
{
    // Six bits of level, then 29 each for row and column. At level 22 rows and columns stay below
    // 2^22, so the fields cannot run into each other.
    return (uint64_t)level << 58 | (uint64_t)row << 29 | (uint64_t)col;
}

// Unit i's coordinates through its texture matrix; the fragment stage lays unit i over those
// below by texture alpha x opacity, then applies the constant colour. No branches. The contour
// variant also carries the ground height from the vertex stage and draws the contour classes
// over the colour.
EKString VertexSource(int n, bool contour)
{
    EKString text = "#version 120\n";
    // The fragment stage declares the same varying under the same flag, so both sources of one
    // program must be made with the same contour value.
    if (contour)
        text += "uniform vec3 tileNormal;\nuniform float heightScale;\nvarying float groundHeight;\n";
    text += "void main()\n{\n    gl_Position = ftransform();\n";
    for (int i = 0; i < n; ++i)
        text += EKString().Format("    gl_TexCoord[%d] = gl_TextureMatrix[%d] * gl_MultiTexCoord%d;\n", i, i, i);
    if (contour)
        // Vertices are relative to the tile origin, which lies on the sphere: |o + p| - R written
        // so that single precision keeps centimetres.
        text += "    const float R = 6378137.0;\n"
                "    vec3 p = gl_Vertex.xyz;\n"
                "    groundHeight = (2.0 * R * dot(tileNormal, p) + dot(p, p)) / (length(tileNormal * R + p) + R)"
                " * heightScale;\n";
    return text + "}\n";
}

// Classes from the widest spacing down: index (5 intervals), intermediate (1), half (1/2),
// extra (1/4); a position belongs to the widest class it falls on, and a class with alpha 0
// draws nothing there. A class whose lines would touch each other is not drawn: on steep or
// edge-on surfaces (the skirts between tiles) they would only smear into a solid fill.
const char* kContourFragment =
    "uniform float contourInterval;\nuniform vec4 contourColors[4];\nuniform float contourWidths[4];\n"
    "uniform float hasHeights;\nvarying float groundHeight;\n"
    "vec4 ContourAt(float spacing, float ratio, float width, vec4 colour, float perPixel)\n{\n"
    "    if (perPixel * width >= spacing)\n        return vec4(0.0);\n"
    "    float n = floor(groundHeight / spacing + 0.5);\n"
    "    if (ratio > 0.0 && abs(n - ratio * floor(n / ratio + 0.5)) < 0.5)\n        return vec4(0.0);\n"
    "    float pixels = abs(groundHeight - n * spacing) / perPixel;\n"
    "    return pixels <= 0.5 * width ? colour : vec4(0.0);\n}\n"
    "vec3 Contour(vec3 colour)\n{\n"
    "    float perPixel = length(vec2(dFdx(groundHeight), dFdy(groundHeight)));\n"
    "    if (hasHeights < 0.5 || contourInterval <= 0.0 || perPixel <= 0.0)\n        return colour;\n"
    "    vec4 line = ContourAt(5.0 * contourInterval, 0.0, contourWidths[0], contourColors[0], perPixel);\n"
    "    if (line.a == 0.0)\n"
    "        line = ContourAt(contourInterval, 5.0, contourWidths[1], contourColors[1], perPixel);\n"
    "    if (line.a == 0.0)\n"
    "        line = ContourAt(0.5 * contourInterval, 2.0, contourWidths[2], contourColors[2], perPixel);\n"
    "    if (line.a == 0.0)\n"
    "        line = ContourAt(0.25 * contourInterval, 2.0, contourWidths[3], contourColors[3], perPixel);\n"
    "    return mix(colour, line.rgb, line.a);\n}\n";

EKString FragmentSource(int n, bool contour)
{
    EKString text = "#version 120\nuniform sampler2D layerTexs[8];\nuniform float layerOpaque[8];\n"
                    "uniform vec4 terrainColor;\nuniform bool bUseColor;\n";
    if (contour)
        text += kContourFragment;
    text += "void main()\n{\n    vec3 colour = texture2D(layerTexs[0], gl_TexCoord[0].st).rgb;\n";
    for (int i = 1; i < n; ++i)
        text += EKString().Format("    vec4 t%d = texture2D(layerTexs[%d], gl_TexCoord[%d].st);\n"
                                  "    colour = mix(colour, t%d.rgb, t%d.a * layerOpaque[%d]);\n",
                                  i, i, i, i, i, i);
    if (contour)
        text += "    colour = Contour(colour);\n";
    // The mix replaces a branch: bUseColor false gives a factor of 1 and leaves the colour alone,
    // true multiplies it by terrainColor.
    return text + "    gl_FragColor = vec4(colour, 1.0) * mix(vec4(1.0), terrainColor, float(bUseColor));\n}\n";
}

} // namespace

// Holds the tile tree, the loader, the shader programs and the view of the current frame. The tile
// map owns the Tile objects; roots, drawn, parent and children are plain pointers to them.
struct EKGlobeTiles::Impl
{
    // One image source on one tile.
    struct ImageSlot
    {
        EKTexture* texture = nullptr; // one reference of ours
        bool requested = false;
        // Set once the loader has answered, even if it had no image, so an empty area is not asked
        // for again. A dropped job leaves it false, and the next visit asks anew.
        bool done = false;
    };
    struct TerrainSlot
    {
        std::vector<float> heights; // 33 x 33, row 0 south; empty when the source had nothing
        bool requested = false;
        bool done = false;
    };
    struct Tile
    {
        int level = 0, row = 0, col = 0;
        Tile* parent = nullptr;
        Tile* children[4] = {};
        EKRect2d bounds;
        // Tile centre on the sphere. Vertices are stored relative to it because floats near
        // 6378137 lie 0.5 m apart, too coarse for ground seen from close by.
        EKVec3d origin;
        std::unordered_map<int, ImageSlot> images;
        std::unordered_map<int, TerrainSlot> terrains;
        EKRenderElement mesh;
        bool meshBuilt = false;
        // Every mesh vertex lies within this distance of origin: rays that miss it skip the mesh.
        double meshRadius = 0.0;
        // Value of terrainGeneration when the mesh was last filled; Draw refills it on a mismatch.
        // 0 matches no generation, since the count starts at 1.
        uint64_t meshGeneration = 0;
        double meshExaggeration = 0.0;
        // Ground range of the mesh in metres, before exaggeration. BuildMesh starts both at 0, so
        // the range includes the sphere itself: ground between 200 and 900 m gives 0 and 900.
        float minHeight = 0.0f, maxHeight = 0.0f;
        // A terrain delivered the mesh's heights (its own or an ancestor's).
        bool hasHeights = false;
        int64_t lastUsed = 0;
        // Evict passes over tiles drawn in the current frame, so the pointers in drawn stay valid
        // for ray queries until the next Draw.
        uint64_t drawnFrame = 0;
        double textureBytes = 0.0;
    };
    // A source taking part this frame: the base, an image layer or a terrain.
    struct Source
    {
        int key = 0;
        const void* owner = nullptr;
        EKTileJob::Kind kind = EKTileJob::IMAGE;
        EKString path;
        EKRect2d bounds;
        // First and last level of the dataset. Tiles shallower than begin ignore the source; tiles
        // deeper than end request nothing from it and use an ancestor's data.
        int begin = 0, end = 0;
        float opacity = 1.0f;
    };

    EKLayers* layers;
    EKTerrains* terrains;
    EKRenderArgs* args;
    std::unique_ptr<EKTileLoader> loader;
    std::unordered_map<uint64_t, std::unique_ptr<Tile>> tiles;
    // Maps the address of a layer or terrain to its key. Forget removes the entry, and a source
    // met again gets a fresh number, so late results under the old key are not taken for new ones.
    std::unordered_map<const void*, int> keys;
    int nextKey = 1;
    std::vector<Source> images;   // top first, the base last
    std::vector<Source> heights;  // top first
    std::vector<int> terrainOrder;
    std::vector<Tile*> drawn;
    std::vector<Tile*> roots;
    // Indexed by the number of texture units, 1 to 8; entry 0 stays null. An entry is also null
    // when its program could not be built.
    EKShader* programs[kMaxUnits + 1] = {};
    bool programsTried = false;
    // The contour variants, built the first time contours are shown.
    EKShader* contourPrograms[kMaxUnits + 1] = {};
    bool contourProgramsTried = false;
    // What the last frame drew of the grid's contour settings.
    struct Contours
    {
        bool visible = false;
        float interval = 0.0f;
        EKColor3 colours[EKGGrid::CONTOUR_CLASS_COUNT];
        float widths[EKGGrid::CONTOUR_CLASS_COUNT] = {};
    };
    Contours drawnContours;
    EKGraphicsDevice* device = nullptr;
    uint64_t frameNumber = 0;
    // Raised when the set or order of terrains changes, when heights arrive or are removed, and on
    // a cache clear. It is one number for the whole globe, so a rise makes each drawn tile refill
    // its mesh.
    uint64_t terrainGeneration = 1;
    bool warnedUnits = false;
    std::atomic<bool> clearRequested{false};
    int clearHandler = 0;
    double cacheBytes = 0.0;
    // Per frame: the view.
    EKVec3d eye;
    EKVec3d centreDir;
    // Pixels covered by something as long as its distance from the eye; WantsSplit multiplies edge
    // over distance by it.
    double pixelFactor = 0.0;
    double horizonAngle = 0.0;
    int64_t now = 0;

    Impl(EKLayers* l, EKTerrains* t, EKRenderArgs* a)
        : layers(l), terrains(t), args(a)
    {
        EKString base = EKFile::m_strAppResourcePath + "globe/base.jpg";
        if (!EKFile::IsExist(base))
            base = EKFile::IsExist(kBlueMarble) ? EKString(kBlueMarble) : EKString();
        loader.reset(new EKTileLoader(base));
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col < 4; ++col)
                roots.push_back(GetTile(kRootLevel, row, col, nullptr));
        // The handler just raises an atomic flag, so it touches no tile. DrainResults does the
        // clearing at the start of its next call.
        clearHandler = m_gRawDataTypeCacheManager.AddClearHandler([this] { clearRequested = true; });
    }

    ~Impl()
    {
        // The handler captures this, so it has to go first. The loader follows, before the tiles
        // are released.
        m_gRawDataTypeCacheManager.RemoveClearHandler(clearHandler);
        loader.reset();
        for (auto& entry : tiles)
            ReleaseTile(*entry.second);
    }

    Tile* GetTile(int level, int row, int col, Tile* parent)
    {
        // operator[] makes an empty entry on a miss, filled below. The map stores pointers, so a
        // Tile keeps its address when the map grows. For a tile that already exists, parent is
        // ignored.
        std::unique_ptr<Tile>& slot = tiles[TileKey(level, row, col)];
        if (!slot) {
            slot.reset(new Tile);
            slot->level = level;
            slot->row = row;
            slot->col = col;
            slot->parent = parent;
            slot->bounds = EKMath::CalcTileBounds(level, row, col);
            slot->origin = EKMath::SphericalToCartesianD((slot->bounds.left + slot->bounds.right) / 2,
                                                         (slot->bounds.top + slot->bounds.bottom) / 2, kRadius);
        }
        return slot.get();
    }

    Tile* Child(Tile& tile, int i)
    {
        // Children 0 and 1 are the southern pair, 2 and 3 the northern, west before east;
        // GetHeight counts on this order. Rows and columns double with each level: child 3 of row
        // 1, column 2 is row 3, column 5.
        if (!tile.children[i])
            tile.children[i] = GetTile(tile.level + 1, 2 * tile.row + i / 2, 2 * tile.col + i % 2, &tile);
        return tile.children[i];
    }

    void DropTexture(ImageSlot& slot, Tile& tile)
    {
        if (slot.texture) {
            // Must take off exactly what Accept added: a texture is reckoned as kImageSize squared
            // pixels at 4 bytes each, whatever the device really uses.
            tile.textureBytes -= 4.0 * EKTileLoader::kImageSize * EKTileLoader::kImageSize;
            cacheBytes -= 4.0 * EKTileLoader::kImageSize * EKTileLoader::kImageSize;
            slot.texture->RemoveSelfFromManager();
            slot.texture = nullptr;
        }
    }

    void ReleaseTile(Tile& tile)
    {
        // BindUnits puts this tile's textures into the mesh's units, so the units are released
        // before the textures are dropped.
        tile.mesh.ReleaseTextureUnits();
        for (auto& image : tile.images)
            DropTexture(image.second, tile);
        tile.images.clear();
    }

    int KeyOf(const void* owner)
    {
        auto found = keys.find(owner);
        if (found != keys.end())
            return found->second;
        return keys[owner] = nextKey++;
    }

    Source SourceOf(const void* owner, EKTileJob::Kind kind, EKRasterDataset& dataset, const EKRect2d& bounds)
    {
        Source source;
        source.key = KeyOf(owner);
        source.owner = owner;
        source.kind = kind;
        source.path = dataset.GetDataPath();
        source.bounds = bounds;
        source.begin = dataset.GetBeginLevel();
        source.end = dataset.GetEndLevel();
        return source;
    }

    // The sources taking part this frame, in drawing order.
    void CollectSources()
    {
        images.clear();
        heights.clear();
        int skipped = 0;
        for (int i = 0; i < layers->GetLayerCount(); ++i) {
            EKLayer* layer = layers->GetLayer(i);
            auto* dataset = layer ? dynamic_cast<EKRasterDataset*>(layer->GetDataset()) : nullptr;
            // Layers that are hidden, fully transparent or not plain raster images are left out
            // here, so they take up no texture unit and cause no loading.
            if (!dataset || dataset->IsTerrain() || layer->GetType() != EKLayer::EKLT_IMAGE || !layer->IsVisible() ||
                layer->GetOpaque() <= 0.0f)
                continue;
            // The first seven usable layers by index take part. The rest are counted just for the
            // log message, which is written once per object and not once per frame.
            if ((int)images.size() >= kMaxUnits - 1) {
                ++skipped;
                continue;
            }
            Source source = SourceOf(layer, EKTileJob::IMAGE, *dataset, layer->GetLatLonBounds());
            source.opacity = layer->GetOpaque();
            images.push_back(source);
        }
        if (skipped && !warnedUnits) {
            // The base takes the last of the eight units.
            EKFile::WriteLogInfo("globe: more than %d image layers are shown; the topmost %d are drawn over the base",
                                 kMaxUnits - 1, kMaxUnits - 1);
            warnedUnits = true;
        }
        Source base;
        base.key = kBaseSource;
        base.kind = EKTileJob::BASE;
        base.bounds = EKRect2d(-180.0, 90.0, 180.0, -90.0);
        base.begin = kRootLevel;
        base.end = kBaseEndLevel;
        images.push_back(base);
        for (int i = 0; i < terrains->GetTerrainCount(); ++i) {
            EKTerrain* terrain = terrains->GetTerrain(i);
            EKRasterDataset* dataset = terrain ? terrain->GetRasterDataset() : nullptr;
            if (!dataset || !terrain->IsVisible())
                continue;
            heights.push_back(SourceOf(terrain, EKTileJob::TERRAIN, *dataset, terrain->GetLatLonBounds()));
        }
        // Which terrains count, and in which order, decides every mesh.
        bool same = terrainOrder.size() == heights.size();
        for (size_t i = 0; same && i < heights.size(); ++i)
            same = terrainOrder[i] == heights[i].key;
        // Keys are compared, not addresses, so a reloaded terrain counts as a change too: it comes
        // back under a new key.
        if (!same) {
            terrainOrder.clear();
            for (const Source& source : heights)
                terrainOrder.push_back(source.key);
            ++terrainGeneration;
        }
    }

    static bool Meets(const Source& source, const Tile& tile)
    {
        const EKRect2d& a = source.bounds;
        const EKRect2d& b = tile.bounds;
        // The comparisons are strict, so a source that merely touches the tile's edge does not
        // count. The end level is not tested, because deeper tiles still show the source through
        // an ancestor.
        return tile.level >= source.begin && a.left < b.right && a.right > b.left && a.bottom < b.top &&
               a.top > b.bottom;
    }

    // The nearest tile at or above this one with a texture of the source, and that texture.
    static const Tile* TextureHolder(const Tile* tile, int key, EKTexture*& texture)
    {
        for (; tile; tile = tile->parent) {
            auto found = tile->images.find(key);
            // A slot without a texture is passed over, so a tile whose image is pending borrows
            // from its closest ancestor that has one.
            if (found != tile->images.end() && found->second.texture) {
                texture = found->second.texture;
                return tile;
            }
        }
        return nullptr;
    }

    static const Tile* HeightHolder(const Tile* tile, int key)
    {
        for (; tile; tile = tile->parent) {
            auto found = tile->terrains.find(key);
            // Empty heights mean the source had nothing here, so the search goes on upwards as if
            // the slot were missing.
            if (found != tile->terrains.end() && !found->second.heights.empty())
                return tile;
        }
        return nullptr;
    }

    // A tile is ready when, for each source that meets it, the loader has answered, even with
    // nothing, or an ancestor has data to stand in. Visit goes down to the children only when the
    // visible ones pass this.
    bool IsReady(const Tile& tile) const
    {
        for (const Source& source : images) {
            if (!Meets(source, tile))
                continue;
            auto found = tile.images.find(source.key);
            if (found != tile.images.end() && found->second.done)
                continue;
            EKTexture* texture = nullptr;
            if (!TextureHolder(tile.parent, source.key, texture))
                return false;
        }
        for (const Source& source : heights) {
            if (!Meets(source, tile))
                continue;
            auto found = tile.terrains.find(source.key);
            if (found != tile.terrains.end() && found->second.done)
                continue;
            if (!HeightHolder(tile.parent, source.key))
                return false;
        }
        return true;
    }

    double Priority(const Tile& tile) const
    {
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN,
        // hence the clamp.
        const double cosine = std::clamp(tile.origin.NormalisedCopy().DotProduct(centreDir), -1.0, 1.0);
        // The angle from the point below the eye runs from 0 to pi, so it adds at most 0.79 and
        // the level decides first. A level 4 tile on the far side gets 4.79, a level 5 tile right
        // below the eye 5.0.
        return tile.level + std::acos(cosine) / 4.0;
    }

    // Asks the loader for what the tile lacks, and keeps pending asks wanted.
    void Request(Tile& tile)
    {
        // Marks the tile as used in this frame, which also keeps Evict away from it.
        tile.lastUsed = now;
        auto ask = [&](const Source& source, bool& requested, bool done) {
            if (done || !Meets(source, tile) || tile.level > source.end)
                return;
            // A job still pending is sent again on each visit with the current time and priority;
            // the requested flag does not stop it.
            EKTileJob job;
            job.tile = TileKey(tile.level, tile.row, tile.col);
            job.level = tile.level;
            job.row = tile.row;
            job.col = tile.col;
            job.source = source.key;
            job.kind = source.kind;
            job.path = source.path;
            job.bounds = source.bounds;
            job.priority = Priority(tile);
            job.wanted = now;
            loader->Request(job);
            requested = true;
        };
        for (const Source& source : images) {
            ImageSlot& slot = tile.images[source.key];
            ask(source, slot.requested, slot.done);
        }
        for (const Source& source : heights) {
            TerrainSlot& slot = tile.terrains[source.key];
            ask(source, slot.requested, slot.done);
        }
    }

    // Frustum and horizon.
    bool IsVisible(const Tile& tile, EKSphereCamera& camera) const
    {
        const double exaggeration = args->GetTerrainExaggerate();
        // The tile lies in a shell between its lowest and highest drawn ground, and the sphere
        // itself is always inside that shell.
        const double low = kRadius + std::min(0.0, tile.minHeight * exaggeration);
        const double high = kRadius + std::max(0.0, tile.maxHeight * exaggeration);
        const EKRect2d& b = tile.bounds;
        const double lat0 = std::max(b.bottom, -90.0), lat1 = std::min(b.top, 90.0);
        // Angular radius of the tile about its centre.
        const EKVec3d centre = tile.origin.NormalisedCopy();
        double spread = 0.0;
        EKBBox box;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) {
                const double lon = b.left + (b.right - b.left) * j / 2, lat = lat0 + (lat1 - lat0) * i / 2;
                const EKVec3d unit = EKMath::SphericalToCartesianD(lon, lat, 1.0);
                // The widest angle from the centre to nine sample points serves as the tile's
                // angular radius. The same points at both shell heights make up the box.
                spread = std::max(spread, std::acos(std::clamp(unit.DotProduct(centre), -1.0, 1.0)));
                box.Merge(unit * low);
                box.Merge(unit * high);
            }
        const double toEye = std::acos(std::clamp(centre.DotProduct(centreDir), -1.0, 1.0));
        // Sum of two angles: from below the eye to the horizon, and from there to where ground of
        // height high just shows above it. With the eye one radius up, the first is acos(1/2) = 60
        // degrees; 8000 m peaks add about 2.9, so a tile counts while its near side is within 62.9
        // degrees.
        const double horizon = std::acos(std::clamp(kRadius / std::max(eye.Length(), kRadius), 0.0, 1.0)) +
                               std::acos(std::clamp(kRadius / high, 0.0, 1.0));
        if (toEye - spread > horizon)
            return false;
        // Big tiles bulge: their box holds the corners and edge midpoints, widened by the bulge.
        if (tile.level <= 3)
            return true;
        // Levels 2 and 3 have already returned true, so the box is tested against the camera for
        // deeper tiles alone.
        return camera.IsVisible(box) != 0;
    }

    bool WantsSplit(const Tile& tile) const
    {
        if (tile.level >= std::min(EKGGrid::ms_nMaxRenderLevel, kMaxLevel))
            return false;
        const double edge = (tile.bounds.top - tile.bounds.bottom) * kDeg * kRadius;
        // Distance to the near side, with 0.7 edge standing for half the diagonal; the floor of 1
        // m avoids zero or negative values with the eye over the tile. For a 10 km edge, centre 22
        // km away and pixelFactor 520, the tile spans 10 / 15 x 520 = 347 pixels and is divided; a
        // 5 km child at that range spans 140 and is not.
        const double distance = std::max((tile.origin - eye).Length() - 0.7 * edge, 1.0);
        return edge / distance * pixelFactor > kSplitPixels;
    }

    void Visit(Tile& tile, EKSphereCamera& camera)
    {
        if (!IsVisible(tile, camera))
            return;
        // Requested even if its children end up being drawn, because its data is what they fall
        // back on while their own is pending.
        Request(tile);
        if (WantsSplit(tile)) {
            bool ready = true;
            for (int i = 0; i < 4; ++i) {
                Tile* child = Child(tile, i);
                if (!IsVisible(*child, camera))
                    continue;
                // There is no early exit once a child proves unready, so the visible children are
                // all requested in the same frame.
                Request(*child);
                ready = ready && IsReady(*child);
            }
            // Until the visible children are ready the parent is drawn whole, which avoids holes
            // while loading. The loop may use all four pointers because Child has just made them;
            // Visit returns at once for those out of view.
            if (ready) {
                for (int i = 0; i < 4; ++i)
                    Visit(*tile.children[i], camera);
                return;
            }
        }
        tile.drawnFrame = frameNumber;
        drawn.push_back(&tile);
    }

    // Height at grid point (i, j) of the tile, i rows from the south, in metres.
    double SampleHeight(const Tile& tile, const Tile& holder, int key, double u, double v) const
    {
        const std::vector<float>& grid = holder.terrains.at(key).heights;
        // Maps the tile's 0 to 1 coordinates into an ancestor's grid. A tile at level 6, column 13
        // under a holder at level 4, column 3 has scale 0.25 and offset 13 x 0.25 - 3 = 0.25; its
        // middle, u = 0.5, is at 0.375 of the holder, post 12 of 32.
        const double scale = std::ldexp(1.0, holder.level - tile.level);
        const double gx = ((tile.col * scale - holder.col) + u * scale) * (EKTileLoader::kTerrainSize - 1);
        const double gy = ((tile.row * scale - holder.row) + v * scale) * (EKTileLoader::kTerrainSize - 1);
        const int n = EKTileLoader::kTerrainSize;
        const double x = std::clamp(gx, 0.0, n - 1.0), y = std::clamp(gy, 0.0, n - 1.0);
        // Capped at n - 2 so that the neighbours x0 + 1 and y0 + 1 exist. On the last post, 32,
        // the cell is 31 with weight 1 on its far side.
        const int x0 = std::min((int)x, n - 2), y0 = std::min((int)y, n - 2);
        const double ax = x - x0, ay = y - y0;
        const float* r0 = &grid[(size_t)y0 * n];
        const float* r1 = r0 + n;
        return (r0[x0] * (1 - ax) + r0[x0 + 1] * ax) * (1 - ay) + (r1[x0] * (1 - ax) + r1[x0 + 1] * ax) * ay;
    }

    void BuildMesh(Tile& tile)
    {
        const Tile* holder = nullptr;
        int key = 0;
        // The first terrain in order with heights on this tile or above it supplies the whole
        // mesh; terrains are not mixed within one tile. If there is none, holder stays null and
        // the tile lies on the sphere.
        for (const Source& source : heights)
            if ((holder = HeightHolder(&tile, source.key)) != nullptr) {
                key = source.key;
                break;
            }
        const double exaggeration = args->GetTerrainExaggerate();
        const int skirtCount = 4 * (kGrid - 1);
        const unsigned vertexCount = kGrid * kGrid + skirtCount;
        EKRenderElement& mesh = tile.mesh;
        // Indices and texture coordinates do not depend on the heights, so they are made once.
        // Later calls rewrite the vertex positions alone.
        if (!tile.meshBuilt) {
            mesh.m_bIndexed = 1;
            mesh.m_nPrimitiveType = 4;
            mesh.m_nRenderFlags = EKRenderElement::RF_TEXTURED;
            mesh.SetVertexNum(vertexCount);
            float* coords = new float[2 * vertexCount];
            mesh.AddTexCoordUnit(coords, (int)vertexCount, 1, 0, 2);
            // 16 x 16 cells and 64 skirt quads at six indices each: 1536 + 384 = 1920.
            // DrawWithContours depends on the surface indices coming before those of the skirts.
            const unsigned cells = (kGrid - 1) * (kGrid - 1) * 6 + skirtCount * 6;
            mesh.SetIndexNum(cells);
            unsigned n = 0;
            auto quad = [&](unsigned a, unsigned b, unsigned c, unsigned d) {
                for (unsigned index : {a, b, d, a, d, c})
                    mesh.SetIndexValue(n++, (unsigned short)index);
            };
            for (int i = 0; i + 1 < kGrid; ++i)
                for (int j = 0; j + 1 < kGrid; ++j)
                    quad(i * kGrid + j, i * kGrid + j + 1, (i + 1) * kGrid + j, (i + 1) * kGrid + j + 1);
            // Skirts hang from the border, walked around; each border vertex has one below it.
            for (int k = 0; k < skirtCount; ++k) {
                const unsigned top0 = BorderVertex(k), top1 = BorderVertex((k + 1) % skirtCount);
                const unsigned low0 = kGrid * kGrid + k, low1 = kGrid * kGrid + (k + 1) % skirtCount;
                quad(top0, top1, low0, low1);
            }
            for (int k = 0; k < skirtCount; ++k) {
                const unsigned border = BorderVertex(k);
                // A skirt vertex repeats the texture position of the border vertex above it, so
                // the skirt carries the colours of the tile's edge.
                coords[2 * (kGrid * kGrid + k)] = (float)(border % kGrid) / (kGrid - 1);
                coords[2 * (kGrid * kGrid + k) + 1] = (float)(border / kGrid) / (kGrid - 1);
            }
            for (int i = 0; i < kGrid; ++i)
                for (int j = 0; j < kGrid; ++j) {
                    coords[2 * (i * kGrid + j)] = (float)j / (kGrid - 1);
                    coords[2 * (i * kGrid + j) + 1] = (float)i / (kGrid - 1);
                }
            // Both windings are drawn: skirts face either way.
            mesh.m_nFrontFace = 3;
            tile.meshBuilt = true;
        }
        const EKRect2d& b = tile.bounds;
        const double step = (b.top - b.bottom) / (kGrid - 1);
        // A quarter of a cell in metres, enough to cover small gaps where neighbours differ in
        // level or heights. A tile 1.6 degrees high has cells of 0.1 degree, about 11132 m, and
        // skirts of 2783 m. Exaggeration does not scale the drop.
        const double skirt = step * kDeg * kRadius * 0.25;
        float minH = 0.0f, maxH = 0.0f;
        double grid[kGrid * kGrid];
        double radius2 = 0.0;
        auto setVertex = [&](unsigned index, const EKVec3d& local) {
            mesh.SetVertexValue(index, local);
            radius2 = std::max(radius2, local.SquaredLength());
        };
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double h =
                    holder ? SampleHeight(tile, *holder, key, (double)j / (kGrid - 1), (double)i / (kGrid - 1)) : 0.0;
                // Kept for the skirts below, which must start from exactly the heights of the
                // border vertices.
                grid[i * kGrid + j] = h;
                minH = std::min(minH, (float)h);
                maxH = std::max(maxH, (float)h);
                setVertex(i * kGrid + j, EKMath::SphericalToCartesianD(b.left + j * step, b.bottom + i * step,
                                                                       kRadius + h * exaggeration) -
                                             tile.origin);
            }
        for (int k = 0; k < skirtCount; ++k) {
            const unsigned border = BorderVertex(k);
            const int i = border / kGrid, j = border % kGrid;
            setVertex(kGrid * kGrid + k, EKMath::SphericalToCartesianD(b.left + j * step, b.bottom + i * step,
                                                                       kRadius + grid[border] * exaggeration - skirt) -
                                             tile.origin);
        }
        // A little slack for the vertices' float rounding.
        tile.meshRadius = std::sqrt(radius2) * (1.0 + 1e-6) + 1.0;
        tile.minHeight = minH;
        tile.maxHeight = maxH;
        tile.hasHeights = holder != nullptr;
        tile.meshGeneration = terrainGeneration;
        tile.meshExaggeration = exaggeration;
    }

    // Border vertex k, walking south edge east, east edge north, north edge west, west edge south.
    static unsigned BorderVertex(int k)
    {
        // Each corner belongs to the edge that starts there, so the 64 steps meet every border
        // vertex once. k = 0 gives vertex 0, 16 gives 16, 32 gives 288, 48 gives 272, and 63 gives
        // 17, next to the start.
        const int e = kGrid - 1;
        if (k < e)
            return k;
        if (k < 2 * e)
            return (k - e) * kGrid + e;
        if (k < 3 * e)
            return e * kGrid + (e - (k - 2 * e));
        return (e - (k - 3 * e)) * kGrid;
    }

    // The tile's texture units: its own or an ancestor's texture per source, top first.
    void BindUnits(Tile& tile)
    {
        EKTexture* textures[kMaxUnits];
        const Tile* holders[kMaxUnits];
        float opacity[kMaxUnits];
        int count = 0;
        for (const Source& source : images) {
            if (source.kind != EKTileJob::BASE && !Meets(source, tile))
                continue;
            EKTexture* texture = nullptr;
            const Tile* holder = TextureHolder(&tile, source.key, texture);
            // A source with nothing loaded here or above gets no unit. The count can therefore be
            // lower than the number of sources, even 0, and Draw picks the program by it.
            if (!holder)
                continue;
            textures[count] = texture;
            holders[count] = holder;
            opacity[count] = source.opacity;
            ++count;
        }
        EKRenderElement& mesh = tile.mesh;
        if ((int)mesh.GetTextureUnitNum() != count)
            mesh.SetTextureUnitNum(count);
        for (int i = 0; i < count; ++i) {
            // Picks the part of the holder's image that this tile covers, as SampleHeight does for
            // heights. Column 13 under a parent in column 6 gets scale 0.5 and offset 0.5, the
            // eastern half. With its own texture scale is 1 and the flags are 0.
            const double scale = std::ldexp(1.0, holders[i]->level - tile.level);
            const EKVec3d translate((tile.col * scale - holders[i]->col), (tile.row * scale - holders[i]->row), 0.0);
            const unsigned char flags = scale < 1.0 ? EKLevelTextureUnit::TRANSLATE | EKLevelTextureUnit::SCALE : 0;
            mesh.SetTextureUnit(i, textures[i], flags, EKVec3d(scale, scale, 1.0), translate, EKVec3d(), opacity[i], 0);
        }
    }

    void BuildPrograms(bool contour)
    {
        bool& tried = contour ? contourProgramsTried : programsTried;
        EKShader** built = contour ? contourPrograms : programs;
        if (tried)
            return;
        // Noted before anything can fail, so a device without shaders or a program that does not
        // build is not tried again in each frame.
        tried = true;
        if (!device->IsSupportShader())
            return;
        for (int n = 1; n <= kMaxUnits; ++n) {
            EKShader* program =
                device->createGpuProgram(EKString().Format(contour ? "globetilecontour%d" : "globetile%d", n));
            // Stopping here leaves the entries for this and the higher unit counts null.
            if (!program)
                break;
            // Both strings need names of their own: InstallShader is given pointers into their
            // buffers, which must live through the call.
            const EKString vs = VertexSource(n, contour), fs = FragmentSource(n, contour);
            const char* vertex = vs.Cstr();
            const char* fragment = fs.Cstr();
            program->InstallShader(&vertex, &fragment);
            built[n] = program->IsValid() ? program : nullptr;
            if (!built[n])
                EKFile::WriteLogInfo(contour ? "globe: the %d-layer contour program did not build; drawn without contours"
                                             : "globe: the %d-layer tile program did not build; fixed-function used",
                                     n);
        }
    }

    // Contours belong to the surface: the skirts hanging from the tile's border (the indices
    // after the surface's) take the plain program, so no contour runs along a tile seam. The
    // contour program is active before and after.
    void DrawWithContours(EKGraphicsDevice* device, EKShader& contour, int units, EKRenderElement& mesh)
    {
        // Number of surface indices, 1536, as BuildMesh lays them out. The skirts' 384 start right
        // after them.
        const unsigned surface = (kGrid - 1) * (kGrid - 1) * 6;
        unsigned short* indices = mesh.m_pIndices16;
        const unsigned count = mesh.m_nIndexNum;
        if (!indices || count <= surface) {
            device->RenderTerrainTile(&contour, &mesh);
            return;
        }
        // The mesh is drawn in two parts by narrowing its index range in place, so no second index
        // buffer is needed.
        mesh.m_nIndexNum = surface;
        device->RenderTerrainTile(&contour, &mesh);
        EKShader* plain = ProgramFor(units, false);
        // The contour program is switched off before the plain one comes on. If there is no plain
        // program, the skirts are drawn with none enabled.
        contour.DisableShader();
        if (plain)
            plain->EnableShader();
        mesh.m_pIndices16 = indices + surface;
        mesh.m_nIndexNum = count - surface;
        device->RenderTerrainTile(plain, &mesh);
        // The full range has to be put back: ray queries and the next frame use the same mesh.
        mesh.m_pIndices16 = indices;
        mesh.m_nIndexNum = count;
        if (plain)
            plain->DisableShader();
        contour.EnableShader();
    }

    // The n-layer program, or its contour variant; a missing variant falls back to the plain one.
    EKShader* ProgramFor(int count, bool contour)
    {
        // The plain set is built even when contours are shown, because it serves the skirts and
        // stands in for contour variants that did not build.
        BuildPrograms(false);
        if (contour)
            BuildPrograms(true);
        if (count < 1 || count > kMaxUnits)
            return nullptr;
        return contour && contourPrograms[count] ? contourPrograms[count] : programs[count];
    }

    // The grid's contour settings now.
    Contours CurrentContours() const
    {
        // This local holds contour settings and hides the member now, the frame's time. Without a
        // grid the defaults are returned, with contours not visible.
        Contours now;
        const EKGGrid* grid = args ? args->GetGGrid() : nullptr;
        if (!grid)
            return now;
        now.visible = grid->IsContourVisible();
        now.interval = grid->m_fContourInterval;
        for (int i = 0; i < EKGGrid::CONTOUR_CLASS_COUNT; ++i) {
            now.colours[i] = grid->GetContourColor(i);
            now.widths[i] = grid->GetContourWidth(i);
        }
        return now;
    }

    static bool SameContours(const Contours& a, const Contours& b)
    {
        if (a.visible != b.visible)
            return false;
        // While contours are hidden in both, other differences do not show, so they count as the
        // same and ContoursChanged reports nothing.
        if (!a.visible)
            return true;
        if (a.interval != b.interval)
            return false;
        for (int i = 0; i < EKGGrid::CONTOUR_CLASS_COUNT; ++i)
            if (!(a.colours[i] == b.colours[i]) || a.widths[i] != b.widths[i])
                return false;
        return true;
    }

    // The frame's contour values, set on a contour program when it is switched on.
    void SetContourUniforms(EKShader& program, const Contours& contours, double exaggeration) const
    {
        program.Update1fUniform("contourInterval", contours.interval);
        // The vertices carry exaggerated heights, and this scales them back so that contours
        // follow true metres. At exaggeration 2, ground of 100 m is drawn at 200 m and 200 x 0.5
        // is 100 again. The test avoids dividing by zero.
        program.Update1fUniform("heightScale", exaggeration > 0.0 ? (float)(1.0 / exaggeration) : 1.0f);
        program.Update1fvUniform("contourWidths", EKGGrid::CONTOUR_CLASS_COUNT, contours.widths);
        for (int i = 0; i < EKGGrid::CONTOUR_CLASS_COUNT; ++i) {
            const EKColor3& c = contours.colours[i];
            program.Update4fUniform(EKString().Format("contourColors[%d]", i).Cstr(), c.r, c.g, c.b, c.a);
        }
    }

    void Evict()
    {
        // The cache size is taken as megabytes and compared with the texture bytes counted in
        // cacheBytes.
        const double budget = m_gRawDataTypeCacheManager.GetCacheMaxSize(0) * 1024.0 * 1024.0;
        if (cacheBytes <= budget && (int)tiles.size() <= kMaxTiles)
            return;
        // Leaves only (a parent keeps its children reachable), oldest first, never this frame's.
        std::vector<Tile*> leaves;
        for (auto& entry : tiles) {
            Tile& tile = *entry.second;
            if (tile.level > kRootLevel && tile.drawnFrame != frameNumber && tile.lastUsed != now &&
                !tile.children[0] && !tile.children[1] && !tile.children[2] && !tile.children[3])
                leaves.push_back(&tile);
        }
        std::sort(leaves.begin(), leaves.end(), [](const Tile* a, const Tile* b) { return a->lastUsed < b->lastUsed; });
        for (Tile* tile : leaves) {
            // Once either limit is exceeded, leaves unused for longer than kStaleMs go even after
            // the totals are back within bounds; fresher ones go only as far as needed. A parent
            // left without children waits for a later frame, as the list was made beforehand.
            const bool stale = now - tile->lastUsed > kStaleMs;
            if (!stale && cacheBytes <= budget && (int)tiles.size() <= kMaxTiles)
                break;
            RemoveTile(tile);
        }
    }

    void RemoveTile(Tile* tile)
    {
        // Textures go first so that cacheBytes stays right; erasing the tile alone would leave
        // their bytes counted.
        ReleaseTile(*tile);
        if (tile->parent)
            for (Tile*& child : tile->parent->children)
                if (child == tile)
                    child = nullptr;
        // Destroys the Tile, so the pointer is dead afterwards. The parent's link has been cleared
        // above, and Child makes a new tile when one is wanted again.
        tiles.erase(TileKey(tile->level, tile->row, tile->col));
    }

    void ClearAll()
    {
        // The tiles themselves stay, because roots, drawn and the family links point at them.
        // Textures and heights go, and with them the done flags, so the next visits request
        // everything afresh.
        for (auto& entry : tiles) {
            Tile& tile = *entry.second;
            ReleaseTile(tile);
            tile.terrains.clear();
            tile.meshGeneration = 0;
        }
        ++terrainGeneration;
    }

    void ForgetSource(int key)
    {
        loader->DropSource(key);
        for (auto& entry : tiles) {
            Tile& tile = *entry.second;
            auto image = tile.images.find(key);
            if (image != tile.images.end()) {
                tile.mesh.ReleaseTextureUnits();
                tile.mesh.SetTextureUnitNum(0);
                DropTexture(image->second, tile);
                tile.images.erase(image);
            }
            // erase returns 1 if the tile had a slot for this key, loaded or not. The meshes may
            // rest on those heights, so they are marked outdated.
            if (tile.terrains.erase(key))
                ++terrainGeneration;
        }
    }

    void Accept(EKTileResult& result)
    {
        // The tile may have been evicted while its job was running. Results refer to tiles by key
        // and not by pointer, so such a result is simply ignored.
        auto found = tiles.find(result.tile);
        if (found == tiles.end())
            return;
        Tile& tile = *found->second;
        if (result.kind == EKTileJob::TERRAIN) {
            TerrainSlot& slot = tile.terrains[result.source];
            slot.requested = false;
            if (result.dropped)
                return;
            slot.done = true;
            slot.heights = std::move(result.heights);
            // Empty heights leave the meshes as they are, so they cause no rebuilding.
            if (!slot.heights.empty())
                ++terrainGeneration;
            return;
        }
        ImageSlot& slot = tile.images[result.source];
        slot.requested = false;
        if (result.dropped)
            return;
        // Set before the image is looked at: an answer without an image, or a texture that cannot
        // be created, also ends the asking.
        slot.done = true;
        if (!result.image)
            return;
        EKTextureManager* manager = device->GetTextureManager();
        EKTexture* texture = manager ? manager->CreateTexture(EKString()) : nullptr;
        if (!texture)
            return;
        texture->AddRef();
        texture->LoadTexture(result.image.get());
        const double bytes = 4.0 * EKTileLoader::kImageSize * EKTileLoader::kImageSize;
        // A texture already in the slot is dropped first, so its bytes are not counted twice.
        DropTexture(slot, tile);
        slot.texture = texture;
        tile.textureBytes += bytes;
        cacheBytes += bytes;
    }
};

EKGlobeTiles::EKGlobeTiles(EKLayers* layers, EKTerrains* terrains, EKRenderArgs* args)
    : m_pImpl(new Impl(layers, terrains, args))
{
    // The grid keeps a function that calls into this object, so the destructor has to take it out
    // again.
    if (args && args->GetGGrid())
        args->GetGGrid()->SetTerrainHeights([this](double lon, double lat) { return GetHeight(lon, lat); });
    if (args)
        args->SetGlobeTiles(this);
}

EKGlobeTiles::~EKGlobeTiles()
{
    if (m_pImpl->args) {
        // Done while m_pImpl still exists, since GetHeight reads it; members are destroyed after
        // this body has run.
        if (m_pImpl->args->GetGGrid())
            m_pImpl->args->GetGGrid()->SetTerrainHeights(nullptr);
        m_pImpl->args->SetGlobeTiles(nullptr);
    }
}

bool EKGlobeTiles::DrainResults(EKFrameContext& frame)
{
    Impl& d = *m_pImpl;
    // Accept creates textures through this device, so it must be set before the first result is
    // taken.
    d.device = frame.device;
    // Flag read and reset are one step, so a request that comes during ClearAll is kept for the
    // next call. Clearing comes before the results, so they land in the emptied cache.
    if (d.clearRequested.exchange(false))
        d.ClearAll();
    bool changed = false;
    EKTileResult result;
    // Stops when the texture memory for one frame is used up; the remaining results wait in the
    // loader. The budget is tested first, because a result once taken would otherwise be lost.
    while (EKTexture::m_sCurMemOneFrame < EKTexture::m_sMaxMemOneFrame && d.loader->TakeResult(result)) {
        // Results for a source that has been forgotten match no key and are discarded; accepting
        // them would bring back a slot under the dead key.
        const bool live = result.source == kBaseSource ||
                          std::any_of(d.keys.begin(), d.keys.end(),
                                      [&](const std::pair<const void* const, int>& k) { return k.second == result.source; });
        if (live) {
            d.Accept(result);
            changed = changed || !result.dropped;
        }
        result = EKTileResult();
    }
    return changed;
}

void EKGlobeTiles::Draw(EKFrameContext& frame)
{
    Impl& d = *m_pImpl;
    EKSphereCamera& camera = *frame.camera;
    d.device = frame.device;
    ++d.frameNumber;
    d.now = (int64_t)frame.now;
    // Has to come before the walk: Visit and its helpers read the source lists, and a change of
    // terrains raises the generation that decides which meshes are refilled.
    d.CollectSources();
    d.eye = frame.relative.GetEye();
    d.centreDir = d.eye.NormalisedCopy();
    const double height = frame.viewport ? frame.viewport->GetActualHeight() : 600;
    d.pixelFactor = height / (2.0 * std::tan(camera.GetFov() / 2.0));
    // From here until the walk is done the previous frame's choice is gone; IntersectRay searches
    // this list.
    d.drawn.clear();
    for (Impl::Tile* root : d.roots)
        d.Visit(*root, camera);

    const double exaggeration = frame.args ? frame.args->GetTerrainExaggerate() : 1.0;
    EKGraphicsDevice* device = frame.device;
    device->SetLightingEnabled(0);
    // Remembered so that ContoursChanged can tell whether the picture on screen still matches the
    // grid's settings.
    d.drawnContours = d.CurrentContours();
    const bool contour = d.drawnContours.visible;
    EKShader* active = nullptr;
    bool activeContour = false;
    for (Impl::Tile* tile : d.drawn) {
        // Meshes are filled here and not on delivery, so several deliveries between frames cost
        // one rebuild, and only for tiles that are drawn.
        if (!tile->meshBuilt || tile->meshGeneration != d.terrainGeneration || tile->meshExaggeration != exaggeration)
            d.BuildMesh(*tile);
        d.BindUnits(*tile);
        const int units = (int)tile->mesh.GetTextureUnitNum();
        EKShader* program = d.ProgramFor(units, contour);
        // The program changes only when the number of units does. The frame-wide contour values
        // are set on each switch, and uniforms stay with their program while tiles share it.
        if (program != active) {
            if (active)
                active->DisableShader();
            activeContour = false;
            if (program) {
                program->EnableShader();
                // ProgramFor may have returned the plain program in place of a missing variant; it
                // has no contour uniforms to set.
                activeContour = contour && program == d.contourPrograms[units];
                if (activeContour)
                    d.SetContourUniforms(*program, d.drawnContours, exaggeration);
            }
            active = program;
        }
        if (activeContour) {
            const EKVec3d normal = tile->origin.NormalisedCopy();
            // These two differ from tile to tile, so they are set for each one even if the program
            // stays the same.
            active->Update3fUniform("tileNormal", (float)normal.x, (float)normal.y, (float)normal.z);
            active->Update1fUniform("hasHeights", tile->hasHeights ? 1.0f : 0.0f);
        }
        // The mesh holds offsets from the tile's origin, so the camera is made relative to that
        // point while the tile is drawn.
        EKCameraRelative::Scope scope(frame.relative, tile->origin);
        if (activeContour)
            d.DrawWithContours(device, *active, units, tile->mesh);
        else
            device->RenderTerrainTile(program, &tile->mesh);
    }
    if (active)
        active->DisableShader();
    // Comes last, when the tiles of this frame carry their drawn and used marks and are passed
    // over.
    d.Evict();
}

bool EKGlobeTiles::HasResults() const
{
    return m_pImpl->loader->HasResults();
}

bool EKGlobeTiles::ContoursChanged() const
{
    return !Impl::SameContours(m_pImpl->CurrentContours(), m_pImpl->drawnContours);
}

bool EKGlobeTiles::IsLoaderIdle() const
{
    return m_pImpl->loader->IsIdle();
}

void EKGlobeTiles::Reload(EKLayer* layer)
{
    Forget(layer);
}

void EKGlobeTiles::Reload(EKTerrain* terrain)
{
    Forget(terrain);
}

void EKGlobeTiles::Forget(const void* source)
{
    auto found = m_pImpl->keys.find(source);
    if (found == m_pImpl->keys.end())
        return;
    const int key = found->second;
    // The key goes first, so results still on their way no longer count as live. If the source is
    // still shown, the next Draw gives it a new key and its tiles load from scratch.
    m_pImpl->keys.erase(found);
    m_pImpl->ForgetSource(key);
}

double EKGlobeTiles::GetHeight(double lon, double lat) const
{
    const Impl& d = *m_pImpl;
    // Without a terrain the ground is the ellipsoid: no walk down the tiles needed.
    if (d.heights.empty())
        return 0.0;
    // Deepest first: walk down from the root holding the point while children exist.
    int row = 0, col = 0;
    EKMath::CaclRowCol(row, col, lon, lat, kRootLevel);
    auto found = d.tiles.find(TileKey(kRootLevel, row, col));
    const Impl::Tile* tile = found == d.tiles.end() ? nullptr : found->second.get();
    const Impl::Tile* best = nullptr;
    int bestKey = 0;
    while (tile) {
        // At each level the first terrain in order with heights wins, and a deeper level replaces
        // a shallower one. The answer can come from a finer tile than the one on screen.
        for (const Impl::Source& source : d.heights) {
            auto slot = tile->terrains.find(source.key);
            if (slot != tile->terrains.end() && !slot->second.heights.empty()) {
                best = tile;
                bestKey = source.key;
                break;
            }
        }
        const EKRect2d& b = tile->bounds;
        // Same numbering as Child: 2 for the northern half plus 1 for the eastern. A point exactly
        // on a middle line goes north or east.
        const int i = (lat >= (b.top + b.bottom) / 2 ? 2 : 0) + (lon >= (b.left + b.right) / 2 ? 1 : 0);
        tile = tile->children[i];
    }
    if (!best)
        return 0.0;
    const EKRect2d& b = best->bounds;
    const double u = (lon - b.left) / (b.right - b.left), v = (lat - b.bottom) / (b.top - b.bottom);
    // The tile is its own holder here, so the scale is 1 and u and v apply directly. The result is
    // in metres without exaggeration.
    return d.SampleHeight(*best, *best, bestKey, u, v);
}

bool EKGlobeTiles::IntersectRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const
{
    const Impl& d = *m_pImpl;
    const EKVec3d dir = direction.NormalisedCopy();
    double best = 1e300;
    bool found = false;
    for (const Impl::Tile* tile : d.drawn) {
        if (!tile->meshBuilt)
            continue;
        const EKVec3d toCentre = tile->origin - origin;
        const double along = toCentre.DotProduct(dir);
        // Skips tiles whose bounding sphere lies behind the ray or beside it, using Pythagoras for
        // the squared distance to the ray. With a radius of 100, a centre 400 ahead and 300 to the
        // side gives 250000 - 160000 = 90000, above 10000, so the mesh is not tested.
        if (along < -tile->meshRadius ||
            toCentre.SquaredLength() - along * along > tile->meshRadius * tile->meshRadius)
            continue;
        EKVec3d local;
        // The ray is moved into the tile's local frame to match the vertices, and the hit is moved
        // back below.
        if (!tile->mesh.IsIntersectWithRay(origin - tile->origin, dir, local, 0))
            continue;
        const EKVec3d world = local + tile->origin;
        const double distance = (world - origin).Length();
        // Tiles come in tree order, not by distance, so the whole list is searched and the nearest
        // hit kept.
        if (distance < best) {
            best = distance;
            hit = world;
            found = true;
        }
    }
    if (found) {
        // A ray through the seam between two tiles can meet a skirt hanging below the surface;
        // the ground there is the skirt's top edge, straight above the hit.
        const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
        const double exaggeration = d.args ? d.args->GetTerrainExaggerate() : 1.0;
        // geo.z is measured from the globe's centre, so the ground is given the same way, with the
        // exaggeration that the drawn mesh has.
        const double ground = kRadius + GetHeight(geo.x, geo.y) * exaggeration;
        if (geo.z < ground - 1.0)
            hit = EKMath::SphericalToCartesianD(geo.x, geo.y, ground);
    }
    return found;
}

uint64_t EKGlobeTiles::GetTerrainVersion() const
{
    // Changes whenever heights or the choice of terrains change, so callers can compare it with an
    // earlier value to notice outdated ground heights.
    return m_pImpl->terrainGeneration;
}

int EKGlobeTiles::GetDrawnTileCount() const
{
    return (int)m_pImpl->drawn.size();
}

int EKGlobeTiles::GetQueuedJobCount() const
{
    return m_pImpl->loader->GetQueuedCount();
}

int EKGlobeTiles::GetCachedTileCount() const
{
    // Counts tile records, including the roots and tiles that have been asked for but have no data
    // yet.
    return (int)m_pImpl->tiles.size();
}

} // namespace EKC
