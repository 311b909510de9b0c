// GL textures: upload paths, byte accounting, anisotropy, progressive levels, read-back, registry.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "ekgraphicsdevicegl.h"
#include "ekimagedata.h"
#include "ekmipmapimagedata.h"
#include "ekrenderwindow.h"
#include "eksupportgl.h"
#include "ektexturecreatormanager.h"
#include "ektexturegl.h"
#include "ektexturemanagergl.h"
#include "glstatequery.h"
#include "glxtestwindow.h"

using namespace EKC;

namespace {

// The tests pass the image on to a "Directly" setter and do not delete it themselves. All bytes
// get the same value, so the channel order does not matter when reading back.
EKImageData* MakeImage(int width, int height, enumPixelFormat format, unsigned char fill)
{
    auto* image = new EKImageData;
    image->CreateData(width, height, format);
    memset(image->GetData(), fill, image->GetSize());
    return image;
}

// Asks about the texture currently bound to GL_TEXTURE_2D, so the caller binds its texture first.
GLint LevelWidth(int level)
{
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

// Gives each test its own X window, device and render window. The tests make GL calls right after
// SetUp, so they rely on CreateRenderWindow leaving a GL context current.
class TextureGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The override is static and outlives the device. It is set before the device exists, so
        // that it already holds during start-up, and TearDown resets it for the next test.
        EKSupportGL::SetReportFolderOverride(testing::TempDir().c_str());
        m_pNative.reset(new GlxTestWindow);
        m_pDevice.reset(new EKGraphicsDeviceGL);
        m_pWindow.reset(m_pDevice->CreateRenderWindow(m_pNative->Id()));
        m_pSupport = m_pDevice->GetSupport();
    }
    void TearDown() override
    {
        // Takes things down in reverse order of creation: the render window was made by the device
        // and draws into the native window, so it goes first.
        m_pWindow.reset();
        m_pDevice.reset();
        m_pNative.reset();
        EKSupportGL::SetReportFolderOverride("");
    }

    std::unique_ptr<GlxTestWindow> m_pNative;
    std::unique_ptr<EKGraphicsDeviceGL> m_pDevice;
    std::unique_ptr<EKRenderWindow> m_pWindow;
    // Borrowed from the device and usable only while m_pDevice lives.
    EKSupportGL* m_pSupport = nullptr;
};

TEST_F(TextureGLTest, DeviceRegistersItsCreator)
{
    std::unique_ptr<EKTexture> first(EKTextureCreatorManager::Instance()->CreateTexture());
    EXPECT_NE(dynamic_cast<EKTextureGL*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<EKTextureManagerGL*>(m_pDevice->GetTextureManager()), nullptr);
    {
        EKGraphicsDeviceGL second;
        // Declared after the second device, so the texture is destroyed before it.
        std::unique_ptr<EKTexture> texture(EKTextureCreatorManager::Instance()->CreateTexture());
        EXPECT_NE(dynamic_cast<EKTextureGL*>(texture.get()), nullptr);
    }
    // The second device withdrew its creator when it went.
    EXPECT_EQ(EKTextureCreatorManager::Instance()->CreateTexture(), nullptr);
}

TEST_F(TextureGLTest, TooLargeImageIsBuiltWithGluMipmaps)
{
    // Lowers the size limit that the engine sees to 2048, which makes a 4096 image too large for
    // the normal path. The driver's real limit stays as it is, so level 0 can still come out 4096
    // wide.
    m_pSupport->SetLimitsForTest(2048, 8.0f, true);
    EKTextureGL texture("big", m_pSupport, nullptr);
    EKImageData* image = MakeImage(4096, 4096, EKPF_R8G8B8A8, 0x80);
    // Read before the image is handed over, since the texture decides from then on how long it
    // lives.
    uint32_t bytes = image->GetSize();
    texture.SetImageDataDirectly(image);
    // The counter is static and shared by all textures, so the test compares differences and not
    // absolute values.
    double before = EKTexture::m_sCurMemOneFrame;
    texture.LoadTexture((unsigned char)0);
    ASSERT_NE(texture.GetBindID(), 0u);
    texture.BindTexture();
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(LevelWidth(0), 4096);
    EXPECT_EQ(LevelWidth(1), 2048);
    // Only the base image is counted; the smaller mipmap levels add nothing.
    EXPECT_EQ(texture.GetGPUBytes(), bytes);
    EXPECT_DOUBLE_EQ(EKTexture::m_sCurMemOneFrame - before, bytes);

    texture.DeleteTexture(0);
    // The second call must change nothing. Subtracting the bytes twice would push the shared
    // counter below its starting value.
    texture.DeleteTexture(0);
    EXPECT_DOUBLE_EQ(EKTexture::m_sCurMemOneFrame, before);
    EXPECT_EQ(texture.GetBindID(), 0u);
}

