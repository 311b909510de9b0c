// EKFeaturePageLODNodeDataAccessor: the base of model plug-ins that read and write page-LOD nodes.
#pragma once

#include "ekfeaturedataaccessor.h"
#include "ekstring.h"

namespace EKC {

class EKFeaturePageLODNode;
class EKSkeletonAnimationRenderer;
class EKStream;

// Adds the page-LOD node operations after the model accessor's; each answers false here.
class EKFeaturePageLODNodeDataAccessor : public EKFeatureDataAccessor
{
public:
    EKFeaturePageLODNodeDataAccessor() = default;
    ~EKFeaturePageLODNodeDataAccessor() override;

    // The virtual order below is part of every model plug-in's binary interface.
    virtual unsigned char ReadNodeFile(EKSkeletonAnimationRenderer* renderer, const EKString& path);
    // Fills node from the file (flag 0: as stored).
    virtual unsigned char ReadNodeFile(EKFeaturePageLODNode* node, EKString path, unsigned char flag);
    // Fills node from the bytes of a compact-file entry.
    virtual unsigned char ReadNode(EKFeaturePageLODNode* node, EKStream& stream);
    virtual unsigned char SaveNodeFile(EKFeaturePageLODNode* node, EKString path);
};

} // namespace EKC
