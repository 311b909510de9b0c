// The texture registry: fetching by name and by texture parameter, giving references back.
#include <cstdint>
#include <cstdio>
#include <memory>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ekimagedata.h"
#include "ekimagesource.h"
#include "ekimgutility.h"
#include "ektextureparam.h"
#include "texturedoubles.h"

using namespace EKC;
using GDTest::RegistryTextureManager;
using GDTest::TextureDeaths;

namespace {

// An 8 × 8 opaque picture with distinct pixels.
std::unique_ptr<EKImageData> MakeImage()
{
    auto image = std::make_unique<EKImageData>(8, 8, EKPF_BYTE_BGRA);
    // The constructor alone leaves the image without pixels, so the memory has to be created
    // before it is filled.
    image->CreateData();
    // Each fourth byte is the alpha value, 255. The others are i * 7 cut to eight bits, so i = 37
    // gives 259 - 256 = 3.
    for (unsigned i = 0; i < image->GetSize(); ++i)
        image->GetData()[i] = (i % 4 == 3) ? 255 : uint8_t(i * 7);
    return image;
}

// A source of a kind the manager does not know.
class OtherKindSource : public EKImageSource
{
public:
    // The number differs from that of the path and buffer sources, so the manager finds no way to
    // load from it.
    int GetType() const override { return 2; }
    EKImageSource* Clone() const override { return new OtherKindSource(*this); }
};

std::unique_ptr<EKTextureParam> PathParam(const EKString& path, bool mipmaps, bool async)
{
    auto param = std::make_unique<EKTextureParam>();
    // The parameter takes the source over, so it is not deleted here.
    auto* source = new EKPathImageSource(path);
    source->SetAsynLoaded(async);
    param->SetImageSourthDirectly(source);
    param->SetMipMapUsed(mipmaps);
    return param;
}

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = (m_dir.path() + "/picture.png").toStdString();
        // Path sources are read from disk, so each test gets a real picture in its own temporary
        // directory. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(EKImgUtility::SaveImageFile(MakeImage().get(), m_path));
    }

    QTemporaryDir m_dir;
    EKString m_path;
    // Must stay above the manager: members are destroyed in reverse order, and the manager's
    // destructor deletes textures that still report here.
    TextureDeaths m_deaths;
    RegistryTextureManager m_manager{&m_deaths};
};

} // namespace

TEST_F(TextureManagerTest, PathFetchesShareOneTextureUntilTheLastRemove)
{
    auto param = PathParam(m_path, false, false);
    EKTexture* first = m_manager.GetTextureByParamAndAddRef(param.get(), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsImageLoaded());
    EXPECT_EQ(first->m_nLoadState, 4);
    EXPECT_EQ(first->IsTextureRepeatMode(), 1);

    // The settings are applied again on every fetch.
    param->SetAnisotropyUsed(true);
    EKTexture* second = m_manager.GetTextureByParamAndAddRef(param.get(), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRef(), 2);
    EXPECT_EQ(first->IsTextureRepeatMode(), 0);
    EXPECT_EQ(first->IsAnisotropyUsed(), 1);

    // Each removal by name gives back one reference. The first goes from 2 to 1 and keeps the
    // entry, the second deletes the texture, and the third finds no entry and does nothing.
    m_manager.RemoveTexture(m_path);
    EXPECT_EQ(m_deaths.Total(), 0);
    EXPECT_EQ(m_manager.FindTexture(m_path), first);
    m_manager.RemoveTexture(m_path);
    EXPECT_EQ(m_deaths.Total(), 1);
    EXPECT_EQ(m_manager.FindTexture(m_path), nullptr);
    m_manager.RemoveTexture(m_path);
    EXPECT_EQ(m_deaths.Total(), 1);
}

