/*
 * Holds the metadata of a raster and supplies neutral answers for operations that an accessor for
 * a concrete format overrides. Level and pixel computations read whatever the setters stored
 * earlier, so bounds and pixel totals have to be set before ComputeTQLatLonLevel or
 * ComputePixelBounds gives a useful result. The value range, opened flag and data path have no
 * setter here; a derived class writes those protected members itself. Copy construction and
 * assignment share one helper, which duplicates the colour dictionary so that two accessors never
 * own the same one.
 */
#include "ekrastersource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace EKC {

namespace {

// Halvings of v until it is no longer above 1. A non-finite v (a level that can never be
// reached) counts 0 so the loop always ends; a finite double needs at most about 1024.
int CountHalvings(double v)
{
    if (!std::isfinite(v))
        return 0;
    int nCount = 0;
    // The count is the base-2 logarithm rounded up: 180 goes 90, 45, 22.5 and so on to 0.703125,
    // which takes 8 halvings. Exactly 1, zero and negative values take none.
    while (v > 1.0)
    {
        v *= 0.5;
        ++nCount;
    }
    return nCount;
}

// An integral double as int, saturating outside the int range.
int SaturateToInt(double v)
{
    // Casting a double outside the int range is undefined, so both ends are cut off first;
    // infinities end here too. NaN fails both comparisons and would reach the cast, so callers
    // must sort it out beforehand.
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

} // namespace

EKRasterSource::EKRasterSource() = default;

// The base part is copied by EKPlugin's copy constructor, because CopyMembers covers only the
// members declared in this class.
EKRasterSource::EKRasterSource(const EKRasterSource& other) : EKPlugin(other)
{
    CopyMembers(other);
}

EKRasterSource& EKRasterSource::operator=(const EKRasterSource& other)
{
    // Without this test a self-assignment would rebuild the dictionary, and pointers handed out by
    // GetColorDictTable would dangle.
    if (this != &other)
    {
        EKPlugin::operator=(other);
        CopyMembers(other);
    }
    return *this;
}

// Members are listed by hand because the unique_ptr rules out a defaulted copy. A new member of
// the class has to be added here, or copies silently keep their default or previous value.
void EKRasterSource::CopyMembers(const EKRasterSource& other)
{
    m_strName = other.m_strName;
    m_strDataPath = other.m_strDataPath;
    m_strGeoRef = other.m_strGeoRef;
    m_eGeoReferenceType = other.m_eGeoReferenceType;
    m_GeoBBox = other.m_GeoBBox;
    m_LatLonBBox = other.m_LatLonBBox;
    m_eGeoUnit = other.m_eGeoUnit;
    m_ePixelFormat = other.m_ePixelFormat;
    m_nTotalPixelWidth = other.m_nTotalPixelWidth;
    m_nTotalPixelHeight = other.m_nTotalPixelHeight;
    m_dPixelSizeX = other.m_dPixelSizeX;
    m_dPixelSizeY = other.m_dPixelSizeY;
    m_dGeoResolutionX = other.m_dGeoResolutionX;
    m_dGeoResolutionY = other.m_dGeoResolutionY;
    m_dLatLonResolutionX = other.m_dLatLonResolutionX;
    m_dLatLonResolutionY = other.m_dLatLonResolutionY;
    m_dMaxValue = other.m_dMaxValue;
    m_dMinValue = other.m_dMinValue;
    m_bMinMaxKnown = other.m_bMinMaxKnown;
    m_nColBlocks = other.m_nColBlocks;
    m_nRowBlocks = other.m_nRowBlocks;
    m_nBlockSize = other.m_nBlockSize;
    m_Colorset = other.m_Colorset;
    // The new table is built before the old one is destroyed. A source without a dictionary clears
    // the target's, and after an assignment any pointer taken earlier from the target's
    // GetColorDictTable is invalid.
    m_pColorDictTable =
        other.m_pColorDictTable ? std::make_unique<EKColorDictTable>(*other.m_pColorDictTable) : nullptr;
    m_nBandCount = other.m_nBandCount;
    m_bBlockStore = other.m_bBlockStore;
    m_bScanlineReverse = other.m_bScanlineReverse;
    m_bOpened = other.m_bOpened;
    m_nStretchType = other.m_nStretchType;
    m_fStretchClipMin = other.m_fStretchClipMin;
    m_fStretchClipMax = other.m_fStretchClipMax;
    m_fStretchGama = other.m_fStretchGama;
    m_bIgnoreAlpha = other.m_bIgnoreAlpha;
    std::copy(std::begin(other.m_nBindOrder), std::end(other.m_nBindOrder), std::begin(m_nBindOrder));
}

EKString EKRasterSource::GetPuginName()
{
    return EKString("RasterSource");
}

EKPlugin::Type EKRasterSource::GetPluginType() const
{
    return RasterSourcePlugin;
}

unsigned char EKRasterSource::IsDataSourcePlugin()
{
    return EKPlugin::IsDataSourcePlugin();
}

unsigned char EKRasterSource::IsVectorSourcePlugin()
{
    return EKPlugin::IsVectorSourcePlugin();
}

// The one kind query answered here with a fixed true; the other three defer to EKPlugin.
unsigned char EKRasterSource::IsRasterSourcePlugin()
{
    return true;
}

unsigned char EKRasterSource::IsFeatureDataAccessorPlugin()
{
    return EKPlugin::IsFeatureDataAccessorPlugin();
}

// Neither Close nor Release is called from here, and a virtual call at this point would no longer
// reach an override. A derived class that holds handles has to free them in its own destructor.
EKRasterSource::~EKRasterSource() = default;

void EKRasterSource::Release()
{
}

void EKRasterSource::Close()
{
}

unsigned char EKRasterSource::IsValid()
{
    return false;
}

// The four level getters answer 0 without consulting ComputeTQLatLonLevel. A range of 0 to 0 does
// not promise that level 0 exists, since HasLevelData answers false for it as well.
int EKRasterSource::GetBeginLevel()
{
    return 0;
}

int EKRasterSource::GetEndLevel()
{
    return 0;
}

int EKRasterSource::GetLatLonBeginLevel()
{
    return 0;
}

int EKRasterSource::GetLatLonEndLevel()
{
    return 0;
}

unsigned char EKRasterSource::HasLevelData(int)
{
    return false;
}

// In the projection group an empty string stands for no result where text is returned, and false
// does where a flag is returned. The arguments are not looked at, so no file is touched.
EKString EKRasterSource::GetProjectionRef()
{
    return EKString();
}

EKString EKRasterSource::ExportProjectionRefToWkt()
{
    return EKString();
}

EKString EKRasterSource::ExportProjToEsriPrj()
{
    return EKString();
}

EKString EKRasterSource::ExportToEsriPrjFromDataFile(const EKString&)
{
    return EKString();
}

unsigned char EKRasterSource::ExportProjToEsriPrjFile(const EKString&)
{
    return false;
}

unsigned char EKRasterSource::ExportToEsriPrjFileFromDataFile(const EKString&, const EKString&)
{
    return false;
}

EKString EKRasterSource::EsriPrjFileToProj4(const EKString&)
{
    return EKString();
}

unsigned char EKRasterSource::Proj4ToEsriPrjFile(const EKString&, const EKString&)
{
    return false;
}

EKString EKRasterSource::ExportProjectionRefToProj4()
{
    return EKString();
}

EKString EKRasterSource::ExportToProj4FromDataFile(const EKString&)
{
    return EKString();
}

unsigned char EKRasterSource::LoadProjectionFromESRIFile(const EKString&)
{
    return false;
}

unsigned char EKRasterSource::ImportProjectionRefFromWkt(const char*)
{
    return false;
}

unsigned char EKRasterSource::ImportProjectionRefFromESRI(const char*)
{
    return false;
}

unsigned char EKRasterSource::ImportProjectionRefFromProj4(const char*)
{
    return false;
}

unsigned char EKRasterSource::ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels)
{
    // Both outputs are set before any early exit, so the caller gets levels 0 and 0 with a true
    // result when the bounds are unusable.
    nBeginLevel = 0;
    nEndLevel = 0;
    const EKRect2d& bounds = m_LatLonBBox.GetGeoBounds();
    const double dWidth = bounds.Width();
    const double dHeight = bounds.Height();
    const double dExtent = std::max(dWidth, dHeight);
    // Bounds without a usable extent (or no tile size) would make every level count infinite.
    if (!std::isfinite(dWidth) || !std::isfinite(dHeight) || !(dExtent > 0.0) || nTileSize <= 0)
        return true;

    // At level 0 one tile spans 360 degrees, and each further level halves the size of a tile
    // pixel. With 256-pixel tiles that is 1.40625 degrees per pixel.
    const double dDegreesPerTilePixel = 360.0 / nTileSize;
    // The quotient is how many times too large nMinPixels tile pixels are for the longer side of
    // the raster. For 128 pixels and an extent of 1 degree it is 180, giving level 8. A zero or
    // negative nMinPixels gives level 0.
    nBeginLevel = CountHalvings(nMinPixels * dDegreesPerTilePixel / dExtent);

    // An axis without pixels has no pixel size and leaves the choice to the other one.
    auto pixelSize = [](double dExtentOfAxis, uint64_t nPixels) {
        return nPixels > 0 ? dExtentOfAxis / double(nPixels) : HUGE_VAL;
    };
    // The finer axis decides, so no detail is lost on the other one. If neither axis has pixels
    // the minimum stays infinite and the end level stays 0.
    const double dPixelSize =
        std::min(pixelSize(dWidth, m_nTotalPixelWidth), pixelSize(dHeight, m_nTotalPixelHeight));
    // An extent of 1 degree over 3600 pixels gives 1.40625 * 3600 = 5062.5, hence level 13, as
    // 2^12 = 4096 is still too few. The two levels are worked out independently, so for a raster
    // with few pixels the end can lie below the begin.
    if (std::isfinite(dPixelSize) && dPixelSize > 0.0)
        nEndLevel = CountHalvings(dDegreesPerTilePixel / dPixelSize);
    return true;
}

