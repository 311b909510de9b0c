/*
 * Cuts the textures of a binary model into overlapping tiles and gives each tile its own image
 * file and its own share of the geometry. SplitModelTextures drives the work: it obtains a
 * texture's pixels, lays spans over both axes with TileSpans, and for each column and row saves
 * the pixels and clips the meshes that use the texture. The clipped node then goes to the caller's
 * writer. The pixels of neighbouring tiles overlap while their geometry windows only meet, so
 * InnerSpan depends on the overlap TileSpans uses. A failed write is logged and remembered, and
 * the loop goes on.
 */
#include "ektexturesplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ekbinmodelnode.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmaterial.h"
#include "ekmeshclipping.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"

namespace EKC {

namespace {

// Pixels shared by neighbouring tiles. InnerSpan's offset of 2 is half of this, rounded down, so
// the two must change together.
constexpr int kOverlap = 5;

// The texture's pixels: the record's own (borrowed) or its file's (owned).
class TexturePixels
{
public:
    // Pixels held in the record win over its files. They are used in place, so the record must
    // outlive this object.
    explicit TexturePixels(EKBinTImgData& record)
    {
        if (record.HasPixels())
        {
            m_Image = std::make_unique<EKImageData>();
            m_Image->SetDataDirectly(record.m_pixels.data(), record.m_nWidth, record.m_nHeight,
                                     enumPixelFormat(record.m_nFormat), false);
            m_bBorrowed = true;
            m_strTitle = EKFile::GetTitle(record.m_strPath);
            m_strExt = record.m_strExt;
            return;
        }
        const EKString file = !record.m_strPath2.IsEmpty() ? record.m_strPath2 : record.m_strPath;
        m_Image.reset(EKImgUtility::LoadImageData(file));
        // Tiles are cut by copying runs of whole pixels, which block-compressed data does not
        // allow, so it is unpacked first.
        if (m_Image && m_Image->IsCompressedDXTData())
            m_Image.reset(m_Image->GetUnCompressDXTData());
        // An image without usable pixels is dropped, so a null Image() is the single sign of
        // failure for the caller.
        if (m_Image && (!m_Image->HasPixels() || m_Image->GetPixelSize() <= 0))
            m_Image.reset();
        m_strTitle = EKFile::GetTitle(file);
        m_strExt = EKFile::GetExt(file);
    }
    ~TexturePixels()
    {
        // Borrowed pixels belong to the record, so the image lets go of them before the unique_ptr
        // destroys it.
        if (m_Image && m_bBorrowed)
            m_Image->DetachData();
    }
    TexturePixels(const TexturePixels&) = delete;
    TexturePixels& operator=(const TexturePixels&) = delete;

