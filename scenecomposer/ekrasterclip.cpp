/*
 * Cuts a rectangle, optionally narrowed by polygons, out of a tiled pyramid and writes it as a new
 * pyramid. Clip copies the source header, narrows its bounds and levels, computes the index layout
 * from it, and then lets WriteItems call the produce lambda for the output's items. That lambda
 * reads one source tile and passes it through or clips it. An EKRasterImporter without a raster
 * source does the region tests and the clipping. The setters must run before Clip, which reads
 * their fields directly.
 */
#include "ekrasterclip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmemstream.h"
#include "ekrasterimporter.h"
#include "ekrestrictpolygons.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "ekzrpgrid.h"
#include "ekzrpimageaccessor.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

// The saved form of a loaded bag as it stands, in new[] bytes.
bool SaveBag(const EKTerrainTileBag& bag, unsigned char*& pOut, uint32_t& nLength)
{
    // The saved form is the stored samples behind a 64-byte header.
    std::vector<unsigned char> buffer(size_t(bag.GetCompressedSize()) + 80);
    EKMemStream stream;
    stream.Open(buffer.data(), buffer.size(), EKStreamWrite);
    if (!bag.Save(stream))
        return false;
    // The stream position after Save is the real length, and the buffer is larger. With a
    // compressed size of 1000 it holds 1080 bytes, of which 64 + 1000 = 1064 are used. On a failed
    // Save both outputs stay as the caller set them.
    nLength = uint32_t(stream.GetPosition());
    pOut = new unsigned char[nLength];
    std::copy(buffer.data(), buffer.data() + nLength, pOut);
    return true;
}

} // namespace

void EKRasterClip::SetClipRange(double dWest, double dSouth, double dEast, double dNorth, int nFirstLevel,
                                int nLastLevel)
{
    // EKRect2d takes left, top, right, bottom, and top is the north edge, so top is the larger
    // latitude. The comparisons in Clip rely on that orientation.
    m_clipRange = EKRect2d(dWest, dNorth, dEast, dSouth);
    m_nClipFirstLevel = nFirstLevel;
    m_nClipLastLevel = nLastLevel;
}

void EKRasterClip::SetRestrictedRegions(EKFeatureList* pList)
{
    // Emptying the list and the bounds first makes a second call replace the earlier polygons
    // instead of adding to them.
    m_restricFeatures.Release(false);
    m_restricBounds.SetEmpty();
    EKRestrictPolygons::Collect(pList, m_restricFeatures, m_restricBounds);
}

