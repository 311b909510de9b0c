/*
 * Packs a tile folder or the output of image accessors into a pyramid. LoadGIT takes the settings
 * from a description; Convert then settles the bounds, plans the level index, sets up the clipper
 * and writes the index before the tiles. WriteItems is given the produce lambda, which converts a
 * stored tile through ConvertOrvantaCache or encodes pixels from the accessor manager. Where
 * clipping applies, both ways lead to the GetRegionValidImageData overloads, which share the
 * clipper and two buffers, so tiles have to be made one at a time.
 */
#include "ekimagecachetopyramid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmarkup.h"
#include "ekrestrictpolygons.h"
#include "ekutility.h"
#include "ekzrpgrid.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

// The whole file in new[] memory, sized from the file itself; null for a missing or empty file
// or one a 32-bit entry length cannot hold.
std::unique_ptr<unsigned char[]> ReadTile(const EKString& path, uint32_t& nLength)
{
    // Set first, so that the failing returns report no bytes.
    nLength = 0;
    const int fd = ::open(path.Cstr(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::unique_ptr<unsigned char[]> bytes;
    // A folder can be opened for reading as well, so only a regular file is accepted.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && uint64_t(st.st_size) <= 0xFFFFFFFFu)
    {
        const size_t nSize = size_t(st.st_size);
        bytes.reset(new unsigned char[nSize]);
        size_t nDone = 0;
        while (nDone < nSize)
        {
            // One call may deliver less than was asked for, so reading goes on until the size is
            // reached. An interrupted call is repeated; 0 means the end of the file.
            const ssize_t n = ::read(fd, bytes.get() + nDone, nSize - nDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            nDone += size_t(n);
        }
        // A file cut while it was read is taken as far as it goes.
        nLength = uint32_t(nDone);
    }
    ::close(fd);
    return nLength > 0 ? std::move(bytes) : nullptr;
}

} // namespace

EKImageCacheToPyramid::~EKImageCacheToPyramid()
{
    m_restrictFeatureList.Release(false);
}

void EKImageCacheToPyramid::SetConvertToLatLon(bool bLatLon)
{
    m_bConvertToLatLon = bLatLon;
    m_header.SetGeoReferenceType(EKGRT_LATLON);
}

void EKImageCacheToPyramid::SetRestrictedRegions(EKFeatureList* pList)
{
    m_restrictFeatureList.Release(false);
    // The old list and region go first, so the new ones do not add to them. A region that stays
    // empty makes Convert fall back to the header's bounds.
    m_restrictedRegion.SetEmpty();
    EKRestrictPolygons::Collect(pList, m_restrictFeatureList, m_restrictedRegion);
}

bool EKImageCacheToPyramid::LoadGIT(const EKString& strPath)
{
    EKMarkup xml;
    if (!xml.Load(strPath) || !xml.FindElem("DataDefine"))
        return false;
    xml.IntoElem();
    // Everything goes into copies first: a description that cannot make a pyramid changes
    // nothing.
    EKZRPHeader header = m_header;
    EKString strCachePath = m_strCachePath;
    EKString strExt = m_strCacheTileFileExt;
    // An element that is absent keeps the value already held, here and for the fields below.
    if (xml.FindElem("FileSize"))
        header.SetTileSampleSize(std::atoi(xml.GetData().Cstr()));
    // The path is resolved against the description's folder, so the "./" that
    // EKImageCacheConverter writes means that very folder.
    if (xml.FindElem("LocalPath"))
        strCachePath = EKFile::GetFttpAbsolutePath(EKFile::GetDir(strPath), xml.GetData());
    if (xml.FindElem("FileExt"))
    {
        strExt = xml.GetData();
        header.SetTileFileType(EKUtility::GetTileFileTypeFromExt(strExt));
    }
    if (xml.FindElem("Range"))
    {
        xml.IntoElem();
        double west, south, east, north;
        // Starting from the present bounds keeps any edge the description does not name.
        header.GetBounds(west, south, east, north);
        // The names stand in the order in which EKImageCacheConverter writes them.
        const char* names[4] = {"west", "east", "south", "north"};
        double* values[4] = {&west, &east, &south, &north};
        for (int i = 0; i < 4; ++i)
        {
            if (xml.FindElem(names[i]))
                *values[i] = std::atof(xml.GetData().Cstr());
        }
        header.SetBounds(west, south, east, north);
        if (xml.FindElem("levelBegin"))
            header.SetBeginLevel(std::atoi(xml.GetData().Cstr()));
        if (xml.FindElem("levelEnd"))
            header.SetEndLevel(std::atoi(xml.GetData().Cstr()));
    }
    header.SetGeoGridType(EKEGeoGridType(0));
    const int n = header.GetTileSampleSize();
    if (!header.IsUsable() || !EKImageData::IsSizeAllowed(n, n, EKPF_BYTE_BGRA))
        return false;
    m_header = header;
    m_strCachePath = strCachePath;
    m_strCacheTileFileExt = strExt;
    return true;
}

bool EKImageCacheToPyramid::IsClippingType() const
{
    // Tiles of these two types go through the cutting step; the others pass it by.
    const EKETileFileType eType = m_header.GetTileFileType();
    return eType == EKTFT_PNG || eType == EKTFT_ZMQ;
}

bool EKImageCacheToPyramid::Convert()
{
    // Type 1 reads the tile folder, while 0 and 3 go through the accessor manager.
    if (m_nSrcCacheType != 0 && m_nSrcCacheType != 1 && m_nSrcCacheType != 3)
        return false;
    m_header.ClampLatLonBounds();
    // The region becomes the part it shares with the clamped header bounds, and the header takes
    // it over, so the index is planned for that part alone. Longitudes 0 to 40 and a region of 30
    // to 60 leave 30 to 40. The member keeps the narrowed region after the call.
    if (m_restrictedRegion.IsEmpty())
        m_restrictedRegion = m_header.GetBounds();
    else
        m_restrictedRegion.IntersectRect(m_header.GetBounds());
    m_header.SetBounds(m_restrictedRegion);
    const int n = m_header.GetTileSampleSize();
    // Asked again although LoadGIT does so too: the bounds have just changed, and the header may
    // have been filled without a description.
    if (!m_header.IsUsable() || !EKImageData::IsSizeAllowed(n, n, EKPF_BYTE_BGRA))
        return false;
    m_header.SetIndexSizePos(EKZRPLayoutWriter::INDEX_SIZE_POS);
    // Needs the final bounds, since the level records are worked out from the header. The same
    // total then serves WriteIndex and WriteItems.
    const uint64_t nTotal = EKZRPGrid::LevelRecords(m_header, m_levelIndexInfo);

    const bool bAccessors = m_nSrcCacheType != 1;
    EKImageData tileImage;
    if (bAccessors)
    {
        m_accessorManager.SetRestrictedRegion(m_restrictedRegion);
        m_accessorManager.SetUseRestrictedRegion(m_bUseRestrictedRegion);
        const bool bPng = m_strCacheTileFileExt.CompareNoCase("png") == 0;
        if (!tileImage.CreateData(n, n, bPng ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
            return false;
    }
    m_clipper.GetHeader().SetTileFileType(m_header.GetTileFileType());
    m_clipper.SetRestricBounds(m_restrictedRegion);
    // With no polygons the clipper gets null and has only the bounds set above to go by.
    m_clipper.SetRestricFeatureList(m_restrictFeatureList.IsEmpty() ? nullptr : &m_restrictFeatureList);
    m_strTargetExt = "." + EKUtility::GetExtFromTileFileType(m_header.GetTileFileType());
    // The member holds the extension without its dot, while the encoding and decoding calls below
    // get it with one.
    m_strSrcExt = "." + m_strCacheTileFileExt;

    EKZRPLayoutWriter writer;
    if (!writer.Open(m_strSavePath, m_header) || !writer.WriteIndex(nTotal))
        return false;
    // A null result means that the tile has no data; otherwise nLength holds the size of the bytes
    // returned.
    auto produce = [&](int level, int row, int col, const EKRect2d& bounds, uint32_t& nLength) -> unsigned char* {
        if (m_bUseRestrictedRegion && !bounds.IsIntersect(m_restrictedRegion))
            return nullptr;
        if (!bAccessors)
            return ConvertOrvantaCache(level, row, col, bounds, nLength);
        // The same image serves one tile after another, so the flag left by the tile before has to
        // be cleared.
        tileImage.m_bHasData = 0;
        if (!m_accessorManager.GetImageData(&tileImage, level, bounds.top, bounds.bottom, bounds.left, bounds.right,
                                            n, true) ||
            !tileImage.m_bHasData)
            return nullptr;
        unsigned char* pOut = nullptr;
        unsigned int nOut = 0;
        if (m_bUseRestrictedRegion && IsClippingType() && !IsBoundsInRestricRegion(bounds))
            GetRegionValidImageData(&tileImage, bounds, pOut, nOut, m_strTargetExt);
        else
            EKImgUtility::SaveImageToMemory(tileImage.GetData(), n, n, 8 * tileImage.GetPixelSize(), pOut, nOut,
                                            m_strTargetExt);
        nLength = nOut;
        return pOut;
    };
    return WriteItems(writer, m_header, m_levelIndexInfo, nTotal, false, false, produce);
}

unsigned char* EKImageCacheToPyramid::ConvertOrvantaCache(int nLevel, int nRow, int nCol, const EKRect2d& bounds,
                                                          uint32_t& nLength)
{
    // A description's LocalPath need not end with "/" ("tiles" resolves without one).
    EKString path = m_strCachePath;
    if (!path.IsEmpty() && path.Str().back() != '/')
        path += "/";
    EKString tile;
    // The same layout that EKImageCacheConverter writes, such as "3/5/2.jpeg" for level 3, row 5,
    // column 2.
    tile.Format("%d/%d/%d.%s", nLevel, nRow, nCol, m_strCacheTileFileExt.Cstr());
    uint32_t nRead = 0;
    std::unique_ptr<unsigned char[]> bytes = ReadTile(path + tile, nRead);
    if (!bytes)
        return nullptr;
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (m_bUseRestrictedRegion && IsClippingType())
    {
        // 0 means nothing is left of the tile or it cannot be decoded. 2 means pOut holds the cut
        // tile, already in the target type. 1 means it lies wholly inside the regions, so the
        // bytes read go on to the type check below.
        const int nResult = GetRegionValidImageData(bytes.get(), nRead, m_strSrcExt, bounds, pOut, nOut, m_strTargetExt);
        if (nResult == 0)
            return nullptr;
        if (nResult == 2)
        {
            nLength = nOut;
            return pOut;
        }
    }
    // When the types match, apart from upper and lower case, the stored bytes are passed on
    // unchanged, which spares a JPEG tile the loss of a second encoding.
    if (m_strSrcExt.CompareNoCase(m_strTargetExt.Cstr()) != 0)
    {
        if (!EKImgUtility::ConvertImage(bytes.get(), nRead, m_strSrcExt, pOut, nOut, m_strTargetExt))
            return nullptr;
        nLength = nOut;
        return pOut;
    }
    nLength = nRead;
    // Hands the new[] memory to the caller, as the unique_ptr would otherwise free it on return.
    return bytes.release();
}

int EKImageCacheToPyramid::GetRegionValidImageData(const unsigned char* pBytes, uint32_t nLength,
                                                   const EKString& strSrcExt, const EKRect2d& bounds,
                                                   unsigned char*& pOut, unsigned int& nOutLength,
                                                   const EKString& strExt)
{
    pOut = nullptr;
    nOutLength = 0;
    // Tested before decoding, so a tile that needs no cutting costs no image work.
    if (IsBoundsInRestricRegion(bounds))
        return 1;
    const std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(pBytes, nLength, strSrcExt, 1, 0));
    if (!image)
        return 0;
    return GetRegionValidImageData(image.get(), bounds, pOut, nOutLength, strExt);
}

int EKImageCacheToPyramid::GetRegionValidImageData(const EKImageData* pImage, const EKRect2d& bounds,
                                                   unsigned char*& pOut, unsigned int& nOutLength,
                                                   const EKString& strExt)
{
    pOut = nullptr;
    nOutLength = 0;
    if (!pImage || !pImage->HasPixels())
        return 0;
    // A cache tile need not have the header's size: the buffers grow to the largest met.
    const size_t w = size_t(pImage->GetWidth()), h = size_t(pImage->GetHeight());
    m_rgbaBuffer.resize(std::max(m_rgbaBuffer.size(), w * h * 4));
    // The 3-byte rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
    // 16.
    m_rgbBuffer.resize(std::max(m_rgbBuffer.size(), size_t(EKImgUtility::GetAlignWidth4Bytes(int(w) * 24)) * h));
    m_clipper.GetRegionValidImageData(m_rgbaBuffer.data(), m_rgbBuffer.data(), pImage, bounds, pOut, nOutLength,
                                      strExt, 0);
    // The clipper's output pointer decides: when it gives no bytes, the tile counts as empty.
    return pOut ? 2 : 0;
}

} // namespace EKC
