/*
 * Holds a style's picture as a shared texture, fetched from the manager on the first Get and again
 * only when the request changes.
 */
#include "ekstyletexture.h"

#include "ektexture.h"
#include "ektexturemanager.h"
#include "ektextureparam.h"

namespace EKC {

EKStyleTexture::~EKStyleTexture()
{
    Drop();
}

void EKStyleTexture::Drop()
{
    if (m_pTexture && m_pTextures)
        m_pTextures->RemoveTexture(m_pTexture);
    m_pTexture = nullptr;
    m_bFailed = false;
    m_strPath = EKString();
}

EKTexture* EKStyleTexture::Get(EKTextureManager* textures, EKTextureParam* param)
{
    if (!textures || !param || param->GetTexturePath().IsEmpty()) {
        Drop();
        return nullptr;
    }
    // After a failed load the path still matches, so later calls return null without rereading the
    // file until one of these conditions holds.
    if (param->IsTextureChanged() || param->GetTexturePath() != m_strPath || textures != m_pTextures) {
        param->SetTextureChanged(false);
        // Must run before m_pTextures is replaced, so the old texture goes back to the manager it
        // came from.
        Drop();
        m_pTextures = textures;
        m_strPath = param->GetTexturePath();
        // Polygons sharing a picture share its texture; only the first one reads the file.
        EKTexture* texture = textures->GetTextureAndAddRef(m_strPath);
        if (texture && !texture->IsLoaded()) {
            texture->SetTextureRepeatMode(1);
            texture->SetMipMapUsed(param->IsMipMapUsed() ? 1 : 0);
            texture->LoadImageData(m_strPath);
        }
        if (texture && texture->IsLoaded()) {
            m_pTexture = texture;
        } else {
            // Returns the reference just taken; m_pTexture stays null, so Drop would not release
            // it.
            if (texture)
                textures->RemoveTexture(texture);
            // The texture's loader has logged why.
            m_bFailed = true;
        }
    }
    return m_bFailed ? nullptr : m_pTexture;
}

} // namespace EKC
