// EKTextureManager: a device's named, reference-counted registry of textures.
#pragma once

#include "ekmap.h"
#include "ekmutex.h"
#include "ekstring.h"

namespace EKC {

class EKTexture;
class EKTextureParam;

// Owns the textures registered in it. The API forms create the textures; this class finds,
// gives back and deletes them. Lock order: the registry's mutex, then a texture's.
class EKTextureManager
{
public:
    EKTextureManager();
    virtual ~EKTextureManager();

    EKTextureManager(const EKTextureManager&) = delete;
    EKTextureManager& operator=(const EKTextureManager&) = delete;

    // The registered texture of that name, or a new one registered under it; no reference.
    virtual EKTexture* GetTexture(const EKString& name) = 0;
    // As GetTexture, and the texture returned gets one reference.
    virtual EKTexture* GetTextureAndAddRef(const EKString& name) = 0;
    // A new texture of that name that is not registered; the caller owns it.
    virtual EKTexture* CreateTexture(const EKString& name) = 0;
    // A new texture registered under the name, replacing the entry; no reference.
    virtual EKTexture* AddNewTexture(const EKString& name) = 0;
    // The registered texture or null; no reference is taken.
    virtual EKTexture* FindTexture(const EKString& name);

    // For callers that walk the registered textures.
    void Lock();
    void UnLock();

    // Gives back one reference; the last one unregisters the texture (when the registry holds
    // this very texture) and deletes it.
    void RemoveTexture(EKTexture* texture);
    // Gives back one reference of the registered texture of that name.
    void RemoveTexture(const EKString& name);

    // A new, unregistered texture for the parameter's image source, or null.
    EKTexture* CreateTextureByParam(EKTextureParam* param, unsigned char repeat);
    // The registered texture for the parameter's image source with one more reference, or null.
    EKTexture* GetTextureByParamAndAddRef(EKTextureParam* param, unsigned char repeat);

    // Deletes every registered texture whatever its count (a layer emptying its own manager).
    void Release();

protected:

    EKMap<EKString, EKTexture*> m_TextureMap;
    // Recursive, so a caller holding Lock() may still look textures up.
    EKMutex m_Mutex{1};

private:
    EKTexture* TextureByParam(EKTextureParam* param, unsigned char repeat, bool registered);
};

} // namespace EKC
