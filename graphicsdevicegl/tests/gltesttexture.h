// Small GL textures made from RGBA pixels for the drawing tests; the test owns them.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "ekgraphicsdevicegl.h"
#include "ekimagedata.h"
#include "ektexturegl.h"

using Rgba = std::array<unsigned char, 4>;

// width x height pixels, rows from the bottom (t = 0) up, as a new image for a texture to own.
inline EKC::EKImageData* RgbaImage(int width, int height, const std::vector<Rgba>& pixels)
{
    auto* image = new EKC::EKImageData;
    image->CreateData(width, height, EKC::EKPF_R8G8B8A8);
    std::memcpy(image->GetData(), pixels.data(), pixels.size() * 4);
    return image;
}

// Uploaded at once.
inline std::unique_ptr<EKC::EKTextureGL> MakeTexture(EKC::EKGraphicsDeviceGL& device, int width, int height,
                                                     const std::vector<Rgba>& pixels)
{
    std::unique_ptr<EKC::EKTextureGL> texture(new EKC::EKTextureGL("test", device.GetSupport(), nullptr));
    std::unique_ptr<EKC::EKImageData> image(RgbaImage(width, height, pixels));
    texture->LoadTexture(image.get());
    return texture;
}

// Uploaded by the first draw that needs it.
inline std::unique_ptr<EKC::EKTextureGL> PendingTexture(EKC::EKGraphicsDeviceGL& device, int width, int height,
                                                        const std::vector<Rgba>& pixels)
{
    std::unique_ptr<EKC::EKTextureGL> texture(new EKC::EKTextureGL("test", device.GetSupport(), nullptr));
    texture->SetImageDataDirectly(RgbaImage(width, height, pixels));
    return texture;
}

inline std::unique_ptr<EKC::EKTextureGL> SolidTexture(EKC::EKGraphicsDeviceGL& device, Rgba colour)
{
    return MakeTexture(device, 2, 2, std::vector<Rgba>(4, colour));
}
