/*
 * Loads, holds and releases the pixels of a texture. The loaders end in AdoptDecoded, which
 * decodes the bytes and passes the picture to Adopt, where its size, format and transparency are
 * recorded. Levels are taken from a DDS or built from the current image, which is a frame whenever
 * frames exist and the single image otherwise. The recorded size and format outlive the pixels, so
 * a texture can still be described after its buffers are freed.
 */
#include "ektexturedata.h"

#include <cstdio>
#include <utility>

#include "ekddsreader.h"
#include "ekfile.h"
#include "ekimgutility.h"
#include "ekrasterfilter.h"

namespace EKC {

std::atomic<bool> EKTextureData::ms_bSupportNoP2Tex(false);

namespace {

// p ends as the largest power of two not above n, and the nearer of p and 2p wins. 80 gives 64 (16
// away against 48), 96 is halfway and gives 128, and 64 stays 64. Values below 1 give 1.
int NearestPowerOfTwo(int n)
{
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return (n - p < 2 * p - n) ? p : 2 * p;
}

} // namespace

EKTextureData::EKTextureData(const EKTextureData& other)
{
    *this = other;
}

EKTextureData& EKTextureData::operator=(const EKTextureData& other)
{
    // Without this check, clearing m_frames below would also empty the list being copied.
    if (this == &other)
        return *this;
    m_strPath = other.m_strPath;
    m_pImage.reset(other.m_pImage ? new EKImageData(*other.m_pImage) : nullptr);
    m_mipmap = other.m_mipmap;
    m_frames.clear();
    for (const auto& frame : other.m_frames)
        m_frames.emplace_back(new EKImageData(*frame));
    m_nCurFrame = other.m_nCurFrame;
    m_nLevelNumToBuild = other.m_nLevelNumToBuild;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_eFormat = other.m_eFormat;
    m_bTransparent = other.m_bTransparent;
    return *this;
}

// Takes ownership of the image. A null image drops the current one but leaves the recorded size,
// format and transparency as they were.
void EKTextureData::Adopt(std::unique_ptr<EKImageData> image)
{
    m_pImage = std::move(image);
    if (!m_pImage)
        return;
    m_nWidth = m_pImage->GetWidth();
    m_nHeight = m_pImage->GetHeight();
    m_eFormat = m_pImage->GetPixelFormat();
    m_bTransparent = m_pImage->CheckHasTransparent();
}

// DDS is recognised by content, whatever ext says. On failure nothing has been changed yet, so the
// previous picture and its levels survive.
bool EKTextureData::AdoptDecoded(const unsigned char* pBytes, unsigned int nLength, const EKString& ext)
{
    if (EKDdsReader::IsDds(pBytes, nLength))
    {
        std::vector<std::unique_ptr<EKImageData>> levels;
        if (!EKDdsReader::Read(pBytes, nLength, levels))
            return false;
        const int n = int(levels.size());
        // The image is a copy because the loop below hands the original to the mip-map, and it
        // must be made before release() empties the pointer.
        Adopt(std::make_unique<EKImageData>(*levels.front()));
        m_mipmap.SetLevelNum(n);
        // A DDS lists its largest level first while level 0 here is the coarsest, so the order is
        // reversed: of 3 levels, number 0 goes to slot 2.
        for (int i = 0; i < n; ++i)
            m_mipmap.SetLevelImageDirectly(n - 1 - i, levels[size_t(i)].release());
        return true;
    }
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(pBytes, nLength, ext));
    if (!image)
        return false;
    if (!ms_bSupportNoP2Tex && !image->IsCompressedDXTData())
    {
        const int w = NearestPowerOfTwo(image->GetWidth()), h = NearestPowerOfTwo(image->GetHeight());
        if (w != image->GetWidth() || h != image->GetHeight())
            image->Scale(w, h, EKRasterFilter::BILINEAR);
    }
    // The old levels belong to the previous picture; if kept, LoadLevelImageData would find them
    // and not build new ones.
    m_mipmap.Release();
    Adopt(std::move(image));
    if (m_nLevelNumToBuild > 1)
        BuildLevelDatas(m_nLevelNumToBuild);
    return true;
}

bool EKTextureData::LoadImageData()
{
    std::vector<unsigned char> bytes;
    if (m_strPath.IsEmpty() || !EKFile::ReadAll(m_strPath, bytes) || bytes.empty())
    {
        EKFile::WriteLogInfo("EKTextureData: cannot read %s", m_strPath.Cstr());
        return false;
    }
    if (!AdoptDecoded(bytes.data(), unsigned(bytes.size()), EKFile::GetExt(m_strPath)))
    {
        EKFile::WriteLogInfo("EKTextureData: cannot decode %s", m_strPath.Cstr());
        return false;
    }
    return true;
}

bool EKTextureData::LoadImageData(const EKString& path)
{
    m_strPath = path;
    return LoadImageData();
}

bool EKTextureData::LoadImageData(const unsigned char* pBytes, unsigned int nLength, const EKString& name)
{
    // A name without a dot is taken as the extension itself, so "photo.png" and "png" choose the
    // same decoder.
    const EKString ext = name.Find('.') >= 0 ? EKFile::GetExt(name) : name;
    return pBytes && nLength > 0 && AdoptDecoded(pBytes, nLength, ext);
}

bool EKTextureData::LoadLevelImageData(int nLevel)
{
    if (!m_mipmap.GetLevelImage(nLevel))
    {
        if (!(m_pImage && m_pImage->HasPixels()) && !LoadImageData())
            return false;
        // The load above may already have supplied enough levels, from a DDS or a build count
        // above 1.
        if (m_mipmap.GetLevelNum() <= nLevel)
            BuildLevelDatas();
    }
    const EKImageData* pLevel = m_mipmap.GetLevelImage(nLevel);
    return pLevel && pLevel->HasPixels();
}

