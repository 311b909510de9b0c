// EKTextureManagerGL: the texture registry that creates GL textures.
#pragma once

#include "ektexturemanager.h"

namespace EKC {

class EKSupportGL;

// Creates EKTextureGL objects bound to the device's support object.
class EKTextureManagerGL : public EKTextureManager
{
public:
    explicit EKTextureManagerGL(EKSupportGL* support) : m_pSupportGL(support) {}

    EKTexture* GetTexture(const EKString& name) override;
    EKTexture* GetTextureAndAddRef(const EKString& name) override;
    EKTexture* CreateTexture(const EKString& name) override;
    EKTexture* AddNewTexture(const EKString& name) override;

private:
    EKSupportGL* m_pSupportGL;
};

} // namespace EKC
