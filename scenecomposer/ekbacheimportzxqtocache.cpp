/*
 * Converts model packages into gcm files, their textures and, when a projection is set, entries in
 * a model tile cache. Process() walks the package list and settles the output folder and
 * description path of each; ImportZXQToCache() then reads one package strictly front to back and
 * finishes each model before starting the next. A model is placed, boxed, given its origin and
 * texture paths, filed in the cache and written, in that order, because each step uses the results
 * of earlier ones. Cancelling or a failed read leaves by an early return, so the cache description
 * is saved only after the last model.
 */
#include "ekbacheimportzxqtocache.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekimgutility.h"
#include "eklocalframe.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "ekmodelcachebuilder.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"
#include "ekzxqreader.h"

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;
const double kDegreesPerRadian = 57.29577951308232;

// a and b joined by one "/".
EKString Join(const EKString& a, const EKString& b)
{
    // An empty first part returns b unchanged, so no leading "/" turns a relative path into an
    // absolute one.
    if (a.IsEmpty() || a.Str().back() == '/')
        return a + b;
    return a + "/" + b;
}

// A model name as a file name: separators, control characters and ".." become "_", so the
// gcm file stays inside the model folder.
EKString SafeFileName(const EKString& name)
{
    std::string safe = name.Str();
    // The search resumes where the "_" was put, so dots that follow are examined again: "...."
    // becomes "_.." and then "__".
    for (size_t dots = safe.find(".."); dots != std::string::npos; dots = safe.find("..", dots))
        safe.replace(dots, 2, "_");
    // The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 names, from counting as control
    // characters where char is signed. "../a" ends up as "__a".
    for (char& c : safe)
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7f)
            c = '_';
    return EKString(safe);
}

EKString Decimal(int value)
{
    EKString text;
    text.Format("%d", value);
    return text;
}

void MakeFolder(const EKString& folder)
{
    if (!EKFile::IsExist(folder))
        EKFile::MkDir(folder);
}

// Places model vertices given relative to a projected position on the globe: each vertex is
// turned into metres east and north of the position in the position's local frame.
class ZXQPlacement
{
public:
    // The lift is the distance from the globe's centre; with altMode 0 the position's height is
    // left out of it.
    ZXQPlacement(const EKPoint3d& position, int altMode)
        : m_position(position.x, position.y), m_dLift(kEarthRadius + (altMode != 0 ? position.z : 0.0)),
          m_frame(m_position, m_dLift)
    {
    }

    // Moves every vertex of the model and widens minXY/maxXY over the new x and y.
    void Place(EKGeoModel& model, EKPoint3d& boxMin, EKPoint3d& boxMax) const
    {
        // The frame widens copies of the box, and only x and y are taken back, so the box keeps
        // the z range read from the package. If placing fails, the box stays as it was.
        EKVec3d lo(boxMin), hi(boxMax);
        if (!m_frame.Place(model, m_position, m_dLift, lo, hi))
            return;
        boxMin.x = lo.x;
        boxMin.y = lo.y;
        boxMax.x = hi.x;
        boxMax.y = hi.y;
    }

private:
    // Declared in this order because members are initialised in declaration order and m_frame is
    // built from the two before it.
    EKPoint2d m_position;
    double m_dLift = 0.0;
    EKLocalFrame m_frame;
};

} // namespace

void EKBacheImportZXQToCache::ReportItem(double fraction) const
{
    if (m_pItemProgressFunc)
        m_pItemProgressFunc(m_nItemUserData, fraction, EKString());
}

void EKBacheImportZXQToCache::Process()
{
    if (!m_pSrcPathList || m_strDestPath.IsEmpty())
        return;
    // Multi mode overwrites m_strDestPath for each package, so the base is kept here; without it
    // the second package's folder would be built on the first one's description path.
    const EKString startPath = m_strDestPath;
    EKString folder = EKFile::GetDir(m_strDestPath);
    // The projection is selected once for the whole run; the Inverse() call in ImportZXQToCache
    // takes no id and relies on this.
    if (m_nProjectID > 0)
        EKProjManager::Instance()->SetProject(m_nProjectID);
    const int total = m_pSrcPathList->GetCount();
    int i = 0;
    for (auto pos = m_pSrcPathList->GetHeadPosition(); !m_pSrcPathList->IsEOF(pos); ++i)
    {
        const EKString package = m_pSrcPathList->GetNext(pos);
        // Cancelling skips the closing report of 1.0 as well.
        if (IsEscape())
            return;
        if (m_pProgressFunc)
        {
            EKString message;
            message.Format("正在导入第%d个数据...", i + 1);
            // The fraction counts packages already finished: four packages report 0, 0.25, 0.5 and
            // 0.75, and the call after the loop reports 1.0.
            m_pProgressFunc(m_nUserData, (double)i / total, message);
        }
        const EKString title = EKFile::GetTitle(package);
        if (m_bMultigft)
        {
            // With the base "/out" and a package titled "a", the folder is "/out/agft/" and the
            // description "/out/agft/a.gft". Outside multi mode all packages share one folder and
            // one description.
            folder = Join(startPath, title + "gft/");
            MakeFolder(folder);
            m_strDestPath = folder + title + ".gft";
        }
        ImportZXQToCache(m_nAltMode, package, m_strDestPath, folder, title, m_nNameMode, m_bOrgSetted, m_nOrgType,
                         m_orgPoint, m_nTextureSaveMode);
    }
    if (!IsEscape() && m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, "所有数据处理完成！");
}