EKRect2i EKRasterSource::ComputePixelBounds(const EKRect2d& rect)
{
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    const double dGw = geo.Width();
    const double dGh = geo.Height();
    // A flat extent on either axis would mean dividing by zero below. A NaN extent passes this
    // test and is caught by the isnan check further down.
    if ((dGw > -1e-16 && dGw < 1e-16) || (dGh > -1e-16 && dGh < 1e-16))
        return EKRect2i();

    // The totals are unsigned, so they become double before 1 is subtracted; an integer 0 - 1
    // would wrap to a huge count.
    const double dCols = double(m_nTotalPixelWidth) - 1.0;
    const double dRows = double(m_nTotalPixelHeight) - 1.0;
    // The low edges are rounded down and the high edges up, so that partly touched pixels are
    // included. With 3600 columns over a width of 1 from 116, left 116.5 gives 1799.5 and thus
    // 1799, while right 116.75 gives 2699.25 and thus 2700.
    const double dLeft = std::floor(dCols * (rect.left - geo.left) / dGw);
    const double dRight = std::ceil((rect.right - geo.left) * dCols / dGw);
    const double dBottom = std::floor((rect.bottom - geo.bottom) * dRows / dGh);
    const double dTop = std::ceil((rect.top - geo.bottom) * dRows / dGh);
    // Must come before SaturateToInt, which cannot handle NaN.
    if (std::isnan(dLeft) || std::isnan(dRight) || std::isnan(dBottom) || std::isnan(dTop))
        return EKRect2i();
    // The order is left, top, right, bottom. Since rows count from the south, top is normally the
    // larger row number. A rectangle reaching past the raster yields negative indices or ones
    // beyond the last, which the caller has to clip.
    return EKRect2i(SaturateToInt(dLeft), SaturateToInt(dTop), SaturateToInt(dRight), SaturateToInt(dBottom));
}

