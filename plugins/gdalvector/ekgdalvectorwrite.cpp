// Writing engine features through OGR drivers: layers, fields, geometries and style strings.
#include "ekgdalvectorplugin.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <cpl_error.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpipelinestyle3d.h"
#include "ekpluginmanager.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "eksimplepointstyle3d.h"
#include "ektextstyle.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Writes engine features to a vector file through the OGR driver chosen by the path's extension. A
// save enters one of the SaveFeaturesAs overloads, which either passes the work to another plugin
// or lets WriteDataset fill a dataset that is committed from a temporary folder only on success.
// WriteDataset walks the list, and SaveFeature creates layers on demand and turns fields, geometry
// and style into an OGR feature. m_spatialRef must be settled before the first layer, because
// CreateSaveLayer gives it to the layer. The m_write buffers are scratch space shared by the curve
// conversions.
const char* const kWgs84Wkt =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],"
    "AUTHORITY[\"EPSG\",\"4326\"]]";

// Indexes the per-layer arrays of SaveLayers. When features are not split by kind, they all share
// SLOT_POINT, whatever their geometry.
enum LayerSlot { SLOT_POINT = 0, SLOT_POLYLINE = 1, SLOT_POLYGON = 2, SLOT_COLLECTION = 3 };

// Only text fields count, and the whole value must equal the name exactly; a field that merely
// contains it does not match.
bool HoldsName(const EKFeature* pFeature, const EKString& strName)
{
    const EKArray<EKFieldAttr::EKFieldDef>& defs = pFeature->GetFieldDefines();
    for (EKint i = 0; i < defs.GetSize(); ++i)
        if (defs[i].m_nType == EKFieldAttr::FT_STRING && pFeature->GetString(i) == strName)
            return true;
    return false;
}

// True when a feature of the list has a name that none of its text fields holds.
bool HasUnheldName(EKFeatureList* pList)
{
    for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);)
    {
        EKFeature* pFeature = pList->GetNext(pos);
        if (!pFeature || pFeature->IsDeleted())
            continue;
        // A folder's own name is not tested, only the features below it, at any depth.
        if (pFeature->GetType() == EKFeature::TYPE_FOLDER)
        {
            if (HasUnheldName(static_cast<EKFeatureFolder*>(pFeature)->GetFeatureList()))
                return true;
            continue;
        }
        const EKString name = EKVectorSource::WrittenName(pFeature);
        if (!name.IsEmpty() && !HoldsName(pFeature, name))
            return true;
    }
    return false;
}

bool ExtIs(const EKString& strPath, const char* pszExt)
{
    // The comparison ignores case, so ".SHP" selects the same branch as ".shp". The extension is
    // compared with its leading dot.
    return EKFile::GetExt(strPath).CompareNoCase(pszExt) == 0;
}

// "#rrggbbaa", each channel from 0..1 scaled to 255 and truncated.
std::string HexColor(const EKColor3& color)
{
    char sz[16];
    // For example r=1, g=0.5, b=0, a=1 gives 255, 127 (from 127.5), 0, 255, hence "#ff7f00ff".
    snprintf(sz, sizeof(sz), "#%02x%02x%02x%02x", (unsigned)(int)(color.r * 255), (unsigned)(int)(color.g * 255),
             (unsigned)(int)(color.b * 255), (unsigned)(int)(color.a * 255));
    return sz;
}

std::string PenString(const EKColor3& color)
{
    return "PEN(c:" + HexColor(color) + ")";
}

// OFTMaxType stands for "no OGR counterpart"; CreateOgrField tests for it and creates no field.
OGRFieldType OgrFieldType(int nType)
{
    switch (nType)
    {
    case EKFieldAttr::FT_INT32: return OFTInteger;
    case EKFieldAttr::FT_DOUBLE: return OFTReal;
    case EKFieldAttr::FT_DATE: return OFTDate;
    case EKFieldAttr::FT_STRING: return OFTString;
    case EKFieldAttr::FT_BINARY: return OFTBinary;
    case EKFieldAttr::FT_TIME: return OFTTime;
    case EKFieldAttr::FT_TIMESTAMP: return OFTDateTime;
    default: return OFTMaxType;
    }
}

