// EKZRPToTif: the finest level of a terrain pyramid as one GeoTIFF elevation grid.
#pragma once

#include "ekstring.h"

namespace EKC {

// Reads through the ".zrp" accessor plug-in and writes through the ".tif" one; tiles of 33 × 33
// samples are laid side by side without overlap.
class EKZRPToTif
{
public:
    void SetSavePath(const EKString& path) { m_strSavePath = path; }
    const EKString& GetSavePath() const { return m_strSavePath; }
    void SetSrcPath(const EKString& path) { m_strSrcPath = path; }
    const EKString& GetSrcPath() const { return m_strSrcPath; }

    // True once the GeoTIFF is in place at the save path. False when a plug-in is missing, the
    // pyramid does not open, the grid is too large, or the file cannot be created or written;
    // then nothing new is left at the save path.
    bool Build();

private:
    EKString m_strSavePath;
    EKString m_strSrcPath;
};

} // namespace EKC
