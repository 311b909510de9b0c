/*
 * Finds the plug-in object that reads a given model format and, with it, the bounding box of a
 * model file. MergeModelFileBox gets its reader from FindModelAccessor.
 */
#include "ekmodelaccessorlookup.h"

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekpluginmanager.h"

namespace EKC {

std::unique_ptr<EKFeatureDataAccessor> FindModelAccessor(const EKString& ext)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
    if (!plugin || !plugin->IsFeatureDataAccessorPlugin())
        return nullptr;
    auto* accessor = dynamic_cast<EKFeatureDataAccessor*>(plugin.get());
    if (accessor == nullptr)
        return nullptr;
    // Released only after the cast has succeeded, so the returns above still delete the object,
    // and it never has two owners.
    plugin.release();
    return std::unique_ptr<EKFeatureDataAccessor>(accessor);
}

void MergeModelFileBox(const EKString& osgbPath, EKBBox& box)
{
    if (!EKFile::IsExist(osgbPath))
        return;
    std::unique_ptr<EKFeatureDataAccessor> plugin = FindModelAccessor(".osgb");
    if (!plugin)
        return;
    EKGeoModel model;
    plugin->ReadFileToEntity(&model, osgbPath);
    box.Merge(model.GetBBox());
}

} // namespace EKC
