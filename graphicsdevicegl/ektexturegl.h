// EKTextureGL: a texture uploaded to a GL texture object.
#pragma once

#include "ektexture.h"

namespace EKC {

class EKSupportGL;

// Every upload path from CPU image data, the sub-image update, read-back and deletion. Limits
// come from the support object; a texture without one uses no anisotropy and no size limit.
class EKTextureGL : public EKTexture
{
public:
    EKTextureGL() = default;
    EKTextureGL(const EKString& name, EKSupportGL* support, EKTextureManager* manager);
    ~EKTextureGL() override;

    void BindTexture() override;
    void DeleteTexture(unsigned char releaseImage) override;
    void LoadTexture(EKImageData* image) override;
    void LoadTexture(int maxLevels, unsigned char releaseImage) override;
    void LoadTexture(unsigned char releaseImage) override;
    void LoadAnisotropyTexture(unsigned char releaseImage) override;
    void LoadAnisotropyTexture(EKImageData* image) override;
    void LoadLevelsDataToGPU(int topLevel, unsigned char releaseImage) override;
    void LoadLevelDataToGPU(int level, unsigned char releaseImage) override;
    void CheckLoadLevelDatasToGPU(unsigned char releaseImage) override;
    void GenGPUTexture(int width, int height, enumPixelFormat format) override;
    void LoadSubTexture(int x, int y, int width, int height, enumPixelFormat format, unsigned char* data,
                        unsigned char aligned) override;
    bool downloadGpuData(EKImageData& image) const override;
    virtual void LoadAnisotropyTexture(unsigned char releaseImage, float anisotropy);
    virtual void LoadMipMapTexture(unsigned char releaseImage);

    uint32_t GetGPUBytes() const { return m_nGPUBytes; }
    // Bytes of one DXT level; 0 for any other format.
    static uint32_t CompressedSize(enumPixelFormat format, int width, int height);

private:
    unsigned int NewName() const;
    float MaxAnisotropy() const;
    int MaxTextureSize() const;
    void WrapByMode() const;
    void RequestedAnisotropy() const;
    void MaximumAnisotropy() const;
    // The main upload; capped is the form with a level count.
    void Upload(int maxLevels, unsigned char releaseImage, bool capped);
    // Uploads one image as a GL level; the DXT form only when compressed is allowed. Returns the bytes.
    uint32_t UploadLevel(const EKImageData& image, int glLevel, bool allowCompressed) const;
    // One image as level 0 of the bound texture, without DXT; takes its size, format and bytes.
    void UploadImage(const EKImageData& image);
    // Levels t … 0 of the mip-map data as GL levels 0 … t; the count uploaded.
    int UploadLevelsFromTop(int top, unsigned char releaseImage);

    EKSupportGL* m_pSupportGL = nullptr;
};

} // namespace EKC
