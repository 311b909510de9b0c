// EKGdalRasterPlugin: the raster accessor for everything GDAL reads and for the text DEM.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekrastersource.h"
#include "ekterraindata.h"
#include "ekcolorset.h"
#include "ekcolor3.h"

namespace EKC {

// Raster accessor over one GDAL dataset (or one text DEM): metadata, projections and the fetch
// operations. One thread uses an instance at a time; separate instances run in parallel.
class EKGdalRasterPlugin : public EKRasterSource
{
public:
    EKGdalRasterPlugin();
    // A copy of an open accessor opens the same file again and owns its own handles.
    EKGdalRasterPlugin(const EKGdalRasterPlugin& other);
    EKGdalRasterPlugin& operator=(const EKGdalRasterPlugin& other);
    ~EKGdalRasterPlugin() override;

    EKString GetPuginName() override;

    void Release() override;
    void Close() override;
    unsigned char IsValid() override;

    // The dataset's projection text, or the first line of a .prj loaded by
    // LoadProjectionFromESRIFile; empty without either.
    EKString GetProjectionRef() override;
    EKString ExportProjectionRefToWkt() override;
    EKString ExportProjToEsriPrj() override;
    EKString ExportToEsriPrjFromDataFile(const EKString& strDataFile) override;
    unsigned char ExportProjToEsriPrjFile(const EKString& strPrjFile) override;
    unsigned char ExportToEsriPrjFileFromDataFile(const EKString& strDataFile, const EKString& strPrjFile) override;
    EKString EsriPrjFileToProj4(const EKString& strPrjFile) override;
    unsigned char Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile) override;
    EKString ExportProjectionRefToProj4() override;
    EKString ExportToProj4FromDataFile(const EKString& strDataFile) override;
    // Each import replaces the transforms and recomputes the longitude/latitude bounds; false
    // when the text does not import or a projected reference yields no transforms.
    unsigned char LoadProjectionFromESRIFile(const EKString& strPrjFile) override;
    unsigned char ImportProjectionRefFromWkt(const char* pszWkt) override;
    unsigned char ImportProjectionRefFromESRI(const char* pszEsri) override;
    unsigned char ImportProjectionRefFromProj4(const char* pszProj4) override;

    double GetNoValue() override;
    // IsOpened() is true only after it returned true.
    unsigned char OpenForRead(const EKString& strPath) override;
    GetchResult FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag) override;
    GetchResult FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol) override;
    enumRasterDataFromat GetRasterDataFormat() override;
    unsigned char IsDataReverse() override;
    double GetNoDataValue() override;
    void LatLonToProBounds(const EKRect2d& latLonRect, EKRect2d& proRect) override;
    void LatLonToProPnt(double dLon, double dLat, double& dX, double& dY) override;

    // Data format and pixel format of a GDAL data type; 0 and 0 for types without band buffers.
    static enumRasterDataFromat DataFormatOf(GDALDataType eType);
    static enumPixelFormat PixelFormatOf(GDALDataType eType);

    // Pixel-centre position of x among n pixels that evenly fill [dEdge, dEdge + dExtent]:
    // n · (x − edge) / extent − 0.5, clamped to [0, n − 1]; 0 for an empty extent.
    static double PixelPosition(double x, double dEdge, double dExtent, int n);

    // Pixels whose centres bracket the rectangle: columns from the west, rows from the south.
    EKRect2i ComputePixelBounds(const EKRect2d& rect) override;

    // The rectangle carried through the transform: the union of its south-west corner and
    // nSamples points along each edge (the north-east corner is not among them); points that
    // fail to transform are left out. Without a transform the rectangle itself.
    static EKRect2d TransformBounds(const EKRect2d& rect, int nSamples, OGRCoordinateTransformation* pTransform);

