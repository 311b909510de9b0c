// Enumerations of scene-graph objects read as the file stored them.
#pragma once

#include <osg/Vec3d>

namespace osg {
class Array;
class LOD;
} // namespace osg

namespace EKC {

// A damaged file can leave a value outside its enumeration, which no code may load as that
// enumeration; these read the stored number instead (the scene graph's getters would load it).
int StoredCenterMode(const osg::LOD& lod);
int StoredRangeMode(const osg::LOD& lod);
int StoredBinding(const osg::Array& array);
// The user-defined centre (without looking at the centre mode, as getCenter does).
osg::Vec3d UserDefinedCentre(const osg::LOD& lod);
// The user-defined centre for the user-defined and union centre modes, else the bound's centre.
osg::Vec3d SelectionCentre(osg::LOD& lod);

} // namespace EKC
