// Conversion of a scene graph read by OpenSceneGraph into one EKGeoModel.
#pragma once

namespace osg {
class Geometry;
class Node;
class PrimitiveSet;
} // namespace osg

namespace EKC {

class EKGeoModel;
class EKSimpleMesh;

// Adds one mesh per geometry below node (children first, transforms ignored, unloaded page-LOD
// children skipped) and one material per geometry with a state set. A null model or node adds
// nothing. Textures resolve against the folder of m_gCurModelPath.
void ReadNodeToGeoModel(EKGeoModel* model, osg::Node* node);
// Smooths the geometry's normals (crease angle pi), then converts it; null does nothing.
void ReadGeometryToGeoModel(EKGeoModel* model, osg::Geometry* geometry);
// Builds one mesh from the geometry, widens the model's box by its vertices, adds the mesh and
// converts the state set. A geometry without vertices adds nothing. Several triangle, strip and
// fan sets become one triangle list; point and line sets beside them are left out.
void ReadGeometryToSimpleMesh(EKGeoModel* model, osg::Geometry* geometry);

// Index readers: each replaces the mesh's primitive type and index array by the set's and marks
// the mesh indexed; false for a null set or mesh.
// Draw arrays (and array lengths, taken as one run): first .. first + count - 1, 16-bit while
// the largest index fits.
bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh);
bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh);
bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh);

} // namespace EKC
