/*
 * Gives the base answers for page-LOD node access: every read and save returns false and leaves
 * its arguments untouched, so a plug-in that overrides none of them reports failure for each.
 */
#include "ekfeaturepagelodnodedataaccessor.h"

namespace EKC {

EKFeaturePageLODNodeDataAccessor::~EKFeaturePageLODNodeDataAccessor() = default;

unsigned char EKFeaturePageLODNodeDataAccessor::ReadNodeFile(EKSkeletonAnimationRenderer*, const EKString&)
{
    return false;
}

unsigned char EKFeaturePageLODNodeDataAccessor::ReadNodeFile(EKFeaturePageLODNode*, EKString, unsigned char)
{
    return false;
}

unsigned char EKFeaturePageLODNodeDataAccessor::ReadNode(EKFeaturePageLODNode*, EKStream&)
{
    return false;
}

unsigned char EKFeaturePageLODNodeDataAccessor::SaveNodeFile(EKFeaturePageLODNode*, EKString)
{
    return false;
}

} // namespace EKC
