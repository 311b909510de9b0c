/*
 * Builds each texture with new, empty-named and without a manager.
 */
#include "ektexturecreatorgl.h"

#include "ektexturegl.h"

namespace EKC {

EKTexture* EKTextureCreatorGL::CreateTexture()
{
    return new EKTextureGL(EKString(), m_pSupportGL, nullptr);
}

} // namespace EKC
