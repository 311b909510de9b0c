/*
 * Frees the two textures of an atlas page, nulling each pointer so a second Release deletes
 * nothing twice.
 */
#include "ekfonttextureitem.h"

#include "ektexture.h"

namespace EKC {

EKFontTextureItem::~EKFontTextureItem()
{
    Release();
}

void EKFontTextureItem::Release()
{
    delete m_pFillTexture;
    m_pFillTexture = nullptr;
    delete m_pHaloTexture;
    m_pHaloTexture = nullptr;
    m_nCursorX = 0;
    m_nCursorY = 0;
}

} // namespace EKC
