// EKGdalVectorPlugin: the accessor for every vector format GDAL/OGR reads.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <ogr_spatialref.h>

#include "ekfieldattr.h"
#include "ekvariant.h"
#include "ekvectorsource.h"

class GDALDataset;
class GDALDriver;
class OGRLayer;
class OGRGeometry;
class OGRLineString;
class OGRPolygon;
class OGRFeature;
class OGRFeatureDefn;
class OGRSimpleCurve;

namespace EKC {

class EKFeature;
class EKFeatureFolder;
class EKGeometry;
class EKSimpleLineStyle3D;
class EKStyle;
class EKTextStyle;

// Turns an OGR data source into one feature list in longitude/latitude and answers the
// coordinate-system questions of the vector sources.
class EKGdalVectorPlugin : public EKVectorSource
{
public:
    EKGdalVectorPlugin();
    // The transformations are owned; a copy would free them twice.
    EKGdalVectorPlugin(const EKGdalVectorPlugin&) = delete;
    EKGdalVectorPlugin& operator=(const EKGdalVectorPlugin&) = delete;
    ~EKGdalVectorPlugin() override;

    EKString ExportProjectionRefToWkt() override;
    EKString ExportProjToEsriPrj() override;
    EKString ExportToEsriPrjFromDataFile(const EKString& strDataFile) override;
    bool ExportProjToEsriPrjFile(const EKString& strPrjFile) override;
    bool ExportToEsriPrjFileFromDataFile(const EKString& strDataFile, const EKString& strPrjFile) override;
    EKString EsriPrjFileToProj4(const EKString& strPrjFile) override;
    bool Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile) override;
    EKString EPSGToProj4(int nCode) override;
    EKString ExportProjectionRefToProj4() override;
    EKString ExportToProj4FromDataFile(const EKString& strDataFile) override;
    bool LoadProjectionFromZPrjFile(const EKString& strFile, int nIndex) override;
    bool LoadProjectionFromESRIFile(const EKString& strFile) override;
    bool ImportProjectionRefFromWkt(const char* pszWkt) override;
    bool ImportProjectionRefFromESRI(const char* pszEsri) override;
    bool ImportProjectionRefFromProj4(const char* pszProj4) override;

    // Forgets the transformations and reports longitude/latitude; the held list stays.
    void Release() override;
    // strProjection is a PROJ.4 definition that, when not empty, overrides every other source.
    EKFeatureList* Read(const EKString& strPath, const EKString& strProjection) override;

    // Writing. Save and both SaveAs write through this accessor's own slots, so its coordinate
    // system goes with the data. ".zgd", ".kml", ".kmz" (and ".dwg" with a coordinate system)
    // go to the plug-in of that extension. The data set is made in an EKFile::SaveFolder and
    // moved over the target only when every layer, feature and the close succeeded.
    bool Save() override;
    bool SaveAs(const EKString& strPath, const EKString& strProjection, int nProjectionType,
                EKVectorProgressFunc pfnProgress, void* pUserData) override;
    bool SaveAs(const EKString& strPath, EKVectorProgressFunc pfnProgress, void* pUserData) override;
    // strProjection applies for this save only, by kind: 0 PROJ.4, 1 ESRI ".prj" path, 2 ESRI
    // text, 3 WKT, 4 EPSG code; the accessor's own system is restored afterwards.
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                        void* pUserData) override;
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        EKVectorProgressFunc pfnProgress, void* pUserData) override;

    // Geometry services in plain x/y; results are appended to pOut as new features, the
    // outcome codes go to nCount.
    void EKLineClipPolygon(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                           int& nCount) override;
    void EKPolygonClipPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pClip, int nMode, EKFeatureList* pOut,
                              int& nCount) override;
    void PolygonUnionPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pOther, EKFeatureList* pOut,
                             int& nCount) override;
    void EKPolygonClipLine(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                           int& nCount) override;
    // Contour lines of band 1 of strDem every fInterval (below 0: 100; 0: nothing) into strOut:
    // ".shp"/".dxf" through OGR with a ".prj" beside, anything else through the plug-in of its
    // extension. fProgress is stored atomically (read it with EKReadProgress) and ends at 1.
    void EKGenerateContourFromDem(EKString strDem, EKString strOut, float& fProgress, float fInterval) override;

    virtual bool ImportProjectionRefFromESPG(const char* pszCode);

    // Valid UTF-8 is kept; anything else is taken as GB18030 and decoded.
    static EKString DecodeOgrText(const char* pszText);

