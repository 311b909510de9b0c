// The device's shared state: construction values, VBO budget, VR records, base results, the
// named interface textures and what destruction gives back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "coredoubles.h"
#include "ekimagedata.h"
#include "ekimagesource.h"
#include "ekpngcodec.h"
#include "ekrawdata.h"
#include "ektexture.h"
#include "ektexturecreatormanager.h"
#include "ektextureparam.h"

using namespace EKC;
using GDTest::DeviceDouble;
using GDTest::TextureDeaths;

namespace {

// PNG bytes of a width x height picture.
std::unique_ptr<EKRawData> Png(int width, int height)
{
    // One grey byte value fills three bytes per pixel with no row padding: a 4 x 4 picture takes 4
    // * 4 * 3 = 48 bytes, and the stride passed to the encoder is 4 * 3 = 12.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 0x80);
    std::vector<uint8_t> encoded;
    EXPECT_TRUE(EKPngCodec::Encode(pixels.data(), width, height, 3, width * 3, encoded));
    auto raw = std::make_unique<EKRawData>();
    // The encoded vector ends with this function, so the raw data has to hold a copy of the bytes
    // and not a pointer into it.
    raw->SetDataCopy(encoded.data(), unsigned(encoded.size()));
    raw->SetFormat(".png");
    return raw;
}

// Texture parameters over a picture held in memory.
EKTextureParam* BufferParam(int width)
{
    auto* image = new EKImageData();
    EXPECT_TRUE(image->CreateData(width, width, EKPF_BYTE_BGR));
    auto* param = new EKTextureParam();
    // Image, source and parameter are handed on as one chain of raw pointers. Nothing is freed
    // here, so the returned parameter is the caller's only handle on all three.
    param->SetImageSourthDirectly(new EKBufferImageSource(image));
    return param;
}

} // namespace

TEST(GraphicsDevice, FreshDeviceHoldsItsConstructionValues)
{
    DeviceDouble device;
    EXPECT_EQ(device.GetEntirePolygonMode(), PM_SOLID);
    EXPECT_EQ(device.GetEntirePolygonFrontFace(), PFF_COUNTER_CLOCKWISE);
    // 400 * 1024 * 1024 bytes. A float holds this value exactly, so the plain equality check is
    // sound.
    EXPECT_EQ(device.GetMaxVBOBytes(), 419430400.0f);
    EXPECT_EQ(device.GetMinAllowVBOBytes(), 6000.0f);
    EXPECT_EQ(device.GetVBOBytes(), 0.0f);
    EXPECT_EQ(device.IsUseVBO(), 0);
    EXPECT_EQ(device.IsUseFBO(), 0);
    EXPECT_EQ(device.GetMaxAnisotropy(), 0.0f);
    EXPECT_EQ(device.IsBeginFrame(), 0);
    EXPECT_EQ(device.GetViewport(), nullptr);
    EXPECT_EQ(device.getGpuProgram("terrain"), nullptr);
    // These eleven getters are the same slots that DestructionDeletesEachNamedTextureOnce fills; a
    // new named texture belongs in both tests.
    for (EKTexture* named : {device.GetDigBodyTexture(), device.GetDigBottomTexture(), device.GetRiseDownIconTexture(),
                             device.GetRiseUpIconTexture(), device.GetNodeTexture(), device.GetCloseTexture(),
                             device.GetOceanBoundaryTexture(), device.GetSceneBkTexture(),
                             device.GetWorldOverviewTexture(), device.GetLogoTexture(), device.GetMouseWheelTexture()})
        EXPECT_EQ(named, nullptr);
    EXPECT_EQ(device.GetDigBodyTextureParam(), nullptr);
    EXPECT_EQ(device.GetDigBottomTextureParam(), nullptr);
}

TEST(GraphicsDevice, BaseBodiesAndFrameFlag)
{
    DeviceDouble device;
    EXPECT_EQ(device.ComputerOnePix2RealLength(EKVec3d(1.0, 2.0, 3.0)), 100000.0);
    // A second, different point gives the same length, which shows that the base body ignores the
    // position it is asked about.
    EXPECT_EQ(device.ComputerOnePix2RealLength(EKVec3d()), 100000.0);
    EXPECT_TRUE(device.GetVenderName().IsEmpty());
    EXPECT_EQ(device.CreateTextureManager(), nullptr);
    EXPECT_EQ(device.RenderScreenText(nullptr, nullptr, EKPoint2i()), 0.0f);

    device.BeginFrame();
    EXPECT_EQ(device.IsBeginFrame(), 1);
    device.EndFrame();
    EXPECT_EQ(device.IsBeginFrame(), 0);
}

