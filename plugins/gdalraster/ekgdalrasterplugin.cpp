#include "ekgdalrasterplugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gdal_alg.h>

#include "ekfile.h"
#include "ekgdalenv.h"

namespace EKC {

namespace {

const int kProBoundsSamples = 256;

// A world file is a handful of short lines; anything beyond this is not one.
const size_t kMaxWorldFileBytes = 64 * 1024;

} // namespace

EKGdalRasterPlugin::EKGdalRasterPlugin()
{
    EKGdalEnv::Init();
    m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

EKGdalRasterPlugin::EKGdalRasterPlugin(const EKGdalRasterPlugin& other) : EKRasterSource(other)
{
    m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    CopySettings(other);
}

EKGdalRasterPlugin& EKGdalRasterPlugin::operator=(const EKGdalRasterPlugin& other)
{
    if (this != &other)
    {
        Close();
        EKRasterSource::operator=(other);
        CopySettings(other);
    }
    return *this;
}

void EKGdalRasterPlugin::CopySettings(const EKGdalRasterPlugin& other)
{
    m_eWriteDataType = other.m_eWriteDataType;
    std::memcpy(m_dFilterColor, other.m_dFilterColor, sizeof(m_dFilterColor));
    m_bFilterColorUsed = other.m_bFilterColorUsed;
    m_dFilterColorTolerance = other.m_dFilterColorTolerance;
    if (!other.m_bOpened)
    {
        // Nothing is open: the plain members are all there is.
        m_bTextDem = other.m_bTextDem;
        m_SpatialRef = other.m_SpatialRef;
        m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        m_BandNoData = other.m_BandNoData;
        m_bAllBandsNoData = other.m_bAllBandsNoData;
        m_TransparentValues = other.m_TransparentValues;
        m_bTransparentActive = other.m_bTransparentActive;
        m_dTransparentTolerance = other.m_dTransparentTolerance;
        std::memcpy(m_dBandMax, other.m_dBandMax, sizeof(m_dBandMax));
        std::memcpy(m_dBandMin, other.m_dBandMin, sizeof(m_dBandMin));
        std::memcpy(m_bBandMaxKnown, other.m_bBandMaxKnown, sizeof(m_bBandMaxKnown));
        std::memcpy(m_bBandMinKnown, other.m_bBandMinKnown, sizeof(m_bBandMinKnown));
        m_strProjectionText = other.m_strProjectionText;
        // A projection imported without a file still needs this copy's own transforms.
        if (!m_SpatialRef.IsEmpty())
            ResetProjection(true);
        return;
    }

    // Sharing the dataset, the transforms or the DEM grid would free them twice: open again.
    m_bOpened = false;
    if (!OpenForRead(other.m_strDataPath))
        return;
    // A projection given after opening travels with the copy.
    m_strProjectionText = other.m_strProjectionText;
    if (other.m_eGeoReferenceType != m_eGeoReferenceType || !m_SpatialRef.IsSame(&other.m_SpatialRef))
    {
        m_SpatialRef = other.m_SpatialRef;
        m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        ResetProjection(!m_SpatialRef.IsEmpty());
    }
}

EKGdalRasterPlugin::~EKGdalRasterPlugin()
{
    Release();
}

EKString EKGdalRasterPlugin::GetPuginName()
{
    return EKString("GdalRasterPlugin");
}

void EKGdalRasterPlugin::Release()
{
    Close();
}

void EKGdalRasterPlugin::Close()
{
    // A GeoTIFF being written reaches its target only now.
    FinishRasterFile();
    m_pCurBand = nullptr;
    m_pDataset.reset();
    m_pDemData.reset();
    m_pToLatLon.reset();
    m_pFromLatLon.reset();
    m_pLatLonRef.reset();
    m_eGeoReferenceType = EKGRT_LATLON;
    m_bOpened = false;
    m_bTextDem = false;
    m_bTextDemUnreadable = false;
    m_BandNoData.RemoveAll();
    m_bAllBandsNoData = false;
    m_Histograms.clear();
    m_bHistogramDone = false;
    m_bColorInfoInited = false;
    // The next file must not inherit this one's projection.
    m_SpatialRef.Clear();
    m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    m_strProjectionText.Empty();
}

unsigned char EKGdalRasterPlugin::IsValid()
{
    return m_nBandCount > 0 && m_nTotalPixelWidth != 0 && m_nTotalPixelHeight != 0 && m_dGeoResolutionX > 0.0 &&
           m_dGeoResolutionY > 0.0;
}

unsigned char EKGdalRasterPlugin::OpenForRead(const EKString& strPath)
{
    Close();
    m_strDataPath = strPath;

    if (EKFile::GetExt(strPath).CompareNoCase(".dem") == 0)
    {
        FILE* pFile = std::fopen(strPath.Cstr(), "rb");
        if (!pFile)
        {
            EKFile::WriteLogInfo("GdalRasterPlugin: cannot read %s", strPath.Cstr());
            return false;
        }
        char magic[10] = {0};
        const size_t nRead = std::fread(magic, 1, 9, pFile);
        std::fclose(pFile);
        if (nRead == 9 && EKString(magic).CompareNoCase("NSDTF-DEM") == 0)
            return OpenTextDem();
    }

    GDALDatasetH hDataset = EKGdalEnv::Open(strPath, GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!hDataset)
        return false;
    m_pDataset.reset(GDALDataset::FromHandle(hDataset));

    m_nTotalPixelWidth = (uint64_t)m_pDataset->GetRasterXSize();
    m_nTotalPixelHeight = (uint64_t)m_pDataset->GetRasterYSize();
    m_nBandCount = m_pDataset->GetRasterCount();
    if (m_nBandCount <= 0)
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: %s has no raster band", strPath.Cstr());
        Close();
        return false;
    }

    m_pCurBand = m_pDataset->GetRasterBand(1);
    m_ePixelFormat = m_pCurBand ? PixelFormatOf(m_pCurBand->GetRasterDataType()) : EKPF_UNKNOWN;
    // Without georeferencing the pixel grid would pass for degrees.
    bool bFromGcps = false;
    if (!ReadGeoTransform(bFromGcps))
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: %s has no georeferencing", strPath.Cstr());
        Close();
        return false;
    }
    if (!CanReadFirstBlock())
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: the pixels of %s cannot be read", strPath.Cstr());
        Close();
        return false;
    }
    ReadSpatialReference(bFromGcps);
    UpdateLatLonBoundsAndResolutions();
    ReadBandStatistics();
    UpdateTransparentSettings();
    m_bOpened = true;
    return true;
}

