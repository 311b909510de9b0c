// Upload speed of GL textures: 256 x 256 RGB tiles per second and one 2048 x 2048 RGBA image
// with mip-maps.
#include <X11/Xlib.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ekgraphicsdevicegl.h"
#include "ekimagedata.h"
#include "ekrenderwindow.h"
#include "ektexturegl.h"

using namespace EKC;

namespace {

EKImageData* MakeImage(int size, enumPixelFormat format)
{
    auto* image = new EKImageData;
    image->CreateData(size, size, format);
    for (unsigned int i = 0; i < image->GetSize(); ++i)
        image->GetData()[i] = (unsigned char)(i * 31);
    return image;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XSync(display, False);
    int result = 0;
    {
        EKGraphicsDeviceGL device;
        std::unique_ptr<EKRenderWindow> renderWindow(device.CreateRenderWindow(window));
        const int tiles = 200;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < tiles; ++i)
        {
            EKTextureGL tile("tile", device.GetSupport(), nullptr);
            tile.SetImageDataDirectly(MakeImage(256, EKPF_R8G8B8));
            tile.LoadTexture((unsigned char)1);
            glFinish();
        }
        printf("256 x 256 RGB tiles: %.0f per second\n", tiles / Seconds(start));

        EKTextureGL big("big", device.GetSupport(), nullptr);
        big.SetImageDataDirectly(MakeImage(2048, EKPF_R8G8B8A8));
        big.SetMipMapUsed(1);
        start = std::chrono::steady_clock::now();
        big.LoadTexture((unsigned char)1);
        glFinish();
        printf("2048 x 2048 RGBA with mip-maps: %.1f ms\n", Seconds(start) * 1000.0);
        result = big.GetBindID() ? 0 : 1;
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return result;
}
