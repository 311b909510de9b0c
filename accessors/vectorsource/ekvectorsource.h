// EKVectorSource: the base of every plug-in that reads and writes vector files as features.
#pragma once

#include <cstdint>
#include <memory>

#include "ekarray.h"
#include "ekfieldattr.h"
#include "ekgeobbox.h"
#include "ekplugin.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ektilefiletype.h"
#include "ekunit.h"

namespace EKC {

class EKFeature;
class EKFeatureArray;
class EKFeatureList;
class EKGeoPolygon3D;
class EKGeoPolyline3D;

// Progress of the write operations: fraction 0..1, a UTF-8 message and the caller's user
// pointer. Writers call it only when it is not null and ignore what it returns.
typedef int (*EKVectorProgressFunc)(double dFraction, const char* pszMessage, void* pUserData);

// Reads a progress value that a worker (EKGenerateContourFromDem) stores while another thread
// polls it.
inline float EKReadProgress(const float& fProgress)
{
    float fValue;
    __atomic_load(&fProgress, &fValue, __ATOMIC_RELAXED);
    return fValue;
}

// The base of the vector accessor plug-ins: keeps the feature list a source has read, answers
// queries on it and saves it through whichever plug-in writes the target's extension.
//
// Plug-in contract (every accessor plug-in library, vector, raster, model and point cloud):
// - The library exports an unmangled extern "C" EKPlugin* CreatePluginInstance() that returns
//   a new plug-in object; the caller owns it and deletes it through EKPlugin's virtual
//   destructor.
// - The plug-in's constructor fills m_aExtNames with SetSize(n) and assigns lower-case
//   extensions with their leading dot (".kml").
// - A vector source answers GetPluginType() 1 and IsVectorSourcePlugin() true (both given
//   here); IsDataSourcePlugin, IsRasterSourcePlugin and IsFeatureDataAccessorPlugin are left
//   to EKPlugin, so they stay false. Callers test IsVectorSourcePlugin before any operation below.
// - Callers find plug-ins with m_gPluginManager.FindPluginByExt("AccessorPlugin", ext).
//
// Ownership: the source owns the list Open reads (GetAllFeature() lends it); a list returned
// by Read belongs to the caller. RemoveFeature, RemoveFeatureByID, RemoveFeatureByCustomID and
// RemoveFeatureByIndex remove without release, which detaches the feature: when the source
// held the only reference the feature floats again and the caller owns it (store it elsewhere
// or delete it); otherwise the source just drops its reference.
class EKVectorSource : public EKPlugin
{
public:
    EKVectorSource();
    // Two copies would own one feature list.
    EKVectorSource(const EKVectorSource&) = delete;
    EKVectorSource& operator=(const EKVectorSource&) = delete;

    // The virtual order below is kept as every vector plug-in overrides it; do not reorder.
    EKString GetPuginName() override;
    Type GetPluginType() const override;
    unsigned char IsVectorSourcePlugin() override;
    // Always frees the held list, whatever an override of Release does.
    ~EKVectorSource() override;

    // Coordinate systems: only plug-ins that know one answer; the base gives "" or false.
    virtual EKString GetProjectionRef();
    virtual EKString ExportProjectionRefToWkt();
    virtual EKString ExportProjToEsriPrj();
    virtual EKString ExportToEsriPrjFromDataFile(const EKString& strDataFile);
    virtual bool ExportProjToEsriPrjFile(const EKString& strPrjFile);
    virtual bool ExportToEsriPrjFileFromDataFile(const EKString& strDataFile, const EKString& strPrjFile);
    virtual EKString EsriPrjFileToProj4(const EKString& strPrjFile);
    virtual bool Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile);
    virtual EKString EPSGToProj4(int nCode);
    virtual EKString ExportProjectionRefToProj4();
    virtual EKString ExportToProj4FromDataFile(const EKString& strDataFile);
    virtual bool LoadProjectionFromZPrjFile(const EKString& strFile, int nIndex);
    virtual bool LoadProjectionFromESRIFile(const EKString& strFile);
    virtual bool ImportProjectionRefFromWkt(const char* pszWkt);
    virtual bool ImportProjectionRefFromESRI(const char* pszEsri);
    virtual bool ImportProjectionRefFromProj4(const char* pszProj4);

