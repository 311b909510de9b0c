// The texture side: texture data (loading, levels, frames, release), mip-map levels, image
// sources and the two faces of the texture parameter.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include "ekimagesource.h"
#include "ekimgutility.h"
#include "ekmipmapimagedata.h"
#include "ektexturedata.h"
#include "ektextureparam.h"
#include "imagefixtures.h"
#include "utf8string.h"

using namespace EKC;
using namespace ImageFixtures;
using CommonTestSupport::Utf8;

namespace {

// Sets the process-wide power-of-two switch for one test and puts it back.
class NoP2Switch
{
public:
    // The initializer reads the old value before the body overwrites it. As the destructor does
    // the restoring, an ASSERT that leaves the test early still puts the switch back for the tests
    // that follow.
    explicit NoP2Switch(bool on) : m_old(EKTextureData::ms_bSupportNoP2Tex) { EKTextureData::ms_bSupportNoP2Tex = on; }
    ~NoP2Switch() { EKTextureData::ms_bSupportNoP2Tex = m_old; }

private:
    bool m_old;
};

// Writes an opaque w by h picture with one translucent pixel in its bottom-left corner and returns
// the file's path in UTF-8. The file lives as long as the caller's temporary folder.
EKString SavePng(const QTemporaryDir& dir, const char* name, int w, int h)
{
    const QString path = dir.path() + "/" + name;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    // Alpha 100 in a single pixel is enough for the IsTransparent check to expect true; with the
    // fill alone the whole picture would have alpha 255.
    image.setPixel(0, h - 1, qRgba(200, 0, 0, 100));
    image.save(path, "PNG");
    return Utf8(path);
}

} // namespace

TEST(ImageTexture, LoadsFromPathAndBuildsLevelsCoarsestFirst)
{
    NoP2Switch allowAnySize(true);
    QTemporaryDir dir;
    EKTextureData data(SavePng(dir, "t.png", 8, 4));
    // The request may exceed what the size allows: halving 8×4 reaches 1×1 after four levels, so
    // 100 ends up as 4.
    data.SetLevelNumToBuild(100);
    ASSERT_TRUE(data.LoadImageData());
    EXPECT_EQ(8, data.GetWidth());
    EXPECT_EQ(4, data.GetHeight());
    EXPECT_EQ(EKPF_BYTE_BGRA, data.GetPixelFormat());
    EXPECT_EQ(32, data.GetWidthBytes());
    EXPECT_TRUE(data.IsImageLoadedAndValid());
    EXPECT_TRUE(data.IsTransparent());

    // 8×4, 4×2, 2×1, 1×1: index 0 is the coarsest, the last the full size.
    ASSERT_EQ(4, data.GetLevelNum());
    EXPECT_EQ(4, data.GetCurValidLevelNum());
    EXPECT_EQ(1, data.GetMipmapData().GetLevelImage(0)->GetWidth());
    EXPECT_EQ(8, data.GetMipmapData().GetLevelImage(3)->GetWidth());
    EXPECT_EQ(EKMipmapImageData::STATUS_LOADED, data.GetMipmapData().GetLevelLoadStatus(2));
    // Building again with a smaller limit returns the number of levels built, here 2 instead of
    // the full chain of 4.
    EXPECT_EQ(2, data.BuildLevelDatas(2));

    // Releasing the pixels keeps what the texture needs to know.
    data.GetMipmapData().SetLevelLoadStatus(1, EKMipmapImageData::STATUS_ON_GPU);
    // Dropping the pixels clears the status of level 0, while level 1, marked as being on the GPU
    // just before, still reports a status. The width stays available too.
    data.ReleaseImageBuffer();
    EXPECT_FALSE(data.IsImageLoadedAndValid());
    EXPECT_EQ(8, data.GetWidth());
    EXPECT_EQ(0, data.GetMipmapData().GetLevelLoadStatus(0));
    EXPECT_EQ(7, data.GetMipmapData().GetLevelLoadStatus(1));
    // Release goes further than ReleaseImageBuffer: the levels themselves are gone and the texture
    // no longer counts as loaded.
    data.Release();
    EXPECT_FALSE(data.IsImageLoaded());
    EXPECT_EQ(0, data.GetLevelNum());

    EKTextureData missing(Utf8(dir.path()) + "/none.png");
    EXPECT_FALSE(missing.LoadImageData());
    EXPECT_FALSE(missing.IsImageLoaded());
}

TEST(ImageTexture, SizesBecomePowersOfTwoUntilTheDeviceAllowsOthers)
{
    QTemporaryDir dir;
    const EKString path = SavePng(dir, "odd.png", 6, 3);
    {
        // The inner block ends the life of this switch before the next one is made, so the two
        // settings do not overlap. With it off, 6×3 is enlarged to the next powers, 8×4.
        NoP2Switch powersOnly(false);
        EKTextureData data(path);
        ASSERT_TRUE(data.LoadImageData());
        EXPECT_EQ(8, data.GetWidth());
        EXPECT_EQ(4, data.GetHeight());
    }
    NoP2Switch anySize(true);
    EKTextureData data;
    // The path can also be given at load time to an empty object, which then remembers it as its
    // own file path.
    ASSERT_TRUE(data.LoadImageData(path));
    EXPECT_EQ(6, data.GetWidth());
    EXPECT_EQ(path, data.GetFilePath());
}