// Independent of GetNoDataValue, which answers -9999.0; overriding one does not change the other.
double EKRasterSource::GetNoValue()
{
    return 0.0;
}

unsigned char EKRasterSource::IsScanlineReverse() const
{
    return m_bScanlineReverse;
}

// The filter colour setters here discard their argument and the getters answer fixed values. An
// accessor that supports filtering has to override them together; until then IsFilterColorUsed
// tells callers to disregard the black that GetFilterColor returns.
void EKRasterSource::SetFilterColor(const EKColor3&)
{
}

EKColor3 EKRasterSource::GetFilterColor()
{
    return EKColor3::Black;
}

void EKRasterSource::SetFilterColorTolerance(double)
{
}

double EKRasterSource::GetFilterColorTolerance()
{
    return 0.0;
}

unsigned char EKRasterSource::IsFilterColorUsed()
{
    return false;
}

void EKRasterSource::SetFilterColorUsed(unsigned char)
{
}

unsigned char EKRasterSource::IsIgnoreAlpha()
{
    return m_bIgnoreAlpha;
}

void EKRasterSource::SetIgnoreAlpha(unsigned char bIgnore)
{
    m_bIgnoreAlpha = bIgnore;
}

// Parts split at "_" set entries 0..3 in turn; a part that is no number reads 0. Parts beyond
// the fourth and values outside 0..3 are ignored: the entries index bytes of a pixel, so a
// negative one would write before it.
void EKRasterSource::SetBindsOrder(const EKString& strOrder)
{
    // Empty text keeps the current order. Nothing is reset to the default first, so entries
    // without a valid part keep what an earlier call left there.
    if (strOrder.IsEmpty())
        return;
    const EKStrings parts = strOrder.Split("_");
    const int nParts = std::min(parts.GetSize(), 4);
    for (int i = 0; i < nParts; ++i)
    {
        // Parsed wide so that a huge number cannot wrap into 0..3.
        const long long nValue = std::strtoll(parts.GetAt(i).Cstr(), nullptr, 10);
        // For "5_1" the 5 is dropped and entry 0 stays as it was, while entry 1 becomes 1. Numbers
        // too large even for long long are clamped by strtoll to its limits and so fail this test
        // too. Duplicates are accepted.
        if (nValue >= 0 && nValue < 4)
            m_nBindOrder[i] = int(nValue);
    }
}

