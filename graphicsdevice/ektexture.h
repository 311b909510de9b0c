// EKTexture: a texture as the device interface sees it, independent of the graphics API.
#pragma once

#include <atomic>
#include <cstdint>

#include "ekarray.h"
#include "ekmutex.h"
#include "ekpixelformat.h"
#include "ekstring.h"
#include "ektexturedata.h"

namespace EKC {

class EKImageData;
class EKTextureManager;

// Image data, GPU names, a reference count and upload settings of one texture. The image side
// is the embedded EKTextureData; the API forms implement the upload operations.
class EKTexture
{
public:
    // Bytes uploaded to the GPU since the current frame began, and the per-frame budget the
    // renderer compares it with.
    static double m_sCurMemOneFrame;
    static double m_sMaxMemOneFrame;

    EKTexture();
    EKTexture(const EKString& name, EKTextureManager* manager);
    virtual ~EKTexture();

    EKTexture(const EKTexture&) = delete;
    EKTexture& operator=(const EKTexture&) = delete;

    virtual void BindTexture();
    virtual void DeleteTexture(unsigned char releaseImage);
    virtual void LoadTexture(EKImageData* image);
    virtual void LoadTexture(int levels, unsigned char releaseImage);
    virtual void LoadTexture(unsigned char releaseImage);
    virtual void LoadAnisotropyTexture(unsigned char releaseImage);
    virtual void LoadAnisotropyTexture(EKImageData* image);
    virtual void LoadLevelsDataToGPU(int topLevel, unsigned char releaseImage);
    virtual void LoadLevelDataToGPU(int level, unsigned char releaseImage);
    virtual void CheckLoadLevelDatasToGPU(unsigned char releaseImage);
    virtual void GenGPUTexture(int width, int height, enumPixelFormat format);
    virtual void LoadSubTexture(int x, int y, int width, int height, enumPixelFormat format,
                                unsigned char* data, unsigned char aligned);
    virtual bool downloadGpuData(EKImageData& image) const = 0;

    void AddRef();
    // True when the reference given back was the last one.
    bool DecRef();
    int GetRef() const { return m_nRef.load(std::memory_order_relaxed); }
    // Gives one reference back to the manager; a texture without a manager is left alone.
    void RemoveSelfFromManager();

    // The GPU name of the current frame of an animated texture, else the single name.
    unsigned int GetBindID() const;
    void SetBindID(unsigned int id);

    bool IsBinded() const;
    bool IsLoaded() const;
    bool IsLoadedAndSafe() const;
    bool IsGPUValid() const;
    bool IsNeedGPUCompressed() const;

    void SetTextureRepeatMode(unsigned char repeat) { m_bRepeatMode = repeat; }
    unsigned char IsTextureRepeatMode() const { return m_bRepeatMode; }
    void SetAnisotropyUsed(unsigned char used) { m_bAnisotropyUsed = used; }
    unsigned char IsAnisotropyUsed() const { return m_bAnisotropyUsed; }
    void SetAnisotropy(float anisotropy) { m_fAnisotropy = anisotropy; }
    float GetAnisotropy() const { return m_fAnisotropy; }
    void SetMipMapUsed(unsigned char used) { m_bMipMapUsed = used; }
    unsigned char IsMipMapUsed() const { return m_bMipMapUsed; }
    void SetCompressedUsed(unsigned char used) { m_bCompressedUsed = used; }
    unsigned char IsCompressedUsed() const { return m_bCompressedUsed; }
    void SetTextureManager(EKTextureManager* manager) { m_pTextureManager = manager; }
    EKTextureManager* GetTextureManager() const { return m_pTextureManager; }
    EKTextureData& GetTextureData() { return m_TextureData; }
    const EKTextureData& GetTextureData() const { return m_TextureData; }
    const EKString& GetFilePath() const { return m_TextureData.GetFilePath(); }

    bool LoadImageData() { return m_TextureData.LoadImageData(); }
    bool LoadImageData(const EKString& path) { return m_TextureData.LoadImageData(path); }
    bool LoadImageData(unsigned char* bytes, unsigned int length, const EKString& name)
    {
        return m_TextureData.LoadImageData(bytes, length, name);
    }
    bool LoadLevelImageData(int level) { return m_TextureData.LoadLevelImageData(level); }
    int BuildLevelDatas() { return m_TextureData.BuildLevelDatas(); }
    int BuildLevelDatas(int levels) { return m_TextureData.BuildLevelDatas(levels); }
    void ConvertBGRToRGB() { m_TextureData.ConvertBGRToRGB(); }
    void SetImageDataCopy(const EKImageData* image) { m_TextureData.SetImageDataCopy(image); }
    void SetImageDataDirectly(EKImageData* image) { m_TextureData.SetImageDataDirectly(image); }
    void SetImageDataDirectly(int width, int height, enumPixelFormat format, unsigned char* data)
    {
        m_TextureData.SetImageDataDirectly(width, height, format, data);
    }
    void SetLevelNumToBuild(int levels) { m_TextureData.SetLevelNumToBuild(levels); }
    int GetLevelNumToBuild() const { return m_TextureData.GetLevelNumToBuild(); }
    int GetLevelNum() const { return m_TextureData.GetLevelNum(); }
    int GetCurValidLevelNum() const { return m_TextureData.GetCurValidLevelNum(); }
    void SetCurFrame(int frame) { m_TextureData.SetCurFrame(frame); }
    int GetCurFrame() const { return m_TextureData.GetCurFrame(); }
    int GetFrameCount() const { return m_TextureData.GetFrameCount(); }
    int GetWidth() const { return m_TextureData.GetWidth(); }
    int GetHeight() const { return m_TextureData.GetHeight(); }
    enumPixelFormat GetPixelFormat() const { return m_TextureData.GetPixelFormat(); }
    EKImageData* GetImageData() const { return m_TextureData.GetImageData(); }
    bool IsImageLoaded() const { return m_TextureData.IsImageLoaded(); }
    bool IsImageLoadedAndValid() const { return m_TextureData.IsImageLoadedAndValid(); }
    bool IsTransparent() const { return m_TextureData.IsTransparent(); }

    // 4 = image loaded synchronously by the manager, 7 = GPU copy valid; the engine's loader
    // threads write other values, hence atomic.
    std::atomic<unsigned char> m_nLoadState{0};
    float m_fExtraFactor = 1.0f;

protected:
    uint32_t m_nBindID = 0;
    EKArray<uint32_t> m_FrameBindIDs;
    // Changed only under m_Mutex; atomic so GetRef may read it without the lock.
    std::atomic<int32_t> m_nRef{0};
    EKMutex m_Mutex;
    unsigned char m_bRepeatMode = 0;
    unsigned char m_bAnisotropyUsed = 0;
    float m_fAnisotropy = 1.0f;
    unsigned char m_bMipMapUsed = 0;
    unsigned char m_bCompressedUsed = 0;
    EKTextureManager* m_pTextureManager = nullptr;
    EKTextureData m_TextureData;
    uint32_t m_nGPUBytes = 0;

private:
    // Index of the current frame's name in m_FrameBindIDs, or -1 when there are none.
    int CurFrameBindIndex() const;
};

} // namespace EKC