TEST_F(TextureGLTest, CompressedLevelsCountBlockBytes)
{
    // Sizes count whole 4 x 4 blocks, of 8 bytes for DXT1 and 16 for DXT3 and DXT5. DXT3 at 256
    // has 64 * 64 blocks, or 65536 bytes; DXT1 at 5 rounds up to 2 * 2 blocks, or 32 bytes. An
    // uncompressed format yields 0.
    struct Case
    {
        enumPixelFormat format;
        int size;
        uint32_t bytes;
    } cases[] = {{EKPF_DXT3, 256, 65536}, {EKPF_DXT1, 5, 32}, {EKPF_DXT5, 4, 16}, {EKPF_R8G8B8A8, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EKTextureGL::CompressedSize(c.format, c.size, c.size), c.bytes) << c.format;

    EKTextureGL texture("dxt", m_pSupport, nullptr);
    auto* level = new EKImageData;
    ASSERT_TRUE(level->CreateData(256, 256, EKPF_DXT3));
    texture.GetTextureData().GetMipmapData().SetLevelNum(1);
    texture.GetTextureData().GetMipmapData().SetLevelImageDirectly(0, level);
    texture.CheckLoadLevelDatasToGPU(0);
    EXPECT_EQ(texture.GetGPUBytes(), 65536u);
    texture.BindTexture();
    GLint compressed = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    EXPECT_TRUE(compressed);
}

TEST_F(TextureGLTest, RequestedAnisotropyIsCappedByTheDevice)
{
    m_pSupport->SetLimitsForTest(4096, 8.0f, true);
    // With a device maximum of 8, a request for 16 is cut to 8 and one for 4 is kept. A request of
    // 0 stands for no wish of its own and gets the full maximum.
    struct Case
    {
        float requested;
        float applied;
    } cases[] = {{16.0f, 8.0f}, {4.0f, 4.0f}, {0.0f, 8.0f}};
    for (const Case& c : cases)
    {
        EKTextureGL texture("aniso", m_pSupport, nullptr);
        texture.SetImageDataDirectly(MakeImage(8, 8, EKPF_R8G8B8A8, 0xff));
        texture.SetAnisotropyUsed(1);
        texture.SetAnisotropy(c.requested);
        texture.LoadTexture((unsigned char)0);
        texture.BindTexture();
        GLfloat value = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        EXPECT_FLOAT_EQ(value, c.applied) << c.requested;
    }
}

TEST_F(TextureGLTest, SubTextureRestoresAlignment)
{
    EKTextureGL texture("atlas", m_pSupport, nullptr);
    texture.GenGPUTexture(16, 16, EKPF_R8G8B8A8);
    EXPECT_EQ(texture.GetGPUBytes(), 0u);
    unsigned char pixels[3 * 3 * 4];
    memset(pixels, 0x40, sizeof(pixels));
    texture.LoadSubTexture(1, 1, 3, 3, EKPF_R8G8B8A8, pixels, 0);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // 4 is GL's default. The setting belongs to the context and not to the texture, so a changed
    // value left behind would shift the rows of later uploads.
    EXPECT_EQ(alignment, 4);

    EKImageData back;
    ASSERT_TRUE(texture.downloadGpuData(back));
    // Texel (1, 1) is the first one the 3 x 3 patch covers: row 1 of 16 texels plus column 1, at 4
    // bytes each, is byte 68.
    EXPECT_EQ(back.GetData()[(1 * 16 + 1) * 4], 0x40);
}

TEST_F(TextureGLTest, GenGPUTextureAllocatesWithoutCounting)
{
    EKTextureGL texture("storage", m_pSupport, nullptr);
    double before = EKTexture::m_sCurMemOneFrame;
    texture.GenGPUTexture(256, 256, EKPF_R8G8B8A8);
    texture.BindTexture();
    EXPECT_EQ(LevelWidth(0), 256);
    // The storage exists, as the level width shows, but allocating it without image data moves
    // neither counter.
    EXPECT_EQ(texture.GetGPUBytes(), 0u);
    EXPECT_DOUBLE_EQ(EKTexture::m_sCurMemOneFrame, before);
}

TEST_F(TextureGLTest, ProgressiveUploadTakesTheValidLevels)
{
    EKTextureGL texture("levels", m_pSupport, nullptr);
    EKMipmapImageData& mipmap = texture.GetTextureData().GetMipmapData();
    // Five levels are announced but only the first three receive images, so the upload has to stop
    // at the gap.
    mipmap.SetLevelNum(5);
    // The mipmap data runs from small to large: level 0 is 1 x 1 and level 2 is 4 x 4. GL counts
    // the other way, so data level 2 becomes GL level 0, as the widths 4, 2, 1 below confirm.
    for (int level = 0; level < 3; ++level)
        mipmap.SetLevelImageDirectly(level, MakeImage(1 << level, 1 << level, EKPF_R8G8B8A8, (unsigned char)(10 * level)));
    texture.CheckLoadLevelDatasToGPU(0);
    ASSERT_NE(texture.GetBindID(), 0u);
    texture.BindTexture();
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAX_LEVEL), 2);
    EXPECT_EQ(LevelWidth(0), 4);
    EXPECT_EQ(LevelWidth(1), 2);
    EXPECT_EQ(LevelWidth(2), 1);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(mipmap.GetLevelLoadStatus(level), 7);
    EXPECT_EQ(mipmap.GetGPULoadedNum(), 3);

    // The 4 x 4 level comes back byte for byte.
    texture.GetTextureData().SetWidth(4);
    texture.GetTextureData().SetHeight(4);
    texture.GetTextureData().SetPixelFormat(EKPF_R8G8B8A8);
    EKImageData back;
    ASSERT_TRUE(texture.downloadGpuData(back));
    EKImageData* top = mipmap.GetLevelImage(2);
    ASSERT_EQ(back.GetSize(), top->GetSize());
    EXPECT_EQ(memcmp(back.GetData(), top->GetData(), top->GetSize()), 0);
}

TEST_F(TextureGLTest, ManagerCountsReferences)
{
    EKTextureManager* manager = m_pDevice->GetTextureManager();
    EKTexture* texture = manager->GetTextureAndAddRef("road");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRef(), 1);
    // The first request for a name creates the texture with one reference; the second finds the
    // same object and adds another.
    EXPECT_EQ(manager->GetTextureAndAddRef("road"), texture);
    EXPECT_EQ(texture->GetRef(), 2);
    EXPECT_EQ(manager->GetTexture(""), nullptr);
}

} // namespace
