// Writing side of EKGdalRasterPlugin: GeoTIFF on the longitude/latitude grid and reprojection.
// Both write under a temporary name beside the target so a failed run never replaces a good file.
#include <cpl_string.h>
#include <gdalwarper.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ekfile.h"
#include "ekgdalrasterplugin.h"

namespace EKC {

namespace {

// "/data/out.tif" becomes "/data/.ekpart-out.tif". Staying in the target's folder lets the later
// rename work within one file system, and the extension is kept.
std::string TemporaryPathFor(const std::string& strTarget)
{
    const std::filesystem::path target(strTarget);
    return (target.parent_path() / (".ekpart-" + target.filename().string())).string();
}

// nKind says how strText is to be read: 0 is PROJ.4 text, 1 the path of an ESRI .prj file, 2 ESRI
// text, 3 WKT and 4 an EPSG number. Any other kind fails.
bool ImportReference(OGRSpatialReference& ref, const std::string& strText, int nKind)
{
    switch (nKind)
    {
    case 0: return ref.importFromProj4(strText.c_str()) == OGRERR_NONE;
    case 1:
    {
        std::ifstream in(strText);
        if (!in)
            return false;
        CPLStringList lines;
        std::string line;
        while (std::getline(in, line))
            lines.AddString(line.c_str());
        return lines.size() > 0 && ref.importFromESRI(lines.List()) == OGRERR_NONE;
    }
    case 2:
    {
        CPLStringList lines;
        lines.AddString(strText.c_str());
        return ref.importFromESRI(lines.List()) == OGRERR_NONE;
    }
    case 3: return ref.importFromWkt(strText.c_str()) == OGRERR_NONE;
    case 4:
    {
        char* pEnd = nullptr;
        const long nCode = std::strtol(strText.c_str(), &pEnd, 10);
        // The whole text has to be a positive number: "4326" passes, while "4326x" stops short of
        // the end and an empty text gives 0.
        return pEnd && *pEnd == '\0' && nCode > 0 && ref.importFromEPSG(int(nCode)) == OGRERR_NONE;
    }
    default: return false;
    }
}

} // namespace

// Starts a GeoTIFF under a temporary name; WriteRasterFile fills it and FinishRasterFile moves it
// into place. dWest and dNorth give the outer corner of the first pixel, in degrees.
unsigned char EKGdalRasterPlugin::CreateRasterFile(const EKString& strPath, int nWidth, int nHeight, double dPixelSize,
                                                   double dWest, double dNorth, int nBandCount, int nGdalDataType,
                                                   unsigned char bJpegCompress)
{
    // An earlier file still being written is finished first, even if the arguments of this call
    // are then refused.
    FinishRasterFile();
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("Gtiff");
    if (!pDriver || strPath.IsEmpty() || nWidth <= 0 || nHeight <= 0 || nBandCount <= 0)
        return false;
    CPLStringList options;
    if (bJpegCompress)
    {
        options.SetNameValue("COMPRESS", "JPEG");
        options.SetNameValue("JPEG_QUALITY", "80");
    }
    const std::string strTarget = strPath.Cstr();
    const std::filesystem::path folder = std::filesystem::path(strTarget).parent_path();
    std::error_code ec;
    // Errors here are not reported on their own; if the folder is still missing, Create fails
    // below.
    if (!folder.empty() && !std::filesystem::exists(folder, ec))
        std::filesystem::create_directories(folder, ec);

    m_eWriteDataType = nGdalDataType;
    m_nBandCount = nBandCount;
    const std::string strTemp = TemporaryPathFor(strTarget);
    m_pWriteDataset.reset(pDriver->Create(strTemp.c_str(), nWidth, nHeight, nBandCount, GDALDataType(nGdalDataType),
                                          options.List()));
    if (!m_pWriteDataset)
        return false;
    // The paths are recorded only once the dataset exists, because FinishRasterFile acts on them
    // only while there is one.
    m_strWriteTarget = strTarget;
    m_strWriteTemp = strTemp;
    m_bWriteFailed = false;

    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    char* pszWkt = nullptr;
    wgs84.exportToWkt(&pszWkt);
    m_pWriteDataset->SetProjection(pszWkt ? pszWkt : "");
    CPLFree(pszWkt);
    // The negative row step makes rows run southwards. With west 10, north 50 and a pixel size of
    // 0.5, the pixel at column 4, row 4 has its corner at 12, 48.
    double transform[6] = {dWest, dPixelSize, 0.0, dNorth, 0.0, -dPixelSize};
    m_pWriteDataset->SetGeoTransform(transform);
    return true;
}

// Writes a block of nWidth by nHeight values, stored row by row, with its first pixel at nX, nY.
// Needs a successful CreateRasterFile before it.
unsigned char EKGdalRasterPlugin::WriteRasterFile(int nX, int nY, int nWidth, int nHeight, float* pValues)
{
    if (!m_pWriteDataset || !pValues || nWidth <= 0 || nHeight <= 0)
        return false;
    GDALRasterBand* pBand = m_pWriteDataset->GetRasterBand(m_pWriteDataset->GetRasterCount());
    if (!pBand)
        return false;
    CPLErr err;
    if (m_eWriteDataType == GDT_Int16)
    {
        std::vector<int16_t> samples(size_t(nWidth) * size_t(nHeight));
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // Fractions are cut towards zero, and NaN or infinity becomes 0, as neither has an
            // integer value.
            const double v = std::isfinite(pValues[i]) ? std::trunc(double(pValues[i])) : 0.0;
            // Keeps the low 16 bits, so values beyond the 16-bit range wrap instead of saturating:
            // 40000 is stored as -25536. The outer limits keep the conversion to int64_t defined
            // for huge floats.
            samples[i] = int16_t(uint16_t(int64_t(std::max(-9.2e18, std::min(9.2e18, v))) & 0xFFFF));
        }
        err = pBand->RasterIO(GF_Write, nX, nY, nWidth, nHeight, samples.data(), nWidth, nHeight, GDT_Int16, 0, 0,
                              nullptr);
    }
    else
        err = pBand->RasterIO(GF_Write, nX, nY, nWidth, nHeight, pValues, nWidth, nHeight, GDT_Float32, 0, 0, nullptr);
    if (err != CE_None)
    {
        // One failed block condemns the whole file: the flag stays set until FinishRasterFile,
        // which then deletes the temporary file.
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

// Closes the file being written and either moves it to its target or discards it. Does nothing
// when no file is open, so it may be called repeatedly.
void EKGdalRasterPlugin::FinishRasterFile()
{
    if (!m_pWriteDataset)
        return;
    m_pWriteDataset->FlushCache();
    // The dataset has to be closed before the rename, since GDAL can still write to the file while
    // closing it.
    m_pWriteDataset.reset();
    std::error_code ec;
    if (m_bWriteFailed)
        std::filesystem::remove(m_strWriteTemp, ec);
    else
    {
        std::filesystem::rename(m_strWriteTemp, m_strWriteTarget, ec);
        // If the move fails, the temporary file is removed, and an existing target stays as it
        // was.
        if (ec)
            std::filesystem::remove(m_strWriteTemp, ec);
    }
    m_strWriteTarget.clear();
    m_strWriteTemp.clear();
    m_bWriteFailed = false;
}

// Warps the open raster into the reference given by strTargetRef, which is read as nRefKind
// directs, and writes it to strTargetPath. The file extension selects the output format.
unsigned char EKGdalRasterPlugin::ReprojectImage(const EKString& strTargetPath, const EKString& strTargetRef,
                                                 int nRefKind, EKRasterProgressFunc pfnProgress, void* pUserData)
{
    if (!m_pDataset || strTargetPath.IsEmpty() || strTargetRef.IsEmpty())
        return false;
    const std::string strTarget = strTargetPath.Cstr();
    EKString ext = EKFile::GetExt(strTargetPath);
    ext.MakeLower();
    std::string strDriver;
    if (ext == ".tif" || ext == ".tiff")
        strDriver = "GTiff";
    else if (ext == ".img")
        strDriver = "HFA";
    else
        strDriver = ext.Mid(1).Cstr();

    OGRSpatialReference ref;
    if (!ImportReference(ref, strTargetRef.Cstr(), nRefKind))
        return false;
    char* pszWkt = nullptr;
    if (ref.exportToWkt(&pszWkt) != OGRERR_NONE || !pszWkt)
    {
        CPLFree(pszWkt);
        return false;
    }
    GDALDriverH hDriver = strDriver.empty() ? nullptr : GDALGetDriverByName(strDriver.c_str());
    const std::string strTemp = TemporaryPathFor(strTarget);
    CPLErrorReset();
    // The null source reference makes GDAL use the one stored in the dataset. The two zeros select
    // the default memory limit and an exact transform without approximation.
    const CPLErr err = GDALCreateAndReprojectImage(GDALDataset::ToHandle(m_pDataset.get()), nullptr, strTemp.c_str(),
                                                   pszWkt, hDriver, nullptr, GRA_Bilinear, 0.0, 0.0,
                                                   reinterpret_cast<GDALProgressFunc>(pfnProgress), pUserData,
                                                   nullptr);
    CPLFree(pszWkt);
    std::error_code ec;
    if (err != CE_None)
    {
        // The driver goes first because it knows which files belong to its dataset; the plain
        // remove then covers a leftover it does not recognise.
        if (hDriver)
            GDALDeleteDataset(hDriver, strTemp.c_str());
        std::filesystem::remove(strTemp, ec);
        return false;
    }
    // Sidecars of the temporary file (such as .aux.xml or .ige) stay with it only on failure.
    std::filesystem::rename(strTemp, strTarget, ec);
    if (ec)
    {
        std::filesystem::remove(strTemp, ec);
        return false;
    }
    return true;
}

} // namespace EKC
