/*
 * Implements doubles that let tests inspect GPU traffic without a GPU. DeviceDouble owns the
 * manager that makes the recording textures. On such a texture GenGPUTexture has to come first,
 * because it fixes the page size and pixel width that LoadSubTexture and PixelAt check against.
 */
#include "coredoubles.h"

#include <algorithm>
#include <cstring>

#include "ekfontmanager.h"
#include "ektexturecreatormanager.h"

namespace GDTest {

namespace {

int PixelBytes(EKC::enumPixelFormat format)
{
    switch (format)
    {
    case EKC::EKPF_L8:
    case EKC::EKPF_A8:
        return 1;
    case EKC::EKPF_L8A8:
        return 2;
    case EKC::EKPF_R8G8B8:
    case EKC::EKPF_B8G8R8:
        return 3;
    default:
        return 4;
    }
}

} // namespace

RecordingTexture::RecordingTexture(const EKC::EKString& name, EKC::EKTextureManager* manager, TextureDeaths* deaths)
    : CountingTexture(name, manager, deaths)
{
}

void RecordingTexture::GenGPUTexture(int width, int height, EKC::enumPixelFormat format)
{
    m_GenCalls.push_back({width, height, format});
    m_nPixelBytes = PixelBytes(format);
    // Starts a zeroed page and drops earlier pixels. Negative sides count as 0, and the product is
    // formed in size_t to avoid int overflow.
    m_Page.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * size_t(m_nPixelBytes), 0);
}

void RecordingTexture::LoadSubTexture(int x, int y, int width, int height, EKC::enumPixelFormat format,
                                      unsigned char* data, unsigned char aligned)
{
    m_Uploads.push_back({x, y, width, height, format, aligned});
    // The call is already logged, so a test sees it even when nothing is copied.
    if (m_GenCalls.empty() || !data)
        return;
    const GpuStorage& storage = m_GenCalls.back();
    // Only pixel sizes are compared, so R8G8B8 bytes enter a B8G8R8 page unconverted. A size
    // mismatch also raises the out-of-page count.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > storage.width || y + height > storage.height ||
        PixelBytes(format) != m_nPixelBytes)
    {
        ++m_nOutOfPage;
        return;
    }
    // Source rows are read without padding, whatever aligned says: three 3-byte pixels take 9
    // bytes.
    const size_t rowBytes = size_t(width) * size_t(m_nPixelBytes);
    for (int r = 0; r < height; ++r)
    {
        // With a page 8 pixels wide and 4 bytes each, the pixel at (2, 1) starts at (1 * 8 + 2) *
        // 4 = 40.
        unsigned char* target = m_Page.data() + (size_t(y + r) * size_t(storage.width) + size_t(x)) * m_nPixelBytes;
        std::memcpy(target, data + size_t(r) * rowBytes, rowBytes);
    }
}

const unsigned char* RecordingTexture::PixelAt(int x, int y) const
{
    if (m_GenCalls.empty())
        return nullptr;
    const GpuStorage& storage = m_GenCalls.back();
    if (x < 0 || y < 0 || x >= storage.width || y >= storage.height)
        return nullptr;
    return m_Page.data() + (size_t(y) * size_t(storage.width) + size_t(x)) * m_nPixelBytes;
}

EKC::EKTexture* RecordingTextureManager::CreateTexture(const EKC::EKString& name)
{
    ++m_nCreated;
    return new RecordingTexture(name, this, m_pDeaths);
}

DeviceDouble::DeviceDouble(TextureDeaths* deaths)
{
    m_pTextureManager = new RecordingTextureManager(deaths);
    m_pFontManager = new EKC::EKFontManager();
    m_pFontManager->SetGraphicsDevice(this);
}

void DeviceDouble::InstallTextureCreator(EKC::EKTextureCreator* creator)
{
    // The old creator is unregistered before its deletion, so the process-wide holder never points
    // at a dead one. Passing null then registers nothing, as SetCreator ignores it.
    EKC::EKTextureCreatorManager::ResetCreator(m_pTextureCreator);
    delete m_pTextureCreator;
    m_pTextureCreator = creator;
    EKC::EKTextureCreatorManager::Instance()->SetCreator(creator);
}

RecordingTextureManager* DeviceDouble::GetRecordingManager() const
{
    return static_cast<RecordingTextureManager*>(m_pTextureManager);
}

void DeviceDouble::DeleteVBO(uint32_t buffer)
{
    m_Deletions.push_back("DeleteVBO " + std::to_string(buffer));
}

void DeviceDouble::DeleteList(int list)
{
    m_Deletions.push_back("DeleteList " + std::to_string(list));
}

} // namespace GDTest
