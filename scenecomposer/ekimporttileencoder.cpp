/*
 * Filters the image in place, then encodes it whole or clipped, as the importer's settings decide.
 * The filtering comes first because it can change the pixel format that gets encoded.
 */
#include "ekimporttileencoder.h"

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrasterimporter.h"

namespace EKC {

std::unique_ptr<unsigned char[]> EncodeImportTile(const EKRasterImporter& importer, EKImageData& image,
                                                  const EKRect2d& gridBounds, const EKRect2d& latLonBounds,
                                                  unsigned char* pClipRGBA, unsigned char* pClipRGB,
                                                  const EKString& strExt, unsigned int& nLength)
{
    if (importer.IsUseNoValueFilter())
        image.FilterNoValueAndCheckConvert32To24(importer.GetNoValueBGRA(), float(importer.GetThreshhold()));
    else
        image.CheckConver32To24();
    unsigned char* pOut = nullptr;
    nLength = 0;
    // Clipping is skipped when the region test accepts the tile's longitude/latitude bounds; the
    // clipping itself works with the grid bounds.
    if (importer.GetRestricMode() != 2 || importer.IsBoundsInRestricRegion(latLonBounds))
        EKImgUtility::SaveImageToMemory(&image, pOut, nLength, strExt, 0);
    else
        importer.GetRegionValidImageData(pClipRGBA, pClipRGB, &image, gridBounds, pOut, nLength, strExt, 0);
    if (!pOut)
        nLength = 0;
    // The caller takes ownership, and the buffer is released with delete[].
    return std::unique_ptr<unsigned char[]>(pOut);
}

} // namespace EKC
