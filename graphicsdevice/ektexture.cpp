/*
 * Tracks a texture's references, GPU names and load state, while uploads are left to derived
 * classes. An animated texture keeps one GPU name per frame and a still one a single name; the
 * current frame held by the embedded image data selects which is read or written. The loaded and
 * valid checks combine those names with the load state.
 */
#include "ektexture.h"

#include <mutex>

#include "ekimagedata.h"
#include "ektexturemanager.h"

namespace EKC {

namespace {

// The slot of frame among count slots; a negative frame still picks a valid one.
int WrapFrame(int frame, int count)
{
    // With 4 slots, frame -1 gives -1, then 3, then 3; frame 5 gives 1. The count must not be 0,
    // which both callers check first.
    return ((frame % count) + count) % count;
}

} // namespace

double EKTexture::m_sCurMemOneFrame = 0.0;
// 8 MiB (8 * 1024 * 1024).
double EKTexture::m_sMaxMemOneFrame = 8388608.0;

EKTexture::EKTexture() = default;

// Stores the manager without registering with it. The count starts at 0, so a first AddRef must
// follow for the matching DecRef to report the last reference.
EKTexture::EKTexture(const EKString& name, EKTextureManager* manager)
    : m_pTextureManager(manager), m_TextureData(name)
{
}

EKTexture::~EKTexture() = default;

// Empty rather than pure, so a derived class must supply only downloadGpuData.
void EKTexture::BindTexture() {}
void EKTexture::DeleteTexture(unsigned char) {}
void EKTexture::LoadTexture(EKImageData*) {}
void EKTexture::LoadTexture(int, unsigned char) {}
void EKTexture::LoadTexture(unsigned char) {}
void EKTexture::LoadAnisotropyTexture(unsigned char) {}
void EKTexture::LoadAnisotropyTexture(EKImageData*) {}
void EKTexture::LoadLevelsDataToGPU(int, unsigned char) {}
void EKTexture::LoadLevelDataToGPU(int, unsigned char) {}
void EKTexture::CheckLoadLevelDatasToGPU(unsigned char) {}
void EKTexture::GenGPUTexture(int, int, enumPixelFormat) {}
void EKTexture::LoadSubTexture(int, int, int, int, enumPixelFormat, unsigned char*, unsigned char) {}

void EKTexture::AddRef()
{
    std::lock_guard<EKMutex> lock(m_Mutex);
    // Load and store are two separate steps; the lock keeps concurrent changes from being lost,
    // which lets the atomic accesses be relaxed.
    m_nRef.store(m_nRef.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool EKTexture::DecRef()
{
    std::lock_guard<EKMutex> lock(m_Mutex);
    const int32_t before = m_nRef.load(std::memory_order_relaxed);
    m_nRef.store(before - 1, std::memory_order_relaxed);
    // Judged by the value before the decrement: 2 gives false, 1 gives true.
    return before < 2;
}

void EKTexture::RemoveSelfFromManager()
{
    if (m_pTextureManager)
        m_pTextureManager->RemoveTexture(this);
}

int EKTexture::CurFrameBindIndex() const
{
    const int n = m_FrameBindIDs.GetSize();
    return n == 0 ? -1 : WrapFrame(m_TextureData.GetCurFrame(), n);
}

unsigned int EKTexture::GetBindID() const
{
    const int index = CurFrameBindIndex();
    return index < 0 ? m_nBindID : m_FrameBindIDs[index];
}

void EKTexture::SetBindID(unsigned int id)
{
    const int frames = m_TextureData.GetFrameCount();
    if (frames <= 0)
    {
        m_nBindID = id;
        return;
    }
    // Grows when frames are added but does not shrink, so existing names keep their slots.
    if (m_FrameBindIDs.GetSize() < frames)
        m_FrameBindIDs.SetSize(frames);
    m_FrameBindIDs[WrapFrame(m_TextureData.GetCurFrame(), frames)] = id;
}

bool EKTexture::IsBinded() const
{
    const int index = CurFrameBindIndex();
    // The single name also counts when the current frame has none.
    return (index >= 0 && m_FrameBindIDs[index] != 0) || m_nBindID != 0;
}

bool EKTexture::IsLoaded() const
{
    return IsBinded() || m_TextureData.IsImageLoaded();
}

bool EKTexture::IsLoadedAndSafe() const
{
    // Read once, so both comparisons see the same value even if a loader thread changes the state
    // in between.
    const unsigned char state = m_nLoadState;
    return IsLoaded() && (state == 0 || state == 4);
}

bool EKTexture::IsGPUValid() const
{
    return IsBinded() && m_nLoadState == 7;
}

bool EKTexture::IsNeedGPUCompressed() const
{
    const EKImageData* image = m_TextureData.GetImageData();
    // Without an image the flag alone decides; data already in DXT form needs no further
    // compression.
    return m_bCompressedUsed && !(image && image->IsCompressedDXTData());
}

} // namespace EKC
