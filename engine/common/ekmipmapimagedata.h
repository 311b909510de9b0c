// EKMipmapImageData: the mip-map levels of a texture's picture, coarsest first.
#pragma once

#include <memory>
#include <vector>

#include "ekimagedata.h"

namespace EKC {

// Levels indexed 0 (coarsest) to GetLevelNum() - 1 (full size), each with a load status:
// 0 not there, 4 pixels loaded, 7 uploaded to the GPU.
class EKMipmapImageData
{
public:
    enum LoadStatus
    {
        STATUS_NONE = 0,
        STATUS_LOADED = 4,
        STATUS_ON_GPU = 7
    };

    EKMipmapImageData() = default;
    EKMipmapImageData(const EKMipmapImageData& other);
    EKMipmapImageData& operator=(const EKMipmapImageData& other);

    int GetLevelNum() const { return int(m_levels.size()); }
    // Makes nLevels empty slots (status 0), dropping what was held.
    void SetLevelNum(int nLevels);
    // The level's image or null.
    EKImageData* GetLevelImage(int nLevel) const;
    // Takes the image over as level nLevel (status 4 when it has pixels).
    void SetLevelImageDirectly(int nLevel, EKImageData* pImage);
    int GetLevelLoadStatus(int nLevel) const;
    void SetLevelLoadStatus(int nLevel, int nStatus);

    // Levels loaded or uploaded, counted from the coarsest up to the first gap.
    int GetCurValidLevelNum() const;

    // Levels handed to the GPU so far.
    int GetGPULoadedNum() const { return m_nGPULoadedNum; }
    void SetGPULoadedNum(int nNum) { m_nGPULoadedNum = nNum; }
    void AddGPULoadedNum(int nNum = 1) { m_nGPULoadedNum += nNum; }

    // Builds up to nMaxLevels levels from a full-size image by halving (box filter), the last
    // level a copy of the image. Only byte formats of 1 to 4 channels can be halved; others give
    // a single level. Answers the number of levels.
    int BuildFromImage(const EKImageData& image, int nMaxLevels);

    // Frees the pixels of every level and keeps the slots; levels not on the GPU go back to 0.
    void ReleaseBuffers();
    // Drops every level.
    void Release();

private:
    std::vector<std::unique_ptr<EKImageData>> m_levels;
    std::vector<int> m_status;
    int m_nGPULoadedNum = 0;
};

} // namespace EKC
