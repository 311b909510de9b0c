/*
 * Copies the finest level of a pyramid into a new file, re-encoded where needed, and derives the
 * coarser levels from what has just been written. Build first fixes the region, header and level
 * index, and writes the index out so that a second accessor can open the unfinished output.
 * WriteItems then asks the produce callback for the bytes of each tile. A coarser tile is read
 * through that second accessor, so the finer level has to be on disk before it is made.
 */
#include "ekrasterbuildpyramid.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrasterimporter.h"
#include "ekrasterfilter.h"
#include "ekutility.h"
#include "ekzrpgrid.h"
#include "ekzrpimageaccessor.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

EKRasterBuildPyramid::EKRasterBuildPyramid() = default;

EKRasterBuildPyramid::~EKRasterBuildPyramid() = default;

// Takes log2(720 / (extent × 256)) of the longer side and cuts it to a whole level. An extent of
// 0.01 degrees gives 720 / 2.56 = 281.25, whose log2 is about 8.1, so level 8; an extent of 360
// gives -7, which is raised to 1.
int EKRasterBuildPyramid::CalcBeginLevel() const
{
    double west, south, east, north;
    m_header.GetBounds(west, south, east, north);
    const double dExtent = std::max(east - west, north - south);
    const double dLevel = std::log(720.0 / (dExtent * 256.0)) / std::log(2.0);
    // A zero extent gives infinity: the finest level any header may name.
    const int nLevel = std::isfinite(dLevel) ? int(std::trunc(std::min(dLevel, 30.0))) : 30;
    return nLevel <= 0 ? 1 : nLevel;
}

bool EKRasterBuildPyramid::Build()
{
    m_bUseRestrictedRegion = true;
    EKZRPImageAccessor src;
    src.SetDataPath(m_strSrcPath);
    if (!src.IsOpened() || src.GetZRPHeader().GetTileFileType() == EKTFT_ZBZ)
        return false;
    const EKZRPHeader& srcHeader = src.GetZRPHeader();
    m_header = srcHeader;
    // Works on a copy, because IntersectRect cuts the rectangle in place and the region set by the
    // caller must survive for the next Build.
    m_region = m_restrictedRegion;
    if (m_region.IsEmpty())
        m_region = srcHeader.GetBounds();
    else if (!m_region.IntersectRect(srcHeader.GetBounds()))
        return false;
    // The bounds go in before the begin level, since CalcBeginLevel reads them from this header,
    // and both go in before LevelRecords derives the index from it.
    m_header.SetBounds(m_region);
    m_header.SetBeginLevel(CalcBeginLevel());
    m_header.SetTileFileType(EKTFT_ZMQ);
    const uint64_t nTotal = EKZRPGrid::LevelRecords(m_header, m_levelIndexInfo);

    EKZRPLayoutWriter writer;
    if (!writer.Open(m_strSavePath, m_header) || !writer.WriteIndex(nTotal) || !writer.Flush())
        return false;
    const EKString strExt = "." + EKUtility::GetExtFromTileFileType(m_header.GetTileFileType());
    const EKString strSrcExt = "." + EKUtility::GetExtFromTileFileType(srcHeader.GetTileFileType());

    // The output as written so far: coarser tiles are sampled from the level just finished.
    EKZRPImageAccessor dest;
    dest.SetDataPath(writer.GetTempPath());
    for (EKImageAccessor* pAccessor : {static_cast<EKImageAccessor*>(&src), static_cast<EKImageAccessor*>(&dest)})
    {
        pAccessor->SetUseRestrictedRegion(m_bUseRestrictedRegion);
        pAccessor->SetRestrictedRegion(m_region);
    }
    // The importer's region clipping: pixels outside the region become transparent.
    EKRasterImporter clipper;
    clipper.GetHeader().SetTileFileType(m_header.GetTileFileType());
    clipper.GetHeader().SetGeoReferenceType(EKGRT_LATLON);
    clipper.SetRestricBounds(m_region);

    const int T = m_header.GetTileSampleSize();
    EKImageData tile(T, T, EKPF_BYTE_BGRA);
    EKImageData canvas(2 * T, 2 * T, EKPF_BYTE_BGRA);
    if (!tile.CreateData() || !canvas.CreateData())
        return false;
    std::vector<unsigned char> rgb(size_t(EKImgUtility::GetAlignWidth4Bytes(T * 24)) * size_t(T));
    std::vector<unsigned char> rgba(size_t(T) * size_t(T) * 4);

    const int nLast = m_header.GetEndLevel();
    const EKETileFileType eSrcType = srcHeader.GetTileFileType();
    auto produce = [&](int level, int row, int col, const EKRect2d& bounds, uint32_t& nLength) -> unsigned char* {
        if (!bounds.IsIntersect(m_region))
            return nullptr;
        unsigned char* pBytes = nullptr;
        // Finest tiles bypass the clipper, so a tile on the region's edge keeps its pixels outside
        // the region. Bytes already in the output encoding pass through without being decoded.
        if (level == nLast)
        {
            if (!src.LoadRawData(level, row, col, pBytes, nLength) || eSrcType == EKTFT_ZMQ)
                return pBytes;
            // Takes over the source bytes so that they are freed after the conversion; pBytes is
            // cleared first so that it cannot still point at them if the conversion yields
            // nothing.
            std::unique_ptr<unsigned char[]> raw(pBytes);
            unsigned int nZmq = 0;
            pBytes = nullptr;
            EKImgUtility::ConvertImageToZmq(raw.get(), nLength, strSrcExt, pBytes, nZmq);
            nLength = nZmq;
            return pBytes;
        }
        std::unique_ptr<EKImageData> scaled;
        const EKImageData* pImage = nullptr;
        // Reads the area of this tile one level finer at 2T × 2T, so halving it gives T × T. Where
        // the output has no finer pixels, the source's own tile of this level is used instead.
        if (dest.GetImageData(&canvas, level + 1, bounds.top, bounds.bottom, bounds.left, bounds.right, 2 * T, false) &&
            canvas.m_bHasData)
        {
            scaled.reset(canvas.GetScaleImage(T, T, false, EKRasterFilter::BILINEAR));
            pImage = scaled.get();
        }
        else if (src.GetImageData(&tile, level, bounds.top, bounds.bottom, bounds.left, bounds.right, T, true))
        {
            pImage = &tile;
        }
        if (!pImage || !pImage->m_bHasData)
            return nullptr;
        unsigned int nOut = 0;
        clipper.GetRegionValidImageData(rgba.data(), rgb.data(), pImage, bounds, pBytes, nOut, strExt, 0);
        nLength = nOut;
        return pBytes;
    };
    // Flushed after every tile: the destination accessor reads the coarser tiles' children back.
    return WriteItems(writer, m_header, m_levelIndexInfo, nTotal, true, true, produce);
}

} // namespace EKC
