// EKFrameBufferAttachment: what is attached at one point of a frame buffer.
#pragma once

namespace EKC {

class EKRenderBuffer;
class EKTexture;

// A render buffer or one level of a texture; owns neither.
class EKFrameBufferAttachment
{
public:
    enum TargetType
    {
        RENDER_BUFFER = 0,
        TEXTURE_1D = 1,
        TEXTURE_2D = 2
    };

    EKFrameBufferAttachment() = default;
    explicit EKFrameBufferAttachment(EKRenderBuffer* renderBuffer);
    // A level of a two-dimensional texture.
    EKFrameBufferAttachment(EKTexture* texture, unsigned int level);
    EKFrameBufferAttachment(const EKFrameBufferAttachment& other) = default;
    EKFrameBufferAttachment& operator=(const EKFrameBufferAttachment& other) = default;

    TargetType getTargetType() const { return m_nTargetType; }
    EKRenderBuffer* getRenderBuffer() const { return m_pRenderBuffer; }
    EKTexture* getTexture() const { return m_pTexture; }
    unsigned int getTextureLevel() const { return m_nTextureLevel; }

    // A render buffer with more than 0 samples is attached.
    bool isMultisample() const;

private:
    TargetType m_nTargetType = RENDER_BUFFER;
    EKRenderBuffer* m_pRenderBuffer = nullptr;
    EKTexture* m_pTexture = nullptr;
    unsigned int m_nTextureLevel = 0;
};

} // namespace EKC