bool CreateOgrField(OGRLayer* pLayer, const EKString& strName, int nType, int nWidth, int nPrecision)
{
    const OGRFieldType eType = OgrFieldType(nType);
    if (eType == OFTMaxType)
        return false;
    OGRFieldDefn defn(EKUtility::DefaultToUTF8String(strName).Cstr(), eType);
    // OGR reads width 0 as "no width set", so a negative width is turned into that.
    defn.SetWidth(nWidth < 0 ? 0 : nWidth);
    defn.SetPrecision(nPrecision);
    // Drivers that take no such field (DXF, DGN) refuse it; its values are then dropped.
    return pLayer->CreateField(&defn, TRUE) == OGRERR_NONE;
}

} // namespace

// Null means either an extension outside the table or a driver that this GDAL build has not
// registered. The caller treats both as a failed save.
GDALDriver* EKGdalVectorPlugin::GetDriverByFileName(const EKString& strPath)
{
    static const struct
    {
        const char* pszExt;
        const char* pszDriver;
    } kDrivers[] = {{".shp", "ESRI Shapefile"}, {".dxf", "DXF"}, {".dwg", "DWG"}, {".mif", "MapInfo File"},
                    {".tab", "MapInfo File"},   {".dgn", "DGN"}, {".gml", "GML"}, {".geojson", "GeoJSON"}};
    for (const auto& entry : kDrivers)
        if (ExtIs(strPath, entry.pszExt))
            return GetGDALDriverManager()->GetDriverByName(entry.pszDriver);
    return nullptr;
}

// The plugin found for the extension lives only for this call, so the callback must finish its
// save before it returns and must not keep the pointer. The type check has to come before the
// static_cast, as a plugin of another kind is no EKVectorSource.
bool EKGdalVectorPlugin::SaveThroughPlugin(const EKString& strPath,
                                           const std::function<bool(EKVectorSource*)>& save)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(strPath)));
    if (!plugin || !plugin->IsVectorSourcePlugin())
        return false;
    return save(static_cast<EKVectorSource*>(plugin.get()));
}

bool EKGdalVectorPlugin::Save()
{
    SetModified(false);
    return SaveFeaturesAs(GetAllFeature(), &m_aFieldAttrs, m_strFilePath, nullptr, nullptr);
}

bool EKGdalVectorPlugin::SaveAs(const EKString& strPath, const EKString& strProjection, int nProjectionType,
                                EKVectorProgressFunc pfnProgress, void* pUserData)
{
    return SaveFeaturesAs(GetAllFeature(), &m_aFieldAttrs, strPath, strProjection, nProjectionType, pfnProgress,
                          pUserData);
}

bool EKGdalVectorPlugin::SaveAs(const EKString& strPath, EKVectorProgressFunc pfnProgress, void* pUserData)
{
    return SaveFeaturesAs(GetAllFeature(), &m_aFieldAttrs, strPath, pfnProgress, pUserData);
}

// Saves in a given projection by swapping it into m_spatialRef, running the plain overload and
// then putting the old system back. The swap is needed because layer creation and the coordinate
// conversion work from the accessor's state, not from a parameter. A .dwg path leaves before that
// and passes the projection on to the other plugin.
bool EKGdalVectorPlugin::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                        const EKString& strProjection, int nProjectionType,
                                        EKVectorProgressFunc pfnProgress, void* pUserData)
{
    if (ExtIs(strPath, ".dwg"))
        return SaveThroughPlugin(strPath, [&](EKVectorSource* pWriter) {
            return pWriter->SaveFeaturesAs(pList, &m_aFieldAttrs, strPath, strProjection, nProjectionType,
                                           pfnProgress, pUserData);
        });
    if (!pList)
        return false;
    // The accessor's own system comes back whole afterwards, not through a PROJ.4 text.
    const OGRSpatialReference kept(m_spatialRef);
    bool bApplied = !strProjection.IsEmpty();
    if (bApplied)
    {
        // The type tells how the text is to be read: 0 as PROJ.4, 1 as the path of an ESRI
        // projection file, 2 as ESRI text, 3 as WKT, 4 as an EPSG code. With any other number
        // bApplied drops to false, so the save runs in the current system and nothing is restored.
        switch (nProjectionType)
        {
        case 0: ImportProjectionRefFromProj4(strProjection.Cstr()); break;
        case 1: LoadProjectionFromESRIFile(strProjection); break;
        case 2: ImportProjectionRefFromESRI(strProjection.Cstr()); break;
        case 3: ImportProjectionRefFromWkt(strProjection.Cstr()); break;
        case 4: ImportProjectionRefFromESPG(strProjection.Cstr()); break;
        default: bApplied = false; break;
        }
    }
    const bool bOk = SaveFeaturesAs(pList, pFields, strPath, pfnProgress, pUserData);
    // This runs after a failed save too, so the accessor does not keep the projection of the
    // export. The assignment comes first and ResetProjectionRef then learns whether there is a
    // system at all.
    if (bApplied)
    {
        m_spatialRef = kept;
        ResetProjectionRef(!kept.IsEmpty());
    }
    return bOk;
}