int EKTextureData::BuildLevelDatas()
{
    // 100 acts as no limit, since halving an int-sized side reaches 1 in about 30 steps.
    return BuildLevelDatas(m_nLevelNumToBuild > 0 ? m_nLevelNumToBuild : 100);
}

int EKTextureData::BuildLevelDatas(int nLevels)
{
    const EKImageData* pImage = GetImageData();
    if (!pImage || !pImage->HasPixels())
        return m_mipmap.GetLevelNum();
    return m_mipmap.BuildFromImage(*pImage, nLevels);
}

void EKTextureData::ConvertBGRToRGB()
{
    auto convert = [](EKImageData* pImage) {
        if (!pImage)
            return;
        enumPixelFormat eTarget;
        switch (pImage->GetPixelFormat())
        {
        case EKPF_BYTE_BGR: eTarget = EKPF_BYTE_RGB; break;
        case EKPF_BYTE_BGRA: eTarget = EKPF_BYTE_RGBA; break;
        case EKPF_B8G8R8: eTarget = EKPF_R8G8B8; break;
        case EKPF_B8G8R8A8: eTarget = EKPF_R8G8B8A8; break;
        // Other formats are left alone, which also makes a second call harmless: converted images
        // no longer match a case.
        default: return;
        }
        const int nPixel = pImage->GetPixelSize();
        if (unsigned char* pData = pImage->GetData())
        {
            for (int y = 0; y < pImage->GetHeight(); ++y)
            {
                // Each row starts from its byte length rather than width times pixel size, so
                // padding at row ends is skipped.
                unsigned char* p = pData + size_t(y) * pImage->GetWidthBytes();
                for (int x = 0; x < pImage->GetWidth(); ++x, p += nPixel)
                    std::swap(p[0], p[2]);
            }
        }
        // The format changes even when the pixels have been released, keeping images and levels
        // consistent.
        pImage->SetPixelFormat(eTarget);
    };
    convert(m_pImage.get());
    for (auto& frame : m_frames)
        convert(frame.get());
    for (int i = 0; i < m_mipmap.GetLevelNum(); ++i)
        convert(m_mipmap.GetLevelImage(i));
    if (const EKImageData* pCurrent = GetImageData())
        m_eFormat = pCurrent->GetPixelFormat();
}

// Levels and frames are not touched, so while frames exist GetImageData still answers a frame.
void EKTextureData::SetImageDataCopy(const EKImageData* pImage)
{
    Adopt(pImage ? std::make_unique<EKImageData>(*pImage) : nullptr);
}

// pImage must come from new and have no other owner; the pointer GetImageData returns is already
// owned here.
void EKTextureData::SetImageDataDirectly(EKImageData* pImage)
{
    Adopt(std::unique_ptr<EKImageData>(pImage));
}

void EKTextureData::SetImageDataDirectly(int nWidth, int nHeight, enumPixelFormat eFormat, unsigned char* pData)
{
    auto image = std::make_unique<EKImageData>();
    image->SetDataDirectly(pData, nWidth, nHeight, eFormat, true);
    image->m_bHasData = pData ? 1 : 0;
    Adopt(std::move(image));
}

void EKTextureData::AddFrameDirectly(EKImageData* pImage)
{
    if (!pImage)
        return;
    m_frames.emplace_back(pImage);
    if (m_frames.size() == 1 && !m_pImage)
    {
        m_nWidth = pImage->GetWidth();
        m_nHeight = pImage->GetHeight();
        m_eFormat = pImage->GetPixelFormat();
    }
    // One transparent frame is enough to mark the whole picture transparent.
    m_bTransparent = m_bTransparent || pImage->CheckHasTransparent();
}

int EKTextureData::GetWidthBytes() const
{
    if (const EKImageData* pImage = GetImageData())
        return pImage->GetWidthBytes();
    return EKImageData(m_nWidth, m_nHeight, m_eFormat).GetWidthBytes();
}

EKImageData* EKTextureData::GetImageData() const
{
    if (!m_frames.empty())
    {
        const int n = int(m_frames.size());
        // % keeps the sign in C++, so n is added before a second %: with 4 frames, -1 gives 3 and
        // 5 gives 1.
        return m_frames[size_t(((m_nCurFrame % n) + n) % n)].get();
    }
    return m_pImage.get();
}

bool EKTextureData::IsImageLoaded() const
{
    const EKImageData* pImage = GetImageData();
    return (pImage && pImage->HasPixels()) || m_mipmap.GetCurValidLevelNum() > 0;
}

bool EKTextureData::IsImageLoadedAndValid() const
{
    const EKImageData* pImage = GetImageData();
    return pImage && pImage->HasPixels() && pImage->GetWidth() > 0 && pImage->GetHeight() > 0 &&
           pImage->GetSize() > 0;
}

// The path and the level count to build stay, so LoadImageData() can load the picture again.
void EKTextureData::Release()
{
    m_pImage.reset();
    m_mipmap.Release();
    m_frames.clear();
    m_nCurFrame = 0;
    m_bTransparent = false;
}

// The image objects stay alive, so pointers from GetImageData remain valid, unlike after Release.
void EKTextureData::ReleaseImageBuffer()
{
    if (m_pImage)
        m_pImage->ReleaseBuffer();
    for (auto& frame : m_frames)
        frame->ReleaseBuffer();
    m_mipmap.ReleaseBuffers();
}

} // namespace EKC