bool EKGdalRasterPlugin::ReadGeoTransform(bool& bFromGcps)
{
    double t[6] = {0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    bFromGcps = false;
    if (m_pDataset->GetGeoTransform(t) != CE_None)
    {
        const int nGcps = m_pDataset->GetGCPCount();
        bFromGcps = nGcps > 0 && GDALGCPsToGeoTransform(nGcps, m_pDataset->GetGCPs(), t, TRUE);
        if (!bFromGcps && !ReadWorldFile(t))
            return false;
    }

    const double W = double(m_nTotalPixelWidth), H = double(m_nTotalPixelHeight);
    const double corners[4][2] = {{0.0, 0.0}, {0.0, H}, {W, 0.0}, {W, H}};
    EKRect2d bounds;
    for (int k = 0; k < 4; ++k)
    {
        const double col = corners[k][0], row = corners[k][1];
        const EKPoint2d p(t[0] + col * t[1] + row * t[2], t[3] + col * t[4] + row * t[5]);
        if (k == 0)
            bounds.SetRect(p.x, p.y, p.x, p.y);
        else
            bounds.Union(p);
    }
    m_GeoBBox.SetGeoBounds(bounds);
    m_dPixelSizeX = t[1];
    m_dPixelSizeY = t[5];
    return true;
}

bool EKGdalRasterPlugin::CanReadFirstBlock() const
{
    int nBlockX = 0, nBlockY = 0;
    m_pCurBand->GetBlockSize(&nBlockX, &nBlockY);
    // One block of the first band is read whole by GDAL; a window of a few pixels keeps the
    // buffer small whatever the block shape.
    const int nWidth = std::max(1, std::min({nBlockX, m_pDataset->GetRasterXSize(), 16}));
    const int nHeight = std::max(1, std::min({nBlockY, m_pDataset->GetRasterYSize(), 16}));
    std::vector<double> pixels(size_t(nWidth) * size_t(nHeight));
    return m_pCurBand->RasterIO(GF_Read, 0, 0, nWidth, nHeight, pixels.data(), nWidth, nHeight, GDT_Float64, 0, 0,
                                nullptr) == CE_None;
}

bool EKGdalRasterPlugin::ReadWorldFile(double transform[6]) const
{
    const EKString strWorldFile = EKFile::ChangeExt(m_strDataPath, ".tfw");
    FILE* pFile = std::fopen(strWorldFile.Cstr(), "rb");
    if (!pFile)
        return false;
    std::string text(kMaxWorldFileBytes, '\0');
    text.resize(std::fread(&text[0], 1, kMaxWorldFileBytes, pFile));
    std::fclose(pFile);

    // LF and CRLF files alike: split at LF, drop a CR before it.
    EKStrings lines = EKString(text).Split("\n");
    if (lines.GetSize() > 0 && lines[lines.GetSize() - 1].IsEmpty())
        lines.RemoveAt(lines.GetSize() - 1, 1);
    if (lines.GetSize() < 6)
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: world file %s has fewer than six lines", strWorldFile.Cstr());
        return false;
    }
    double v[6];
    for (int i = 0; i < 6; ++i)
    {
        EKString line = lines[i];
        if (line.GetLength() > 0 && line.GetAt(line.GetLength() - 1) == '\r')
            line = line.Left(line.GetLength() - 1);
        v[i] = line.ToDouble();
    }
    if (v[1] > -1e-16 && v[1] < 1e-16)
    {
        // World-file order A, D, B, E, C, F.
        const double geo[6] = {v[4], v[0], v[2], v[5], v[1], v[3]};
        std::memcpy(transform, geo, sizeof(geo));
    }
    else
    {
        std::memcpy(transform, v, sizeof(v));
    }
    return true;
}