// Hands out the accessor's own four entries, not a copy. Writes through the pointer bypass the
// 0..3 check of SetBindsOrder, and the pointer must not outlive the accessor.
int* EKRasterSource::GetBindOrder()
{
    return m_nBindOrder;
}

int EKRasterSource::GetStetchType()
{
    return m_nStretchType;
}

// The stretch settings are stored unchecked and only carried along by copies; nothing in this
// class applies them to pixels.
void EKRasterSource::SetStetchType(int nType)
{
    m_nStretchType = nType;
}

float EKRasterSource::GetStretchClipMin()
{
    return m_fStretchClipMin;
}

void EKRasterSource::SetStretchClipMin(float fClip)
{
    m_fStretchClipMin = fClip;
}

float EKRasterSource::GetStretchClipMax()
{
    return m_fStretchClipMax;
}

void EKRasterSource::SetStretchClipMax(float fClip)
{
    m_fStretchClipMax = fClip;
}

float EKRasterSource::GetStretchGama()
{
    return m_fStretchGama;
}

void EKRasterSource::SetStretchGama(float fGama)
{
    m_fStretchGama = fGama;
}

// Leaves m_bOpened alone. An override has to maintain that flag itself, because IsOpened is not
// virtual and just reports it.
unsigned char EKRasterSource::Open(const EKString&)
{
    return false;
}

unsigned char EKRasterSource::OpenForRead(const EKString&)
{
    return false;
}

void EKRasterSource::CheckInitColorInfo()
{
}