bool EKGdalVectorPlugin::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                        EKVectorProgressFunc pfnProgress, void* pUserData)
{
    // These formats return straight from the other plugin, so the temporary folder and the closing
    // progress message below do not apply to them.
    if (ExtIs(strPath, ".zgd") || ExtIs(strPath, ".kml") || ExtIs(strPath, ".kmz"))
        return SaveThroughPlugin(strPath, [&](EKVectorSource* pWriter) {
            return pWriter->SaveFeaturesAs(pList, &m_aFieldAttrs, strPath, pfnProgress, pUserData);
        });
    GDALDriver* pDriver = GetDriverByFileName(strPath);
    if (!pDriver)
        return false;
    // The dataset is first built through this folder object and not at strPath itself, so a failed
    // write does not reach Commit.
    EKFile::SaveFolder folder(strPath);
    if (!folder.IsValid())
    {
        EKFile::WriteLogInfo("EKGdalVectorPlugin: no temporary folder beside %s", strPath.Cstr());
        return false;
    }
    // The order matters: WriteDataset closes the dataset before it returns, so its data is flushed
    // by the time Commit runs. The && skips Commit when anything failed to be written.
    const bool bOk = WriteDataset(pDriver, pList, pFields, folder.GetPath(), EKFile::GetTitle(strPath),
                                  ExtIs(strPath, ".shp"), pfnProgress, pUserData) &&
                     folder.Commit();
    if (pfnProgress)
    {
        char szMessage[128];
        snprintf(szMessage, sizeof(szMessage), "处理完成，共处理%d个对象!", pList ? pList->GetCount() : 0);
        pfnProgress(1.0, szMessage, pUserData);
    }
    return bOk;
}

// Creates the dataset, writes the top-level entries and closes it again on each path after
// creation. One feature that cannot be saved makes the result false, but the others are still
// written.
bool EKGdalVectorPlugin::WriteDataset(GDALDriver* pDriver, EKFeatureList* pList, EKFieldAttrs* pFields,
                                      const EKString& strPath, const EKString& strTitle, bool bSplitByKind,
                                      EKVectorProgressFunc pfnProgress, void* pUserData)
{
    GDALDataset* pDS = pDriver->Create(strPath.Cstr(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!pDS)
        return false;
    // Without a projection the coordinates are declared as WGS 84. This has to precede
    // CreateSaveLayer, which hands m_spatialRef to the driver.
    if (ExportProjectionRefToProj4().IsEmpty())
        ImportProjectionRefFromWkt(kWgs84Wkt);
    bool bOk = true;
    const int nCount = pList ? pList->GetCount() : 0;
    if (nCount > 0)
    {
        SaveLayers layers;
        // The whole list is searched before anything is written, because the extra NAME field is
        // added when a layer is created, ahead of its first feature.
        layers.bAddNameField = HasUnheldName(pList);
        int n = 0;
        for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);)
        {
            // SaveFeature stands left of the &&, so it still runs after an earlier failure. With
            // the operands swapped, the first failure would stop all further writing.
            bOk = SaveFeature(strTitle, bSplitByKind, pList->GetNext(pos), pFields, pDS, layers) && bOk;
            // A folder counts as one step, however many features it holds.
            ++n;
            // Leaves out the reports of the very first steps in long lists: of 20000 entries, n=1
            // gives 0.00005 and is silent, while n=3 gives 0.00015 and is reported. Below 10000
            // entries each step is reported.
            if (pfnProgress && (double)n / nCount > 0.0001)
            {
                char szMessage[128];
                snprintf(szMessage, sizeof(szMessage), "正在处理第(%d/%d)个对象", n, nCount);
                pfnProgress((double)n / nCount, szMessage, pUserData);
            }
        }
    }
    else
    {
        // An empty list still gets one layer named "_", so the file carries the field table
        // although it has no features.
        OGRLayer* pLayer = CreateSaveLayer(pDS, "_", wkbLineString25D, &m_aFieldAttrs, nullptr);
        bOk = pLayer != nullptr;
    }
    // GDAL 3.6's close reports nothing itself; a failed flush raises an error.
    CPLErrorReset();
    // The close also flushes, and it frees the layers that SaveLayers pointed to. Since the error
    // state was reset just before, a failure seen below comes from the close and not from an
    // earlier, already counted one.
    GDALClose(pDS);
    return bOk && CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
}

