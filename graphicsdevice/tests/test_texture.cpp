// Reference counts, GPU names of single and animated textures, validity checks.
#include <gtest/gtest.h>

#include "ekimagedata.h"
#include "texturedoubles.h"

using namespace EKC;
using GDTest::CountingTexture;

namespace {

// A texture whose GPU name and load state a test sets directly.
class BindableTexture : public CountingTexture
{
public:
    BindableTexture() : CountingTexture("tex", nullptr, nullptr) {}
    void AddFrames(int n)
    {
        // Each frame gets an image of its own, which the texture data takes over.
        for (int i = 0; i < n; ++i)
            GetTextureData().AddFrameDirectly(new EKImageData(2, 2, EKPF_BYTE_BGRA));
    }
    int FrameSlots() const { return m_FrameBindIDs.GetSize(); }
};

} // namespace

TEST(Texture, DecRefReportsTheLastReference)
{
    struct Case
    {
        int refs;
        bool last;
        int left;
    };
    // The count is not held at zero: with no reference, DecRef goes to -1 and still reports the
    // last one.
    const Case cases[] = {{1, true, 0}, {0, true, -1}, {3, false, 2}};
    for (const Case& c : cases)
    {
        // The texture is on the stack, so DecRef may only report the last reference; deleting is
        // left to the caller.
        CountingTexture texture("t", nullptr, nullptr);
        for (int i = 0; i < c.refs; ++i)
            texture.AddRef();
        EXPECT_EQ(texture.DecRef(), c.last) << "count " << c.refs;
        EXPECT_EQ(texture.GetRef(), c.left) << "count " << c.refs;
    }
}

TEST(Texture, AnimatedTextureKeepsOneNamePerFrame)
{
    BindableTexture texture;
    texture.AddFrames(3);
    texture.SetCurFrame(4);
    EXPECT_FALSE(texture.IsBinded());

    // The first name creates slots for all three frames but fills only the current one.
    texture.SetBindID(77);
    EXPECT_EQ(texture.FrameSlots(), 3);
    EXPECT_EQ(texture.GetBindID(), 77u);
    EXPECT_TRUE(texture.IsBinded());

    // Frame 4 of 3 is slot 1: frame 1 sees the name, frames 0 and 2 do not.
    texture.SetCurFrame(1);
    EXPECT_EQ(texture.GetBindID(), 77u);
    texture.SetCurFrame(0);
    EXPECT_EQ(texture.GetBindID(), 0u);
    EXPECT_FALSE(texture.IsBinded());
    texture.SetCurFrame(2);
    EXPECT_EQ(texture.GetBindID(), 0u);

    // A negative frame still lands on a slot.
    texture.SetCurFrame(-2);
    EXPECT_EQ(texture.GetBindID(), 77u);
}

TEST(Texture, SingleFrameTextureUsesItsOwnName)
{
    BindableTexture texture;
    EXPECT_FALSE(texture.IsLoaded());
    texture.SetBindID(77);
    // Without several frames no slots are made, and the name is kept in the texture itself.
    EXPECT_EQ(texture.FrameSlots(), 0);
    EXPECT_EQ(texture.GetBindID(), 77u);
    EXPECT_TRUE(texture.IsBinded());
    EXPECT_TRUE(texture.IsLoaded());
}

TEST(Texture, ValidityNeedsANameAndTheRightLoadState)
{
    struct Case
    {
        unsigned bindId;
        unsigned char state;
        bool gpuValid;
        bool loadedAndSafe;
    };
    // Name 0 fails both checks whatever the state. With a name, state 7 counts as valid on the GPU
    // but not as loaded and safe, states 4 and 0 the other way round, and state 2 as neither.
    const Case cases[] = {
        {0, 7, false, false}, {5, 4, false, true}, {5, 7, true, false}, {5, 0, false, true}, {5, 2, false, false},
    };
    for (const Case& c : cases)
    {
        BindableTexture texture;
        texture.SetBindID(c.bindId);
        texture.m_nLoadState = c.state;
        EXPECT_EQ(texture.IsGPUValid(), c.gpuValid) << c.bindId << "/" << int(c.state);
        EXPECT_EQ(texture.IsLoadedAndSafe(), c.loadedAndSafe) << c.bindId << "/" << int(c.state);
    }
}

TEST(Texture, CompressionIsNeededOnlyForUncompressedImages)
{
    BindableTexture texture;
    EXPECT_FALSE(texture.IsNeedGPUCompressed());
    texture.SetCompressedUsed(1);
    texture.SetImageDataDirectly(new EKImageData(4, 4, EKPF_BYTE_BGRA));
    EXPECT_TRUE(texture.IsNeedGPUCompressed());
    // Compression is still switched on, but DXT5 data is compressed already, so the answer changes
    // with the image alone.
    texture.SetImageDataDirectly(new EKImageData(4, 4, EKPF_DXT5));
    EXPECT_FALSE(texture.IsNeedGPUCompressed());
}

TEST(Texture, TextureWithoutManagerKeepsItsReferenceOnRemoveSelf)
{
    CountingTexture texture("t", nullptr, nullptr);
    texture.AddRef();
    // There is no manager to give the reference to, so the count stays at 1 and the stack object
    // is not deleted.
    texture.RemoveSelfFromManager();
    EXPECT_EQ(texture.GetRef(), 1);
}
