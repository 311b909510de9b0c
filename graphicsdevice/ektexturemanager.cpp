/*
 * Looks up, hands back and deletes the textures of one registry, and builds textures from a
 * parameter's image source. Both by-parameter calls meet in TextureByParam, which takes a name
 * from the source, obtains a texture through the derived manager's virtual creation calls, then
 * applies settings and pixels. Lookup, removal and Release share one map under one mutex. When a
 * reference given back was the last, the map entry goes first and the object after it.
 */
#include "ektexturemanager.h"

#include <cstdint>
#include <mutex>

#include "ekimagedata.h"
#include "ekimagesource.h"
#include "ektexture.h"
#include "ektextureparam.h"

namespace EKC {

namespace {

// Levels built at once (buffer source) or on load (path source) when mip-maps are used.
const int kParamMipLevels = 100;

// Must run before the callers ask the texture for IsMipMapUsed, because that flag is copied from
// the parameter here.
void ApplyParamSettings(EKTexture* texture, const EKTextureParam* param, unsigned char repeat)
{
    texture->SetTextureRepeatMode(repeat);
    texture->SetMipMapUsed(param->IsMipMapUsed() ? 1 : 0);
    texture->SetAnisotropyUsed(param->IsAnisotropyUsed() ? 1 : 0);
}

} // namespace

EKTextureManager::EKTextureManager() = default;

// The derived manager is already destroyed at this point, so the clean-up can use only this
// class's map and mutex.
EKTextureManager::~EKTextureManager()
{
    Release();
}

EKTexture* EKTextureManager::FindTexture(const EKString& name)
{
    if (name.IsEmpty())
        return nullptr;
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKTexture* const* found = m_TextureMap.Lookup(name);
    return found ? *found : nullptr;
}

void EKTextureManager::Lock()
{
    m_Mutex.lock();
}

void EKTextureManager::UnLock()
{
    m_Mutex.unlock();
}

void EKTextureManager::RemoveTexture(EKTexture* texture)
{
    if (!texture)
        return;
    std::lock_guard<EKMutex> lock(m_Mutex);
    // Counting down under the registry lock keeps FindTexture from returning this texture between
    // its last reference and the removal of its entry.
    if (!texture->DecRef())
        return;
    // An unregistered texture of the same name (made by CreateTexture, or displaced by
    // AddNewTexture) must not unregister the live one.
    const EKString& name = texture->GetFilePath();
    if (!name.IsEmpty())
    {
        EKTexture* const* entry = m_TextureMap.Lookup(name);
        if (entry && *entry == texture)
            m_TextureMap.RemoveKey(name);
    }
    // Deleted last, since name may refer to a string held by the texture itself.
    delete texture;
}

void EKTextureManager::RemoveTexture(const EKString& name)
{
    if (name.IsEmpty())
        return;
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKTexture* const* entry = m_TextureMap.Lookup(name);
    if (!entry)
        return;
    EKTexture* texture = *entry;
    if (!texture->DecRef())
        return;
    m_TextureMap.RemoveKey(name);
    delete texture;
}

EKTexture* EKTextureManager::CreateTextureByParam(EKTextureParam* param, unsigned char repeat)
{
    return TextureByParam(param, repeat, false);
}

EKTexture* EKTextureManager::GetTextureByParamAndAddRef(EKTextureParam* param, unsigned char repeat)
{
    return TextureByParam(param, repeat, true);
}

// The flag chooses between a shared texture with one more reference and a new one owned by the
// caller. The source is checked before either call, so a rejected source creates nothing and takes
// no reference.
EKTexture* EKTextureManager::TextureByParam(EKTextureParam* param, unsigned char repeat, bool registered)
{
    if (!param)
        return nullptr;
    EKImageSource* source = param->GetImageSourth();
    if (!source)
        return nullptr;

    switch (source->GetType())
    {
    case EKImageSource::BUFFER_SOURCE:
    {
        const EKImageData* image = static_cast<EKBufferImageSource*>(source)->GetImageData();
        if (!image || !image->HasPixels())
            return nullptr;
        EKString name;
        // The low 32 bits of the image object's address form the name, so the same object leads to
        // the same registered texture: address 0x1a2b3c4d5e gives "Tex_2b3c4d5e".
        name.Format("Tex_%x", unsigned(reinterpret_cast<uintptr_t>(image) & 0xffffffffu));
        EKTexture* texture = registered ? GetTextureAndAddRef(name) : CreateTexture(name);
        if (!texture)
            return nullptr;
        // Runs on every call, so a texture that was already registered has its pixels and settings
        // replaced.
        texture->SetImageDataCopy(image);
        ApplyParamSettings(texture, param, repeat);
        if (texture->IsMipMapUsed())
            texture->BuildLevelDatas(kParamMipLevels);
        // Set only once the pixels are in place. A synchronous path source ends in the same state;
        // an asynchronous one leaves the state untouched here.
        texture->m_nLoadState = 4;
        return texture;
    }
    case EKImageSource::PATH_SOURCE:
    {
        const EKString& path = static_cast<EKPathImageSource*>(source)->GetImagePath();
        if (path.IsEmpty())
            return nullptr;
        EKTexture* texture = registered ? GetTextureAndAddRef(path) : CreateTexture(path);
        if (!texture)
            return nullptr;
        ApplyParamSettings(texture, param, repeat);
        // Has to be set before LoadImageData, which runs just below for a synchronous source.
        if (texture->IsMipMapUsed())
            texture->SetLevelNumToBuild(kParamMipLevels);
        // An asynchronous source is loaded by the engine's loader threads.
        if (!source->IsAsynLoaded())
        {
            texture->LoadImageData();
            texture->m_nLoadState = 4;
        }
        return texture;
    }
    default:
        return nullptr;
    }
}

void EKTextureManager::Release()
{
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKString name;
    EKTexture* texture = nullptr;
    for (auto pos = m_TextureMap.GetStartPosition(); !m_TextureMap.IsEOF(pos);)
    {
        m_TextureMap.GetNextAssoc(pos, name, texture);
        delete texture;
    }
    // Until this call the map still holds pointers to deleted textures, so the lock must cover
    // both the loop and the clearing.
    m_TextureMap.RemoveAll();
}

} // namespace EKC