    // Stores path as the file path, then Open(strProjection).
    virtual bool Open(const EKString& strPath, const EKString& strProjection);
    // Reads the file path once; later calls answer whether a list is held until Release. An
    // empty file path fails and still counts as the one attempt. strProjection is the plug-in's.
    virtual bool Open(const EKString& strProjection);
    // Frees the held list; the next Open reads again.
    virtual void Release();
    // A new list owned by the caller, or null; the base reads nothing.
    virtual EKFeatureList* Read(const EKString& strPath, const EKString& strProjection);
    virtual void SetDataRelDir(const EKString& strFolder);

    // Writes the held list to the file path through a new plug-in of its extension. The
    // modified flag is cleared first, whatever the outcome.
    virtual bool Save();
    // Write the held list to strPath through a new plug-in of its extension; the file path and
    // the modified flag stay as they are.
    virtual bool SaveAs(const EKString& strPath, const EKString& strProjection, int nProjectionType,
                        EKVectorProgressFunc pfnProgress, void* pUserData);
    virtual bool SaveAs(const EKString& strPath, EKVectorProgressFunc pfnProgress, void* pUserData);
    // The writing side of a plug-in; the base drops the projection and calls the short form,
    // which writes nothing.
    virtual bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                const EKString& strProjection, int nProjectionType,
                                EKVectorProgressFunc pfnProgress, void* pUserData);
    virtual bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                EKVectorProgressFunc pfnProgress, void* pUserData);

    virtual bool IsModified() const;
    virtual void SetModified(bool bModified);
    // The first held element's visibility; true without elements.
    virtual bool IsAllFeatureVisible();

    // Numbers the feature from the ID counter and appends it, into the trailing folder when
    // the held list ends with one; the source then shares the feature.
    virtual void AddFeature(EKFeature* pFeature);
    virtual void AddFeatures(const EKFeatureArray& features);
    virtual void AddFeatures(EKFeatureList* pList);
    virtual bool RemoveFeature(EKFeature* pFeature);
    // Only IDs in 1..GetMaxID() are looked up.
    virtual bool RemoveFeatureByID(int64_t nID);
    virtual bool RemoveFeatureByCustomID(int64_t nCustomID);
    virtual bool RemoveFeatureByIndex(int64_t nIndex);
    virtual void GetAllFeature(EKFeatureArray& out, bool bRecursive);
    virtual void GetAllFeature(EKFeatureList& out, bool bRecursive);
    // The held list, still owned by the source; null before a successful Open or AddFeature.
    virtual EKFeatureList* GetAllFeature();
    // Releases every held feature and marks the source modified; nothing without a list.
    virtual void RemoveAllFeature();

    // False, and nothing changes, when a field of that name in any case exists.
    virtual bool AddField(const EKFieldAttr& attr);
    virtual bool AddField(const EKString& strName, EKFieldAttr::FieldType eType, int nWidth, int nPrecision);
    virtual bool AddFields(const EKFieldAttrs& attrs);
    // Remove the field from the source and from every top-level held element.
    virtual bool DeleteField(const EKString& strName);
    virtual bool DeleteField(int nIndex);

    // Only IDs in 1..GetMaxID() are looked up.
    virtual EKFeature* GetFeatureByID(int64_t nID);
    virtual EKFeature* GetFeatureByCustomID(int64_t nCustomID);
    virtual EKFeature* GetFeatureByIndex(int64_t nIndex);
    virtual void GetFeatureByName(EKFeatureList& out, const EKString& strName, bool bRecursive);
    virtual void GetFeatureByFieldValue(EKFeatureList& out, const EKString& strField, const EKString& strValue,
                                        bool bRecursive);
    virtual void GetFeatureByDescription(EKFeatureList& out, const EKString& strText, bool bRecursive);
    virtual void Query(EKFeatureList& out, const EKString& strWhere);
    virtual void GetFeaturesByIDs(EKFeatureList& out, const EKArray<int>& ids);
    virtual void FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* pPolygon, bool bRecursive);

    // Clipping, union and contours: only the GDAL plug-in does them; the base does nothing.
    virtual void EKLineClipPolygon(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                                   int& nCount);
    virtual void EKPolygonClipPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pClip, int nMode,
                                      EKFeatureList* pOut, int& nCount);
    virtual void PolygonUnionPolygon(EKGeoPolygon3D* pPolygon, EKGeoPolygon3D* pOther, EKFeatureList* pOut,
                                     int& nCount);
    virtual void EKPolygonClipLine(EKGeoPolyline3D* pLine, EKGeoPolygon3D* pPolygon, EKFeatureList* pOut,
                                   int& nCount);
    virtual void EKGenerateContourFromDem(EKString strDem, EKString strOut, float& fProgress, float fInterval);

    // The name a writer gives the feature: a marker's text, else the feature's own name, else
    // its geometry's (a label field's value, as read).
    static EKString WrittenName(const EKFeature* pFeature);

    EKFieldAttrs* GetFields() { return &m_aFieldAttrs; }
    const EKGeoBBox& GetGeoBBox() const { return m_GeoBBox; }
    const EKGeoBBox& GetLatLonBBox() const { return m_LatLonBBox; }
    const EKRect2d& GetGeoBounds() const { return m_GeoBBox.GetGeoBounds(); }
    const EKRect2d& GetLatLonBounds() const { return m_LatLonBBox.GetGeoBounds(); }
    void SetGeoBounds(const EKRect2d& bounds) { m_GeoBBox.SetGeoBounds(bounds); }
    void SetLatLonBounds(const EKRect2d& bounds) { m_LatLonBBox.SetGeoBounds(bounds); }
    EKEGeoReferenceType GetGeoReferenceType() const { return m_eGeoReferenceType; }
    bool IsLatLonData() const { return m_eGeoReferenceType == EKGRT_LATLON; }
    enumUnit GetGeoUnit() const { return m_eGeoUnit; }
    void SetGeoUnit(enumUnit eUnit) { m_eGeoUnit = eUnit; }
    int64_t GetMaxID() const { return m_nMaxID; }
    bool IsOpened() const { return m_bOpened; }