TEST(GraphicsDevice, MinimumVboBytesAreWholeBytes)
{
    DeviceDouble device;
    // The fraction is cut off, not rounded: 7000.9 becomes 7000, where rounding would give 7001.
    // The budget values set below are whole already, so they come back unchanged.
    device.SetMinAllowVBOBytes(7000.9f);
    EXPECT_EQ(device.GetMinAllowVBOBytes(), 7000.0f);
    device.SetVBOBytes(1024.0f);
    device.SetMaxVBOBytes(2048.0f);
    EXPECT_EQ(device.GetVBOBytes(), 1024.0f);
    EXPECT_EQ(device.GetMaxVBOBytes(), 2048.0f);
}

TEST(GraphicsDevice, VrDescriptionsExistForTwoEyes)
{
    DeviceDouble device;
    EKSVRFramebufferDesc* left = device.GetVRFrameBufferDesc(0);
    EKSVRFramebufferDesc* right = device.GetVRFrameBufferDesc(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Each eye has its own record; one shared record would let the right eye's framebuffer ids
    // overwrite the left's.
    EXPECT_NE(left, right);
    EXPECT_EQ(left->m_nWidth, 0u);
    EXPECT_EQ(right->m_nResolveFramebufferId, 0u);
    // Valid indices are 0 and 1. The first index past the end and a negative one both give null,
    // so a caller must check the result before using it.
    EXPECT_EQ(device.GetVRFrameBufferDesc(2), nullptr);
    EXPECT_EQ(device.GetVRFrameBufferDesc(-1), nullptr);
}

TEST(GraphicsDevice, DestructionWithdrawsItsTextureCreator)
{
    // Held by pointer so that the device can be destroyed in the middle of the test, while the
    // creator manager lives on.
    auto device = std::make_unique<DeviceDouble>();
    device->InstallTextureCreator(new GDTest::CountingTextureCreator());
    // The manager is reached through a global instance, not through the device. Getting a texture
    // here first proves that the creator was really installed, so the null at the end means
    // something.
    std::unique_ptr<EKTexture> made(EKTextureCreatorManager::Instance()->CreateTexture());
    EXPECT_NE(made, nullptr);
    device.reset();
    // A creator left registered would still be called through the global instance after its device
    // is gone.
    EXPECT_EQ(EKTextureCreatorManager::Instance()->CreateTexture(), nullptr);
}

TEST(GraphicsDeviceNamedTextures, KeepsHeldTextureUnlessReplaced)
{
    // The counter is declared before the device and therefore destroyed after it, so it is still
    // there when the device gives up its textures. The other tests that count deaths keep the same
    // order.
    TextureDeaths deaths;
    DeviceDouble device(&deaths);
    auto small = Png(4, 4);
    auto large = Png(8, 8);

    device.SetLogoTexture(small.get(), 0);
    EKTexture* first = device.GetLogoTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 4);
    EXPECT_EQ(first->GetRef(), 1);
    EXPECT_EQ(first->IsMipMapUsed(), 0);
    EXPECT_EQ(first->IsTextureRepeatMode(), 1);

    // With flag 0 a held texture wins: the 8 x 8 picture is ignored and the 4 x 4 texture stays in
    // place.
    device.SetLogoTexture(large.get(), 0);
    EXPECT_EQ(device.GetLogoTexture(), first);
    EXPECT_EQ(deaths.Total(), 0);

    // Flag 1 deletes the held texture, so the count goes from 0 to 1. The new one is recognised by
    // its width and not by its address, because an allocation may reuse the address just freed.
    device.SetLogoTexture(large.get(), 1);
    EXPECT_EQ(deaths.Total(), 1);
    ASSERT_NE(device.GetLogoTexture(), nullptr);
    EXPECT_EQ(device.GetLogoTexture()->GetWidth(), 8);
}

TEST(GraphicsDeviceNamedTextures, EmptyPathChangesNothing)
{
    TextureDeaths deaths;
    DeviceDouble device(&deaths);
    auto image = Png(4, 4);
    device.SetLogoTexture(image.get(), 0);
    device.SetSceneBkTexture(image.get(), 0);
    EKTexture* logo = device.GetLogoTexture();
    EKTexture* background = device.GetSceneBkTexture();

    // Flag 1 would normally replace the texture. The empty path has to be turned down before the
    // held one is deleted, or the slot would end up empty.
    device.SetLogoTexture(EKString(), 1);
    device.SetSceneBkTexture(EKString(), 1);
    EXPECT_EQ(device.GetLogoTexture(), logo);
    EXPECT_EQ(device.GetSceneBkTexture(), background);
    EXPECT_EQ(deaths.Total(), 0);
}

