// EKDataProcessUtility: reprojection of vector and raster files through GDAL.
#pragma once

#include "ekstring.h"

namespace EKC {

// Writes a reprojected copy of a file. The output format follows out's extension; it is
// written into a temporary sub-folder beside out and every produced file is renamed into place
// only on success, so a failed or cancelled run leaves no output file.
class EKDataProcessUtility
{
public:
    // GDAL's progress: fraction 0..1, message, user pointer; answering 0 cancels.
    typedef int (*ProgressFunc)(double dFraction, const char* pszMessage, void* pUserData);

    enum Result
    {
        EKRP_OK = 0,
        EKRP_CANNOT_OPEN = 1, // the input cannot be opened
        EKRP_BAD_SRS = 2,     // an SRS cannot be parsed
        EKRP_CANCELLED = 3,
        EKRP_WRITE_FAILED = 4
    };

    static EKDataProcessUtility& Instance();

    // srcWkt "" takes the file's own SRS; either SRS may be any text GDAL reads (WKT, PROJ.4,
    // "EPSG:n"). Both are thread-safe.
    int ReprojectVectorData(const EKString& in, const EKString& out, const EKString& srcWkt, const EKString& dstWkt,
                            ProgressFunc progress, void* user);
    int ReprojectRasterData(const EKString& in, const EKString& out, const EKString& srcWkt, const EKString& dstWkt,
                            ProgressFunc progress, void* user);

private:
    EKDataProcessUtility() = default;
};

} // namespace EKC
