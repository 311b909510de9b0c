/*
 * Turns a scene-graph state set into the material, texture units and render flags of one render
 * element. The node overload finds the layer's texture manager and the data path, then hands over
 * to the manager overload, which replaces the material, copies colours and walks the texture
 * units. Textures are looked up in the manager by path, and the load state marks those already
 * filled. The count of unnamed images is kept per thread, so ResetEmbeddedImageCount has to run on
 * the thread that walks the tile.
 */
#include "ekpagelodmaterial.h"

#include <osg/Image>
#include <osg/Material>
#include <osg/StateSet>
#include <osg/Texture>

#include <memory>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekgeomodelmaterial.h"
#include "ekimagedata.h"
#include "ekmaterial.h"
#include "eknetgetch.h"
#include "ekpagelodfeaturelayer.h"
#include "ekrawdata.h"
#include "ekrenderelement.h"
#include "ekscenegraphmapping.h"
#include "ektexture.h"
#include "ektexturemanager.h"

namespace EKC {

namespace {

constexpr unsigned char kLoadStateImageLoaded = 4;

// Images stored in the tile without a file name, numbered in the order of the tile's walk.
thread_local int t_nEmbeddedImages = 0;

EKColor3 ToColor(const osg::Vec4& v)
{
    return EKColor3(v.r(), v.g(), v.b(), v.a());
}

// Null when the node has no model or the model no layer; ReadTextures then adds no texture units.
EKTextureManager* LayerTextures(EKFeaturePageLODNode* target)
{
    EKFeaturePageLOD* model = target->GetFeaturePageLOD();
    EKPageLODFeatureLayer* layer = model != nullptr ? model->GetLayer() : nullptr;
    return layer != nullptr ? layer->GetTextureManager() : nullptr;
}

void FetchTexture(EKTexture* texture, const EKString& path)
{
    EKRawData raw;
    if (EKNetGetch::RequestData(raw, path, EKString(), EKString(), 0, 1, 10, EKString(), nullptr) == 0 &&
        raw.GetSize() > 0)
        texture->LoadImageData(raw.GetData(), raw.GetSize(), EKString());
    else
        EKFile::WriteLogInfo("SceneGraphPlugin: texture %s could not be fetched",
                             EKNetGetch::HideUrlSecrets(path).Cstr());
}

void FillTexture(EKTexture* texture, osg::Image* image, const EKString& path)
{
    texture->SetAnisotropyUsed(1);
    texture->SetAnisotropy(4.0f);
    texture->SetTextureRepeatMode(1);
    // The server address is tested first, so IsExist is not asked about a web path. Of local files
    // only .rgb ones go through FillTextureFromImage; the rest use the pixels the scene graph
    // already holds.
    if (path.ContainsServerAddress())
        FetchTexture(texture, path);
    else if (EKFile::IsExist(path) && EKFile::GetExt(path).CompareNoCase(".rgb") == 0)
        FillTextureFromImage(texture, image, path);
    else if (image->data() != nullptr)
    {
        std::unique_ptr<EKImageData> data = CopySceneGraphImage(*image, ToEnginePixelFormat(image->getPixelFormat()), false);
        if (data)
            texture->SetImageDataDirectly(data.release());
    }
    // Set whichever branch ran and whatever it achieved, so ReadTextures does not try a failed
    // texture again for the next element that uses it.
    texture->m_nLoadState = kLoadStateImageLoaded;
}

void ReadTextures(EKRenderElement* element, osg::StateSet* stateSet, EKTextureManager* manager,
                  const EKString& dataPath, EKMaterial* material)
{
    if (manager == nullptr)
        return;
    // The list is indexed by unit number, so units without a texture are gaps to skip: with images
    // on units 0 and 2 its size is 3, and unit 1 is passed over.
    const unsigned units = unsigned(stateSet->getTextureAttributeList().size());
    for (unsigned unit = 0; unit < units; ++unit)
    {
        auto* source = dynamic_cast<osg::Texture*>(stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
        osg::Image* image = source != nullptr ? source->getImage(0) : nullptr;
        if (image == nullptr)
            continue;
        // An image stored without a name gets one of its own: the tile's folder would be shared.
        EKString path;
        if (image->getFileName().empty())
            path.Format("%s#%d", dataPath.Cstr(), t_nEmbeddedImages++);
        else
            path = EKFile::GetAbsolutePath(EKFile::GetDir(dataPath), EKString(image->getFileName().c_str()));
        // The material holds one path, so with several units the last one with an image wins.
        material->SetTexPath(path);
        element->m_nRenderFlags |= EKRenderElement::RF_TEXTURED;
        if (path.IsEmpty())
            continue;
        EKTexture* texture = manager->GetTexture(path);
        if (texture != nullptr && texture->m_nLoadState != kLoadStateImageLoaded)
            FillTexture(texture, image, path);
        element->AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d::ZERO, EKVec3d::ZERO, 1.0f, 0);
    }
}

} // namespace

void ReadStateSetToRenderElement(EKRenderElement* element, osg::StateSet* stateSet, EKFeaturePageLODNode* target)
{
    if (target != nullptr)
        ReadStateSetToRenderElement(element, stateSet, LayerTextures(target), GetNodeDataPath(target));
}

void ReadStateSetToRenderElement(EKRenderElement* element, osg::StateSet* stateSet, EKTextureManager* manager,
                                 const EKString& dataPath)
{
    if (element == nullptr || stateSet == nullptr)
        return;
    // The element owns its material, so the old one is deleted here. A state set without an
    // osg::Material still leaves a new material with its default colours.
    auto* material = new EKMaterial;
    delete element->m_pMaterial;
    element->m_pMaterial = material;
    if (auto* source = dynamic_cast<osg::Material*>(stateSet->getAttribute(osg::StateAttribute::MATERIAL)))
    {
        const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
        material->SetAmbient(ToColor(source->getAmbient(face)));
        material->SetDiffuse(ToColor(source->getDiffuse(face)));
        material->SetSpecular(ToColor(source->getSpecular(face)));
        material->SetShininess(source->getShininess(face));
        element->m_nRenderFlags |= EKRenderElement::RF_MATERIAL;
    }
    // Has to run before the test below, which looks at the units added here to decide whether the
    // element falls back to a plain colour.
    ReadTextures(element, stateSet, manager, dataPath, material);
    if (element->GetTextureUnitNum() == 0)
    {
        element->m_nRenderFlags |= EKRenderElement::RF_CONSTANT_COLOR;
        element->m_Color = material->GetDiffuse();
    }
}

void ResetEmbeddedImageCount()
{
    t_nEmbeddedImages = 0;
}

EKString GetNodeDataPath(EKFeaturePageLODNode* node)
{
    for (; node != nullptr; node = node->GetParent())
        if (!node->GetDataPath().IsEmpty())
            return node->GetDataPath();
    return EKString();
}

} // namespace EKC
