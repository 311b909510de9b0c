// EKQuadTileComposer: four child image tiles put together into the composite of their parent.
#pragma once

#include <memory>

#include "ekimagedata.h"
#include "ekpixelformat.h"

namespace EKC {

// Puts child (row 0 south, 1 north; column 0 west, 1 east) into its quadrant of a 2T × 2T
// composite of 3 or 4 bytes a pixel (a 3-byte child in a 4-byte composite gets alpha 255); rows
// of images and composites run from the south.
void CopyQuadrant(EKImageData& composite, const EKImageData& child, int nQuadRow, int nQuadCol, int nTile);

// Holds the 2T × 2T composites of one coarser-level pass: A in the tiles' pixel format and, for
// 3-byte tiles, B with alpha, used when a child is missing or has 4 bytes, so that the missing
// quarter stays transparent. B takes the format of the last 4-byte child it saw.
class EKQuadTileComposer
{
public:
    // False when the composites cannot be made or the format has neither 3 nor 4 bytes.
    bool Init(int nTileSize, enumPixelFormat ePixelFormat);

    // children: south-west, south-east, north-west, north-east, each may be null. Children that
    // are not whole T × T tiles of 3 or 4 bytes are dropped. Null when none is left; else the
    // composite (the composer's) holding them, the children released.
    EKImageData* Compose(std::unique_ptr<EKImageData> (&children)[4]);

private:
    int m_nTileSize = 0;
    int m_nPixelBytes = 0;
    EKImageData m_compositeA;
    EKImageData m_compositeB;
    enumPixelFormat m_eCompositeBFormat = EKPF_BYTE_BGRA;
};

} // namespace EKC