    const EKImageData* Image() const { return m_Image.get(); }
    const EKString& Title() const { return m_strTitle; }
    const EKString& Ext() const { return m_strExt; }

private:
    std::unique_ptr<EKImageData> m_Image;
    bool m_bBorrowed = false;
    EKString m_strTitle;
    EKString m_strExt;
};

// Both ranges include their last pixel, hence the + 1 in the sizes. Rows are copied one by one
// because the tile and the source have different row strides.
bool SaveTileImage(const EKImageData& source, const std::pair<int, int>& cols, const std::pair<int, int>& rows,
                   const EKString& path)
{
    EKImageData tile;
    const int width = cols.second - cols.first + 1;
    const int height = rows.second - rows.first + 1;
    if (!tile.CreateData(width, height, source.GetPixelFormat()))
        return false;
    const size_t pixel = size_t(source.GetPixelSize());
    for (int y = 0; y < height; ++y)
        std::memcpy(tile.GetData() + size_t(y) * size_t(tile.GetWidthBytes()),
                    source.GetData() + size_t(rows.first + y) * size_t(source.GetWidthBytes()) + size_t(cols.first) * pixel,
                    size_t(width) * pixel);
    tile.m_bHasData = 1;
    return EKImgUtility::SaveImageFile(&tile, path, 0);
}

// The window a tile clips by: from the middle of the overlap before it to the middle of the one
// after it, the image's edges for the outer tiles.
std::pair<int, int> InnerSpan(const std::vector<std::pair<int, int>>& spans, size_t i, int size)
{
    // Neighbouring windows meet on the middle pixel of their overlap. With spans 0..1023 and
    // 1019..2042 the first window ends at 1021 and the second starts at 1021, so the geometry has
    // neither a gap nor a doubled strip.
    const int first = i == 0 ? 0 : spans[i].first + 2;
    const int last = i + 1 == spans.size() ? size - 1 : spans[i].second - 2;
    return {first, last};
}

bool UsesTexture(const EKBaseBinMat* material, int image)
{
    // Only the first texture unit of a simple material counts; a material that has the image in a
    // later unit, or has no unit, does not match.
    const auto* simple = material != nullptr && material->GetType() == EKBaseBinMat::TYPE_SIMPLE
                             ? static_cast<const EKSimpleBinMat*>(material)
                             : nullptr;
    return simple != nullptr && !simple->m_units.empty() && simple->m_units.front().m_nImageIndex == image;
}

} // namespace

std::vector<std::pair<int, int>> TileSpans(int size, int tileSize)
{
    // Each tile after the first adds tileSize - 5 new pixels. For 4096 at 1024 that is 4091 /
    // 1019, rounded up to 5 tiles: 0..1023, 1019..2042, 2038..3061, 3057..4080 and 4076..4095. An
    // axis of 5 pixels or fewer still gets one tile.
    const int count = std::max(1, int(std::ceil(double(size - kOverlap) / double(tileSize - kOverlap))));
    std::vector<std::pair<int, int>> spans;
    int start = 0;
    for (int i = 0; i < count; ++i)
    {
        const int end = i + 1 == count ? size - 1 : start + tileSize - 1;
        spans.emplace_back(start, end);
        start = end - (kOverlap - 1);
    }
    return spans;
}

bool SplitModelTextures(const EKBinModelNode& model, const EKString& modelPath, const EKString& prefix, int tileSize,
                        const EKTileWriter& writeTile)
{
    bool ok = true;
    const EKString modelTitle = EKFile::GetTitle(modelPath);
    const EKString modelExt = EKFile::GetExt(modelPath);
    for (EKint i = 0; i < model.m_images.GetSize(); ++i)
    {
        // A null record is passed over but keeps its number, since materials refer to images by
        // index.
        if (model.m_images[i] == nullptr)
            continue;
        const TexturePixels pixels(*model.m_images[i]);
        const EKImageData* image = pixels.Image();
        if (image == nullptr)
        {
            EKFile::WriteLogInfo("SceneGraphPlugin: texture %d of %s has no pixels; not split", int(i), modelPath.Cstr());
            continue;
        }
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        const std::vector<std::pair<int, int>> cols = TileSpans(width, tileSize);
        const std::vector<std::pair<int, int>> rows = TileSpans(height, tileSize);
        // Divides pixel numbers into texture coordinates, so that the last pixel maps to 1. The
        // lower bound of 1 keeps an image one pixel wide or high from dividing by zero.
        const double uScale = std::max(1, width - 1);
        const double vScale = std::max(1, height - 1);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < cols.size(); ++c)
            {
                EKString imageName, modelName;
                imageName.Format("%s%s%d_%d%s", prefix.Cstr(), pixels.Title().Cstr(), int(c), int(r), pixels.Ext().Cstr());
                modelName.Format("%s%s%d_%d_%d%s", prefix.Cstr(), modelTitle.Cstr(), int(i), int(c), int(r),
                                 modelExt.Cstr());
                if (!SaveTileImage(*image, cols[c], rows[r], imageName))
                {
                    EKFile::WriteLogInfo("SceneGraphPlugin: cannot write the tile image %s", imageName.Cstr());
                    ok = false;
                }
                EKFeaturePageLODNode tile;
                tile.SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
                const std::pair<int, int> innerCols = InnerSpan(cols, c, width);
                const std::pair<int, int> innerRows = InnerSpan(rows, r, height);
                for (EKint k = 0; k < model.m_materials.GetSize(); ++k)
                {
                    if (!UsesTexture(model.m_materials[k], int(i)))
                        continue;
                    // The first four numbers are the whole tile and the last four its inner
                    // window, each as u and v of the first pixel, then of the last. Column 1 of a
                    // 4096-pixel texture at 1024 gives u 0.2488 to 0.4987, and 0.2493 to 0.4982
                    // inside.
                    for (const auto& child : model.GetChildren())
                        for (const auto& mesh : child->m_meshes)
                            if (mesh->m_nMaterialIndex == int(k))
                                ClipPageLODNodeToTile(&tile, mesh.get(), float(cols[c].first / uScale),
                                                      float(rows[r].first / vScale), float(cols[c].second / uScale),
                                                      float(rows[r].second / vScale), float(innerCols.first / uScale),
                                                      float(innerRows.first / vScale), float(innerCols.second / uScale),
                                                      float(innerRows.second / vScale));
                }
                const auto& elements = tile.GetRenderElementList().GetElements();
                if (!elements.empty())
                {
                    auto material = std::make_unique<EKMaterial>();
                    material->SetTexPath(imageName);
                    // The element takes the material as a raw pointer, so the unique_ptr has to
                    // give it up here.
                    elements.front()->m_pMaterial = material.release();
                }
                if (!writeTile(tile, modelName))
                {
                    EKFile::WriteLogInfo("SceneGraphPlugin: cannot write the tile model %s", modelName.Cstr());
                    ok = false;
                }
            }
    }
    return ok;
}

} // namespace EKC