void EKBacheImportZXQToCache::ImportZXQToCache(int altMode, const EKString& package, const EKString& descriptionPath,
                                               const EKString& folder, const EKString&, int nameMode, bool orgGiven,
                                               int orgType, const EKPoint3d& orgPoint, int textureMode)
{
    // Each read continues where the previous one stopped, so the calls on the reader must keep the
    // order of the package layout.
    EKZXQReader reader;
    if (!reader.Open(package))
        return;
    int modelCount = 0;
    EKPoint3d packageMin, packageMax;
    if (!reader.ReadHeader(modelCount, packageMin, packageMax) || modelCount < 1)
        return;
    const EKPoint3d packageCentre = (packageMin + packageMax) * 0.5;

    // Without the description's folder there is no cache to file the models in; the gcm
    // files are still written.
    std::unique_ptr<EKModelCacheBuilder> cache;
    if (!descriptionPath.IsEmpty() && EKFile::IsExist(EKFile::GetDir(descriptionPath)))
    {
        cache = std::make_unique<EKModelCacheBuilder>();
        // A cache that cannot be opened is dropped, and the rest of the import treats it like a
        // missing one.
        if (!cache->OpenCacheForWrite(descriptionPath))
            cache.reset();
    }

    const EKString title = EKFile::GetTitle(package);
    const EKString cacheData = Join(folder, "CacheData/");
    const EKString modelFolder = Join(cacheData, title + "/");
    const EKString textureFolder = modelFolder + "Texture/";
    // Parents come first, as each folder lies inside the one before.
    MakeFolder(cacheData);
    MakeFolder(modelFolder);
    MakeFolder(textureFolder);
    EKArray<EKString> searchFolders;
    // Source images are looked for in a folder beside the package that bears its title: "/in/a/"
    // for a package "a" in "/in".
    searchFolders.Add(Join(EKFile::GetDir(package), title + "/"));

    for (int k = 0; k < modelCount; ++k)
    {
        if (IsEscape())
            return;
        if (modelCount > 1)
            ReportItem((double)k / modelCount);
        EKString name;
        EKPoint3d position, boxMin, boxMax;
        if (!reader.ReadModelHead(name, position, boxMin, boxMax))
            return;
        std::unique_ptr<ZXQPlacement> placement;
        // Vertices are moved onto the globe only when a projection is set and no origin is given.
        // Otherwise they stay relative to the model's position, and the offset computed below
        // carries the shift from the origin.
        if (!orgGiven && m_nProjectID > 0)
            placement = std::make_unique<ZXQPlacement>(position, altMode);

        EKString gcmPath;
        if (nameMode == 1)
            gcmPath = modelFolder + Decimal(k) + ".gcm";
        else
        {
            const EKString fileName = SafeFileName(name);
            gcmPath = modelFolder + fileName + ".gcm";
            // A second model named "wall", at index 3, becomes "wall_3.gcm". This works within a
            // package because each gcm file is written before the next model's name is chosen;
            // files from an earlier run count as taken too.
            if (EKFile::IsExist(gcmPath))
                gcmPath = modelFolder + fileName + "_" + Decimal(k) + ".gcm";
        }

        auto model = std::make_unique<EKGeoModel>();
        int materialCount = 0, meshCount = 0;
        if (!reader.ReadMaterialCount(materialCount))
            return;
        for (int m = 0; m < materialCount; ++m)
        {
            std::unique_ptr<EKMaterial> material = reader.ReadMaterial();
            if (!material)
                return;
            // Added in package order, which the material indices of the meshes refer to.
            model->AddMaterial(material.release());
        }
        if (!reader.ReadMeshCount(meshCount))
            return;
        for (int m = 0; m < meshCount; ++m)
        {
            if (IsEscape())
                return;
            if (modelCount == 1)
                ReportItem((double)m / meshCount);
            std::unique_ptr<EKSimpleMesh> mesh = reader.ReadMesh();
            if (!mesh)
                return;
            model->AddMesh(mesh.release());
        }

        // Must run before the box is stored and the normals are computed, since it changes both
        // the vertices and the box.
        if (placement)
            placement->Place(*model, boxMin, boxMax);
        EKBBox box;
        box.SetExtents(EKVec3d(boxMin.x, boxMin.y, boxMin.z), EKVec3d(boxMax.x, boxMax.y, boxMax.z));
        model->SetBBox(box);
        model->ComputerNormals();
        model->SetAsynLoaded(true);

        // Without a given origin the model's own position serves and the offset is zero. With one,
        // the offset is the position relative to it: a package centre at x 500 and a model at x
        // 520 give 20.
        EKPoint3d origin = position;
        if (orgGiven)
            origin = orgType == 0 ? packageCentre : orgPoint;
        // The height is taken from the model even with a shared origin, so the offset has no z
        // part.
        origin.z = position.z;
        const EKPoint3d offset(position.x - origin.x, position.y - origin.y, 0.0);
        // Has to precede SaveAsGCM so that the file stores the new texture paths, which are
        // relative to the gcm file's folder.
        BuilderTextures(model.get(), "./Texture/", textureFolder, searchFolders, textureMode);

        model->SetProCoordPos(origin);
        model->SetGCMOffsetMeters(offset);
        model->SetOffsetMeters(offset, true);
        model->SetAltitudeMode(altMode);
        model->SetFilePath(gcmPath);
        if (m_nProjectID > 0)
        {
            // Inverse() yields radians; the model is given degrees.
            const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(EKPoint2d(origin.x, origin.y));
            const EKPoint3d geographic(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, origin.z);
            model->SetGeoCoordPos(geographic);
            model->SetCoordInfoValid(true);
            model->SetPosition(geographic.x, geographic.y, geographic.z);
        }
        else
        {
            model->SetGeoCoordPos(EKPoint3d(0.0, 0.0, origin.z));
            model->SetCoordInfoValid(false);
        }
        // The feature takes the model over below, so this plain pointer is kept for the save and
        // is valid only while the feature exists.
        EKGeoModel* written = model.get();
        auto feature = std::make_unique<EKFeature>();
        feature->SetGeometryDirectly(model.release());
        feature->SetName(name);
        // Without a projection the model has no geographic position to file it under, so only the
        // gcm file is written.
        if (m_nProjectID > 0 && cache)
            cache->AddFeatureToCache(feature.get(), false);
        written->SaveAsGCM(gcmPath);
    }
    ReportItem(1.0);
    // Reached only when all models of the package were read.
    if (cache)
        cache->SaveCacheInfo();
}

