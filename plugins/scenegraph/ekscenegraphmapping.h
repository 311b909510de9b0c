// Mappings between OpenSceneGraph's GL enumerations and the engine's primitive and pixel kinds.
#pragma once

#include "ekmatrix4d.h"
#include "ekpixelformat.h"

namespace osg {
class Matrixd;
} // namespace osg

namespace EKC {

// GL primitive mode (GL_POINTS … GL_POLYGON) to the engine's primitive type (EKSimpleMesh::OpType);
// line loops, quads and unknown modes give 1 (points).
int ToEnginePrimitiveType(unsigned int glMode);
// The engine's primitive type back to a GL mode; types without a GL twin give 0 (GL_POINTS).
unsigned int ToGLPrimitiveMode(int engineType);
// GL pixel format of a scene-graph image to the engine's; unknown formats give EKPF_BYTE_RGB.
enumPixelFormat ToEnginePixelFormat(unsigned int glPixelFormat);
// The same 4 x 4 matrix, element (row, column) to (row, column); both act on row vectors.
EKMatrix4d ToEngineMatrix(const osg::Matrixd& matrix);

} // namespace EKC
