/*
 * Gives the plug-in base its type and a refusal for each file operation. The reads, conversions,
 * splitting, merging and node calls touch none of their arguments and answer false, so a plug-in
 * that overrides just a few of them is still complete and its callers see the others fail.
 */
#include "ekfeaturedataaccessor.h"

namespace EKC {

EKFeatureDataAccessor::~EKFeatureDataAccessor() = default;

EKPlugin::Type EKFeatureDataAccessor::GetPluginType() const
{
    return FeatureDataAccessorPlugin;
}

unsigned char EKFeatureDataAccessor::IsFeatureDataAccessorPlugin()
{
    return true;
}

unsigned char EKFeatureDataAccessor::ReadFileToEntity(EKGeoModel*, const EKString&)
{
    return false;
}

// The array is left as it was, so callers must look at the answer and not at the array's size.
unsigned char EKFeatureDataAccessor::ReadFileToEntities(EKArray<EKGeoModel*>&, const EKString&)
{
    return false;
}

unsigned char EKFeatureDataAccessor::ConvertToZOB(const EKString&, const EKString&, int, unsigned char, float,
                                                  unsigned char, unsigned char, unsigned char)
{
    return false;
}

unsigned char EKFeatureDataAccessor::ConvertToZMB(const EKString&, const EKString&, const EKVec3d&, int,
                                                  const EKString&, int, unsigned char, float)
{
    return false;
}

unsigned char EKFeatureDataAccessor::SpliteModel(const EKString&, const EKString&, int)
{
    return false;
}

unsigned char EKFeatureDataAccessor::MergeRootData(const EKString&, const EKString&, int)
{
    return false;
}

unsigned char EKFeatureDataAccessor::ReadPNodeFile(EKSPNode*, const EKString&)
{
    return false;
}

unsigned char EKFeatureDataAccessor::SavePNodeFile(EKSPNode*, const EKString&)
{
    return false;
}

} // namespace EKC