// The output pointer of a fetch is left as the caller passed it, so the result has to be tested,
// not the pointer.
GetchResult EKRasterSource::FetchImageData(EKImageData*, EKImageData*&, const EKRect2d&, int*, unsigned char)
{
    return EKGR_NOTHING;
}

GetchResult EKRasterSource::FetchImageData(EKImageData*&, int, int, int)
{
    return EKGR_NOTHING;
}

GetchResult EKRasterSource::FetchWMTileImgData(EKImageData*&, int, int, int)
{
    return EKGR_NOTHING;
}

GetchResult EKRasterSource::FetchTerrainData(EKTerrainData*, const EKRect2d&, unsigned char)
{
    return EKGR_NOTHING;
}

GetchResult EKRasterSource::FetchTerrainData(EKTerrainData*&, int, int, int)
{
    return EKGR_NOTHING;
}

// Neither the byte pointer nor the size is written, so a caller should initialise both.
GetchResult EKRasterSource::FetchWMTileRawData(int, int, int, unsigned char*&, unsigned int&)
{
    return EKGR_NOTHING;
}

unsigned char EKRasterSource::LoadRawData(int, int, int, unsigned char*&, unsigned int&)
{
    return false;
}

enumRasterDataFromat EKRasterSource::GetRasterDataFormat()
{
    return EKRDF_UNKNOWN;
}

unsigned char EKRasterSource::IsDataReverse()
{
    return false;
}

double EKRasterSource::GetNoDataValue()
{
    return -9999.0;
}

// The output arguments keep their previous content here, and with no return value the caller
// cannot tell that nothing was converted.
void EKRasterSource::LatLonToProBounds(const EKRect2d&, EKRect2d&)
{
}

void EKRasterSource::LatLonToProPnt(double, double, double&, double&)
{
}

unsigned char EKRasterSource::ReadPixels(EKPixelDataMultiBand&, int, int, int, int, unsigned char)
{
    return false;
}

EKPixelDataMultiBand* EKRasterSource::ReadColors(int, int, int, int, unsigned char)
{
    return nullptr;
}

unsigned char EKRasterSource::ReprojectImage(const EKString&, const EKString&, int, EKRasterProgressFunc, void*)
{
    return false;
}

unsigned char EKRasterSource::CreateRasterFile(const EKString&, int, int, double, double, double, int, int,
                                               unsigned char)
{
    return false;
}

unsigned char EKRasterSource::WriteRasterFile(int, int, int, int, float*)
{
    return false;
}

unsigned char EKRasterSource::BeginRead(int)
{
    return false;
}

unsigned char EKRasterSource::ReadScanline(EKRasterScanline&, int, int)
{
    return false;
}

void EKRasterSource::EndRead()
{
}

unsigned char EKRasterSource::BeginWrite()
{
    return false;
}

unsigned char EKRasterSource::WriteScanline(int, EKRasterScanline&)
{
    return false;
}

void EKRasterSource::EndWrite()
{
}

int EKRasterSource::GetBandCount() const
{
    return m_nBandCount;
}

void EKRasterSource::SetBandCount(int nCount)
{
    m_nBandCount = nCount;
}

const EKString& EKRasterSource::GetDataPath() const
{
    return m_strDataPath;
}

void EKRasterSource::SetName(const EKString& strName)
{
    m_strName = strName;
}

EKString EKRasterSource::GetGeoRef() const
{
    return m_strGeoRef;
}

void EKRasterSource::SetGeoRef(const EKString& strGeoRef)
{
    m_strGeoRef = strGeoRef;
}

EKEGeoReferenceType EKRasterSource::GetGeoReferenceType()
{
    return m_eGeoReferenceType;
}

unsigned char EKRasterSource::IsLatLonData() const
{
    return m_eGeoReferenceType == EKGRT_LATLON;
}

enumUnit EKRasterSource::GetGeoUnit() const
{
    return m_eGeoUnit;
}

void EKRasterSource::SetGeoUnit(enumUnit eUnit)
{
    m_eGeoUnit = eUnit;
}

