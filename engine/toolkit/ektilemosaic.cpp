/*
 * Decodes tile images and reads blended colours out of them. AddTile brings each image to four
 * bytes per pixel, which Sample relies on when it steps along a row. Sample uses the first stored
 * tile that holds the point, so on a shared edge the tile added earlier wins.
 */
#include "ektilemosaic.h"

#include <algorithm>
#include <cmath>

#include "ekimgutility.h"
#include "ekrawdata.h"

namespace EKC {

bool EKTileMosaic::AddTile(const EKRawData& bytes, const EKRect2d& bounds)
{
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(bytes.GetData(), bytes.GetSize(), EKString()));
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    if (image->GetPixelFormat() != EKPF_BYTE_BGRA)
    {
        if (image->GetPixelFormat() != EKPF_BYTE_BGR)
            return false;
        // BGR is widened with alpha 255, so it comes out opaque. Each image has its own row
        // stride, hence the separate row starts.
        auto bgra = std::make_unique<EKImageData>();
        if (!bgra->CreateData(image->GetWidth(), image->GetHeight(), EKPF_BYTE_BGRA))
            return false;
        for (int row = 0; row < image->GetHeight(); ++row)
        {
            const unsigned char* pIn = image->GetData() + size_t(row) * image->GetWidthBytes();
            unsigned char* pOut = bgra->GetData() + size_t(row) * bgra->GetWidthBytes();
            for (int col = 0; col < image->GetWidth(); ++col, pIn += 3, pOut += 4)
            {
                pOut[0] = pIn[0];
                pOut[1] = pIn[1];
                pOut[2] = pIn[2];
                pOut[3] = 255;
            }
        }
        image = std::move(bgra);
    }
    m_tiles.push_back(Tile{bounds, std::move(image)});
    return true;
}

// Writes nothing for a point in no tile, so pBGRA must be zeroed beforehand, as Render does.
void EKTileMosaic::Sample(double x, double y, unsigned char* pBGRA) const
{
    for (const Tile& tile : m_tiles)
    {
        const EKRect2d& b = tile.bounds;
        if (x < b.left || x > b.right || y < b.bottom || y > b.top)
            continue;
        const EKImageData& image = *tile.image;
        const int w = image.GetWidth(), h = image.GetHeight();
        // Pixel centres sit half a pixel inside the bounds; rows count from the south.
        const double fx = std::clamp((x - b.left) / b.Width() * w - 0.5, 0.0, w - 1.0);
        const double fy = std::clamp((y - b.bottom) / b.Height() * h - 0.5, 0.0, h - 1.0);
        // With w 256, the middle of the tile gives fx 127.5, so pixels 127 and 128 count half
        // each.
        const int x0 = (int)fx, y0 = (int)fy;
        // At the last pixel the neighbour is that pixel itself, which keeps the read inside the
        // image.
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const double tx = fx - x0, ty = fy - y0;
        const unsigned char* r0 = image.GetData() + size_t(y0) * image.GetWidthBytes();
        const unsigned char* r1 = image.GetData() + size_t(y1) * image.GetWidthBytes();
        for (int k = 0; k < 4; ++k)
        {
            const double v = (r0[4 * x0 + k] * (1 - tx) + r0[4 * x1 + k] * tx) * (1 - ty) +
                             (r1[4 * x0 + k] * (1 - tx) + r1[4 * x1 + k] * tx) * ty;
            pBGRA[k] = (unsigned char)std::lround(v);
        }
        return;
    }
}

} // namespace EKC