void EKGdalRasterPlugin::ReadSpatialReference(bool bFromGcps)
{
    const char* pszWkt = bFromGcps ? m_pDataset->GetGCPProjection() : m_pDataset->GetProjectionRef();
    if (pszWkt && pszWkt[0] && ImportProjectionRefFromWkt(pszWkt))
        return;
    const EKString strPrj = EKFile::ChangeExt(m_strDataPath, ".prj");
    if (EKFile::IsExist(strPrj))
        LoadProjectionFromESRIFile(strPrj);
}

void EKGdalRasterPlugin::UpdateLatLonBoundsAndResolutions()
{
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    m_LatLonBBox.SetGeoBounds(TransformBounds(geo, kLatLonBoundsSamples, m_pToLatLon.get()));
    const EKRect2d& latLon = m_LatLonBBox.GetGeoBounds();

    // The extent is the outer edge of the outer pixels, so W pixels span it.
    const double W = double(std::max<uint64_t>(m_nTotalPixelWidth, 1));
    const double H = double(std::max<uint64_t>(m_nTotalPixelHeight, 1));
    m_dGeoResolutionX = std::fabs(geo.Width()) / W;
    m_dGeoResolutionY = std::fabs(geo.Height()) / H;
    m_dLatLonResolutionX = std::fabs(latLon.Width()) / W;
    m_dLatLonResolutionY = std::fabs(latLon.Height()) / H;
}

void EKGdalRasterPlugin::ReadBandStatistics()
{
    m_BandNoData.SetSize(m_nBandCount);
    m_bAllBandsNoData = true;
    m_bMinMaxKnown = true;
    m_dMaxValue = -1e100;
    m_dMinValue = 1e100;
    for (int b = 0; b < m_nBandCount; ++b)
    {
        GDALRasterBand* pBand = m_pDataset->GetRasterBand(b + 1);
        if (!pBand)
            continue;
        int bHasNoData = FALSE;
        m_BandNoData[b] = pBand->GetNoDataValue(&bHasNoData);
        if (!bHasNoData)
            m_bAllBandsNoData = false;
        if (b >= 4)
            continue;
        int bMaxKnown = FALSE, bMinKnown = FALSE;
        m_dBandMax[b] = pBand->GetMaximum(&bMaxKnown);
        m_dBandMin[b] = pBand->GetMinimum(&bMinKnown);
        m_bBandMaxKnown[b] = bMaxKnown != FALSE;
        m_bBandMinKnown[b] = bMinKnown != FALSE;
        if (bMaxKnown)
            m_dMaxValue = std::max(m_dMaxValue, m_dBandMax[b]);
        else
            m_bMinMaxKnown = false;
        if (bMinKnown)
            m_dMinValue = std::min(m_dMinValue, m_dBandMin[b]);
        else
            m_bMinMaxKnown = false;
    }
}

double EKGdalRasterPlugin::GetNoValue()
{
    return m_pCurBand ? m_pCurBand->GetNoDataValue() : 0.0;
}

double EKGdalRasterPlugin::GetNoDataValue()
{
    return m_pCurBand ? m_pCurBand->GetNoDataValue() : -9999.0;
}

enumRasterDataFromat EKGdalRasterPlugin::GetRasterDataFormat()
{
    return m_pCurBand ? DataFormatOf(m_pCurBand->GetRasterDataType()) : EKRDF_UNKNOWN;
}

unsigned char EKGdalRasterPlugin::IsDataReverse()
{
    return m_dPixelSizeY < 0.0;
}

void EKGdalRasterPlugin::LatLonToProPnt(double dLon, double dLat, double& dX, double& dY)
{
    dX = dLon;
    dY = dLat;
    if (m_pFromLatLon)
        m_pFromLatLon->Transform(1, &dX, &dY);
}

void EKGdalRasterPlugin::LatLonToProBounds(const EKRect2d& latLonRect, EKRect2d& proRect)
{
    proRect = TransformBounds(latLonRect, kProBoundsSamples, m_pFromLatLon.get());
}

} // namespace EKC

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new EKC::EKGdalRasterPlugin;
}
