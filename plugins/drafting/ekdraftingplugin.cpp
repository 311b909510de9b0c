/*
 * Reads and writes DWG drawings by way of a DXF file in the application's cache folder. Read
 * converts the drawing, lets the accessor found for ".dxf" parse the result and takes over its
 * bounding boxes, highest ID and reference type. Both SaveFeaturesAs overloads choose a projection
 * and end in WriteDrawing, which runs the same path backwards and deletes the DXF. The converter
 * pointer is shared by all instances, so replacing it affects each one from its next conversion.
 */
#include "ekdraftingplugin.h"

#include <atomic>
#include <memory>

#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdaldwgconverter.h"
#include "ekpluginmanager.h"

namespace EKC {

namespace {

// Null selects the GDAL converter. Only the pointer exchange is atomic: a conversion already
// running goes on with the object it loaded.
std::atomic<EKDwgConverter*> g_pConverter{nullptr};

// The ".dxf" accessor the manager finds, or null when there is none or it is no vector source.
std::unique_ptr<EKPlugin> FindDxfAccessor()
{
    // The unique_ptr owns the accessor, so it lives only as long as the calling method. The vector
    // source test is what makes the callers' static_cast to EKVectorSource valid.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".dxf"));
    if (plugin && !plugin->IsVectorSourcePlugin())
        plugin.reset();
    return plugin;
}

} // namespace

EKDraftingPlugin::EKDraftingPlugin()
{
    m_aExtNames.SetSize(2);
    m_aExtNames[0] = ".dwg";
}

EKString EKDraftingPlugin::GetPuginName()
{
    return "DraftingPlugin";
}

void EKDraftingPlugin::Release()
{
}

EKDwgConverter* EKDraftingPlugin::Converter()
{
    // Built on the first call and kept until the program exits, so callers must not delete the
    // returned pointer.
    static EKGdalDwgConverter gdalConverter;
    EKDwgConverter* pConverter = g_pConverter.load();
    return pConverter ? pConverter : &gdalConverter;
}

EKString EKDraftingPlugin::CachePath(const EKString& strPath, const char* pszExt)
{
    // The parts are joined without a separator, so the cache path has to end with one.
    return EKFile::m_strAppCachePath + EKFile::GetTitle(strPath) + pszExt;
}

EKFeatureList* EKDraftingPlugin::Read(const EKString& strPath, const EKString& strProjection)
{
    // Cleared before anything can fail, so a failed read does not leave the previous drawing's
    // box. The path is kept for Save.
    m_LatLonBBox = EKGeoBBox();
    m_strFilePath = strPath;
    const EKString strDxf = CachePath(strPath, ".dxf"), strPrj = CachePath(strPath, ".prj");
    if (!EKFile::IsExist(EKFile::m_strAppCachePath) && !EKFile::MkDirEx(EKFile::m_strAppCachePath))
    {
        EKFile::WriteLogInfo("EKDraftingPlugin: cannot make the cache folder %s", EKFile::m_strAppCachePath.Cstr());
        return nullptr;
    }
    const EKString strBeside = EKFile::ChangeExt(strPath, ".prj");
    // A failed copy ends in the else branch, where strProjection is empty, so no projection is
    // kept.
    if (strProjection.IsEmpty() && EKFile::IsExist(strBeside) && EKFile::Copy(strBeside, strPrj, true))
        m_strProjection = strPrj;
    else
        m_strProjection = strProjection;
    if (!Converter()->DwgToDxf(strPath, strDxf))
        return nullptr;
    std::unique_ptr<EKPlugin> plugin = FindDxfAccessor();
    if (!plugin)
        return nullptr;
    EKVectorSource* pDxf = static_cast<EKVectorSource*>(plugin.get());
    EKFeatureList* pList = pDxf->Read(strDxf, strProjection);
    // These values are copied because the accessor is destroyed on return; this happens even when
    // pList is null.
    m_eGeoReferenceType = pDxf->GetGeoReferenceType();
    m_nMaxID = pDxf->GetMaxID();
    m_GeoBBox = pDxf->GetGeoBBox();
    m_LatLonBBox = pDxf->GetLatLonBBox();
    return pList;
}

bool EKDraftingPlugin::Save()
{
    SetModified(false);
    return SaveFeaturesAs(GetAllFeature(), &m_aFieldAttrs, m_strFilePath, nullptr, nullptr);
}

bool EKDraftingPlugin::WriteDrawing(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                    const std::function<void(EKVectorSource*)>& applyProjection)
{
    // The comparison ignores case, so ".DWG" passes. Other extensions are refused before any file
    // is touched.
    if (EKFile::GetExt(strPath).CompareNoCase(".dwg") != 0)
        return false;
    std::unique_ptr<EKPlugin> plugin = FindDxfAccessor();
    if (!plugin)
        return false;
    EKVectorSource* pDxf = static_cast<EKVectorSource*>(plugin.get());
    // The projection has to be set before the accessor writes the DXF.
    applyProjection(pDxf);
    const EKString strDxf = CachePath(strPath, ".dxf");
    // The chain stops at the first failure, so a DXF that was not written is never converted. The
    // deletion below runs either way.
    const bool bOk = (EKFile::IsExist(EKFile::m_strAppCachePath) || EKFile::MkDirEx(EKFile::m_strAppCachePath)) &&
                     pDxf->SaveFeaturesAs(pList, pFields, strDxf, nullptr, nullptr) &&
                     Converter()->DxfToDwg(strDxf, strPath);
    EKFile::Delete(strDxf);
    return bOk;
}

// Applies a projection to the ".dxf" writer: an existing file as ESRI ".prj", else by kind.
static void ApplyProjection(EKVectorSource* pDxf, const EKString& strProjection, int nProjectionType)
{
    if (strProjection.IsEmpty())
        return;
    // An existing file wins over the kind: its path given with kind 3 is loaded as a file, not
    // parsed as WKT.
    if (EKFile::IsExist(strProjection))
    {
        pDxf->LoadProjectionFromESRIFile(strProjection);
        return;
    }
    switch (nProjectionType)
    {
    case 0: pDxf->ImportProjectionRefFromProj4(strProjection.Cstr()); break;
    case 1: pDxf->LoadProjectionFromESRIFile(strProjection); break;
    case 2: pDxf->ImportProjectionRefFromESRI(strProjection.Cstr()); break;
    case 3: pDxf->ImportProjectionRefFromWkt(strProjection.Cstr()); break;
    default: break;
    }
}

bool EKDraftingPlugin::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                      const EKString& strProjection, int nProjectionType,
                                      EKVectorProgressFunc, void*)
{
    if (!pList)
        return false;
    return WriteDrawing(pList, pFields, strPath, [&](EKVectorSource* pDxf) {
        ApplyProjection(pDxf, strProjection, nProjectionType);
    });
}

bool EKDraftingPlugin::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                      EKVectorProgressFunc, void*)
{
    // Kind 0 matters only when m_strProjection names no existing file; it is then read as PROJ.4
    // text.
    return WriteDrawing(pList, pFields, strPath,
                        [&](EKVectorSource* pDxf) { ApplyProjection(pDxf, m_strProjection, 0); });
}

} // namespace EKC

extern "C" void EKSetDwgConverter(EKC::EKDwgConverter* pConverter)
{
    EKC::g_pConverter.store(pConverter);
}

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new EKC::EKDraftingPlugin;
}