protected:
    struct DatasetCloser
    {
        void operator()(GDALDataset* p) const { GDALClose(GDALDataset::ToHandle(p)); }
    };
    struct TransformDeleter
    {
        void operator()(OGRCoordinateTransformation* p) const { OGRCoordinateTransformation::DestroyCT(p); }
    };
    typedef std::unique_ptr<OGRCoordinateTransformation, TransformDeleter> TransformPtr;

    // Points along each edge when bounds or tiles go between own coordinates and degrees.
    static constexpr int kLatLonBoundsSamples = 72;

    // Window of a tile read: pixel rectangle (rows from the south, inclusive, clamped to the
    // raster after a 2-pixel margin) and its own-coordinate rectangle, the outer edges of those
    // pixels; a buffer read over the window has its samples' centres spread evenly across it.
    struct ReadWindow
    {
        EKRect2i pixels;
        EKRect2d ownRect;
        bool bClipped = false;
    };

    // Output samples [c0, c1] × [r0, r1] of a w × h grid over rect that the raster covers.
    struct OutputRange
    {
        int c0 = 0;
        int c1 = -1;
        int r0 = 0;
        int r1 = -1;
    };

    // A grid of w × h samples of the current band's data format, allocated; null when the type
    // has no band buffer.
    std::unique_ptr<EKTerrainData> CreateBandRasterData(int nWidth, int nHeight) const;
    // Bare bytes of w × h samples of the current band's type (1, 2, 4 or 8 bytes a sample);
    // null for other types.
    std::unique_ptr<unsigned char[]> CreateBandData(int nWidth, int nHeight) const;
    // Sample (row, col) of such bytes of the given width as a byte: 8-bit as it is, integers
    // by their lowest byte, floats truncated to an integer.
    unsigned char GetBandDataImgValue(const unsigned char* pData, int nWidth, int nRow, int nCol) const;

    // False when the rectangle leaves no pixel of the raster.
    bool ComputeReadWindow(const EKRect2d& rect, ReadWindow& window);
    // Reads the window of a band into the buffer (GDAL decimates to the buffer's size). Pass
    // bFromNorth = (m_dPixelSizeY < 0), the raster's own row order, not the row flag: the window
    // counts its rows from the south, so only the raster decides where it starts in GDAL rows.
    bool ReadWindowInto(GDALRasterBand* pBand, const ReadWindow& window, bool bFromNorth,
                        EKTerrainData& buffer) const;
    OutputRange ComputeOutputRange(const EKRect2d& rect, int nWidth, int nHeight) const;

    // Transparent values, activity and tolerance from the filter colour or the bands' no-data.
    void UpdateTransparentSettings();

private:
    // Projection set-up after an import; bImported tells whether m_SpatialRef took the text.
    unsigned char ResetProjection(bool bImported);
    void UpdateLatLonBoundsAndResolutions();
    // The geotransform of the file, else one fitted to its ground control points, else the
    // world file's; false when there is none.
    bool ReadGeoTransform(bool& bFromGcps);
    bool ReadWorldFile(double transform[6]) const;
    // Whether the first pixels of the first band read; a file cut short or with a header that
    // claims more than it holds fails here.
    bool CanReadFirstBlock() const;
    // The system of the geotransform, or of the control points it was fitted to.
    void ReadSpatialReference(bool bFromGcps);
    void ReadBandStatistics();
    unsigned char OpenTextDem();
    void CopySettings(const EKGdalRasterPlugin& other);

    // Terrain paths; the text DEM grid is read on the first fetch.
    // Band 1 as read for one terrain fetch; the buffer carries the band's no-data value. No
    // buffer when the dataset has no band 1.
    struct TerrainWindow
    {
        ReadWindow window;
        std::unique_ptr<EKTerrainData> pBuffer;
    };
    // Zeroes the grid and reads band 1 over rect (raster coordinates) into a buffer no larger
    // than the grid; EKGR_NOTHING when there is nothing to read or the read fails.
    GetchResult ReadTerrainWindow(EKTerrainData* pTerrain, const EKRect2d& rect, TerrainWindow& out);
    GetchResult FetchGdalLatLonTerrain(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag);
    GetchResult FetchGdalProjectedTerrain(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag);
    GetchResult FetchTextDemLatLonTerrain(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag);
    GetchResult FetchTextDemProjectedTerrain(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag);
    bool EnsureTextDemGrid();
    // The output range with rows counted as the row flag says (from the north unless 0).
    OutputRange ComputeGridRange(const EKRect2d& rect, int nWidth, int nHeight, unsigned char bRowFlag) const;

