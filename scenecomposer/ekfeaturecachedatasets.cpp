/*
 * Turns a list of dataset paths into features: a path is read whole by the plug-in found for its
 * extension, and the resulting list is lent to a callback before the next path is tried. The walk
 * stands apart, so a callback can pass its list on to reach the single features inside nested
 * folders.
 */
#include "ekfeaturecachedatasets.h"

#include <memory>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekvectorsource.h"

namespace EKC {

void EKFeatureCacheDatasets::Remove(int index)
{
    if (index >= 0 && index < m_paths.GetSize())
        m_paths.RemoveAt(index, 1);
}

void EKFeatureCacheDatasets::ReadEach(const std::function<void(EKFeatureList&)>& add) const
{
    for (int i = 0; i < m_paths.GetSize(); ++i)
        Read(m_paths[i], add);
}

bool EKFeatureCacheDatasets::Read(const EKString& path, const std::function<void(EKFeatureList&)>& add)
{
    if (!EKFile::IsExist(path))
        return false;
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(path)));
    if (!plugin || !plugin->IsVectorSourcePlugin())
        return false;
    // Deleted when this function returns, so add must not keep the reference.
    std::unique_ptr<EKFeatureList> list(static_cast<EKVectorSource*>(plugin.get())->Read(path, EKString()));
    if (!list)
        return false;
    add(*list);
    return true;
}

void EKFeatureCacheDatasets::Walk(EKFeatureList* list, const std::function<void(EKFeature*)>& add)
{
    if (!list)
        return;
    EKFeatureList::POSITION pos = list->GetHeadPosition();
    while (!list->IsEOF(pos))
    {
        EKFeature* feature = list->GetNext(pos);
        if (!feature)
            continue;
        // The folder itself is not handed to add, just what it contains.
        if (feature->GetType() == EKFeature::TYPE_FOLDER)
            Walk(static_cast<EKFeatureFolder*>(feature)->GetFeatureList(), add);
        else
            add(feature);
    }
}

} // namespace EKC