TEST_F(TextureManagerTest, CreatedTextureOfARegisteredPathLeavesTheRegistryAlone)
{
    auto param = PathParam(m_path, false, false);
    EKTexture* registered = m_manager.GetTextureByParamAndAddRef(param.get(), 0);
    ASSERT_NE(registered, nullptr);

    // Creating bypasses the registry: the new texture knows its manager but is not entered, even
    // though its path is registered.
    EKTexture* created = m_manager.CreateTextureByParam(param.get(), 0);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, registered);
    EXPECT_EQ(created->GetTextureManager(), &m_manager);
    EXPECT_EQ(created->m_nLoadState, 4);
    EXPECT_EQ(m_manager.FindTexture(m_path), registered);

    created->AddRef();
    // Both textures have the same path, so the manager has to compare the pointer before it
    // removes an entry; going by name would drop the registered texture.
    created->RemoveSelfFromManager();
    EXPECT_EQ(m_deaths.Total(), 1);
    EXPECT_EQ(m_manager.FindTexture(m_path), registered);
    EXPECT_EQ(registered->GetRef(), 1);
}

TEST_F(TextureManagerTest, DisplacedTextureGivenBackKeepsTheNewEntry)
{
    EKTexture* old = m_manager.AddNewTexture("a");
    // The second texture takes over the name, but the first is not deleted. It can no longer be
    // found by name and has to be given back by pointer.
    EKTexture* current = m_manager.AddNewTexture("a");
    ASSERT_NE(old, current);
    EXPECT_EQ(m_manager.FindTexture("a"), current);

    old->AddRef();
    m_manager.RemoveTexture(old);
    EXPECT_EQ(m_deaths.Total(), 1);
    EXPECT_EQ(m_manager.FindTexture("a"), current);
}

TEST_F(TextureManagerTest, RegisteredTextureGivenBackByPointerIsUnregistered)
{
    EKTexture* texture = m_manager.GetTextureAndAddRef("b");
    // GetTexture finds the same texture without taking a reference, so the count stays at 1.
    EXPECT_EQ(m_manager.GetTexture("b"), texture);
    EXPECT_EQ(texture->GetRef(), 1);
    texture->RemoveSelfFromManager();
    EXPECT_EQ(m_deaths.Of("b"), 1);
    EXPECT_EQ(m_manager.FindTexture("b"), nullptr);
    // The cast selects the overload that takes a texture; a bare nullptr could also be meant for
    // the one that takes a name.
    m_manager.RemoveTexture(static_cast<EKTexture*>(nullptr));
    EXPECT_EQ(m_deaths.Total(), 1);
}

TEST_F(TextureManagerTest, BufferSourceGivesANamedCopyWithLevels)
{
    auto param = std::make_unique<EKTextureParam>();
    EKImageData* image = MakeImage().release();
    // The source takes the image over. The raw pointer stays usable while param lives, which the
    // name and the copy checks below depend on.
    param->SetImageSourthDirectly(new EKBufferImageSource(image));
    param->SetMipMapUsed(true);

    EKTexture* texture = m_manager.GetTextureByParamAndAddRef(param.get(), 0);
    ASSERT_NE(texture, nullptr);
    char expected[32];
    // The name is made from the low 32 bits of the image's address in hex, so an image at
    // 0x7f12a0b0c0d0 gives Tex_a0b0c0d0.
    std::snprintf(expected, sizeof(expected), "Tex_%x", unsigned(reinterpret_cast<uintptr_t>(image) & 0xffffffffu));
    EXPECT_STREQ(texture->GetFilePath().Cstr(), expected);
    EXPECT_EQ(m_manager.FindTexture(expected), texture);
    // An 8 × 8 picture halves to 4, 2 and 1, which makes four levels with the full size.
    EXPECT_EQ(texture->GetLevelNum(), 4);
    EXPECT_EQ(texture->m_nLoadState, 4);

    ASSERT_NE(texture->GetImageData(), image);
    const uint8_t before = texture->GetImageData()->GetData()[0];
    // Changing the source's pixel must not show in the texture, which proves that the pixels were
    // copied and not just the image object.
    image->GetData()[0] = uint8_t(before + 1);
    EXPECT_EQ(texture->GetImageData()->GetData()[0], before);
}

