/*
 * Makes raster files for tests and gives small helpers for paths, text, references and bounds.
 * MakeRaster fills an in-memory GDAL dataset from a RasterSpec and lets the chosen driver copy it
 * to disk; ClaimTiffSize can then patch the header of such a TIFF. Functions that need GDAL set up
 * call EKGdalEnv::Init themselves, so tests can start with either MakeRaster or Reference.
 */
#include "gdalrasterfixtures.h"

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <sys/resource.h>

#include <QFileInfo>

#include "ekgdalenv.h"
#include "testfiles.h"

namespace GdalRasterTest {

bool MakeRaster(const QString& path, const char* pszDriver, const RasterSpec& spec)
{
    EKC::EKGdalEnv::Init();
    GDALDriverH hMem = GDALGetDriverByName("MEM");
    GDALDriverH hOut = GDALGetDriverByName(pszDriver);
    if (!hMem || !hOut)
        return false;
    GDALDatasetH hMemDs = GDALCreate(hMem, "", spec.nWidth, spec.nHeight, spec.nBands, spec.eType, nullptr);
    if (!hMemDs)
        return false;
    if (spec.bHasTransform)
        GDALSetGeoTransform(hMemDs, const_cast<double*>(spec.transform));
    if (!spec.strSrs.empty())
    {
        OGRSpatialReference ref = Reference(spec.strSrs.c_str());
        // The dataset keeps its own copy of the reference, so the local one may go out of scope.
        GDALSetSpatialRef(hMemDs, OGRSpatialReference::ToHandle(&ref));
    }
    // One buffer serves each band in turn. With a width of 16, column 3 of row 2 is at 2 * 16 + 3
    // = 35.
    std::vector<double> values(size_t(spec.nWidth) * spec.nHeight);
    bool bOk = true;
    for (int b = 1; b <= spec.nBands && bOk; ++b)
    {
        GDALRasterBandH hBand = GDALGetRasterBand(hMemDs, b);
        for (int r = 0; r < spec.nHeight; ++r)
            for (int c = 0; c < spec.nWidth; ++c)
                values[size_t(r) * spec.nWidth + c] = spec.value ? spec.value(b, c, r) : 0.0;
        // Values are handed over as doubles and GDAL converts them to spec.eType, so a byte raster
        // rounds and clamps them.
        bOk = GDALRasterIO(hBand, GF_Write, 0, 0, spec.nWidth, spec.nHeight, values.data(), spec.nWidth,
                           spec.nHeight, GDT_Float64, 0, 0) == CE_None;
        if (spec.bHasNoData)
            GDALSetRasterNoDataValue(hBand, spec.dNoData);
        // Bands count from 1 and the list from 0; a list shorter than the band count leaves the
        // remaining bands without statistics.
        if (size_t(b - 1) < spec.statistics.size())
        {
            // 17 significant digits bring a double back unchanged from text.
            GDALSetMetadataItem(hBand, "STATISTICS_MINIMUM", CPLSPrintf("%.17g", spec.statistics[b - 1].first), nullptr);
            GDALSetMetadataItem(hBand, "STATISTICS_MAXIMUM", CPLSPrintf("%.17g", spec.statistics[b - 1].second), nullptr);
        }
    }
    // FALSE turns strict copying off, so a driver may drop or adapt what its format cannot hold.
    GDALDatasetH hCopy = bOk ? GDALCreateCopy(hOut, path.toUtf8().constData(), hMemDs, FALSE, nullptr, nullptr, nullptr)
                             : nullptr;
    // Closing flushes the copy to disk, so it must come before a test opens the path.
    if (hCopy)
        GDALClose(hCopy);
    GDALClose(hMemDs);
    return hCopy != nullptr;
}

bool WriteText(const QString& path, const std::string& text)
{
    return TestSupport::WriteFile(path, QByteArray::fromStdString(text));
}

std::string ReadFileText(const QString& path)
{
    return TestSupport::ReadFile(path).toStdString();
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

EKC::EKString Ek(const QString& path)
{
    return EKC::EKString(path.toUtf8().constData());
}

OGRSpatialReference Reference(const char* pszUserInput)
{
    EKC::EKGdalEnv::Init();
    OGRSpatialReference ref;
    ref.SetFromUserInput(pszUserInput);
    // EPSG:4326 by its authority puts latitude first; this makes x the longitude in transforms.
    ref.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return ref;
}

std::string ToWkt(const OGRSpatialReference& ref, const char* pszFormat)
{
    const char* const options[] = {pszFormat, nullptr};
    char* pszWkt = nullptr;
    ref.exportToWkt(&pszWkt, pszFormat ? options : nullptr);
    std::string wkt = pszWkt ? pszWkt : "";
    // GDAL allocated the text, so it must be released with CPLFree after being copied.
    CPLFree(pszWkt);
    return wkt;
}

EKC::EKRect2d SampledBounds(const EKC::EKRect2d& rect, int n, OGRCoordinateTransformation& transform)
{
    std::vector<std::pair<double, double>> points;
    points.emplace_back(rect.left, rect.bottom);
    for (int i = 0; i < n; ++i)
    {
        const double x = rect.left + i * rect.Width() / n;
        const double y = rect.bottom + i * rect.Height() / n;
        // The south-west corner is already in the list. With n = 4 and a width of 8 the offsets
        // are 0, 2, 4 and 6, so the north-east corner is not among the samples.
        if (i > 0)
            points.emplace_back(x, rect.bottom);
        points.emplace_back(x, rect.top);
        points.emplace_back(rect.left, y);
        points.emplace_back(rect.right, y);
    }
    EKC::EKRect2d bounds;
    bool bFirst = true;
    for (auto& p : points)
    {
        double x = p.first, y = p.second;
        // Points that don't transform are left out; if none does, the result is a default
        // rectangle.
        if (!transform.Transform(1, &x, &y))
            continue;
        // The first good point replaces the default rectangle, which would otherwise be drawn into
        // the union.
        if (bFirst)
            bounds.SetRect(x, y, x, y);
        else
            bounds.Union(EKC::EKPoint2d(x, y));
        bFirst = false;
    }
    return bounds;
}

bool ClaimTiffSize(const QString& path, uint32_t nWidth, uint32_t nHeight)
{
    QByteArray bytes = TestSupport::ReadFile(path);
    auto u16 = [&](int at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    // The header takes 8 bytes: "II" for little-endian, 42 (the "*") for classic TIFF, and at byte
    // 4 the offset of the first directory.
    if (bytes.size() < 8 || !bytes.startsWith("II*"))
        return false;
    const uint32_t ifd = u32(4);
    if (ifd + 2 > uint32_t(bytes.size()))
        return false;
    const uint32_t nEntries = u16(int(ifd));
    // A directory is a 2-byte count followed by 12-byte entries; the sum is done in 64 bits so
    // that it cannot wrap.
    if (ifd + 2 + uint64_t(nEntries) * 12 > uint64_t(bytes.size()))
        return false;
    int nPatched = 0;
    for (uint32_t i = 0; i < nEntries; ++i)
    {
        const int at = int(ifd + 2 + i * 12);
        const uint32_t tag = u16(at);
        if (tag != 256 && tag != 257 && tag != 278)
            continue;
        // Tags 257 (height) and 278 (rows per strip) get the same value, so the claimed image
        // forms a single strip.
        const uint32_t value = tag == 256 ? nWidth : nHeight;
        // Type LONG, count 1, the value in place.
        const char entry[10] = {4, 0, 1, 0, 0, 0, char(value & 0xff), char(value >> 8 & 0xff),
                                char(value >> 16 & 0xff), char(value >> 24 & 0xff)};
        // The 2-byte tag stays and the other 10 bytes are replaced one for one, so no offset in
        // the file moves. A value of 100000 is stored as A0 86 01 00.
        bytes.replace(at + 2, 10, entry, 10);
        ++nPatched;
    }
    return nPatched >= 2 && TestSupport::WriteFile(path, bytes);
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB. It is a high-water mark that doesn't fall when memory is freed, so
    // only growth between two calls says anything.
    return usage.ru_maxrss;
}

} // namespace GdalRasterTest
