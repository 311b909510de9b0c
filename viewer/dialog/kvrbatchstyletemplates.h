#pragma once

#include <memory>

// The style headers stay out: the line style's names the render device's headers name too.
namespace EKC {
class EKGeoEntity;
class EKGeometry;
class EKMarkerStyle3D;
class EKSimpleLineStyle3D;
class EKSimplePolygonStyle3D;
} // namespace EKC

namespace KVR {

// One template per geometry kind of a batch style dialog. The styles are the dialog's own
// objects, copied from the first feature of their kind, so features only ever get copies of
// them; the geometries are those first features' own (not owned). Destroyed where the style
// classes are complete (the editor's source).
struct KVRBatchStyleTemplates
{
    std::unique_ptr<EKC::EKMarkerStyle3D> markerStyle;
    std::unique_ptr<EKC::EKSimpleLineStyle3D> lineStyle;
    std::unique_ptr<EKC::EKSimplePolygonStyle3D> polygonStyle;
    EKC::EKGeometry* polygonGeometry = nullptr;
    EKC::EKGeometry* lineGeometry = nullptr;
    EKC::EKGeometry* markerGeometry = nullptr;
    // The first model, and the same geometry as an entity (null when it is none).
    EKC::EKGeometry* modelGeometry = nullptr;
    EKC::EKGeoEntity* modelEntity = nullptr;
};

} // namespace KVR
