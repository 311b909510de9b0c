// EKTileMosaic: decoded tiles placed in one plane, sampled bilinearly into another grid.
#pragma once

#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ekrect.h"

namespace EKC {

class EKRawData;

// Tiles of one coordinate plane (degrees or metres), each with its bounds. Sample answers the
// colour at a point of the plane from the tile holding it; points in no tile are transparent.
class EKTileMosaic
{
public:
    // Decodes the tile's bytes into BGRA; false (nothing added) when they are no image.
    bool AddTile(const EKRawData& bytes, const EKRect2d& bounds);
    bool IsEmpty() const { return m_tiles.empty(); }

    // Bilinear B, G, R, A at (x, y), clamped to the holding tile's pixels.
    void Sample(double x, double y, unsigned char* pBGRA) const;

    // A width × height BGRA image (row 0 at the south) whose pixel centres map into the plane
    // through toPlane(column fraction, row fraction from the south) → (x, y); false when the
    // mapping answers false the pixel stays transparent.
    template <class ToPlane>
    std::unique_ptr<EKImageData> Render(int width, int height, ToPlane toPlane) const
    {
        auto image = std::make_unique<EKImageData>();
        if (!image->CreateData(width, height, EKPF_BYTE_BGRA))
            return nullptr;
        image->ZeroAll();
        for (int row = 0; row < height; ++row)
        {
            unsigned char* pRow = image->GetData() + size_t(row) * image->GetWidthBytes();
            for (int col = 0; col < width; ++col)
            {
                double x = 0.0, y = 0.0;
                if (toPlane((col + 0.5) / width, (row + 0.5) / height, x, y))
                    Sample(x, y, pRow + 4 * col);
            }
        }
        return image;
    }

private:
    struct Tile
    {
        EKRect2d bounds;
        std::unique_ptr<EKImageData> image;
    };
    std::vector<Tile> m_tiles;
};

} // namespace EKC
