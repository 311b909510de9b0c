// EKTextureCreator: the factory through which device-neutral code creates a texture.
#pragma once

namespace EKC {

class EKTexture;

// Creates textures of the active device's kind; each device registers one.
class EKTextureCreator
{
public:
    virtual ~EKTextureCreator();
    // A new texture with an empty name and no manager; the caller owns it.
    virtual EKTexture* CreateTexture() = 0;
};

} // namespace EKC