TEST_F(TextureManagerTest, PathSourceWithMipmapsBuildsLevelsOnLoad)
{
    // The parameter is destroyed at the end of this statement, so the texture must not depend on
    // it afterwards.
    EKTexture* loaded = m_manager.GetTextureByParamAndAddRef(PathParam(m_path, true, false).get(), 0);
    ASSERT_NE(loaded, nullptr);
    // 100 is only the requested upper limit; an 8 × 8 picture ends at 1 × 1 after four levels.
    EXPECT_EQ(loaded->GetLevelNumToBuild(), 100);
    EXPECT_EQ(loaded->GetLevelNum(), 4);
    EXPECT_EQ(loaded->m_nLoadState, 4);
}

TEST_F(TextureManagerTest, AsynchronousPathSourceIsLeftToTheLoader)
{
    EKTexture* texture = m_manager.CreateTextureByParam(PathParam(m_path, true, true).get(), 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelNumToBuild(), 100);
    // The request for levels is stored, but nothing has been read yet, so there are no levels, no
    // image and load state 0.
    EXPECT_EQ(texture->GetLevelNum(), 0);
    EXPECT_FALSE(texture->IsImageLoaded());
    EXPECT_EQ(texture->m_nLoadState, 0);
    // The texture is neither registered nor referenced, so the manager will not delete it and the
    // test has to.
    delete texture;
}

TEST_F(TextureManagerTest, UnusableParametersGiveNoTexture)
{
    struct Case
    {
        const char* what;
        // A function rather than a finished parameter: each one is built when its case runs and
        // destroyed at the end of that round.
        std::function<std::unique_ptr<EKTextureParam>()> make;
    };
    const Case cases[] = {
        {"null parameter", [] { return std::unique_ptr<EKTextureParam>(); }},
        {"no source", [] { return std::make_unique<EKTextureParam>(); }},
        {"empty path", [] { return PathParam("", false, false); }},
        {"other kind",
         [] {
             auto p = std::make_unique<EKTextureParam>();
             p->SetImageSourthDirectly(new OtherKindSource);
             return p;
         }},
        {"buffer without image",
         [] {
             auto p = std::make_unique<EKTextureParam>();
             p->SetImageSourthDirectly(new EKBufferImageSource);
             return p;
         }},
        {"image without pixels",
         [] {
             auto p = std::make_unique<EKTextureParam>();
             // CreateData is not called, so the image has a size and a format but no pixels.
             p->SetImageSourthDirectly(new EKBufferImageSource(new EKImageData(8, 8, EKPF_BYTE_BGRA)));
             return p;
         }},
    };
    for (const Case& c : cases)
    {
        auto param = c.make();
        EXPECT_EQ(m_manager.CreateTextureByParam(param.get(), 0), nullptr) << c.what;
        EXPECT_EQ(m_manager.GetTextureByParamAndAddRef(param.get(), 0), nullptr) << c.what;
    }
    // A refused parameter must not leave an entry behind, and zero deaths show that no texture was
    // made and then thrown away.
    EXPECT_EQ(m_manager.RegisteredCount(), 0);
    EXPECT_EQ(m_deaths.Total(), 0);
}

TEST(TextureManager, EmptyNamesFindAndRemoveNothing)
{
    TextureDeaths deaths;
    RegistryTextureManager manager(&deaths);
    EXPECT_EQ(manager.GetTexture(""), nullptr);
    EXPECT_EQ(manager.FindTexture(""), nullptr);
    manager.RemoveTexture(EKString());
    EXPECT_EQ(manager.RegisteredCount(), 0);
}

TEST(TextureManager, DestructorDeletesEveryRegisteredTexture)
{
    TextureDeaths deaths;
    {
        // The inner block ends the manager's life before the counts are read, while deaths lives
        // on.
        RegistryTextureManager manager(&deaths);
        manager.GetTexture("x");
        // This texture has two references and x has none; the destructor deletes both, whatever
        // their counts.
        manager.GetTextureAndAddRef("y")->AddRef();
    }
    EXPECT_EQ(deaths.Of("x"), 1);
    EXPECT_EQ(deaths.Of("y"), 1);
    EXPECT_EQ(deaths.Total(), 2);
}