// Returns a layer owned by the dataset, or null when the driver refuses it. A given field table
// decides the fields; without one, the definitions of the feature that caused the layer are used,
// so fields found only in later features have no column. A refused field does not fail the layer.
OGRLayer* EKGdalVectorPlugin::CreateSaveLayer(GDALDataset* pDS, const EKString& strName, int eType,
                                              EKFieldAttrs* pFields, EKFeature* pFeature)
{
    // Names and values are passed to OGR as UTF-8; this option asks the driver, where it knows it,
    // to store text in code page 936.
    char* apszOptions[] = {const_cast<char*>("ENCODING=CP936"), nullptr};
    OGRLayer* pLayer = pDS->CreateLayer(EKUtility::DefaultToUTF8String(strName).Cstr(), &m_spatialRef,
                                        (OGRwkbGeometryType)eType, apszOptions);
    if (!pLayer)
        return nullptr;
    if (pFields)
        CreateOgrFields(pLayer, pFields);
    else if (pFeature)
        CreateOgrFields(pLayer, &pFeature->GetFieldDefines());
    return pLayer;
}

bool EKGdalVectorPlugin::CreateOgrFields(OGRLayer* pLayer, EKFieldAttrs* pFields)
{
    if (!pLayer || !pFields)
        return false;
    for (EKint i = 0; i < pFields->GetSize(); ++i)
    {
        const EKFieldAttr& attr = (*pFields)[i];
        CreateOgrField(pLayer, attr.GetName(), attr.GetType(), attr.GetWidth(), attr.GetPrecision());
    }
    return true;
}

bool EKGdalVectorPlugin::CreateOgrFields(OGRLayer* pLayer, const EKArray<EKFieldAttr::EKFieldDef>* pDefs)
{
    if (!pLayer || !pDefs)
        return false;
    // These definitions are used without a width or precision, so zeros leave both to the driver.
    for (EKint i = 0; i < pDefs->GetSize(); ++i)
        CreateOgrField(pLayer, (*pDefs)[i].m_strName, (*pDefs)[i].m_nType, 0, 0);
    return true;
}

