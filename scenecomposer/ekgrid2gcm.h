// EKGrid2GCM: a 10 × 10 textured surface model of a height raster's whole extent.
#pragma once

#include "ekstring.h"

namespace EKC {

// Samples the raster that a raster plug-in of the grid's extension reads on a 10 × 10 lattice
// over its longitude/latitude bounds, projects the lattice with the spherical Mercator and
// saves one textured strip mesh as a gcm file. No state, no progress.
class EKGrid2GCM
{
public:
    EKGrid2GCM() = default;
    virtual ~EKGrid2GCM() = default;

    // False, with nothing written, when no raster plug-in serves the grid's extension, the
    // raster does not open for reading or delivers no heights; otherwise the save's result.
    // The texture path goes into the model as given.
    bool Grid2GCM(const EKString& gridPath, const EKString& texturePath, const EKString& gcmPath);
};

} // namespace EKC