TEST(ImageTexture, DdsBytesGiveTheirDxtLevels)
{
    // 8 × 8 DXT1 with levels 8, 4, 2, 1: 32 + 8 + 8 + 8 bytes after the 128-byte header.
    QByteArray dds(128, '\0');
    std::memcpy(dds.data(), "DDS ", 4);
    // Writes a value least significant byte first, as the DDS header stores it: 0x21007 becomes
    // the bytes 07 10 02 00. Offsets count from the start of the file, including the four magic
    // bytes.
    auto put32 = [&dds](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dds[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(4, 124);
    put32(8, 0x21007);
    put32(12, 8);
    put32(16, 8);
    put32(28, 4);
    put32(76, 32);
    put32(80, 0x4);
    std::memcpy(dds.data() + 84, "DXT1", 4);
    // DXT1 uses 8 bytes per 4×4 block, so 8×8 needs four blocks, or 32 bytes, and the 4, 2 and 1
    // pixel levels still take one whole block each. The payload must match the level count in the
    // header.
    dds.append(QByteArray(56, '\x11'));
    EKTextureData data;
    ASSERT_TRUE(data.LoadImageData(reinterpret_cast<const unsigned char*>(dds.constData()), unsigned(dds.size()),
                                   "x.DDS"));
    EXPECT_EQ(EKPF_DXT1, data.GetPixelFormat());
    ASSERT_EQ(4, data.GetLevelNum());
    // DDS stores the largest level first, but index 0 here is the 1×1 level, so loading has to
    // reverse the order.
    EXPECT_EQ(1, data.GetMipmapData().GetLevelImage(0)->GetWidth());
    EXPECT_TRUE(data.GetMipmapData().GetLevelImage(3)->IsCompressedDXTData());
    // GetImageData gives the full-size level, 32 bytes, and not the coarsest one at index 0.
    EXPECT_EQ(32u, data.GetImageData()->GetSize());
    // Equal end colours select the DXT1 mode in which index 3 is transparent, but bytes of 0x11
    // hold just the indices 0 and 1, so no texel is transparent.
    EXPECT_FALSE(data.IsTransparent());
}

TEST(ImageTexture, DirectAndCopiedImagesFramesAndChannelSwap)
{
    EKTextureData data;
    auto image = MakeImage(2, 1, false, [](int, int x) { return Bgra{1, 2, uint8_t(3 + x), 255}; });
    data.SetImageDataCopy(image.get());
    EXPECT_NE(image.get(), data.GetImageData());
    // Swapping red and blue happens in place in the texture's own copy: its first byte turns from
    // 1 to 3, while the source image keeps its 1.
    data.ConvertBGRToRGB();
    EXPECT_EQ(EKPF_BYTE_RGB, data.GetPixelFormat());
    EXPECT_EQ(3, data.GetImageData()->GetData()[0]);
    EXPECT_EQ(1, image->GetData()[0]);

    // The buffer holds 2 × 1 pixels of 4 bytes. The texture uses this very pointer without
    // copying, and the test leaves the array to it instead of deleting it.
    unsigned char* pixels = new unsigned char[8]();
    data.SetImageDataDirectly(2, 1, EKPF_BYTE_BGRA, pixels);
    EXPECT_EQ(pixels, data.GetImageData()->GetData());
    EXPECT_EQ(8, data.GetWidthBytes());

    // Frames: the current frame wraps around the frame count.
    EKTextureData animated;
    EXPECT_EQ(0, animated.GetFrameCount());
    for (int i = 0; i < 3; ++i)
        animated.AddFrameDirectly(MakeImage(1, 1, false, [i](int, int) { return Bgra{uint8_t(i), 0, 0, 255}; }).release());
    // Frame 4 of 3 wraps to 4 mod 3 = 1, and the blue byte of each frame holds its number, so
    // reading 1 proves which frame is current.
    animated.SetCurFrame(4);
    EXPECT_EQ(3, animated.GetFrameCount());
    EXPECT_EQ(1, animated.GetImageData()->GetData()[0]);

    // The copy must not depend on the frames of the original, which is released before the copy is
    // counted.
    EKTextureData copy(animated);
    animated.Release();
    EXPECT_EQ(3, copy.GetFrameCount());
}

TEST(ImageTexture, LevelsLoadOnDemandAndCountValidLevelsFromTheCoarsest)
{
    NoP2Switch anySize(true);
    QTemporaryDir dir;
    EKTextureData data(SavePng(dir, "l.png", 4, 4));
    // No LoadImageData call comes first: asking for a level reads the file and builds the chain 4,
    // 2, 1.
    EXPECT_TRUE(data.LoadLevelImageData(0));
    EXPECT_EQ(3, data.GetLevelNum());

    EKMipmapImageData levels;
    levels.SetLevelNum(3);
    levels.SetLevelImageDirectly(0, MakeImage(1, 1, false, [](int, int) { return Bgra{}; }).release());
    // Slot 1 stays empty on purpose. Counting from the coarsest level stops at that gap, so one
    // level is valid although two slots are filled.
    levels.SetLevelImageDirectly(2, MakeImage(4, 4, false, [](int, int) { return Bgra{}; }).release());
    EXPECT_EQ(1, levels.GetCurValidLevelNum());
    levels.SetLevelImageDirectly(7, new EKImageData());  // out of range: dropped, not leaked
    // Without an argument the counter grows by one, so the two calls give 1 + 2 = 3.
    levels.AddGPULoadedNum();
    levels.AddGPULoadedNum(2);
    EXPECT_EQ(3, levels.GetGPULoadedNum());
}

TEST(ImageTexture, ImageSourcesReportTheirKindAndCopyDeeply)
{
    EKPathImageSource path("/a/b.png");
    EXPECT_EQ(0, path.GetType());
    EXPECT_EQ(EKString("/a/b.png"), path.GetImagePath());
    EXPECT_FALSE(path.IsAsynLoaded());

    EKBufferImageSource buffer(MakeImage(1, 1, false, [](int, int) { return Bgra{9, 9, 9, 255}; }).release());
    buffer.SetAsynLoaded(true);
    // Clone returns a new object that the caller has to delete, hence the unique_ptr. The copy
    // carries the asynchronous flag and its own image with equal bytes.
    std::unique_ptr<EKImageSource> clone(buffer.Clone());
    EXPECT_EQ(1, clone->GetType());
    EXPECT_TRUE(clone->IsAsynLoaded());
    auto* cloned = static_cast<EKBufferImageSource*>(clone.get());
    ASSERT_TRUE(cloned->GetImageData());
    EXPECT_NE(buffer.GetImageData(), cloned->GetImageData());
    EXPECT_EQ(9, cloned->GetImageData()->GetData()[0]);
}

TEST(ImageTexture, TextureParamStyleAndDeviceFaces)
{
    EKTextureParam param;
    EXPECT_EQ(0, param.GetUSizeType());
    EXPECT_EQ(1.0f, param.GetUSize());
    EXPECT_EQ(1.0f, param.GetVSize());
    EXPECT_EQ(0.0f, param.GetRotation());
    EXPECT_EQ(nullptr, param.GetImageSourth());

    // Without an explicit source the texture path is the source, and follows the path.
    param.SetTexturePath("/t/wall.jpg");
    EKImageSource* source = param.GetImageSourth();
    ASSERT_TRUE(source);
    EXPECT_EQ(EKImageSource::PATH_SOURCE, source->GetType());
    // The source is fetched again after the path changes, because the pointer taken earlier need
    // not describe the new path.
    param.SetTexturePath("/t/roof.jpg");
    EXPECT_EQ(EKString("/t/roof.jpg"), static_cast<EKPathImageSource*>(param.GetImageSourth())->GetImagePath());

    param.SetUSizeType(1);
    param.SetUSize(2.5f);
    param.SetStartV(0.25f);
    param.SetRotation(45.0f);
    param.SetTextureChanged(true);
    param.SetAnisotropyUsed(true);
    // An explicit source takes precedence over the texture path, which stays stored beside it. The
    // param takes ownership of the source, and the source of its image.
    param.SetImageSourthDirectly(new EKBufferImageSource(new EKImageData(1, 1, EKPF_BYTE_BGR)));
    EXPECT_EQ(EKImageSource::BUFFER_SOURCE, param.GetImageSourth()->GetType());

    EKTextureParam copy;
    copy = param;
    EXPECT_EQ(1, copy.GetUSizeType());
    EXPECT_EQ(2.5f, copy.GetUSize());
    EXPECT_EQ(0.25f, copy.GetStartV());
    EXPECT_EQ(45.0f, copy.GetRotation());
    EXPECT_TRUE(copy.IsTextureChanged());
    EXPECT_TRUE(copy.IsAnisotropyUsed());
    EXPECT_EQ(EKString("/t/roof.jpg"), copy.GetTexturePath());
    ASSERT_TRUE(copy.GetImageSourth());
    EXPECT_NE(param.GetImageSourth(), copy.GetImageSourth());
    // Removing the explicit source from the copy brings back the one derived from the copied path.
    // The source pointers differ, so the original keeps its own.
    copy.SetImageSourthDirectly(nullptr);
    EXPECT_EQ(EKImageSource::PATH_SOURCE, copy.GetImageSourth()->GetType());
}