void EKBacheImportZXQToCache::BuilderTextures(EKGeoModel* model, const EKString& prefix, const EKString& textureFolder,
                                              const EKArray<EKString>& searchFolders, int mode)
{
    // For any other mode the materials keep the texture paths of the package.
    if (mode < 0 || mode > 2)
        return;
    for (int i = 0; i < model->GetMaterialArray().GetSize(); ++i)
    {
        EKMaterial* material = model->GetMaterial(i);
        if (!material || material->GetTexPath().IsEmpty())
            continue;
        std::string texPath = material->GetTexPath().Str();
        // Backslashes are turned round first so that GetName finds the last path component; the
        // folders in the stored path are then dropped.
        std::replace(texPath.begin(), texPath.end(), '\\', '/');
        const EKString name = EKFile::GetName(texPath);
        const EKString ext = EKFile::GetExt(name);
        // The old extension moves into the new name so that converted files do not collide: in
        // mode 2 "brick.bmp" becomes "brick_bmp.jpg", and in mode 0 "brick.bmp" and "brick.tga"
        // become "brick_bmp.zlq" and "brick_tga.zlq".
        const EKString bareExt = ext.IsEmpty() ? ext : ext.Mid(1);
        EKString newName = name;
        if (mode == 0)
            newName = EKFile::GetTitle(name) + "_" + bareExt + ".zlq";
        else if (mode == 2 && ext.CompareNoCase(".bmp") == 0)
            newName = EKFile::GetTitle(name) + "_" + bareExt + ".jpg";
        else if (mode == 2 && ext.CompareNoCase(".tga") == 0)
            newName = EKFile::GetTitle(name) + "_" + bareExt + ".png";
        material->SetTexPath(prefix + newName);

        for (int s = 0; s < searchFolders.GetSize(); ++s)
        {
            const EKString source = Join(searchFolders[s], name);
            if (!EKFile::IsExist(source))
                continue;
            const EKString target = Join(textureFolder, newName);
            // Mode 2 also passes on images it does not rename, such as ".png", under their own
            // name.
            if (mode == 0)
                EKImgUtility::ConvertImageAsZlq(source, target, true);
            else if (mode == 1)
                EKFile::Copy(source, target, true);
            else
                EKImgUtility::TryCompressBMP_TGAToJPG_PNG(source, target, true);
            // The first folder that holds the image wins.
            break;
        }
    }
}

} // namespace EKC