const EKRect2d& EKRasterSource::GetGeoBounds() const
{
    return m_GeoBBox.GetGeoBounds();
}

// The own-coordinate and longitude/latitude boxes are set separately; changing one does not update
// the other. ComputePixelBounds reads this one, ComputeTQLatLonLevel the other.
void EKRasterSource::SetGeoBounds(const EKRect2d& bounds)
{
    m_GeoBBox.SetGeoBounds(bounds);
}

const EKRect2d& EKRasterSource::GetLatLonBounds() const
{
    return m_LatLonBBox.GetGeoBounds();
}

void EKRasterSource::SetLatLonBounds(const EKRect2d& bounds)
{
    m_LatLonBBox.SetGeoBounds(bounds);
}

unsigned char EKRasterSource::GetMaxValue(double& dValue)
{
    // One flag covers both ends of the range, so a derived class must have stored minimum and
    // maximum by the time it sets the flag.
    if (!m_bMinMaxKnown)
        return false;
    dValue = m_dMaxValue;
    return true;
}

unsigned char EKRasterSource::GetMinValue(double& dValue)
{
    if (!m_bMinMaxKnown)
        return false;
    dValue = m_dMinValue;
    return true;
}

enumPixelFormat EKRasterSource::GetPixelFormat() const
{
    return m_ePixelFormat;
}

void EKRasterSource::SetPixelFormat(enumPixelFormat eFormat)
{
    m_ePixelFormat = eFormat;
}

uint64_t EKRasterSource::GetTotalPixelWidth() const
{
    return m_nTotalPixelWidth;
}

// Only the total changes; the stored pixel sizes, resolutions and block counts are not recomputed.
void EKRasterSource::SetTotalPixelWidth(uint64_t nWidth)
{
    m_nTotalPixelWidth = nWidth;
}

uint64_t EKRasterSource::GetTotalPixelHeight() const
{
    return m_nTotalPixelHeight;
}

void EKRasterSource::SetTotalPixelHeight(uint64_t nHeight)
{
    m_nTotalPixelHeight = nHeight;
}

int EKRasterSource::GetBlockSize() const
{
    return m_nBlockSize;
}

void EKRasterSource::SetBlockSize(int nSize)
{
    m_nBlockSize = nSize;
}

int EKRasterSource::GetColBlocks() const
{
    return m_nColBlocks;
}

void EKRasterSource::SetColBlocks(int nBlocks)
{
    m_nColBlocks = nBlocks;
}

int EKRasterSource::GetRowBlocks() const
{
    return m_nRowBlocks;
}

void EKRasterSource::SetRowBlocks(int nBlocks)
{
    m_nRowBlocks = nBlocks;
}

unsigned char EKRasterSource::IsBlockStore() const
{
    return m_bBlockStore;
}

unsigned char EKRasterSource::IsMultiBand() const
{
    return m_nBandCount > 1;
}

unsigned char EKRasterSource::IsOpened() const
{
    return m_bOpened;
}

EKColorset EKRasterSource::GetColorset() const
{
    return m_Colorset;
}

void EKRasterSource::SetColorset(const EKColorset& colorset)
{
    m_Colorset = colorset;
}

// The accessor keeps ownership, so the caller must not delete the result. It is null until a table
// has been set or copied in.
EKColorDictTable* EKRasterSource::GetColorDictTable()
{
    return m_pColorDictTable.get();
}

void EKRasterSource::SetColorDictTable(EKColorDictTable* pTable)
{
    if (!pTable)
        return;
    // An existing table is overwritten in place, so pointers obtained earlier stay valid and see
    // the new colours. As null is ignored, this method cannot remove a dictionary.
    if (!m_pColorDictTable)
        m_pColorDictTable = std::make_unique<EKColorDictTable>();
    *m_pColorDictTable = *pTable;
}

int EKRasterSource::GetDataType() const
{
    return 0;
}

void EKRasterSource::SetDataType(int)
{
}

} // namespace EKC
