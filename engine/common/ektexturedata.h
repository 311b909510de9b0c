// EKTextureData: the picture side of a texture (image, mip-map levels, frames, name).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ekmipmapimagedata.h"
#include "ekstring.h"

namespace EKC {

// What a texture holds on the CPU: its name (a file path or a generated name), the current
// image, the mip-map levels and the frames of an animated picture. Width, height and format stay
// known after the pixels are released.
class EKTextureData
{
public:
    // Set once the device may use sizes that are not powers of two; until then loaded pictures
    // are scaled to the nearest powers of two (halfway sizes go up).
    static std::atomic<bool> ms_bSupportNoP2Tex;

    EKTextureData() = default;
    explicit EKTextureData(const EKString& path) : m_strPath(path) {}
    EKTextureData(const EKTextureData& other);
    EKTextureData& operator=(const EKTextureData& other);

    const EKString& GetFilePath() const { return m_strPath; }
    void SetFilePath(const EKString& path) { m_strPath = path; }

    // Loads the picture named by the path (a DDS gives its levels too); with levels to build
    // above 1 the mip-map levels are built as well.
    bool LoadImageData();
    bool LoadImageData(const EKString& path);
    // The same from encoded bytes; name is a file name or an extension ("" = from the content).
    bool LoadImageData(const unsigned char* pBytes, unsigned int nLength, const EKString& name);
    // Makes sure level nLevel (0 coarsest) exists, loading the picture and building the levels
    // when needed; true when that level then has pixels.
    bool LoadLevelImageData(int nLevel);
    // Builds the levels from the current image: GetLevelNumToBuild() of them (the full chain
    // when that is not above 0), or at most nLevels. Answers the number of levels.
    int BuildLevelDatas();
    int BuildLevelDatas(int nLevels);
    // Swaps the first and third byte of every pixel: 20 → 19, 21 → 22, 11 → 12, 13 → 14.
    void ConvertBGRToRGB();

    // The current image becomes a copy of pImage.
    void SetImageDataCopy(const EKImageData* pImage);
    // The current image becomes pImage (taken over, no copy).
    void SetImageDataDirectly(EKImageData* pImage);
    // The current image takes over the pixels (new[]) without copying them.
    void SetImageDataDirectly(int nWidth, int nHeight, enumPixelFormat eFormat, unsigned char* pData);
    // Appends a frame of an animated picture (taken over).
    void AddFrameDirectly(EKImageData* pImage);

    void SetLevelNumToBuild(int nLevels) { m_nLevelNumToBuild = nLevels; }
    int GetLevelNumToBuild() const { return m_nLevelNumToBuild; }
    int GetLevelNum() const { return m_mipmap.GetLevelNum(); }
    int GetCurValidLevelNum() const { return m_mipmap.GetCurValidLevelNum(); }
    EKMipmapImageData& GetMipmapData() { return m_mipmap; }
    const EKMipmapImageData& GetMipmapData() const { return m_mipmap; }

    void SetCurFrame(int nFrame) { m_nCurFrame = nFrame; }
    int GetCurFrame() const { return m_nCurFrame; }
    int GetFrameCount() const { return int(m_frames.size()); }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    enumPixelFormat GetPixelFormat() const { return m_eFormat; }
    // Describe storage without pixels (a render target).
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    void SetHeight(int nHeight) { m_nHeight = nHeight; }
    void SetPixelFormat(enumPixelFormat eFormat) { m_eFormat = eFormat; }
    // Row length of the current image (or of an image of the recorded size and format).
    int GetWidthBytes() const;

    // The current image: frame (current frame modulo the frame count) of an animated picture,
    // else the single image; may be null.
    EKImageData* GetImageData() const;
    // The current image or a level has pixels.
    bool IsImageLoaded() const;
    // The current image has pixels, a size and a known format.
    bool IsImageLoadedAndValid() const;
    // The picture has pixels that are not fully opaque.
    bool IsTransparent() const { return m_bTransparent; }

    // Frees every image, level and frame; the name and the recorded size and format stay.
    void Release();
    // Frees the pixels only (after an upload); the images keep their size and format.
    void ReleaseImageBuffer();

private:
    void Adopt(std::unique_ptr<EKImageData> image);
    bool AdoptDecoded(const unsigned char* pBytes, unsigned int nLength, const EKString& ext);

    EKString m_strPath;
    std::unique_ptr<EKImageData> m_pImage;
    EKMipmapImageData m_mipmap;
    std::vector<std::unique_ptr<EKImageData>> m_frames;
    int m_nCurFrame = 0;
    int m_nLevelNumToBuild = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    enumPixelFormat m_eFormat = EKPF_UNKNOWN;
    bool m_bTransparent = false;
};

} // namespace EKC
