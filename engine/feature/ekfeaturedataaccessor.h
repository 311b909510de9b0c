// EKFeatureDataAccessor: the base of the model and point-cloud accessor plug-ins.
#pragma once

#include "ekarray.h"
#include "ekplugin.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKGeoModel;
class EKSPNode;

// A plug-in that reads model files into engine models and converts model formats; every
// operation of the base answers false, plug-ins override the ones they serve.
class EKFeatureDataAccessor : public EKPlugin
{
public:
    EKFeatureDataAccessor() = default;
    EKFeatureDataAccessor(const EKFeatureDataAccessor&) = default;
    EKFeatureDataAccessor& operator=(const EKFeatureDataAccessor&) = default;
    ~EKFeatureDataAccessor() override;

    Type GetPluginType() const override;
    unsigned char IsFeatureDataAccessorPlugin() override;

    // The virtual order below is part of every model plug-in's binary interface.
    virtual unsigned char ReadFileToEntity(EKGeoModel* model, const EKString& path);
    virtual unsigned char ReadFileToEntities(EKArray<EKGeoModel*>& models, const EKString& path);
    virtual unsigned char ConvertToZOB(const EKString& target, const EKString& source, int imageSaveType,
                                       unsigned char jpegRecompress, float jpegRatio, unsigned char dxtCompress,
                                       unsigned char zipCompress, unsigned char indexed);
    virtual unsigned char ConvertToZMB(const EKString& target, const EKString& source, const EKVec3d& point,
                                       int value1, const EKString& textureFolder, int value2,
                                       unsigned char flag, float ratio);
    virtual unsigned char SpliteModel(const EKString& source, const EKString& prefix, int tileSize);
    virtual unsigned char MergeRootData(const EKString& first, const EKString& second, int value);
    virtual unsigned char ReadPNodeFile(EKSPNode* node, const EKString& path);
    virtual unsigned char SavePNodeFile(EKSPNode* node, const EKString& path);
};

} // namespace EKC
