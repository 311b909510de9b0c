/*
 * Converts lists of OSG state sets into the materials of binary and SP nodes, with colours from
 * the OSG material and pixels or paths from the textures. Both list functions free the old
 * materials, then create one per state set and fill it through the matching single-set function.
 * Pixels of both kinds go through ReadImagePixels, steered by a PixelLayout, into a NodePixels
 * whose bytes the caller moves into its own record. Binary materials share image records through
 * an index into the images list, while each SP unit holds its own path or pixels.
 */
#include "eknodematerials.h"

#include <osg/Image>
#include <osg/Material>
#include <osg/StateSet>
#include <osg/Texture>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekfile.h"
#include "ekimagedata.h"
#include "ekscenegraphmapping.h"
#include "ekspnode.h"

namespace EKC {

namespace {

// How a node kind stores pixels: binary nodes pad rows to 4 bytes and flip decompressed S3TC
// images; SP nodes pack rows and also take DXT1 with alpha.
struct PixelLayout
{
    bool padRows;
    bool flipCompressed;
    bool takeDxt1Alpha;
};

constexpr PixelLayout kBinLayout{true, true, false};
constexpr PixelLayout kSPLayout{false, false, true};

// Pixels of a node image: B, G, R(, A), bottom row first as the image held them.
struct NodePixels
{
    int width = 0;
    int height = 0;
    int format = EKPF_BYTE_BGR;
    EKString ext;
    std::vector<uint8_t> bytes;
};

int PixelBytes(int format)
{
    return format == EKPF_BYTE_BGRA || format == EKPF_BYTE_RGBA ? 4 : 3;
}

// Works in 64 bits so that a large width cannot overflow the product. Five BGR pixels take 15
// bytes; padded, (120 + 31) / 32 * 4 gives 16.
uint64_t RowStride(int width, int format, bool padRows)
{
    const uint64_t row = uint64_t(width) * uint64_t(PixelBytes(format));
    return padRows ? (row * 8 + 31) / 32 * 4 : row;
}

// Copies height rows (srcRow(y) gives row y) into out's layout, with R and B exchanged when swap.
template <typename RowOf>
void CopyRows(NodePixels& out, bool padRows, bool swap, RowOf srcRow)
{
    const int bytes = PixelBytes(out.format);
    const uint64_t stride = RowStride(out.width, out.format, padRows);
    const size_t row = size_t(out.width) * size_t(bytes);
    // Filled with zeros first, so any padding after a row has a fixed value; the copy below writes
    // only the pixel bytes.
    out.bytes.assign(size_t(stride * uint64_t(out.height)), 0);
    for (int y = 0; y < out.height; ++y)
    {
        const uint8_t* src = srcRow(y);
        uint8_t* dst = out.bytes.data() + size_t(stride) * size_t(y);
        std::memcpy(dst, src, row);
        if (!swap)
            continue;
        // Steps by whole pixels, so in 4-byte pixels the alpha at dst[p + 3] stays where it is.
        for (size_t p = 0; p < row; p += size_t(bytes))
            std::swap(dst[p], dst[p + 2]);
    }
}

// DXT1 with alpha is refused for binary nodes; such an image then counts as neither compressed nor
// plain, and ReadImagePixels returns false.
bool IsCompressed(enumPixelFormat format, const PixelLayout& layout)
{
    return format == EKPF_DXT1 || format == EKPF_DXT3 || format == EKPF_DXT5 ||
           (format == EKPF_DXT1A && layout.takeDxt1Alpha);
}

// True when the image's pixels could be stored; false (with a log line for a refused size) when
// the node keeps a path only.
bool ReadImagePixels(const osg::Image& image, const PixelLayout& layout, NodePixels& out)
{
    const int width = image.s();
    const int height = image.t();
    if (image.data() == nullptr || width <= 0 || height <= 0 || image.r() <= 0)
        return false;
    const enumPixelFormat format = ToEnginePixelFormat(image.getPixelFormat());
    const bool compressed = IsCompressed(format, layout);
    const bool plain = format == EKPF_BYTE_RGB || format == EKPF_BYTE_RGBA || format == EKPF_BYTE_BGR ||
                       format == EKPF_BYTE_BGRA;
    if (!compressed && !plain)
        return false;
    // A format name that does not match the stored pixel size would read past the rows.
    if (plain && (image.getDataType() != GL_UNSIGNED_BYTE ||
                  image.getPixelSizeInBits() != unsigned(8 * PixelBytes(format))))
        return false;
    // The format the pixels are expected to end in, needed before decoding for the size test. DXT1
    // is reckoned at three bytes per pixel and the other compressed formats at four; for these the
    // decoder's own result sets the final format further down.
    const enumPixelFormat stored = format == EKPF_BYTE_RGB ? EKPF_BYTE_BGR
                                   : format == EKPF_BYTE_RGBA ? EKPF_BYTE_BGRA
                                   : compressed && format != EKPF_DXT1 ? EKPF_BYTE_BGRA
                                   : compressed ? EKPF_BYTE_BGR
                                                : format;
    // Both sizes count, because decoding grows the data: 1024 x 1024 in DXT1 is 524288 bytes, but
    // 3145728 as BGR.
    if (!EKImageData::IsSizeAllowed(width, height, format) || !EKImageData::IsSizeAllowed(width, height, stored))
    {
        EKFile::WriteLogInfo("SceneGraphPlugin: texture %s of %d x %d keeps its path only: size refused",
                             image.getFileName().c_str(), width, height);
        return false;
    }
    out.width = width;
    out.height = height;
    if (plain)
    {
        out.format = stored;
        out.ext = format == EKPF_BYTE_RGBA ? ".png" : ".jpg";
        const bool swap = format == EKPF_BYTE_RGB || format == EKPF_BYTE_RGBA;
        CopyRows(out, layout.padRows, swap, [&image](int y) { return image.data(0, y); });
        return true;
    }
    EKImageData blocks(width, height, format);
    if (!blocks.CreateData())
        return false;
    // Bounded by both sizes, so that neither buffer is overrun if the two sides reckon the length
    // differently.
    std::memcpy(blocks.GetData(), image.data(), std::min<size_t>(image.getTotalSizeInBytes(), blocks.GetSize()));
    // The decoder's result belongs to this function and is freed on return; null means there is
    // nothing to store.
    const std::unique_ptr<EKImageData> decoded(blocks.GetUnCompressDXTData());
    if (!decoded)
        return false;
    if (layout.flipCompressed)
        decoded->Flip();
    // Whatever the decoder does not mark as RGBA is taken as three-byte RGB. Both have R and B
    // exchanged in the copy, so the result is BGRA or BGR.
    const bool alpha = decoded->GetPixelFormat() == EKPF_BYTE_RGBA;
    out.format = alpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    out.ext = alpha ? ".png" : ".jpg";
    // Source rows are stepped by the decoder's own row length, which need not equal the row length
    // of out.
    const size_t stride = size_t(decoded->GetWidthBytes());
    const uint8_t* data = decoded->GetData();
    CopyRows(out, layout.padRows, true, [data, stride](int y) { return data + stride * size_t(y); });
    return true;
}

// Null covers a unit without a texture as well as a texture without an image, so callers skip both
// alike.
const osg::Image* TextureImage(osg::StateSet* stateSet, unsigned unit)
{
    const auto* texture =
        dynamic_cast<const osg::Texture*>(stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
    return texture != nullptr ? texture->getImage(0) : nullptr;
}

const osg::Material* MaterialOf(osg::StateSet* stateSet)
{
    return dynamic_cast<const osg::Material*>(stateSet->getAttribute(osg::StateAttribute::MATERIAL));
}

void CopyColour(const osg::Vec4& from, float* to)
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

void SetColour(const osg::Vec4& from, EKColor3& to)
{
    to.SetValue4f(from.r(), from.g(), from.b(), from.a());
}

// The image's file beside the model: by the name as stored, else by its last part.
EKString FileBesideModel(const EKString& modelFolder, const EKString& path)
{
    const EKString direct = EKFile::GetAbsolutePath(modelFolder, path);
    if (EKFile::IsExist(direct))
        return direct;
    // For a stored tex/a.jpg that is not there, a.jpg directly in the model folder is tried. When
    // neither exists the first path is returned, so the result may name a missing file.
    const EKString byName = EKFile::GetAbsolutePath(modelFolder, EKFile::GetName(direct));
    return EKFile::IsExist(byName) ? byName : direct;
}

// Frees what the array held and sizes it to count empty slots.
template <typename Material>
void ReplaceMaterials(EKArray<Material*>& materials, size_t count)
{
    // The array holds plain pointers, so each object must be deleted before RemoveAll forgets it.
    for (EKint i = 0; i < materials.GetSize(); ++i)
        delete materials[i];
    materials.RemoveAll();
    materials.SetSize(EKint(count));
}

} // namespace

// Material i belongs to state set i; a null state set still gets a default material, which keeps
// the numbering in step. The images list is added to and not emptied, so indexes into it from
// earlier calls stay valid.
void ReadStateSetsToBinMats(const EKString& modelFolder, const EKStateSetList& stateSets,
                            EKArray<EKBaseBinMat*>& materials, EKArray<EKBinTImgData*>& images)
{
    ReplaceMaterials(materials, stateSets.size());
    for (size_t i = 0; i < stateSets.size(); ++i)
    {
        auto* material = new EKSimpleBinMat;
        materials[EKint(i)] = material;
        ReadStateSetToBinMat(modelFolder, stateSets[i].get(), images, material);
    }
}

void ReadStateSetToBinMat(const EKString& modelFolder, osg::StateSet* stateSet, EKArray<EKBinTImgData*>& images,
                          EKSimpleBinMat* material)
{
    if (stateSet == nullptr || material == nullptr)
        return;
    if (const osg::Material* source = MaterialOf(stateSet))
    {
        const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
        SetColour(source->getAmbient(face), material->m_Ambient);
        SetColour(source->getDiffuse(face), material->m_Diffuse);
        SetColour(source->getSpecular(face), material->m_Specular);
        SetColour(source->getEmission(face), material->m_Emissive);
        material->m_fShininess = source->getShininess(face);
    }
    const size_t units = stateSet->getTextureAttributeList().size();
    // Units without an image leave no gap: images on units 0 and 2 become entries 0 and 1 of
    // m_units.
    for (unsigned unit = 0; unit < units; ++unit)
    {
        const osg::Image* image = TextureImage(stateSet, unit);
        if (image == nullptr)
            continue;
        EKString path = image->getFileName().c_str();
        if (EKFile::IsExist(path))
            path = EKFile::PreDealPath(path, 1);
        material->m_units.push_back(EKBinTImgUnit{});
        EKBinTImgUnit& target = material->m_units.back();
        // Relies on a new unit starting with a negative index. A path already in the list reuses
        // that record, so its pixels are read and stored once.
        for (EKint j = 0; j < images.GetSize() && target.m_nImageIndex < 0; ++j)
            if (images[j] != nullptr && images[j]->m_strPath == path)
                target.m_nImageIndex = int32_t(j);
        if (target.m_nImageIndex >= 0)
            continue;
        // Taken before the add, while the list size still equals the position the new record will
        // get.
        target.m_nImageIndex = int32_t(images.GetSize());
        auto* record = new EKBinTImgData;
        images.Add(record);
        record->m_strPath = path;
        NodePixels pixels;
        // The record is in the list already, so a refused image keeps its entry and path without
        // pixels. The second path is looked for only when the image came without data, not when
        // its size or format was refused.
        if (ReadImagePixels(*image, kBinLayout, pixels))
        {
            record->m_nWidth = pixels.width;
            record->m_nHeight = pixels.height;
            record->m_nFormat = pixels.format;
            record->m_strExt = pixels.ext;
            record->m_pixels = std::move(pixels.bytes);
        }
        else if (image->data() == nullptr)
            record->m_strPath2 = FileBesideModel(modelFolder, path);
    }
}

// Slots follow the state sets one to one as for binary nodes, but no image list is passed, because
// each material carries its own images.
void ReadStateSetsToSPNodeMats(const EKString& modelFolder, const EKStateSetList& stateSets,
                               EKArray<EKSPNodeMat*>& materials)
{
    ReplaceMaterials(materials, stateSets.size());
    for (size_t i = 0; i < stateSets.size(); ++i)
    {
        auto* material = new EKSPNodeMat;
        materials[EKint(i)] = material;
        ReadStateSetToSPNodeMat(modelFolder, stateSets[i].get(), material);
    }
}

void ReadStateSetToSPNodeMat(const EKString& modelFolder, osg::StateSet* stateSet, EKSPNodeMat* material)
{
    if (stateSet == nullptr || material == nullptr)
        return;
    if (const osg::Material* source = MaterialOf(stateSet))
    {
        const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
        CopyColour(source->getAmbient(face), material->m_ambient);
        CopyColour(source->getDiffuse(face), material->m_diffuse);
        CopyColour(source->getSpecular(face), material->m_specular);
        material->m_fShininess = source->getShininess(face);
    }
    const size_t units = stateSet->getTextureAttributeList().size();
    for (unsigned unit = 0; unit < units; ++unit)
    {
        const osg::Image* image = TextureImage(stateSet, unit);
        if (image == nullptr || image->getFileName().empty())
            continue;
        auto* target = new EKSImgUnit;
        material->m_images.Add(target);
        const EKString path = EKFile::GetAbsolutePath(modelFolder, image->getFileName().c_str());
        NodePixels pixels;
        // A file on disk wins over loaded pixels, which are then not even read. Pixels are
        // embedded only when the file is missing; if they cannot be stored either, the unit keeps
        // the path although no file is there.
        if (EKFile::IsExist(path) || !ReadImagePixels(*image, kSPLayout, pixels))
        {
            target->m_strPath = path;
            continue;
        }
        target->m_nWidth = pixels.width;
        target->m_nHeight = pixels.height;
        target->m_nFormat = pixels.format;
        target->m_strExt = pixels.ext;
        target->m_pixels = std::move(pixels.bytes);
    }
}

} // namespace EKC
