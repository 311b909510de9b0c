// EKGdalVectorPlugin: the accessor for every vector format GDAL/OGR reads.
#pragma once

#include <ogr_spatialref.h>

#include "ekvectorsource.h"

class OGRLayer;
class OGRGeometry;
class OGRLineString;
class OGRPolygon;
class OGRFeature;
class OGRFeatureDefn;

namespace EKC {

class EKFeature;
class EKFeatureFolder;
class EKGeometry;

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

    virtual bool ImportProjectionRefFromESPG(const char* pszCode);

    // Valid UTF-8 is kept; anything else is taken as GB18030 and decoded.
    static EKString DecodeOgrText(const char* pszText);

protected:
    // Carries the pen, brush and label parts of the feature's OGR style string over to the geometry.
    void ReadOgrStyle(OGRFeature* pOgrFeature, EKGeometry* pGeometry);

private:
    void ReadSpatialReference(OGRLayer* pLayer, const EKString& strPath, const EKString& strProjection);
    void ReadLayer(EKFeatureList* pList, OGRLayer* pLayer, bool bComputeExtent, bool bIsDxf);
    EKGeometry* ReadGeometry(OGRGeometry* pGeometry, bool bComputeExtent, bool bIsDxf);
    void ReadSubPolyline(EKGeoPolyline3D* pLine, OGRLineString* pOgrLine, bool bComputeExtent);
    void ReadSubPolygon(EKGeoPolygon3D* pPolygon, OGRPolygon* pOgrPolygon, bool bComputeExtent);
    void ReadFeatureFields(EKFeature* pFeature, EKGeometry* pGeometry, OGRFeature* pOgrFeature,
                           OGRFeatureDefn* pDefn, bool bIsDxf);
    // One vertex in engine coordinates; false when it cannot be placed (it is then dropped).
    bool ConvertPoint(double x, double y, double z, bool bComputeExtent, EKPoint3d& out);
    // The vertices of a line or ring that could be placed.
    std::vector<EKPoint3d> ConvertLine(OGRLineString* pOgrLine, bool bComputeExtent);

    void ResetProjectionRef(bool bFound);
    // Frees the transformations and the geographic reference they use.
    void DropTransforms();
    EKRect2d TransformBounds(OGRCoordinateTransformation* pTransform, const EKRect2d& rect, int nSteps);
    static void SetAxisMappingStrategy(OGRSpatialReference* pRef);

    OGRSpatialReference m_spatialRef;
    OGRCoordinateTransformation* m_toLonLat = nullptr;
    OGRCoordinateTransformation* m_fromLonLat = nullptr;
    OGRSpatialReference* m_geogSpatialRef = nullptr;
};

} // namespace EKC
