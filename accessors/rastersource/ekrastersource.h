// EKRasterSource: the base of every raster data accessor plug-in.
#pragma once

#include <cstdint>
#include <memory>

#include "ekcolor3.h"
#include "ekcolordicttable.h"
#include "ekcolorset.h"
#include "ekgeobbox.h"
#include "ekpixelformat.h"
#include "ekplugin.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ektilefiletype.h"
#include "ekunit.h"

namespace EKC {

class EKImageData;
class EKTerrainData;
class EKPixelDataMultiBand;
class EKRasterScanline;

// Result of the fetch operations; callers test for EKGR_DELIVERED.
enum GetchResult
{
    EKGR_NOTHING = 0,
    EKGR_DELIVERED = 5
};

// Progress callback of long raster operations: fraction 0..1, message, user pointer; returns
// 0 to ask the operation to stop.
typedef int (*EKRasterProgressFunc)(double dFraction, const char* pszMessage, void* pUserData);

// Abstract raster accessor: the metadata every raster has and the virtual fetch operations a
// plug-in overrides; every base body answers "nothing". Callers own instances and delete them
// through the virtual destructor.
class EKRasterSource : public EKPlugin
{
public:
    EKRasterSource();
    // Both copy every member and give the copy its own colour dictionary.
    EKRasterSource(const EKRasterSource& other);
    EKRasterSource& operator=(const EKRasterSource& other);

    // The virtual order below is part of every raster plug-in's binary interface; do not reorder.
    EKString GetPuginName() override;
    Type GetPluginType() const override;
    unsigned char IsDataSourcePlugin() override;
    unsigned char IsVectorSourcePlugin() override;
    unsigned char IsRasterSourcePlugin() override;
    unsigned char IsFeatureDataAccessorPlugin() override;
    ~EKRasterSource() override;

    virtual void Release();
    virtual void Close();
    virtual unsigned char IsValid();
    virtual int GetBeginLevel();
    virtual int GetEndLevel();
    virtual int GetLatLonBeginLevel();
    virtual int GetLatLonEndLevel();
    virtual unsigned char HasLevelData(int nLevel);
    virtual EKString GetProjectionRef();
    virtual EKString ExportProjectionRefToWkt();
    virtual EKString ExportProjToEsriPrj();
    virtual EKString ExportToEsriPrjFromDataFile(const EKString& strDataFile);
    virtual unsigned char ExportProjToEsriPrjFile(const EKString& strPrjFile);
    virtual unsigned char ExportToEsriPrjFileFromDataFile(const EKString& strDataFile, const EKString& strPrjFile);
    virtual EKString EsriPrjFileToProj4(const EKString& strPrjFile);
    virtual unsigned char Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile);
    virtual EKString ExportProjectionRefToProj4();
    virtual EKString ExportToProj4FromDataFile(const EKString& strDataFile);
    virtual unsigned char LoadProjectionFromESRIFile(const EKString& strPrjFile);
    virtual unsigned char ImportProjectionRefFromWkt(const char* pszWkt);
    virtual unsigned char ImportProjectionRefFromESRI(const char* pszEsri);
    virtual unsigned char ImportProjectionRefFromProj4(const char* pszProj4);
    // Levels of the longitude/latitude grid at which the raster first covers nMinPixels tile
    // pixels (begin) and at which a tile pixel is no larger than a raster pixel (end).
    virtual unsigned char ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels);
    // Pixel rectangle of an own-coordinate rectangle, rows counted from the south; not clamped.
    virtual EKRect2i ComputePixelBounds(const EKRect2d& rect);
    virtual double GetNoValue();
    virtual unsigned char IsScanlineReverse() const;
    virtual void SetFilterColor(const EKColor3& color);
    virtual EKColor3 GetFilterColor();
    virtual void SetFilterColorTolerance(double dTolerance);
    virtual double GetFilterColorTolerance();
    virtual unsigned char IsFilterColorUsed();
    virtual void SetFilterColorUsed(unsigned char bUsed);
    virtual unsigned char IsIgnoreAlpha();
    virtual void SetIgnoreAlpha(unsigned char bIgnore);
    // Parses "2_1_0_3"-style text into the band order; see the source for the rules.
    virtual void SetBindsOrder(const EKString& strOrder);
    virtual int* GetBindOrder();
    virtual int GetStetchType();
    virtual void SetStetchType(int nType);
    virtual float GetStretchClipMin();
    virtual void SetStretchClipMin(float fClip);
    virtual float GetStretchClipMax();
    virtual void SetStretchClipMax(float fClip);
    virtual float GetStretchGama();
    virtual void SetStretchGama(float fGama);
    virtual unsigned char Open(const EKString& strPath);
    virtual unsigned char OpenForRead(const EKString& strPath);
    virtual void CheckInitColorInfo();
    virtual GetchResult FetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                       int* pBandOrder, unsigned char bRowFlag);
    virtual GetchResult FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol);
    virtual GetchResult FetchWMTileImgData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol);
    virtual GetchResult FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag);
    virtual GetchResult FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol);
    virtual GetchResult FetchWMTileRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize);
    virtual unsigned char LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize);
    virtual enumRasterDataFromat GetRasterDataFormat();
    virtual unsigned char IsDataReverse();
    virtual double GetNoDataValue();
    virtual void LatLonToProBounds(const EKRect2d& latLonRect, EKRect2d& proRect);
    virtual void LatLonToProPnt(double dLon, double dLat, double& dX, double& dY);
    virtual unsigned char ReadPixels(EKPixelDataMultiBand& pixels, int nFirstRow, int nLastRow, int nFirstCol,
                                     int nLastCol, unsigned char bFlag);
    // A new block the caller deletes, or null.
    virtual EKPixelDataMultiBand* ReadColors(int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                                             unsigned char bFlag);
    virtual unsigned char ReprojectImage(const EKString& strTargetPath, const EKString& strTargetRef, int nRefKind,
                                         EKRasterProgressFunc pfnProgress, void* pUserData);
    virtual unsigned char CreateRasterFile(const EKString& strPath, int nWidth, int nHeight, double dPixelSize,
                                           double dWest, double dNorth, int nBandCount, int nGdalDataType,
                                           unsigned char bJpegCompress);
    virtual unsigned char WriteRasterFile(int nX, int nY, int nWidth, int nHeight, float* pValues);

