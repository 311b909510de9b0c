// The high-resolution picture of the globe view, rendered off screen on the real OpenGL device.
#include <gtest/gtest.h>

#include <memory>

#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekgraphicsdevice.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "eklayers.h"
#include "globeglwindow.h"

using namespace EKC;

namespace GlobeTest {

namespace {

// Writes the current view to image files at 1600 by 1200 and compares their centre pixel with that
// of the 320 by 240 window. Afterwards the window renders again and must look as it did before the
// export. Requests that cannot be met must return false and leave no file behind.
class GlobePicture : public GlobeGlFixture
{
};

TEST_F(GlobePicture, WritesTheViewAtTheAskedSize)
{
    MakeWindow(320, 240);
    LookAt(116.3, 39.9, 20598959.0);
    // One colour around the centre, so both resolutions see the same pixel there.
    const EKString layerPath = WriteTileSource("green.tileimg", 100.0, 30.0, 130.0, 50.0);
    ASSERT_NE(Scene()->GetLayers()->AddLayer(layerPath, "", 0), nullptr);
    ASSERT_NE(Hook(), nullptr);
    Hook()->setColour(layerPath.Cstr(), 0x20C040);
    ASSERT_TRUE(RenderUntilIdle());
    // The window's centre pixel is read before any export and serves as the reference for both the
    // files and the later window frame.
    const EKColor3 centre = Pixel(160, 120);
    const int frames = Window()->GetFrameCount();

    for (const char* name : {"out.png", "out.jpg", "out.bmp"}) {
        SCOPED_TRACE(name);
        const EKString path = PathOf(name);
        ASSERT_TRUE(Scene()->OutputHighPic(nullptr, false, 1600, 1200, path, nullptr, 0, -1));
        std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(path));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 1600);
        EXPECT_EQ(image->GetHeight(), 1200);
        const int bytes = image->GetPixelFormat() == EKPF_BYTE_BGRA ? 4 : 3;
        // Row 600, column 800 is the centre of a 1600 by 1200 image. The row offset uses the
        // stored row size, which can be larger than the width times the pixel size.
        const unsigned char* p = image->GetData() + (size_t)600 * image->GetWidthBytes() + 800 * bytes;
        // Pixels are stored blue first, so p[2] is compared with red. The tolerance of 10 levels
        // out of 255 leaves room for JPEG loss.
        EXPECT_NEAR(p[2], centre.r * 255, 10);
        EXPECT_NEAR(p[1], centre.g * 255, 10);
        EXPECT_NEAR(p[0], centre.b * 255, 10);
    }
    // The window's own frame is as before.
    RenderFrame();
    EXPECT_GT(Window()->GetFrameCount(), frames);
    const EKColor3 after = Pixel(160, 120);
    EXPECT_NEAR(after.r, centre.r, 0.02);
    EXPECT_NEAR(after.g, centre.g, 0.02);
    EXPECT_NEAR(after.b, centre.b, 0.02);

    struct Case
    {
        const char* name;
        EKString path;
        int width;
        int height;
    };
    const int largest = Window()->GetGraphicsDevice()->GetMaxFrameBufferSize();
    ASSERT_GT(largest, 0);
    for (const Case& c : {Case{"missing folder", PathOf("missing/out.png"), 64, 48},
                          Case{"above the device maximum", PathOf("huge.png"), 100000, 10},
                          Case{"unknown extension", PathOf("out.xyz"), 64, 48}}) {
        SCOPED_TRACE(c.name);
        // The size is valid in the folder and extension cases, and the folder and extension are
        // valid in the size case, so a failure can be put down to the one thing named in the
        // trace.
        EXPECT_FALSE(Scene()->OutputHighPic(nullptr, false, c.width, c.height, c.path, nullptr, 0, -1));
        EXPECT_FALSE(EKFile::IsExist(c.path));
    }
}

} // namespace

} // namespace GlobeTest
