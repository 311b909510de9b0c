/*
 * Turns an OSG state set into an engine material on a model and copies the image behind its
 * texture into an engine texture. ReadStateSetToMaterial builds the material, lets ReadTexture
 * record the texture path and mesh options, and then hands the material to the model. ReadTexture
 * looks the texture up by absolute path and passes it to FillTextureFromImage, which picks the
 * pixel format and has CopySceneGraphImage make the copy. The load state held by the texture links
 * separate calls: once it says the image is loaded, later meshes with the same path skip the copy.
 */
#include "ekgeomodelmaterial.h"

#include <osg/Image>
#include <osg/Material>
#include <osg/StateSet>
#include <osg/Texture>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgraphicsdevice.h"
#include "ekimagedata.h"
#include "ekmaterial.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphplugin.h"
#include "eksimplemesh.h"
#include "ektexture.h"
#include "ektexturemanager.h"
#include "ekworkspace.h"

namespace EKC {

namespace {

constexpr unsigned char kLoadStateImageLoaded = 4;

// Rests on the enumerators from EKPF_DXT1 to EKPF_DXT5 being consecutive block formats; any other
// format placed between them would be copied as one run of bytes.
bool IsCompressed(enumPixelFormat format)
{
    return format >= EKPF_DXT1 && format <= EKPF_DXT5;
}

EKColor3 ToColor(const osg::Vec4& v)
{
    return EKColor3(v.r(), v.g(), v.b(), v.a());
}

// Gives null when the workspace, device or manager is absent as well as when the manager returns
// none, so the caller needs a single check.
EKTexture* RegisteredTexture(const EKString& absolutePath)
{
    EKWorkSpace* workspace = EKWorkSpace::Instance();
    EKGraphicsDevice* device = workspace != nullptr ? workspace->GetGraphicsDevice() : nullptr;
    EKTextureManager* manager = device != nullptr ? device->GetTextureManager() : nullptr;
    return manager != nullptr ? manager->GetTexture(absolutePath) : nullptr;
}

void ReadTexture(EKMaterial* material, EKSimpleMesh* mesh, osg::StateSet* stateSet)
{
    const osg::StateSet::TextureAttributeList& units = stateSet->getTextureAttributeList();
    for (unsigned unit = 0; unit < units.size(); ++unit)
    {
        auto* texture = dynamic_cast<osg::Texture*>(stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
        if (texture == nullptr)
            continue;
        // The first unit with a texture decides: with no image on it the search ends here and
        // later units are not tried.
        osg::Image* image = texture->getImage(0);
        if (image == nullptr)
            return;
        const EKString fileName = image->getFileName().c_str();
        material->SetTexPath(fileName);
        // Set before the name is tested, so a mesh whose image has no file name still gets the
        // option, though no texture is filled.
        mesh->SetVertexOptions(mesh->GetVertexOptions() | EKSimpleMesh::VO_TEXCOORDS);
        if (fileName.IsEmpty())
            return;
        const EKString absolutePath = EKFile::GetAbsolutePath(EKFile::GetDir(m_gCurModelPath), fileName);
        EKTexture* target = RegisteredTexture(absolutePath);
        if (target != nullptr && target->m_nLoadState != kLoadStateImageLoaded)
        {
            target->SetAnisotropyUsed(1);
            target->SetAnisotropy(4.0f);
            FillTextureFromImage(target, image, absolutePath);
        }
        return;
    }
}

} // namespace

std::unique_ptr<EKImageData> CopySceneGraphImage(const osg::Image& image, enumPixelFormat format, bool swapRedBlue)
{
    const int width = image.s();
    const int height = image.t();
    auto out = std::make_unique<EKImageData>();
    if (!EKImageData::IsSizeAllowed(width, height, format) || !out->CreateData(width, height, format))
    {
        EKFile::WriteLogInfo("SceneGraphPlugin: texture %s of %d x %d not loaded: size refused",
                             image.getFileName().c_str(), width, height);
        return nullptr;
    }
    if (IsCompressed(format))
    {
        // Block rows are contiguous in both layouts.
        std::memcpy(out->GetData(), image.data(), std::min<size_t>(image.getTotalSizeInBytes(), out->GetSize()));
    }
    else
    {
        // The shorter of the two row lengths keeps both buffers within bounds when only one side
        // pads: a 3-pixel BGR row packed to 9 bytes goes into a 12-byte engine row.
        const size_t rowBytes = std::min<size_t>(image.getRowSizeInBytes(), size_t(out->GetWidthBytes()));
        for (int row = 0; row < height; ++row)
        {
            const unsigned char* src = image.data(0, row);
            unsigned char* dst = out->GetData() + size_t(row) * out->GetWidthBytes();
            if (!swapRedBlue)
            {
                std::memcpy(dst, src, rowBytes);
                continue;
            }
            for (size_t p = 0; p + 3 <= rowBytes; p += 3)
            {
                dst[p] = src[p + 2];
                dst[p + 1] = src[p + 1];
                dst[p + 2] = src[p];
            }
        }
    }
    out->m_bHasData = 1;
    return out;
}

void FillTextureFromImage(EKTexture* texture, osg::Image* image, const EKString& absolutePath)
{
    if (texture == nullptr || image == nullptr)
        return;
    const enumPixelFormat format = ToEnginePixelFormat(image->getPixelFormat());
    std::unique_ptr<EKImageData> data;
    if (EKFile::IsExist(absolutePath) && EKFile::GetExt(absolutePath).CompareNoCase(".rgb") == 0)
    {
        // Only the label is chosen here, since the copy below runs without a swap; every format
        // but RGB gets the label with alpha.
        const enumPixelFormat rgbFormat = format == EKPF_BYTE_RGB ? EKPF_B8G8R8 : EKPF_B8G8R8A8;
        // An existing file without loaded pixels gives the texture an empty image, which still
        // counts as loaded below. In the other branch missing pixels leave the texture as it was.
        if (image->data() == nullptr)
            data = std::make_unique<EKImageData>();
        else if (!(data = CopySceneGraphImage(*image, rgbFormat, false)))
            return;
    }
    else
    {
        if (image->data() == nullptr)
            return;
        // Scene-graph images and engine images both keep the bottom row first, so the rows are
        // copied in order: the texture matches what the engine decodes from the same file.
        const bool rgb = format == EKPF_BYTE_RGB;
        if (!(data = CopySceneGraphImage(*image, rgb ? EKPF_BYTE_BGR : format, rgb)))
            return;
    }
    // The texture takes over the raw pointer, and the state changes only now. A refused size has
    // returned earlier with the state unchanged, so a later mesh tries again.
    texture->SetImageDataDirectly(data.release());
    texture->m_nLoadState = kLoadStateImageLoaded;
}

void ReadStateSetToMaterial(EKGeoModel* model, EKSimpleMesh* mesh, osg::StateSet* stateSet)
{
    if (model == nullptr || mesh == nullptr || stateSet == nullptr)
        return;
    auto material = std::make_unique<EKMaterial>();
    if (auto* source = dynamic_cast<osg::Material*>(stateSet->getAttribute(osg::StateAttribute::MATERIAL)))
    {
        const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
        material->SetAmbient(ToColor(source->getAmbient(face)));
        material->SetDiffuse(ToColor(source->getDiffuse(face)));
        material->SetEmmissive(ToColor(source->getEmission(face)));
        material->SetSpecular(ToColor(source->getSpecular(face)));
        material->SetShininess(source->getShininess(face));
        mesh->SetVertexOptions(mesh->GetVertexOptions() | EKSimpleMesh::VO_MATERIAL_COLORS);
    }
    ReadTexture(material.get(), mesh, stateSet);
    // The mesh refers to its material by position, so the ID can be read only after the add: with
    // two materials already there, the new one gets ID 2.
    model->AddMaterial(material.release());
    mesh->SetMaterialID(model->GetMaterialArray().GetSize() - 1);
}

} // namespace EKC