TEST(GraphicsDeviceNamedTextures, UndecodableBytesLeaveNoTexture)
{
    TextureDeaths deaths;
    DeviceDouble device(&deaths);
    EKRawData garbage;
    // A PNG stream must begin with its fixed signature, whose first byte is 0x89, so these bytes
    // cannot decode whatever the format says.
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    garbage.SetDataCopy(bytes, sizeof(bytes));
    garbage.SetFormat(".png");

    device.SetCloseTexture(&garbage, 0);
    device.SetSceneBkTexture(&garbage, 0);
    device.SetLogoTexture(EKString("/nonexistent/logo.png"), 0);
    EXPECT_EQ(device.GetCloseTexture(), nullptr);
    EXPECT_EQ(device.GetSceneBkTexture(), nullptr);
    EXPECT_EQ(device.GetLogoTexture(), nullptr);
    // Each failed load made a texture and deleted it again: two from the garbage bytes and one
    // from the missing file. The slots stay null instead of keeping an unfilled texture.
    EXPECT_EQ(deaths.Total(), 3);
    // Null data is accepted even with the replace flag, and the empty slot stays empty.
    device.SetNodeTexture(nullptr, 1);
    EXPECT_EQ(device.GetNodeTexture(), nullptr);
}

TEST(GraphicsDeviceNamedTextures, IconAndBackgroundSettings)
{
    DeviceDouble device;
    auto image = Png(4, 4);
    device.SetRiseUpIconTexture(image.get(), 0);
    device.SetSceneBkTexture(image.get(), 0);
    ASSERT_NE(device.GetRiseUpIconTexture(), nullptr);
    ASSERT_NE(device.GetSceneBkTexture(), nullptr);
    EXPECT_EQ(device.GetRiseUpIconTexture()->GetRef(), 1);
    // Icon and background switch repeating off, unlike the logo, which
    // KeepsHeldTextureUnlessReplaced expects to repeat.
    EXPECT_EQ(device.GetRiseUpIconTexture()->IsTextureRepeatMode(), 0);
    EXPECT_EQ(device.GetSceneBkTexture()->GetRef(), 1);
    EXPECT_EQ(device.GetSceneBkTexture()->IsAnisotropyUsed(), 1);
    EXPECT_EQ(device.GetSceneBkTexture()->IsTextureRepeatMode(), 0);
}

TEST(GraphicsDeviceNamedTextures, DigParametersAreTakenOverOnce)
{
    TextureDeaths deaths;
    DeviceDouble device(&deaths);
    EKTextureParam* first = BufferParam(4);
    device.SetDigBodyTextureParam(first);
    EKTexture* texture = device.GetDigBodyTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(device.GetDigBodyTextureParam(), first);
    EXPECT_EQ(texture->GetRef(), 1);

    // Neither the parameter already held nor null counts as a replacement. Treating the same
    // pointer as new would tear down the very texture and parameter being set.
    device.SetDigBodyTextureParam(first);
    device.SetDigBodyTextureParam(nullptr);
    EXPECT_EQ(device.GetDigBodyTexture(), texture);
    EXPECT_EQ(deaths.Total(), 0);

    EKTextureParam* second = BufferParam(8);
    // A different parameter replaces without any flag, unlike the raw data setters: the old
    // texture dies and the new one is made at once, 8 pixels wide.
    device.SetDigBodyTextureParam(second);
    EXPECT_EQ(deaths.Total(), 1);
    EXPECT_EQ(device.GetDigBodyTextureParam(), second);
    ASSERT_NE(device.GetDigBodyTexture(), nullptr);
    EXPECT_EQ(device.GetDigBodyTexture()->GetWidth(), 8);
}

TEST(GraphicsDeviceNamedTextures, DestructionDeletesEachNamedTextureOnce)
{
    TextureDeaths deaths;
    {
        // The inner block ends the device's life before the count is read; the picture is only
        // needed while the setters run.
        DeviceDouble device(&deaths);
        auto image = Png(4, 4);
        device.SetCloseTexture(image.get(), 0);
        device.SetNodeTexture(image.get(), 0);
        device.SetOceanBoundaryTexture(image.get(), 0);
        device.SetRiseDownIconTexture(image.get(), 0);
        device.SetRiseUpIconTexture(image.get(), 0);
        device.SetLogoTexture(image.get(), 0);
        device.SetMouseWheelTexture(image.get(), 0);
        device.SetWorldOverviewTexture(image.get(), 0);
        device.SetSceneBkTexture(image.get(), 0);
        device.SetDigBodyTextureParam(BufferParam(4));
        device.SetDigBottomTextureParam(BufferParam(4));
        // Every setter met an empty slot, so nothing was replaced and any death counted later
        // comes from the destructor.
        EXPECT_EQ(deaths.Total(), 0);
    }
    // Nine textures from raw data and two from dig parameters make 11. A smaller count would mean
    // a leak, a larger one an extra texture made and dropped on the way.
    EXPECT_EQ(deaths.Total(), 11);
}
