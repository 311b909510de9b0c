// Render-buffer and frame-buffer descriptions.
#include <gtest/gtest.h>

#include "ekframebuffer.h"
#include "ekrenderbuffer.h"
#include "texturedoubles.h"

using namespace EKC;

namespace {

// An API form that specifies its storage (clearing the dirty flag) when asked for its name.
class SpecifiedRenderBuffer : public EKRenderBuffer
{
public:
    using EKRenderBuffer::EKRenderBuffer;
    unsigned int getObjectID() const override
    {
        // The base class lets a const method change the dirty flag, which is what allows a lookup
        // of the name to set up storage.
        setDirty(0);
        return 1;
    }
    bool Dirty() const { return isDirty() != 0; }
};

// An API form that is set up on bind.
class BoundFrameBuffer : public EKFrameBuffer
{
public:
    void bind() override { setAttachmentDirty(false); }
    void unbind() override {}
    bool Dirty() const { return isAttachmentDirty(); }
};

} // namespace

TEST(RenderBuffer, DefaultsAndSettersMakeItDirty)
{
    SpecifiedRenderBuffer buffer;
    EXPECT_EQ(buffer.getWidth(), 512);
    EXPECT_EQ(buffer.getHeight(), 512);
    EXPECT_EQ(buffer.getFormat(), 39);
    EXPECT_EQ(buffer.getSamples(), 0);
    EXPECT_TRUE(buffer.Dirty());

    // Called only for its side effect: the flag is clear afterwards, so the next setter has to
    // raise it again by itself.
    buffer.getObjectID();
    EXPECT_FALSE(buffer.Dirty());
    buffer.setSize(1024, 768);
    EXPECT_TRUE(buffer.Dirty());
    EXPECT_EQ(buffer.getWidth(), 1024);
    EXPECT_EQ(buffer.getHeight(), 768);

    buffer.getObjectID();
    buffer.setSamples(4);
    EXPECT_TRUE(buffer.Dirty());

    SpecifiedRenderBuffer copy(buffer);
    EXPECT_EQ(copy.getSamples(), 4);
    EXPECT_EQ(copy.getWidth(), 1024);
}

TEST(FrameBuffer, MultisampleFollowsTheLowestPoint)
{
    // Four samples make this the only multisampled attachment. The colour texture alone gives
    // false further down.
    SpecifiedRenderBuffer depth(256, 256, EKPF_DEPTH24, 4);
    GDTest::CountingTexture colour("colour", nullptr, nullptr);

    BoundFrameBuffer both;
    // Colour is attached first, yet the depth buffer decides the result, so the order of the calls
    // does not matter.
    both.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(&colour, 0));
    both.setAttachment(EKFrameBuffer::DEPTH_BUFFER, EKFrameBufferAttachment(&depth));
    EXPECT_TRUE(both.isMultisample());

    BoundFrameBuffer colourOnly;
    EXPECT_FALSE(colourOnly.isMultisample());
    colourOnly.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(&colour, 0));
    EXPECT_FALSE(colourOnly.isMultisample());
    EXPECT_EQ(colourOnly.getAttachment(EKFrameBuffer::COLOR_BUFFER0).getTargetType(),
              EKFrameBufferAttachment::TEXTURE_2D);
}

TEST(FrameBuffer, SettingAPointTwiceKeepsTheSecond)
{
    GDTest::CountingTexture first("first", nullptr, nullptr);
    GDTest::CountingTexture second("second", nullptr, nullptr);
    BoundFrameBuffer buffer;
    buffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(&first, 0));
    // Binding clears the flag, so the check after the second setAttachment shows that replacing a
    // point marks the buffer for set-up again.
    buffer.bind();
    EXPECT_FALSE(buffer.Dirty());
    buffer.setAttachment(EKFrameBuffer::COLOR_BUFFER0, EKFrameBufferAttachment(&second, 2));
    EXPECT_TRUE(buffer.Dirty());

    // One entry means the second attachment took the place of the first, with its own texture and
    // level 2.
    ASSERT_EQ(buffer.getAttachmentMap().size(), 1u);
    const EKFrameBufferAttachment& attachment = buffer.getAttachment(EKFrameBuffer::COLOR_BUFFER0);
    EXPECT_EQ(attachment.getTexture(), &second);
    EXPECT_EQ(attachment.getTextureLevel(), 2u);
}

TEST(FrameBuffer, MissingPointGivesAnEmptyAttachment)
{
    BoundFrameBuffer buffer;
    EXPECT_FALSE(buffer.hasAttachment(EKFrameBuffer::STENCIL_BUFFER));
    // Looking up a missing point must not insert it, which the repeated hasAttachment check
    // confirms. The empty attachment reports RENDER_BUFFER as its type with a null buffer, so the
    // type alone does not show that anything is attached.
    const EKFrameBufferAttachment& none = buffer.getAttachment(EKFrameBuffer::STENCIL_BUFFER);
    EXPECT_EQ(none.getTargetType(), EKFrameBufferAttachment::RENDER_BUFFER);
    EXPECT_EQ(none.getRenderBuffer(), nullptr);
    EXPECT_EQ(none.getTexture(), nullptr);
    EXPECT_FALSE(buffer.hasAttachment(EKFrameBuffer::STENCIL_BUFFER));
}
