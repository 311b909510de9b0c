// Upload speed of GL textures: 256 x 256 RGB tiles per second and one 2048 x 2048 RGBA image
// with mip-maps.
#include <chrono>
#include <cstdio>

#include "benchwindow.h"
#include "ekimagedata.h"
#include "ektexturegl.h"

using namespace EKC;

namespace {

// Times texture uploads from images filled with a repeating byte pattern. Each image goes straight
// into a texture, LoadTexture uploads it, and glFinish holds the clock until GL is done. The tile
// figure also covers making the image and the texture object, while the large image is ready
// before its clock starts.
EKImageData* MakeImage(int size, enumPixelFormat format)
{
    auto* image = new EKImageData;
    image->CreateData(size, size, format);
    for (unsigned int i = 0; i < image->GetSize(); ++i)
        image->GetData()[i] = (unsigned char)(i * 31);
    return image;
}

} // namespace

int main()
{
    BenchWindow bench(64, 64);
    if (!bench.IsReady())
        return 1;
    EKGraphicsDeviceGL& device = bench.Device();
    const int tiles = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < tiles; ++i)
    {
        EKTextureGL tile("tile", device.GetSupport(), nullptr);
        tile.SetImageDataDirectly(MakeImage(256, EKPF_R8G8B8));
        tile.LoadTexture((unsigned char)1);
        glFinish();
    }
    printf("256 x 256 RGB tiles: %.0f per second\n", tiles * 1000.0 / BenchMilliseconds(start));

    EKTextureGL big("big", device.GetSupport(), nullptr);
    big.SetImageDataDirectly(MakeImage(2048, EKPF_R8G8B8A8));
    // Chosen before the load, so that the mip-maps are part of the timed work.
    big.SetMipMapUsed(1);
    start = std::chrono::steady_clock::now();
    big.LoadTexture((unsigned char)1);
    glFinish();
    printf("2048 x 2048 RGBA with mip-maps: %.1f ms\n", BenchMilliseconds(start));
    // Fails the run when the large texture got no GL name.
    return big.GetBindID() ? 0 : 1;
}
