// EncodeImportTile: the last step of every image tile the import workers produce.
#pragma once

#include <memory>

#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;
class EKRasterImporter;

// Applies the importer's no-value filter (or drops an alpha that is all opaque) to the image and
// encodes it as strExt: whole, or, in restrict mode 2 for a tile not wholly inside the region,
// only its part inside (with the clip buffers of T·T·4 and padded T·T·3 bytes). Null when
// nothing came out.
std::unique_ptr<unsigned char[]> EncodeImportTile(const EKRasterImporter& importer, EKImageData& image,
                                                  const EKRect2d& gridBounds, const EKRect2d& latLonBounds,
                                                  unsigned char* pClipRGBA, unsigned char* pClipRGB,
                                                  const EKString& strExt, unsigned int& nLength);

} // namespace EKC
