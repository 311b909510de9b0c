// EKBacheImportZXQToCache: imports ZXQ model packages as gcm models and a model tile cache.
#pragma once

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "eklist.h"
#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

class EKGeoModel;
class EKStream;

// Every model of a package P (title T) becomes "<F>/CacheData/<T>/<name>.gcm" with its textures
// in "Texture/" beside it, F being the description's folder (in multi mode "<D>/<T>gft/" with
// its own description "<T>.gft"). With a projection set, each model is placed on the globe and
// filed into the model tile cache of the description.
//
// Package (little-endian): u32 unused; i32 model count; package box min x, y, z and max x, y, z
// (doubles); then per model: name (string form), position, box min, box max (3 doubles each),
// i32 material count and the materials (EKMaterial stream form), i32 mesh count and per mesh:
// 6 doubles unused, i32 material index, 3 × i32 drawing settings (operation type, vertex options,
// front face), i32 V and V × 3 floats of vertices (relative to the position), i32 N and
// N × 3 normal floats, i32 W and W × 2 texture-coordinate floats, one flag byte, i32 I and
// I × u16 indices, i32 K and K × u32 colours.
// A count that is negative or larger than the bytes left, or a short read, stops the package
// where it stands: the models written before stay, the description is not saved.
class EKBacheImportZXQToCache : public EKBuilderDataProcessor
{
public:
    EKBacheImportZXQToCache() = default;

    // In multi mode a folder that receives one "<T>gft/" folder per package.
    void SetDestCacheFilePath(const EKString& path) { m_strDestPath = path; }
    // Not owned; must outlive Process.
    void SetSrcPathList(EKList<EKString>* list) { m_pSrcPathList = list; }
    // Progress inside one package: over its models, or over the meshes of a single model.
    void SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData)
    {
        m_pItemProgressFunc = func;
        m_nItemUserData = userData;
    }
    // Above 0: package coordinates are projected coordinates of this EKProjManager id.
    void SetProjectID(int id) { m_nProjectID = id; }
    void SetOrgSetted(bool given) { m_bOrgSetted = given; }
    // 0 converts textures to ".zlq", 1 copies them, 2 turns ".bmp" into JPEG and ".tga" into PNG.
    void SetTextureSaveMode(int mode) { m_nTextureSaveMode = mode; }
    // With the origin given: 0 the package box centre, otherwise the origin point.
    void SetOrgType(int type) { m_nOrgType = type; }
    // 1 names the gcm files by model index; anything else by the model's name.
    void SetNameMode(int mode) { m_nNameMode = mode; }
    void SetOrgPoint(const EKPoint3d& point) { m_orgPoint = point; }
    void SetAltMode(int mode) { m_nAltMode = mode; }
    // Toggles multi mode.
    void SetMultigft() { m_bMultigft = !m_bMultigft; }
    bool IsMultigft() const { return m_bMultigft; }

    // Imports every package of the list on the caller's thread; SetEscape(true) stops it
    // between packages, models and meshes.
    void Process();

private:
    void ImportZXQToCache(int altMode, const EKString& package, const EKString& descriptionPath,
                          const EKString& folder, const EKString& title, int nameMode, bool orgGiven, int orgType,
                          const EKPoint3d& orgPoint, int textureMode);
    // Converts or copies the textures of the model's materials into textureFolder and points
    // the materials at prefix + the new name (even when no source image is found).
    void BuilderTextures(EKGeoModel* model, const EKString& prefix, const EKString& textureFolder,
                         const EKArray<EKString>& searchFolders, int mode);
    void ReportItem(double fraction) const;

    EKString m_strDestPath;
    EKList<EKString>* m_pSrcPathList = nullptr;
    EKProgressInfoFunc m_pItemProgressFunc = nullptr;
    int64_t m_nItemUserData = 0;
    int m_nProjectID = 0;
    bool m_bOrgSetted = false;
    int m_nTextureSaveMode = 0;
    int m_nOrgType = 0;
    int m_nNameMode = 0;
    EKPoint3d m_orgPoint;
    int m_nAltMode = 2;
    bool m_bMultigft = false;
};

} // namespace EKC