// Writes one feature, or a folder's features by recursion, into the layer for its kind. True also
// covers what is skipped on purpose: null or deleted features and, when splitting, features with
// no geometry or an unsupported kind. False means that a layer or a feature was refused.
bool EKGdalVectorPlugin::SaveFeature(const EKString& strTitle, bool bSplitByKind, EKFeature* pFeature,
                                     EKFieldAttrs* pFields, GDALDataset* pDS, SaveLayers& layers)
{
    if (!pFeature || pFeature->IsDeleted())
        return true;
    if (pFeature->GetType() == EKFeature::TYPE_FOLDER)
    {
        EKFeatureList* pList = static_cast<EKFeatureFolder*>(pFeature)->GetFeatureList();
        bool bOk = true;
        for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);)
            bOk = SaveFeature(strTitle, bSplitByKind, pList->GetNext(pos), pFields, pDS, layers) && bOk;
        return bOk;
    }
    EKGeometry* pGeometry = pFeature->GetGeometry();
    int nSlot = SLOT_POINT;
    EKString strLayer = strTitle;
    OGRwkbGeometryType eType = wkbUnknown;
    // Splitting serves shapefiles, where a layer holds a single shape type. For other formats the
    // layer keeps the plain title and wkbUnknown, which admits mixed geometries, and a feature
    // without geometry is still written for its fields.
    if (bSplitByKind)
    {
        if (!pGeometry)
            return true;
        int nKind = pGeometry->GetType();
        if (nKind == EKGeometry::GEO_MULTI)
        {
            // A multi geometry made only of lines or only of polygons joins the plain line or
            // polygon layer, because ToOgrGeometry turns it into a multi-line string or
            // multi-polygon. Any other mix, including one of points only, goes to the collection
            // layer.
            nKind = static_cast<EKGeoMultiGeometry*>(pGeometry)->CheckSameGeoType();
            if (nKind != EKGeometry::GEO_POLYLINE && nKind != EKGeometry::GEO_POLYGON)
                nKind = EKGeometry::GEO_MULTI;
        }
        switch (nKind)
        {
        case EKGeometry::GEO_POINT:
        case EKGeometry::GEO_MARKER:
            nSlot = SLOT_POINT, strLayer += "_Point", eType = wkbPoint25D;
            break;
        case EKGeometry::GEO_POLYLINE:
            nSlot = SLOT_POLYLINE, strLayer += "_Polyline", eType = wkbLineString25D;
            break;
        case EKGeometry::GEO_POLYGON:
            nSlot = SLOT_POLYGON, strLayer += "_Polygon", eType = wkbPolygon25D;
            break;
        case EKGeometry::GEO_MULTI:
            nSlot = SLOT_COLLECTION, strLayer += "_GeometryCollection", eType = wkbGeometryCollection25D;
            break;
        default: return true;
        }
    }
    // A reference into the array, so the layer created below is kept for the following features of
    // the same slot.
    OGRLayer*& pLayer = layers.pLayers[nSlot];
    if (!pLayer && !layers.bRefused[nSlot])
    {
        pLayer = CreateSaveLayer(pDS, strLayer, eType, pFields, pFeature);
        if (!pLayer)
        {
            // Remembers the refusal, so the driver is asked and the message logged once per slot
            // instead of once per feature. Each affected feature still returns false below.
            layers.bRefused[nSlot] = true;
            EKFile::WriteLogInfo("EKGdalVectorPlugin: the driver refuses the layer %s; its features are not saved",
                                 strLayer.Cstr());
        }
        else if (layers.bAddNameField && pLayer->GetLayerDefn()->GetFieldIndex("NAME") < 0)
        {
            OGRFieldDefn field("NAME", OFTString);
            // The index is looked up again after creation instead of being assumed. If the driver
            // refuses the field, nNameField stays as it was.
            if (pLayer->CreateField(&field) == OGRERR_NONE)
                layers.nNameField[nSlot] = pLayer->GetLayerDefn()->GetFieldIndex("NAME");
        }
    }
    if (!pLayer)
        return false;

    // Built from the layer definition, so the layer must already have its fields, NAME included;
    // their indices are used right below.
    OGRFeature* pOgrFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
    ToOgrFeatureFieldValue(pOgrFeature, pFeature, layers.fieldNames[nSlot], layers.fieldIndices[nSlot]);
    if (layers.nNameField[nSlot] >= 0)
        pOgrFeature->SetField(layers.nNameField[nSlot],
                              EKUtility::DefaultToUTF8String(WrittenName(pFeature)).Cstr());
    // SetGeometryDirectly takes ownership of the geometry, so it is not deleted here. A geometry
    // that converts to nothing leaves the feature without one.
    if (OGRGeometry* pOgrGeometry = pGeometry ? ToOgrGeometry(pGeometry) : nullptr)
        pOgrFeature->SetGeometryDirectly(pOgrGeometry);
    if (pGeometry)
    {
        const bool bMarker = pGeometry->GetType() == EKGeometry::GEO_MARKER;
        ToOgrStyle(pOgrFeature, pGeometry->GetStyle(),
                   bMarker ? static_cast<EKGeoMarker*>(pGeometry)->GetText() : EKString());
    }
    // CreateFeature does not take ownership of the feature, so it is destroyed here whether or not
    // it was accepted.
    const bool bOk = pLayer->CreateFeature(pOgrFeature) == OGRERR_NONE;
    OGRFeature::DestroyFeature(pOgrFeature);
    return bOk;
}