public:
    // ---- Image tiles, pixel blocks, writing and reprojection (ekgdalrasterimage.cpp,
    // ekgdalrasterpixels.cpp, ekgdalrasterwrite.cpp) ----
    void CheckInitColorInfo() override;
    void SetFilterColor(const EKColor3& color) override;
    EKColor3 GetFilterColor() override;
    void SetFilterColorTolerance(double dTolerance) override;
    double GetFilterColorTolerance() override;
    void SetFilterColorUsed(unsigned char bUsed) override;
    unsigned char IsFilterColorUsed() override;
    GetchResult FetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect, int* pBandOrder,
                               unsigned char bRowFlag) override;
    GetchResult FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol) override;
    // Rectangle in the raster's own coordinates; no resampling by the engine.
    virtual GetchResult QucikFetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                            int* pBandOrder, unsigned char bRowFlag);
    unsigned char ReadPixels(EKPixelDataMultiBand& pixels, int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                             unsigned char bFlag) override;
    EKPixelDataMultiBand* ReadColors(int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                                     unsigned char bFlag) override;
    unsigned char ReprojectImage(const EKString& strTargetPath, const EKString& strTargetRef, int nRefKind,
                                 EKRasterProgressFunc pfnProgress, void* pUserData) override;
    unsigned char CreateRasterFile(const EKString& strPath, int nWidth, int nHeight, double dPixelSize, double dWest,
                                   double dNorth, int nBandCount, int nGdalDataType,
                                   unsigned char bJpegCompress) override;
    unsigned char WriteRasterFile(int nX, int nY, int nWidth, int nHeight, float* pValues) override;

    // Palette of a colour table (empty without one); grey index gives white … black.
    static EKColorset BuildPalette(const GDALColorTable* pTable, GDALColorInterp eInterp);
    // Sample v of band nBand (0-based) through the stretch of types 1 and 2 (0 … 255 inside
    // the band's range); v itself without a known range or another stretch type.
    double StretchValue(double dValue, int nBand) const;

protected:
    unsigned char BeginRead(int nBand) override;
    unsigned char ReadScanline(EKRasterScanline& scanline, int nRow, int nParam) override;

private:
    GetchResult FetchResampledImage(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                    int* pBandOrder, unsigned char bRowFlag, bool bProjected);
    void AnalyseStretch();
    // Renames the file being written over its target, or deletes it after a failed write.
    void FinishRasterFile();

    std::unique_ptr<GDALDataset, DatasetCloser> m_pWriteDataset;
    std::string m_strWriteTarget;
    std::string m_strWriteTemp;
    bool m_bWriteFailed = false;
    // ---- end of image, pixel and write operations ----

protected:
    std::unique_ptr<GDALDataset, DatasetCloser> m_pDataset;
    GDALRasterBand* m_pCurBand = nullptr;
    int m_eWriteDataType = GDT_Int16;
    std::unique_ptr<EKTerrainData> m_pDemData;
    unsigned char m_bTextDem = false;
    OGRSpatialReference m_SpatialRef;
    TransformPtr m_pToLatLon;
    TransformPtr m_pFromLatLon;
    std::unique_ptr<OGRSpatialReference> m_pLatLonRef;
    EKArray<double> m_BandNoData;
    unsigned char m_bAllBandsNoData = false;
    EKArray<double> m_TransparentValues;
    unsigned char m_bTransparentActive = false;
    double m_dTransparentTolerance = 1e-10;
    double m_dBandMax[4] = {0.0, 0.0, 0.0, 0.0};
    double m_dBandMin[4] = {0.0, 0.0, 0.0, 0.0};
    unsigned char m_bBandMaxKnown[4] = {false, false, false, false};
    unsigned char m_bBandMinKnown[4] = {false, false, false, false};
    // Bucket counts per band of the last stretch analysis.
    std::vector<std::vector<uint64_t>> m_Histograms;
    unsigned char m_bHistogramDone = false;
    double m_dFilterColor[4] = {0.0, 0.0, 0.0, 0.0};
    unsigned char m_bFilterColorUsed = false;
    double m_dFilterColorTolerance = 1e-10;
    unsigned char m_bColorInfoInited = false;
    // First line of a .prj given by LoadProjectionFromESRIFile; the dataset itself is never
    // changed, so nothing is written beside the user's file.
    EKString m_strProjectionText;

private:
    // A text DEM body that failed to read is not read again for every tile.
    unsigned char m_bTextDemUnreadable = false;
};

} // namespace EKC
