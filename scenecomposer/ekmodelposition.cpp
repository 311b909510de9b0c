/*
 * Searches a model folder for its metadata file and derives a longitude and latitude from it,
 * either read directly or projected back from a map origin. Every failure ends in (0, 0), so a
 * caller cannot tell it from a model standing there.
 */
#include "ekmodelposition.h"

#include <cmath>

#include "ekfile.h"
#include "ekmodelmetadata.h"
#include "ekprojmanager.h"
#include "ekvec.h"

namespace EKC {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

EKString FindModelMetadataFile(const EKString& folder)
{
    const EKStrings names = EKFile::ListFiles(folder, "*", 0);
    for (EKint i = 0; i < names.GetSize(); ++i)
    {
        // The name as stored: a differently cased file must still open here.
        if (names[i].CompareNoCase("metadata.xml") == 0)
            return folder + "/" + names[i];
        // An entry is searched in full before the next name is looked at, so a/metadata.xml is
        // found before a metadata.xml beside a.
        const EKString found = FindModelMetadataFile(folder + "/" + names[i] + "/");
        if (!found.IsEmpty())
            return found;
    }
    return EKString();
}

EKPoint2d ReadModelPosition(const EKString& folder)
{
    EKPoint2d position(0.0, 0.0);
    const EKString path = FindModelMetadataFile(folder);
    EKModelMetadata metadata;
    if (path.IsEmpty() || !metadata.Read(path))
        return position;
    if (metadata.GetKind() == EKModelMetadata::SRS_ENU)
    {
        if (metadata.HasENUPosition())
            position = EKPoint2d(metadata.GetENULongitude(), metadata.GetENULatitude());
        return position;
    }
    const int projection = metadata.RegisterProjection();
    if (projection == 0)
        return position;
    // Inverse works with the current projection, so this has to come first.
    EKProjManager::Instance()->SetProject(projection);
    const EKVec3d& origin = metadata.GetOrigin();
    const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(EKPoint2d(origin.x, origin.y));
    // The result is in radians: 2.0 becomes about 114.59 degrees. Infinite, NaN or huge values
    // mean the origin did not project.
    if (std::isfinite(lonLat.x) && std::isfinite(lonLat.y) && std::fabs(lonLat.x) < 1e6)
        position = EKPoint2d(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian);
    else
        EKFile::WriteLogInfo("the SRSOrigin of %s cannot be projected", path.Cstr());
    return position;
}

} // namespace EKC