// Copies values by position in the feature's own definitions to the layer's field index. names and
// indices are a cache kept per slot: while successive features have the same names in the same
// order, the lookup by name is skipped. The two vectors belong to one layer and must not be shared
// between layers, as their indices would differ.
void EKGdalVectorPlugin::ToOgrFeatureFieldValue(OGRFeature* pOgrFeature, EKFeature* pFeature,
                                                std::vector<EKString>& names, std::vector<int>& indices)
{
    const EKArray<EKFieldAttr::EKFieldDef>& defs = pFeature->GetFieldDefines();
    bool bSame = names.size() == (size_t)defs.GetSize();
    for (EKint i = 0; bSame && i < defs.GetSize(); ++i)
        bSame = names[i] == defs[i].m_strName;
    if (!bSame)
    {
        names.resize(defs.GetSize());
        indices.resize(defs.GetSize());
        for (EKint i = 0; i < defs.GetSize(); ++i)
        {
            names[i] = defs[i].m_strName;
            indices[i] = pOgrFeature->GetFieldIndex(EKUtility::DefaultToUTF8String(names[i]).Cstr());
        }
    }
    for (EKint i = 0; i < defs.GetSize(); ++i)
    {
        const int nField = indices[i];
        // The layer has no such field, for instance because the driver refused it, so the value is
        // dropped.
        if (nField < 0)
            continue;
        switch (defs[i].m_nType)
        {
        case EKFieldAttr::FT_INT32: pOgrFeature->SetField(nField, pFeature->GetINT32(i)); break;
        case EKFieldAttr::FT_DOUBLE: pOgrFeature->SetField(nField, pFeature->GetDouble(i)); break;
        case EKFieldAttr::FT_DATE:
        case EKFieldAttr::FT_TIME:
        case EKFieldAttr::FT_TIMESTAMP:
        {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            // When no date can be read, the field stays unset instead of receiving zeros. The last
            // argument, 0, marks the time zone as unknown.
            if (pFeature->GetDate(i, y, mo, d, h, mi, s))
                pOgrFeature->SetField(nField, y, mo, d, h, mi, (float)s, 0);
            break;
        }
        case EKFieldAttr::FT_STRING:
            pOgrFeature->SetField(nField, EKUtility::DefaultToUTF8String(pFeature->GetString(i)).Cstr());
            break;
        case EKFieldAttr::FT_BINARY:
        {
            const std::vector<unsigned char> bytes = pFeature->GetBinary(i);
            pOgrFeature->SetField(nField, (int)bytes.size(), bytes.data());
            break;
        }
        default: break;
        }
    }
}

// Converts in member buffers that keep their capacity from curve to curve, which saves allocations
// on large files. setPoints copies the values, so the buffers are free for the next ring or line
// afterwards. They also mean that two threads must not convert through one accessor at once.
void EKGdalVectorPlugin::SetOgrPoints(OGRSimpleCurve* pCurve, const EKPoint3d* pPoints, int nCount)
{
    m_writeX.resize(nCount);
    m_writeY.resize(nCount);
    m_writeZ.resize(nCount);
    for (int i = 0; i < nCount; ++i)
    {
        m_writeX[i] = pPoints[i].x;
        m_writeY[i] = pPoints[i].y;
        m_writeZ[i] = pPoints[i].z;
    }
    // Only x and y are transformed; z goes out unchanged. An empty curve skips the transform.
    if (nCount > 0 && FromLonLat())
        m_fromLonLat->Transform(nCount, m_writeX.data(), m_writeY.data());
    pCurve->setPoints(nCount, m_writeX.data(), m_writeY.data(), m_writeZ.data());
}

OGRLineString* EKGdalVectorPlugin::ToOgrLineString(EKGeoPolyline3D* pLine, int nPart)
{
    OGRLineString* pOut = new OGRLineString;
    SetOgrPoints(pOut, pLine->GetPoints(nPart), pLine->GetSubPntCount(nPart));
    return pOut;
}

OGRPolygon* EKGdalVectorPlugin::ToOgrPolygon(EKGeoPolygon3D* pPolygon)
{
    OGRPolygon* pOut = new OGRPolygon;
    for (int i = 0; i < pPolygon->GetSubCount(); ++i)
    {
        OGRLinearRing* pRing = new OGRLinearRing;
        SetOgrPoints(pRing, pPolygon->GetPoints(i), pPolygon->GetSubPntCount(i));
        // The polygon owns the ring from here on. OGR takes the first ring as the outer boundary
        // and later ones as holes, so the order of the parts matters.
        pOut->addRingDirectly(pRing);
    }
    // Repeats the first point at the end of an open ring: a triangle given as 3 points is written
    // with 4.
    pOut->closeRings();
    return pOut;
}

