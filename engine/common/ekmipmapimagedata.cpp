/*
 * Keeps the levels of a mip chain in two parallel vectors, one owning the images and one holding
 * their load status. Each method that changes the number of levels changes both, so one index
 * check against GetLevelNum() covers either vector. BuildFromImage makes the chain from full size
 * downwards and then stores it the other way round, through SetLevelNum and SetLevelImageDirectly.
 */
#include "ekmipmapimagedata.h"

#include <algorithm>

#include "ekrasterfilter.h"

namespace EKC {

EKMipmapImageData::EKMipmapImageData(const EKMipmapImageData& other)
{
    *this = other;
}

EKMipmapImageData& EKMipmapImageData::operator=(const EKMipmapImageData& other)
{
    // Without this check the clear below would destroy the levels that are about to be copied.
    if (this == &other)
        return *this;
    m_levels.clear();
    // Each image gets a new object, so no image has two owners; an empty slot stays empty to keep
    // the indexes in step with m_status.
    for (const auto& level : other.m_levels)
        m_levels.emplace_back(level ? new EKImageData(*level) : nullptr);
    m_status = other.m_status;
    m_nGPULoadedNum = other.m_nGPULoadedNum;
    return *this;
}

void EKMipmapImageData::SetLevelNum(int nLevels)
{
    // Resizing alone would keep the old images in the slots that remain.
    m_levels.clear();
    m_levels.resize(size_t(std::max(0, nLevels)));
    m_status.assign(m_levels.size(), STATUS_NONE);
    m_nGPULoadedNum = 0;
}

EKImageData* EKMipmapImageData::GetLevelImage(int nLevel) const
{
    return nLevel >= 0 && nLevel < GetLevelNum() ? m_levels[size_t(nLevel)].get() : nullptr;
}

void EKMipmapImageData::SetLevelImageDirectly(int nLevel, EKImageData* pImage)
{
    if (nLevel < 0 || nLevel >= GetLevelNum())
    {
        // Ownership passes even when the index is refused, so the caller must not use or delete
        // the image after the call.
        delete pImage;
        return;
    }
    m_levels[size_t(nLevel)].reset(pImage);
    // An image without pixels is still stored, so a slot can hold an image while its status is 0.
    m_status[size_t(nLevel)] = pImage && pImage->HasPixels() ? STATUS_LOADED : STATUS_NONE;
}

int EKMipmapImageData::GetLevelLoadStatus(int nLevel) const
{
    return nLevel >= 0 && nLevel < GetLevelNum() ? m_status[size_t(nLevel)] : STATUS_NONE;
}

void EKMipmapImageData::SetLevelLoadStatus(int nLevel, int nStatus)
{
    if (nLevel >= 0 && nLevel < GetLevelNum())
        m_status[size_t(nLevel)] = nStatus;
}

int EKMipmapImageData::GetCurValidLevelNum() const
{
    int n = 0;
    // Statuses 7, 4, 0, 4 give 2: the level behind the gap is not counted.
    while (n < GetLevelNum() && m_status[size_t(n)] != STATUS_NONE)
        ++n;
    return n;
}

int EKMipmapImageData::BuildFromImage(const EKImageData& image, int nMaxLevels)
{
    // The image must not be one of this object's own levels, which are freed here before the copy
    // is made.
    Release();
    if (!image.HasPixels() || nMaxLevels <= 0)
        return 0;
    // Full size first, then halves until 1 × 1 or the limit.
    std::vector<std::unique_ptr<EKImageData>> chain;
    chain.emplace_back(new EKImageData(image));
    while (int(chain.size()) < nMaxLevels)
    {
        const EKImageData& last = *chain.back();
        if (last.GetWidth() <= 1 && last.GetHeight() <= 1)
            break;
        // Each side stops at 1 by itself: 8 × 2 gives 4 × 1, 2 × 1 and 1 × 1, four levels in all.
        EKImageData* pHalf = last.GetScaleImage(std::max(1, last.GetWidth() / 2), std::max(1, last.GetHeight() / 2),
                                                true, EKRasterFilter::BILINEAR);
        if (!pHalf)
            break;
        chain.emplace_back(pHalf);
    }
    SetLevelNum(int(chain.size()));
    // The chain is finest first and the slots coarsest first, so with four levels chain[0] goes to
    // slot 3. The slots must exist by now, or the setter would delete the images.
    for (size_t i = 0; i < chain.size(); ++i)
        SetLevelImageDirectly(int(chain.size() - 1 - i), chain[i].release());
    return GetLevelNum();
}

void EKMipmapImageData::ReleaseBuffers()
{
    for (size_t i = 0; i < m_levels.size(); ++i)
    {
        if (m_levels[i])
            m_levels[i]->ReleaseBuffer();
        // An uploaded level keeps its status without its pixels, so GetCurValidLevelNum still
        // counts it.
        if (m_status[i] != STATUS_ON_GPU)
            m_status[i] = STATUS_NONE;
    }
}

void EKMipmapImageData::Release()
{
    m_levels.clear();
    m_status.clear();
    m_nGPULoadedNum = 0;
}

} // namespace EKC
