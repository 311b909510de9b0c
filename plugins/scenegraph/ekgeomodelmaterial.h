// Materials and textures of a geo-model from scene-graph state sets.
#pragma once

#include <memory>

#include "ekpixelformat.h"

namespace osg {
class Image;
class StateSet;
} // namespace osg

namespace EKC {

class EKGeoModel;
class EKImageData;
class EKSimpleMesh;
class EKString;
class EKTexture;

// Adds one material built from the state set (its material colours, and the image of the first
// texture unit that holds a texture) to the model and points the mesh at it. The image fills the
// texture registered under its absolute path (against m_gCurModelPath's folder) in the
// workspace device's registry, unless an earlier mesh filled it already.
void ReadStateSetToMaterial(EKGeoModel* model, EKSimpleMesh* mesh, osg::StateSet* stateSet);

// A copy of the image's pixels in the engine's layout (rows padded to 4 bytes, in their order;
// compressed blocks as they are), or null (with a log line) when the size is refused. With
// swapRedBlue every 3-byte pixel has its first and third bytes exchanged.
std::unique_ptr<EKImageData> CopySceneGraphImage(const osg::Image& image, enumPixelFormat format, bool swapRedBlue);

// Hands a copy of the scene-graph image to the texture and sets its load state to 4. An existing
// ".rgb" file is copied byte for byte (formats 11 or 13); any other image keeps its format, with
// RGB becoming BGR (format 20). Rows keep their order (both sides store the bottom row first) and
// are copied one by one into the engine's 4-byte-aligned rows; the scene-graph image is unchanged.
// A size the engine refuses leaves the texture unfilled with one log line.
void FillTextureFromImage(EKTexture* texture, osg::Image* image, const EKString& absolutePath);

} // namespace EKC