protected:
    // The highest feature ID given out; readers number what they read from 0 up.
    int64_t m_nMaxID = 0;
    // Relative resource paths of the features (icons, images, models) resolve against it.
    EKString m_strDataRelDir;
    // Folder of the file being written; writers make resource paths relative to it.
    EKString m_strSaveDir;
    EKString m_strFilePath;
    bool m_bOpened = false;
    bool m_bModified = false;
    enumUnit m_eGeoUnit = EKUNIT_UNKNOWN;
    EKEGeoReferenceType m_eGeoReferenceType = EKGRT_NONE;
    // Extent in the data's own coordinates.
    EKGeoBBox m_GeoBBox;
    // Extent in degrees.
    EKGeoBBox m_LatLonBBox;
    EKFieldAttrs m_aFieldAttrs;

private:
    // A new vector plug-in for strPath's extension, or null; writer gets its vector view.
    static std::unique_ptr<EKPlugin> FindWriter(const EKString& strPath, EKVectorSource*& writer);
    // Index of the field of that name in any case, or -1.
    int FindField(const EKString& strName) const;
    // AddFeature for each non-null element, in order.
    void AddEach(const EKFeatureArray& features);
    // Removes the field from every top-level held element.
    void DeleteFieldFromFeatures(const EKString& strName);

    EKFeatureList* m_pFeatureList = nullptr;
};

} // namespace EKC
