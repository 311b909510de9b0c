// EKDraftingPlugin: the accessor for DWG drawings, through DXF files in the cache folder.
#pragma once

#include <functional>

#include "ekvectorsource.h"

namespace EKC {

class EKDwgConverter;

// Reads a drawing by converting it into <cache>/<title>.dxf and reading that with the ".dxf"
// accessor; writes by letting the ".dxf" accessor write <cache>/<title>.dxf and converting it.
// The converter is the one set with EKSetDwgConverter, else GDAL's.
class EKDraftingPlugin : public EKVectorSource
{
public:
    EKDraftingPlugin();

    EKString GetPuginName() override;
    // Keeps the held list until destruction.
    void Release() override;
    // A drawing with no strProjection and a ".prj" beside it takes that file (copied beside the
    // cache DXF); null when the drawing cannot be converted or no ".dxf" accessor exists.
    EKFeatureList* Read(const EKString& strPath, const EKString& strProjection) override;
    bool Save() override;
    // ".dwg" targets only; the projection (a ".prj" path, or text by kind 0 PROJ.4, 1 ESRI
    // ".prj" path, 2 ESRI text, 3 WKT) is applied to the ".dxf" writer.
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        const EKString& strProjection, int nProjectionType, EKVectorProgressFunc pfnProgress,
                        void* pUserData) override;
    // As above with the projection kept by Read (a file, else PROJ.4 text); a null list is
    // written as an empty drawing.
    bool SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                        EKVectorProgressFunc pfnProgress, void* pUserData) override;

private:
    // Writes the list through the ".dxf" accessor into the cache and converts it to strPath;
    // applyProjection prepares the accessor. The cache DXF never stays.
    bool WriteDrawing(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                      const std::function<void(EKVectorSource*)>& applyProjection);
    static EKString CachePath(const EKString& strPath, const char* pszExt);
    static EKDwgConverter* Converter();

    // The ".prj" file or projection text of the last Read.
    EKString m_strProjection;
};

} // namespace EKC