// Returns a new geometry that the caller owns, or null for a polyline without parts, an empty
// multi geometry or an unsupported type. Multi geometries are converted by recursion.
OGRGeometry* EKGdalVectorPlugin::ToOgrGeometry(EKGeometry* pGeometry)
{
    switch (pGeometry->GetType())
    {
    case EKGeometry::GEO_POINT:
    case EKGeometry::GEO_MARKER:
    {
        const EKPoint3d p = pGeometry->GetPosition();
        double x = p.x, y = p.y;
        if (FromLonLat())
            m_fromLonLat->Transform(1, &x, &y);
        return new OGRPoint(x, y, p.z);
    }
    case EKGeometry::GEO_POLYLINE:
    {
        EKGeoPolyline3D* pLine = static_cast<EKGeoPolyline3D*>(pGeometry);
        if (pLine->GetSubCount() == 0)
            return nullptr;
        // A single part stays a plain line string; two or more become one multi-line string, so
        // the feature is not divided.
        if (pLine->GetSubCount() == 1)
            return ToOgrLineString(pLine, 0);
        OGRMultiLineString* pMulti = new OGRMultiLineString;
        for (int i = 0; i < pLine->GetSubCount(); ++i)
            pMulti->addGeometryDirectly(ToOgrLineString(pLine, i));
        return pMulti;
    }
    case EKGeometry::GEO_POLYGON: return ToOgrPolygon(static_cast<EKGeoPolygon3D*>(pGeometry));
    case EKGeometry::GEO_MULTI:
    {
        EKGeoMultiGeometry* pMulti = static_cast<EKGeoMultiGeometry*>(pGeometry);
        const int nSame = pMulti->CheckSameGeoType();
        std::unique_ptr<OGRGeometryCollection> collection;
        // The container must match its members, since OGR's multi-polygon and multi-line string
        // refuse other types. It is held by unique_ptr until release() passes it to the caller.
        if (nSame == EKGeometry::GEO_POLYGON)
            collection.reset(new OGRMultiPolygon);
        else if (nSame == EKGeometry::GEO_POLYLINE)
            collection.reset(new OGRMultiLineString);
        else if (pMulti->GetCount() > 0)
            collection.reset(new OGRGeometryCollection);
        else
            return nullptr;
        for (int i = 0; i < pMulti->GetCount(); ++i)
        {
            OGRGeometry* pMember = pMulti->GetGeometry(i) ? ToOgrGeometry(pMulti->GetGeometry(i)) : nullptr;
            if (!pMember)
                continue;
            // A multi-line member may itself be a multi-line string: add its lines one by one.
            const OGRwkbGeometryType eMember = wkbFlatten(pMember->getGeometryType());
            // A multi-line string cannot be nested in another, so it is taken apart: a member with
            // 2 lines and a member with 1 give 3 lines in the result. The same holds for nested
            // multi-polygons.
            if ((nSame == EKGeometry::GEO_POLYLINE && eMember == wkbMultiLineString) ||
                (nSame == EKGeometry::GEO_POLYGON && eMember == wkbMultiPolygon))
            {
                std::unique_ptr<OGRGeometryCollection> parts(pMember->toGeometryCollection());
                // addGeometry clones each part, so parts can delete the originals when it goes out
                // of scope.
                for (OGRGeometry* pPart : *parts)
                    collection->addGeometry(pPart);
            }
            else if (collection->addGeometryDirectly(pMember) != OGRERR_NONE)
                delete pMember;
        }
        return collection.release();
    }
    default: return nullptr;
    }
}

EKString EKGdalVectorPlugin::ToOgrLineStyleString(EKSimpleLineStyle3D* pStyle)
{
    return EKString(PenString(pStyle->GetLineColor()));
}

