// Materials and texture images of binary (ZMB) and SP (ZOB) model nodes from the state sets that
// a node walk collected.
#pragma once

#include "ekarray.h"
#include "ekstatesetlist.h"

namespace EKC {

class EKBaseBinMat;
class EKBinTImgData;
class EKSimpleBinMat;
class EKSPNodeMat;
class EKString;

// Replaces materials by one EKSimpleBinMat per state set, at the same position. Images are shared
// by file name: a texture whose name is already in images points at that record.
void ReadStateSetsToBinMats(const EKString& modelFolder, const EKStateSetList& stateSets,
                            EKArray<EKBaseBinMat*>& materials, EKArray<EKBinTImgData*>& images);
// Colours (front and back) and one texture unit per texture with an image. A new image record
// holds the image's pixels as B, G, R(, A) rows padded to 4 bytes (S3TC decompressed and
// flipped), or, for an image without data, the file found beside the model as its second path.
void ReadStateSetToBinMat(const EKString& modelFolder, osg::StateSet* stateSet, EKArray<EKBinTImgData*>& images,
                          EKSimpleBinMat* material);

// Replaces materials by one EKSPNodeMat per state set, at the same position.
void ReadStateSetsToSPNodeMats(const EKString& modelFolder, const EKStateSetList& stateSets,
                               EKArray<EKSPNodeMat*>& materials);
// Ambient, diffuse and specular colours and shininess, and one image unit per texture with a
// file name: the file's path when it lies beside the model, else the image's pixels as packed
// B, G, R(, A) rows (S3TC decompressed); an image with neither keeps its path.
void ReadStateSetToSPNodeMat(const EKString& modelFolder, osg::StateSet* stateSet, EKSPNodeMat* material);

} // namespace EKC
