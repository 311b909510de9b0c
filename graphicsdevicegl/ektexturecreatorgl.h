// EKTextureCreatorGL: the texture factory the GL device registers process-wide.
#pragma once

#include "ektexturecreator.h"

namespace EKC {

class EKSupportGL;

// Makes unnamed, unregistered GL textures bound to the device's support object.
class EKTextureCreatorGL : public EKTextureCreator
{
public:
    explicit EKTextureCreatorGL(EKSupportGL* support) : m_pSupportGL(support) {}

    EKTexture* CreateTexture() override;

private:
    EKSupportGL* m_pSupportGL;
};

} // namespace EKC
