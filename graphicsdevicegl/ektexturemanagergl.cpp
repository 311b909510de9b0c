/*
 * Hands out GL textures by name, each built with the shared support object and this manager. Named
 * lookups go through m_TextureMap under m_Mutex, so repeated requests for one name yield the same
 * object. CreateTexture bypasses that lookup.
 */
#include "ektexturemanagergl.h"

#include <mutex>

#include "ektexturegl.h"

namespace EKC {

EKTexture* EKTextureManagerGL::GetTexture(const EKString& name)
{
    if (name.IsEmpty())
        return nullptr;
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKTexture* texture = nullptr;
    if (!m_TextureMap.Lookup(name, texture))
    {
        texture = new EKTextureGL(name, m_pSupportGL, this);
        m_TextureMap.SetAt(name, texture);
    }
    return texture;
}

EKTexture* EKTextureManagerGL::GetTextureAndAddRef(const EKString& name)
{
    // Held across lookup and AddRef; GetTexture locks it again on this thread, so EKMutex must be
    // recursive.
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKTexture* texture = GetTexture(name);
    if (texture)
        texture->AddRef();
    return texture;
}

EKTexture* EKTextureManagerGL::CreateTexture(const EKString& name)
{
    return new EKTextureGL(name, m_pSupportGL, this);
}

EKTexture* EKTextureManagerGL::AddNewTexture(const EKString& name)
{
    if (name.IsEmpty())
        return nullptr;
    std::lock_guard<EKMutex> lock(m_Mutex);
    EKTexture* texture = new EKTextureGL(name, m_pSupportGL, this);
    m_TextureMap.SetAt(name, texture);
    return texture;
}

} // namespace EKC
