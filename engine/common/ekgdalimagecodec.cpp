/*
 * Moves pictures between byte buffers and GDAL by way of "/vsimem/" files. Decode puts the input
 * under a memory name, opens it as a dataset and lets DecodeDataset turn grey, palette or colour
 * bands into bottom-up BGR or BGRA rows. EncodeTiff goes the other way: it fills a MEM dataset,
 * copies that to a TIFF in memory and hands back the bytes. In both, a MemFile removes the name on
 * every return path after it is made.
 */
#include "ekgdalimagecodec.h"

#include <algorithm>
#include <functional>
#include <thread>

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include "ekgdalenv.h"
#include "ekimagedata.h"

namespace EKC {

namespace {

// A "/vsimem/" name no other call uses at the same time: the address of a live local of the
// calling frame plus the thread.
EKString MemFileName(const void* pLocal, const char* ext)
{
    EKString name;
    name.Format("/vsimem/ekimg_%zx_%p.%s", std::hash<std::thread::id>()(std::this_thread::get_id()), pLocal,
                ext);
    return name;
}

// Removes the memory file (and any side-car GDAL may have put beside it) when the call ends.
class MemFile
{
public:
    explicit MemFile(const EKString& name) : m_name(name) {}
    ~MemFile()
    {
        VSIUnlink(m_name.Cstr());
        VSIUnlink((m_name + ".aux.xml").Cstr());
    }
    const char* Name() const { return m_name.Cstr(); }

private:
    EKString m_name;
};

// Reads one band as bytes (16-bit samples keep their high byte), rows from the top.
bool ReadBandBytes(GDALRasterBandH hBand, int w, int h, std::vector<uint8_t>& out)
{
    std::vector<uint16_t> samples(size_t(w) * h);
    // Asking for GDT_UInt16 makes GDAL convert whatever type the band has, with negative samples
    // becoming 0.
    if (GDALRasterIO(hBand, GF_Read, 0, 0, w, h, samples.data(), w, h, GDT_UInt16, 0, 0) != CE_None)
        return false;
    const GDALDataType eType = GDALGetRasterDataType(hBand);
    const bool bWide = eType == GDT_UInt16 || eType == GDT_Int16;
    out.resize(samples.size());
    // A 16-bit sample 0x1234 gives 0x12; samples of other types are capped, so 300 gives 255.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = bWide ? uint8_t(samples[i] >> 8) : uint8_t(std::min<uint16_t>(samples[i], 255));
    return true;
}

bool DecodeDataset(GDALDatasetH hDS, EKImageData& image)
{
    const int w = GDALGetRasterXSize(hDS), h = GDALGetRasterYSize(hDS);
    const int nBands = GDALGetRasterCount(hDS);
    // Checked with the larger of the two formats the pixels may become, before any band is read.
    if (nBands <= 0 || !EKImageData::IsSizeAllowed(w, h, EKPF_BYTE_BGRA))
        return false;
    GDALRasterBandH hFirst = GDALGetRasterBand(hDS, 1);
    GDALColorTableH hTable = nBands == 1 ? GDALGetRasterColorTable(hFirst) : nullptr;

    std::vector<std::vector<uint8_t>> bands(size_t(std::min(nBands, 4)));
    // With more than four bands, the fourth is taken as alpha and the rest are not read. A palette
    // picture starts without alpha and gains it from the first entry that is not fully opaque.
    bool bAlpha = nBands == 2 || nBands >= 4;
    std::vector<GDALColorEntry> palette;
    if (hTable)
    {
        // Indices are read unscaled in 16 bits, since ReadBandBytes would cut those of a 16-bit
        // band down to their high byte.
        std::vector<uint16_t> indices(size_t(w) * h);
        if (GDALRasterIO(hFirst, GF_Read, 0, 0, w, h, indices.data(), w, h, GDT_UInt16, 0, 0) != CE_None)
            return false;
        palette.resize(size_t(GDALGetColorEntryCount(hTable)));
        for (size_t i = 0; i < palette.size(); ++i)
        {
            GDALGetColorEntryAsRGB(hTable, int(i), &palette[i]);
            bAlpha = bAlpha || palette[i].c4 < 255;
        }
        // The palette is expanded to four bands so that the copy loop below can treat the picture
        // as RGBA.
        bands.assign(4, std::vector<uint8_t>(size_t(w) * h));
        for (size_t i = 0; i < indices.size(); ++i)
        {
            // An index beyond the table gives black with alpha 0 instead of reading past the
            // palette.
            const GDALColorEntry e = indices[i] < palette.size() ? palette[indices[i]] : GDALColorEntry{0, 0, 0, 0};
            bands[0][i] = uint8_t(e.c1);
            bands[1][i] = uint8_t(e.c2);
            bands[2][i] = uint8_t(e.c3);
            bands[3][i] = uint8_t(e.c4);
        }
    }
    else
    {
        for (size_t b = 0; b < bands.size(); ++b)
            if (!ReadBandBytes(GDALGetRasterBand(hDS, int(b) + 1), w, h, bands[b]))
                return false;
    }

    // Which band gives red, green, blue and alpha: grey (1), grey + alpha (2), RGB, RGBA.
    const size_t nGiven = bands.size();
    const int red = 0, green = nGiven >= 3 ? 1 : 0, blue = nGiven >= 3 ? 2 : 0;
    // Index 3 is also set for one or three bands, where it does not exist; bAlpha is false then,
    // so it is not used.
    const int alpha = nGiven == 2 ? 1 : 3;
    if (!image.CreateData(w, h, bAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
        return false;
    const int nOut = bAlpha ? 4 : 3;
    const int nStride = image.GetWidthBytes();
    for (int y = 0; y < h; ++y)
    {
        // Image rows run bottom up: with h = 4, dataset row 0 goes to image row 3.
        uint8_t* o = image.GetData() + size_t(h - 1 - y) * nStride;
        const size_t nRow = size_t(y) * w;
        for (int x = 0; x < w; ++x, o += nOut)
        {
            o[0] = bands[blue][nRow + x];
            o[1] = bands[green][nRow + x];
            o[2] = bands[red][nRow + x];
            if (bAlpha)
                o[3] = bands[alpha][nRow + x];
        }
    }
    return true;
}

} // namespace

bool EKGdalImageCodec::Decode(const uint8_t* pData, size_t nLength, EKImageData& image)
{
    if (!pData || nLength == 0)
        return false;
    EKGdalEnv::Init();
    MemFile file(MemFileName(&image, "img"));
    // FALSE leaves the bytes owned by the caller, so pData has to stay alive until the dataset is
    // closed.
    VSILFILE* fp = VSIFileFromMemBuffer(file.Name(), const_cast<GByte*>(pData), vsi_l_offset(nLength), FALSE);
    if (!fp)
        return false;
    // This closes only the handle; the memory file stays under its name for the open below.
    VSIFCloseL(fp);
    GDALDatasetH hDS = EKGdalEnv::Open(EKString(file.Name()), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!hDS)
        return false;
    const bool bOk = DecodeDataset(hDS, image);
    GDALClose(hDS);
    // From here on a failure releases the image, while the earlier returns leave it as it was.
    if (!bOk)
        image.Release();
    return bOk;
}

bool EKGdalImageCodec::EncodeTiff(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                                  std::vector<uint8_t>& out)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || (nBytes != 3 && nBytes != 4))
        return false;
    EKGdalEnv::Init();
    GDALDriverH hMemDriver = GDALGetDriverByName("MEM");
    GDALDriverH hTiffDriver = GDALGetDriverByName("GTiff");
    if (!hMemDriver || !hTiffDriver)
        return false;
    // The pixels go into a MEM dataset first because GDALCreateCopy needs a dataset as its source.
    GDALDatasetH hMem = GDALCreate(hMemDriver, "", nWidth, nHeight, nBytes, GDT_Byte, nullptr);
    if (!hMem)
        return false;
    // Our bytes B, G, R, A go to bands 3, 2, 1, 4; our last row is the file's first.
    int bandMap[4] = {3, 2, 1, 4};
    bool bOk = true;
    for (int y = 0; y < nHeight && bOk; ++y)
    {
        // With nHeight = 3, file row 0 is taken from our row 2. The cast is needed because GDAL
        // takes a non-const pointer even when it only reads from it.
        void* pRow = const_cast<uint8_t*>(pPixels + size_t(nHeight - 1 - y) * nStride);
        // Samples of a pixel lie 1 byte apart and pixels nBytes apart, so one call writes a whole
        // interleaved row to all its bands.
        bOk = GDALDatasetRasterIO(hMem, GF_Write, 0, y, nWidth, 1, pRow, nWidth, 1, GDT_Byte, nBytes, bandMap,
                                  nBytes, 0, 1) == CE_None;
    }
    // GDAL numbers red, green, blue and alpha consecutively, so band 4 becomes the alpha band.
    for (int b = 1; b <= nBytes; ++b)
        GDALSetRasterColorInterpretation(GDALGetRasterBand(hMem, b), GDALColorInterp(GCI_RedBand + b - 1));
    MemFile file(MemFileName(&out, "tif"));
    if (bOk)
    {
        GDALDatasetH hTiff = GDALCreateCopy(hTiffDriver, file.Name(), hMem, FALSE, nullptr, nullptr, nullptr);
        bOk = hTiff != nullptr;
        // Closing the dataset writes the rest of the TIFF, so it must happen before the memory
        // file's buffer is fetched.
        if (hTiff)
            GDALClose(hTiff);
    }
    GDALClose(hMem);
    if (!bOk)
        return false;
    vsi_l_offset nSize = 0;
    // FALSE leaves the buffer with the memory file, so the bytes are copied out before MemFile
    // unlinks it.
    GByte* pBytes = VSIGetMemFileBuffer(file.Name(), &nSize, FALSE);
    if (!pBytes)
        return false;
    out.assign(pBytes, pBytes + nSize);
    return true;
}

} // namespace EKC
