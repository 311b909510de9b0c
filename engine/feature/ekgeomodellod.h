// EKGeoModelLOD: a tiled model with levels of detail, read from its file when drawn.
#pragma once

#include "ekgeoentity.h"

namespace EKC {

// A level-of-detail model (type 522): the file of its root and its placement.
class EKGeoModelLOD : public EKGeoEntity
{
public:
    EKGeoModelLOD() = default;
    EKGeoModelLOD(const EKGeoModelLOD&) = default;
    ~EKGeoModelLOD() override;

    int GetType() const override { return GEO_MODEL_LOD; }
    EKGeometry* Clone() const override { return new EKGeoModelLOD(*this); }
};

} // namespace EKC