unsigned char EKRasterClip::Clip()
{
    EKZRPImageAccessor src;
    src.SetDataPath(m_strSrcPath);
    if (!src.IsOpened())
        return false;
    const EKZRPHeader& srcHeader = src.GetZRPHeader();
    // Whatever is not overridden below, such as the sample size, carries over from the source.
    // Image output becomes ZMQ whatever the source format, while terrain keeps its type.
    m_header = srcHeader;
    const bool bTerrain = srcHeader.GetTileFileType() == EKTFT_ZBZ;
    if (!bTerrain)
        m_header.SetTileFileType(EKTFT_ZMQ);

    EKRect2d region = m_clipRange;
    if (!m_restricBounds.IsEmpty())
    {
        // Polygon bounds from 105 to 120 degrees east with a clip range from 100 to 110 give a
        // region from 105 to 110. Without polygons the region is the clip range itself.
        region = m_restricBounds;
        region.IntersectRect(m_clipRange);
    }
    EKRect2d outBounds = m_clipRange;
    if (m_bComplement)
    {
        EKRect2d remainder = region;
        if (remainder.IsClipBlock(m_clipRange) && !remainder.IsEmpty())
            outBounds = remainder;
    }
    else
    {
        outBounds = region;
    }
    m_header.SetBounds(outBounds);
    m_header.SetBeginLevel(m_nClipFirstLevel);
    m_header.SetEndLevel(m_nClipLastLevel);
    // Clip levels and rectangle come from the caller: they must make a header any reader takes.
    if (!m_header.IsUsable())
        return false;
    m_header.SetIndexSizePos(EKZRPLayoutWriter::INDEX_SIZE_POS);
    // Needs the final bounds, levels and index position in the header. The total it returns sizes
    // the index and is handed to WriteItems again below.
    const uint64_t nTotal = EKZRPGrid::LevelRecords(m_header, m_aDestLevelIndexInfo);

    EKZRPLayoutWriter writer;
    if (!writer.Open(m_strSavePath, m_header) || !writer.WriteIndex(nTotal))
        return false;
    const EKString strSrcExt = "." + EKUtility::GetExtFromTileFileType(srcHeader.GetTileFileType());
    const EKString strExt = "." + EKUtility::GetExtFromTileFileType(m_header.GetTileFileType());

    // The importer's region tests and clipping, on the region bounds and the polygons.
    EKRasterImporter clipper;
    // The clipper's answers depend on its own header's file type, so it must match the output's.
    clipper.GetHeader().SetTileFileType(m_header.GetTileFileType());
    clipper.GetHeader().SetGeoReferenceType(EKGRT_LATLON);
    clipper.SetRestricBounds(region);
    if (!m_restricFeatures.IsEmpty())
        clipper.SetRestricFeatureList(&m_restricFeatures);

    // Work buffers of the region clipping, grown to the largest tile met: a stored tile need
    // not have the header's sample size.
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> rgba;

    auto produce = [&](int level, int row, int col, const EKRect2d& bounds, uint32_t& nLength) -> unsigned char* {
        if (!m_bComplement ? !bounds.IsIntersect(region)
                           : (bounds.left > region.left && bounds.right < region.right && bounds.top < region.top &&
                              bounds.bottom > region.bottom))
            return nullptr;
        unsigned char* pSrcBytes = nullptr;
        uint32_t nSrcLength = 0;
        if (!src.LoadRawData(level, row, col, pSrcBytes, nSrcLength))
            return nullptr;
        // Takes ownership at once, so each return below frees the source bytes.
        std::unique_ptr<unsigned char[]> srcBytes(pSrcBytes);
        unsigned char* pBytes = nullptr;
        unsigned int nOut = 0;
        if (bTerrain)
        {
            EKTerrainTileBag bag(level, row, col);
            if (!bag.Load(srcBytes.get(), nSrcLength))
                return nullptr;
            // A bag wholly inside is saved again unchanged. For a cut bag, 2 means a buffer was
            // made; if no sample inside differs from 0, pBytes stays null and no item results.
            if (clipper.IsBoundsInRestricRegion(bounds))
                SaveBag(bag, pBytes, nLength);
            else if (clipper.GetRegionValidTerrainData(&bag, bounds, pBytes, nOut) == 2)
                nLength = nOut;
            return pBytes;
        }
        std::unique_ptr<EKImageData> pImage(EKImgUtility::LoadImageData(srcBytes.get(), nSrcLength, strSrcExt, 1, 0));
        if (!pImage)
            return nullptr;
        const bool bWhole = !m_bComplement ? clipper.IsBoundsInRestricRegion(bounds) : !bounds.IsIntersect(region);
        if (bWhole)
        {
            // Even an untouched tile is encoded again, because the output format can differ from
            // the source's.
            EKImgUtility::SaveImageToMemory(pImage.get(), pBytes, nOut, strExt);
        }
        else
        {
            const int w = pImage->GetWidth();
            const int h = pImage->GetHeight();
            // A 256 x 256 tile needs 768 x 256 = 196608 bytes here and 262144 for RGBA. Taking the
            // maximum keeps the buffers from shrinking, so smaller tiles reuse them.
            rgb.resize(std::max(rgb.size(), size_t(EKImgUtility::GetAlignWidth4Bytes(w * 24)) * size_t(h)));
            rgba.resize(std::max(rgba.size(), size_t(w) * size_t(h) * 4));
            clipper.GetRegionValidImageData(rgba.data(), rgb.data(), pImage.get(), bounds, pBytes, nOut, strExt,
                                            m_bComplement ? 1 : 0);
        }
        nLength = nOut;
        return pBytes;
    };
    return WriteItems(writer, m_header, m_aDestLevelIndexInfo, nTotal, false, false, produce);
}

} // namespace EKC