protected:
    // Carries the pen, brush and label parts of the feature's OGR style string over to the geometry.
    void ReadOgrStyle(OGRFeature* pOgrFeature, EKGeometry* pGeometry);
    // Sets the feature's OGR style string from the engine style (a marker's text labels it);
    // nothing for a null style or a kind without a string.
    static void ToOgrStyle(OGRFeature* pOgrFeature, EKStyle* pStyle, const EKString& strMarkerText);

private:
    // The layers of one save, each made on first use; a layer the driver refused stays null
    // and its flag keeps the refusal from being logged again.
    struct SaveLayers
    {
        OGRLayer* pLayers[4] = {nullptr, nullptr, nullptr, nullptr};
        bool bRefused[4] = {false, false, false, false};
        // Per layer: the feature field names last looked up and their OGR indices, reused
        // while the features carry the same fields.
        std::vector<EKString> fieldNames[4];
        std::vector<int> fieldIndices[4];
        // Features with names no field of theirs holds get a "NAME" field; its index per layer,
        // -1 where the layer has a field of that name already or none is added.
        bool bAddNameField = false;
        int nNameField[4] = {-1, -1, -1, -1};
    };

    static GDALDriver* GetDriverByFileName(const EKString& strPath);
    // Runs save on a new vector plug-in for strPath's extension and deletes it; false when the
    // manager has none.
    static bool SaveThroughPlugin(const EKString& strPath, const std::function<bool(EKVectorSource*)>& save);
    // False only for a null layer or list; fields the driver refuses are left out.
    static bool CreateOgrFields(OGRLayer* pLayer, EKFieldAttrs* pFields);
    static bool CreateOgrFields(OGRLayer* pLayer, const EKArray<EKFieldAttr::EKFieldDef>* pDefs);
    // The layer for a new feature; created with its fields on first use. Null when the
    // driver refuses it.
    OGRLayer* CreateSaveLayer(GDALDataset* pDS, const EKString& strName, int eType, EKFieldAttrs* pFields,
                              EKFeature* pFeature);
    // False when a feature could not be stored.
    bool SaveFeature(const EKString& strTitle, bool bSplitByKind, EKFeature* pFeature, EKFieldAttrs* pFields,
                     GDALDataset* pDS, SaveLayers& layers);
    // Writes the list into a new data set at strPath (already inside the save folder).
    bool WriteDataset(GDALDriver* pDriver, EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                      const EKString& strTitle, bool bSplitByKind, EKVectorProgressFunc pfnProgress,
                      void* pUserData);
    // Geometry in the data's own system; null for kinds OGR cannot take. Owned by the caller.
    OGRGeometry* ToOgrGeometry(EKGeometry* pGeometry);
    OGRLineString* ToOgrLineString(EKGeoPolyline3D* pLine, int nPart);
    OGRPolygon* ToOgrPolygon(EKGeoPolygon3D* pPolygon);
    void SetOgrPoints(OGRSimpleCurve* pCurve, const EKPoint3d* pPoints, int nCount);
    // Coordinate buffers of SetOgrPoints, kept between lines.
    std::vector<double> m_writeX, m_writeY, m_writeZ;
    static void ToOgrFeatureFieldValue(OGRFeature* pOgrFeature, EKFeature* pFeature, std::vector<EKString>& names,
                                       std::vector<int>& indices);
    static EKString ToOgrLineStyleString(EKSimpleLineStyle3D* pStyle);
    static EKString ToOgrLabelStyleString(EKTextStyle* pStyle, const EKString& strText);

    // Cutting a polygon by lines (slot 61). The lists own nothing: the caller keeps the lines
    // and polygons alive; results collect the pieces in order.
    typedef std::vector<OGRLineString*> CutLines;
    typedef std::vector<std::unique_ptr<EKGeoPolygon3D>> CutPieces;
    // Tries each line in turn until one splits P, then cuts both halves by the others
    // (results of the first half first); unsplit P joins results only when bKeepUnsplit.
    static void LineClipPolygon1(const CutLines& lines, OGRPolygon* pPolygon, CutPieces& results,
                                 bool bKeepUnsplit);
    // How many ends of the line lie on P's exterior ring; for 2, pFirst and pSecond are the
    // two halves (new, owned by the caller).
    static int LineClipPolygon2(OGRLineString* pLine, OGRPolygon* pPolygon, OGRPolygon*& pFirst,
                                OGRPolygon*& pSecond);
    // The lines clipped to P, then LineClipPolygon1 keeping P when nothing splits it.
    static void LineClipPolygon3(const CutLines& lines, OGRPolygon* pPolygon, CutPieces& results);

    void ReadSpatialReference(OGRLayer* pLayer, const EKString& strPath, const EKString& strProjection);
    // False when reading stopped on an error before the layer's end.
    bool ReadLayer(EKFeatureList* pList, OGRLayer* pLayer, bool bComputeExtent, bool bIsDxf);
    EKGeometry* ReadGeometry(OGRGeometry* pGeometry, bool bComputeExtent, bool bIsDxf);
    void ReadSubPolyline(EKGeoPolyline3D* pLine, OGRLineString* pOgrLine, bool bComputeExtent);
    void ReadSubPolygon(EKGeoPolygon3D* pPolygon, OGRPolygon* pOgrPolygon, bool bComputeExtent);
    // What the features of one layer share, looked up once per layer rather than per feature.
    struct LayerFields
    {
        std::vector<OGRFieldType> types;
        EKSharedFieldDefs defs;
        // Each field's value until a feature sets it.
        std::vector<EKVariant> defaults;
        // The field OGR takes a feature's style from when the feature holds none; -1 for none.
        int nStyleField = -1;
    };
    void ReadFeatureFields(EKFeature* pFeature, EKGeometry* pGeometry, OGRFeature* pOgrFeature,
                           const LayerFields& fields, bool bIsDxf);
    // A value of a kind that goes through the feature's typed setters.
    void ReadOtherField(EKFeature* pFeature, OGRFeature* pOgrFeature, int nField, OGRFieldType eType);
    void ApplyOgrStyle(const char* pszStyle, EKGeometry* pGeometry);
    // One vertex in engine coordinates; false when it cannot be placed (it is then dropped).
    bool ConvertPoint(double x, double y, double z, bool bComputeExtent, EKPoint3d& out);
    // The vertices of a line or ring that could be placed.
    std::vector<EKPoint3d> ConvertLine(OGRLineString* pOgrLine, bool bComputeExtent);
    // Coordinate buffers of ConvertLine, kept between lines.
    std::vector<double> m_readX, m_readY, m_readZ;
    std::vector<int> m_readOk;

    void ResetProjectionRef(bool bFound);
    // Frees the transformations and the geographic reference they use.
    void DropTransforms();
    // Longitude/latitude to the file's system, made on first use: reading never needs it, and
    // making a transformation costs a look-up in the projection database.
    OGRCoordinateTransformation* FromLonLat();
    EKRect2d TransformBounds(OGRCoordinateTransformation* pTransform, const EKRect2d& rect, int nSteps);
    static void SetAxisMappingStrategy(OGRSpatialReference* pRef);

    OGRSpatialReference m_spatialRef;
    OGRCoordinateTransformation* m_toLonLat = nullptr;
    OGRCoordinateTransformation* m_fromLonLat = nullptr;
    OGRSpatialReference* m_geogSpatialRef = nullptr;
};

} // namespace EKC