// Builds an OGR LABEL string in the local encoding and converts it to UTF-8 once, at the end.
// Optional parts are left out when they have no value, as with an empty font name or a fully
// transparent background.
EKString EKGdalVectorPlugin::ToOgrLabelStyleString(EKTextStyle* pStyle, const EKString& strText)
{
    std::string label = "LABEL(c:" + HexColor(pStyle->GetForeColor());
    char sz[256];
    snprintf(sz, sizeof(sz), ",bo:%d,it:%d,un:%d,st:%d", pStyle->IsBold() ? 1 : 0, pStyle->IsItalic() ? 1 : 0,
             pStyle->IsUnderline() ? 1 : 0, pStyle->IsStrikeOut() ? 1 : 0);
    label += sz;
    if (!pStyle->GetFaceName().IsEmpty())
        label += ",f:\"" + pStyle->GetFaceName().Str() + "\"";
    if (pStyle->GetFontSize() > 0)
    {
        snprintf(sz, sizeof(sz), ",s:%dmm", std::abs((int)pStyle->GetFontSize()));
        label += sz;
    }
    if (!strText.IsEmpty())
        label += ",t:\"" + strText.Str() + "\"";
    if (pStyle->GetAngle() > 0)
    {
        snprintf(sz, sizeof(sz), ",a:%f", pStyle->GetAngle());
        label += sz;
    }
    const int nWeight = pStyle->GetWeight();
    // 0 and INT_MIN both count as "no weight". A negative weight is written by its size, so -400
    // gives ",w:400.000000".
    if (nWeight != 0 && nWeight != INT_MIN)
    {
        snprintf(sz, sizeof(sz), ",w:%f", std::fabs((double)nWeight));
        label += sz;
    }
    if (pStyle->GetAlign() < 255)
    {
        // OGR numbers label anchors from 1 while the engine's value starts at 0, so 0 becomes
        // ",p:1". Values of 255 and above write no anchor.
        snprintf(sz, sizeof(sz), ",p:%d", pStyle->GetAlign() + 1);
        label += sz;
    }
    if (pStyle->GetBackColor().a > 0)
        label += ",b:" + HexColor(pStyle->GetBackColor());
    if (pStyle->GetOutLineColor().a > 0)
        label += ",o:" + HexColor(pStyle->GetOutLineColor());
    label += ")";
    return EKUtility::DefaultToUTF8String(EKString(label));
}

// Gives the feature a style string that fits the type of the engine style. With no style, or a
// type not listed here, the feature's style string is left untouched.
void EKGdalVectorPlugin::ToOgrStyle(OGRFeature* pOgrFeature, EKStyle* pStyle, const EKString& strMarkerText)
{
    if (!pStyle)
        return;
    EKString strStyle;
    switch (pStyle->GetType())
    {
    case EKStyle::STYLE_MARKER:
    {
        EKTextStyle* pText = static_cast<EKMarkerStyle3D*>(pStyle)->GetTextStyle();
        if (pText)
            strStyle = ToOgrLabelStyleString(pText, strMarkerText);
        else if (!strMarkerText.IsEmpty())
            strStyle = EKString("LABEL(t:\"") + EKUtility::DefaultToUTF8String(strMarkerText) + "\")";
        break;
    }
    case EKStyle::STYLE_SIMPLE_POINT:
        strStyle = EKString(PenString(static_cast<EKSimplePointStyle3D*>(pStyle)->GetPointColor()));
        break;
    case EKStyle::STYLE_SIMPLE_LINE: strStyle = ToOgrLineStyleString(static_cast<EKSimpleLineStyle3D*>(pStyle)); break;
    case EKStyle::STYLE_SIMPLE_POLYGON:
    {
        EKSimplePolygonStyle3D* pPolygon = static_cast<EKSimplePolygonStyle3D*>(pStyle);
        strStyle = EKString("BRUSH(fc:" + HexColor(pPolygon->GetFillColor()) + ")");
        EKStyle* pOutline = pPolygon->GetOutlineStyle();
        // OGR separates the parts of a style string by semicolons, so a red fill with a black
        // outline gives "BRUSH(fc:#ff0000ff);PEN(c:#000000ff)". Outlines of other types are left
        // out.
        if (pOutline && pOutline->GetType() == EKStyle::STYLE_SIMPLE_LINE)
            strStyle += ";" + ToOgrLineStyleString(static_cast<EKSimpleLineStyle3D*>(pOutline));
        break;
    }
    case EKStyle::STYLE_PIPE_LINE:
    case EKStyle::STYLE_PIPE_LINE_EX:
        strStyle = EKString(PenString(static_cast<EKPipeLineStyle3D*>(pStyle)->GetPipeColor()));
        break;
    default: return;
    }
    pOgrFeature->SetStyleString(strStyle.Cstr());
}

} // namespace EKC