protected:
    virtual unsigned char BeginRead(int nBand);
    virtual unsigned char ReadScanline(EKRasterScanline& scanline, int nRow, int nParam);
    virtual void EndRead();
    virtual unsigned char BeginWrite();
    virtual unsigned char WriteScanline(int nParam, EKRasterScanline& scanline);
    virtual void EndWrite();

public:
    int GetBandCount() const;
    void SetBandCount(int nCount);
    const EKString& GetDataPath() const;
    void SetName(const EKString& strName);
    EKString GetGeoRef() const;
    void SetGeoRef(const EKString& strGeoRef);
    EKEGeoReferenceType GetGeoReferenceType();
    unsigned char IsLatLonData() const;
    enumUnit GetGeoUnit() const;
    void SetGeoUnit(enumUnit eUnit);
    const EKRect2d& GetGeoBounds() const;
    void SetGeoBounds(const EKRect2d& bounds);
    const EKRect2d& GetLatLonBounds() const;
    void SetLatLonBounds(const EKRect2d& bounds);
    // Both leave the argument alone and answer false until the value range is known.
    unsigned char GetMaxValue(double& dValue);
    unsigned char GetMinValue(double& dValue);
    enumPixelFormat GetPixelFormat() const;
    void SetPixelFormat(enumPixelFormat eFormat);
    uint64_t GetTotalPixelWidth() const;
    void SetTotalPixelWidth(uint64_t nWidth);
    uint64_t GetTotalPixelHeight() const;
    void SetTotalPixelHeight(uint64_t nHeight);
    int GetBlockSize() const;
    void SetBlockSize(int nSize);
    int GetColBlocks() const;
    void SetColBlocks(int nBlocks);
    int GetRowBlocks() const;
    void SetRowBlocks(int nBlocks);
    unsigned char IsBlockStore() const;
    unsigned char IsMultiBand() const;
    unsigned char IsOpened() const;
    EKColorset GetColorset() const;
    void SetColorset(const EKColorset& colorset);
    EKColorDictTable* GetColorDictTable();
    // Copies the given table into the accessor's own one (created on first use); null is ignored.
    void SetColorDictTable(EKColorDictTable* pTable);
    int GetDataType() const;
    void SetDataType(int nType);

protected:
    EKString m_strName;
    EKString m_strDataPath;
    EKString m_strGeoRef;
    EKEGeoReferenceType m_eGeoReferenceType = EKGRT_LATLON;
    EKGeoBBox m_GeoBBox;
    EKGeoBBox m_LatLonBBox;
    enumUnit m_eGeoUnit = EKUNIT_UNKNOWN;
    enumPixelFormat m_ePixelFormat = EKPF_BYTE_BGR;
    uint64_t m_nTotalPixelWidth = 0;
    uint64_t m_nTotalPixelHeight = 0;
    double m_dPixelSizeX = 0.0;
    double m_dPixelSizeY = 0.0;
    double m_dGeoResolutionX = 0.0;
    double m_dGeoResolutionY = 0.0;
    double m_dLatLonResolutionX = 0.0;
    double m_dLatLonResolutionY = 0.0;
    double m_dMaxValue = 0.0;
    double m_dMinValue = 0.0;
    unsigned char m_bMinMaxKnown = false;
    int m_nColBlocks = 0;
    int m_nRowBlocks = 0;
    int m_nBlockSize = 128;
    EKColorset m_Colorset;
    std::unique_ptr<EKColorDictTable> m_pColorDictTable;
    int m_nBandCount = 0;
    unsigned char m_bBlockStore = false;
    unsigned char m_bScanlineReverse = false;
    unsigned char m_bOpened = false;
    int m_nStretchType = 1;
    float m_fStretchClipMin = 0.0025f;
    float m_fStretchClipMax = 0.0025f;
    float m_fStretchGama = 1.6f;
    unsigned char m_bIgnoreAlpha = false;
    int m_nBindOrder[4] = {2, 1, 0, 3};

private:
    // Assigns every member of this class (not the base) from other.
    void CopyMembers(const EKRasterSource& other);
};

} // namespace EKC
