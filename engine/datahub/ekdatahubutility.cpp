/*
 * Checks the geometry types of features and hands clip, union and contour work to a vector plug-in
 * loaded for that one call. Coordinate systems take another path: an EPSG code, a .prj file or a
 * data file's own description is parsed by GDAL into a temporary spatial reference, which is
 * exported as trimmed PROJ.4 text. Failures come back as empty text or a zero code, not as
 * exceptions. Native handles sit in smart pointers, so early returns release them too.
 */
#include "ekdatahubutility.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <memory>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeometry.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekpluginmanager.h"
#include "ekvectorsource.h"

namespace EKC {

namespace {

struct SrsDeleter
{
    void operator()(OGRSpatialReferenceH h) const { OSRDestroySpatialReference(h); }
};
// The handle type is itself a pointer, so its pointer is stripped here to make unique_ptr store
// exactly that handle.
typedef std::unique_ptr<std::remove_pointer<OGRSpatialReferenceH>::type, SrsDeleter> SrsPtr;

struct DatasetCloser
{
    void operator()(GDALDatasetH h) const { GDALClose(h); }
};

SrsPtr NewSrs()
{
    // GDAL is initialised before the first OSR call, so callers of the conversions need no setup
    // of their own.
    EKGdalEnv::Init();
    SrsPtr srs(OSRNewSpatialReference(nullptr));
    // Systems such as EPSG:4326 define latitude first; this strategy keeps coordinates in
    // longitude, latitude order.
    OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

EKString ToProj4(OGRSpatialReferenceH srs)
{
    char* pText = nullptr;
    EKString text;
    if (srs && OSRExportToProj4(srs, &pText) == OGRERR_NONE && pText)
        text = pText;
    // Freed on every path, since a failed export may still have allocated text; CPLFree accepts
    // null.
    CPLFree(pText);
    text.Trim();
    return text;
}

// The vector plug-in that does geometry work; null (with a log line) when none is installed.
std::unique_ptr<EKVectorSource> VectorPlugin()
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".shp"));
    if (!plugin || !plugin->IsVectorSourcePlugin())
    {
        EKFile::WriteLogInfo("EKDataHubUtility: no vector plug-in for .shp is installed");
        return nullptr;
    }
    // The type check above is what makes this unchecked downcast valid. Ownership moves to the
    // caller, whose pointer unloads the plug-in object when it goes out of scope.
    return std::unique_ptr<EKVectorSource>(static_cast<EKVectorSource*>(plugin.release()));
}

// T must be the class that belongs to type, because the cast trusts the type number alone. A null
// feature, a missing geometry and a different type all give null, so callers need a single test.
template <class T>
T* GeometryOf(EKFeature* pFeature, int type)
{
    EKGeometry* pGeometry = pFeature ? pFeature->GetGeometry() : nullptr;
    return pGeometry && pGeometry->GetType() == type ? static_cast<T*>(pGeometry) : nullptr;
}

void StoreProgress(float& progress, float value)
{
    // The atomic store lets another thread poll a plain float without a torn value. Relaxed order
    // publishes nothing else: seeing 1 does not prove that other data written by this thread is
    // visible.
    __atomic_store(&progress, &value, __ATOMIC_RELAXED);
}

} // namespace

void EKDataHubUtility::EKLineClipPolygon(EKFeature* pLineFeature, EKFeature* pPolygonFeature, EKFeatureList& result,
                                         int& code)
{
    // Set before any check, so a wrong geometry type or a missing plug-in leaves 0 and not the
    // caller's old value.
    code = 0;
    auto* pLine = GeometryOf<EKGeoPolyline3D>(pLineFeature, EKGeometry::GEO_POLYLINE);
    auto* pPolygon = GeometryOf<EKGeoPolygon3D>(pPolygonFeature, EKGeometry::GEO_POLYGON);
    if (!pLine || !pPolygon)
        return;
    if (std::unique_ptr<EKVectorSource> plugin = VectorPlugin())
        plugin->EKLineClipPolygon(pLine, pPolygon, &result, code);
}

void EKDataHubUtility::PolygonUnionPolygon(EKFeature* pA, EKFeature* pB, EKFeatureList& result, int& code)
{
    code = 0;
    auto* pFirst = GeometryOf<EKGeoPolygon3D>(pA, EKGeometry::GEO_POLYGON);
    auto* pSecond = GeometryOf<EKGeoPolygon3D>(pB, EKGeometry::GEO_POLYGON);
    if (!pFirst || !pSecond)
        return;
    if (std::unique_ptr<EKVectorSource> plugin = VectorPlugin())
        plugin->PolygonUnionPolygon(pFirst, pSecond, &result, code);
}

void EKDataHubUtility::EKGenerateContourFromDem(EKString dem, EKString out, float& progress, float interval)
{
    std::unique_ptr<EKVectorSource> plugin = VectorPlugin();
    if (!plugin)
    {
        // With no plug-in nothing else would move the value, and a caller polling for 1 would wait
        // forever.
        StoreProgress(progress, 1.0f);
        return;
    }
    plugin->EKGenerateContourFromDem(dem, out, progress, interval);
}

EKString EKDataHubUtility::ConvertEPSGToProj4(int code)
{
    SrsPtr srs = NewSrs();
    if (OSRImportFromEPSG(srs.get(), code) != OGRERR_NONE)
        return EKString();
    return ToProj4(srs.get());
}

EKString EKDataHubUtility::ConvertEsriPrjFileToProj4(const EKString& path)
{
    // Reads at most 10000 lines of up to 100000 characters each; null means that nothing could be
    // loaded.
    char** ppLines = CSLLoad2(path.Cstr(), 10000, 100000, nullptr);
    if (!ppLines)
        return EKString();
    SrsPtr srs = NewSrs();
    const OGRErr err = OSRImportFromESRI(srs.get(), ppLines);
    // The parser is done with the lines, so they are freed before the result is looked at, which
    // covers success and failure alike.
    CSLDestroy(ppLines);
    return err == OGRERR_NONE ? ToProj4(srs.get()) : EKString();
}

EKString EKDataHubUtility::GetProj4FromDataFile(const EKString& path)
{
    std::unique_ptr<std::remove_pointer<GDALDatasetH>::type, DatasetCloser> dataset(
        EKGdalEnv::Open(path, GDAL_OF_RASTER | GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (dataset)
    {
        // This text belongs to the dataset and must be used before the dataset closes.
        const char* pWkt = GDALGetProjectionRef(dataset.get());
        if (pWkt && *pWkt)
        {
            SrsPtr srs = NewSrs();
            // Text that cannot be parsed falls through to the layers and then to the sidecar file.
            if (OSRSetFromUserInput(srs.get(), pWkt) == OGRERR_NONE)
                return ToProj4(srs.get());
        }
        for (int i = 0; i < GDALDatasetGetLayerCount(dataset.get()); ++i)
        {
            // The layer owns this handle, so it is not wrapped in SrsPtr; destroying it here would
            // release it a second time when the dataset closes.
            OGRSpatialReferenceH layerSrs = OGR_L_GetSpatialRef(GDALDatasetGetLayer(dataset.get(), i));
            if (layerSrs)
                return ToProj4(layerSrs);
        }
    }
    // The directory is joined without a separator, so it must end in one: "/data/roads.shp" leads
    // to "/data/roads.prj".
    const EKString prj = EKFile::GetDir(path) + EKFile::GetTitle(path) + ".prj";
    return EKFile::IsExist(prj) ? ConvertEsriPrjFileToProj4(prj) : EKString();
}

} // namespace EKC
