// Where a tiled model stands, from the "metadata.xml" that oblique model sets carry.
#pragma once

#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

// The first file named "metadata.xml" (any case) below folder, depth first with the entries of
// each folder by name; "" when there is none.
EKString FindModelMetadataFile(const EKString& folder);

// Longitude and latitude in degrees of the model below folder: the ENU pair of its metadata, or
// its SRSOrigin projected back from the EPSG SRS (which stays registered and current in
// EKProjManager); (0, 0) without usable metadata.
EKPoint2d ReadModelPosition(const EKString& folder);

} // namespace EKC
