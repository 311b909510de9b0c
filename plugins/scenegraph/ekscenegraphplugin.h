// EKSceneGraphPlugin: the accessor plug-in for 3D models that OpenSceneGraph reads and writes.
#pragma once

#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekstring.h"

namespace EKC {

class EKBinModelNode;
class EKSPNode;

// Path of the model file most recently read; the geo-model converter resolves texture names
// against its folder. Written and read only inside an EKCodePageBracket.
extern EKString m_gCurModelPath;

// The model accessor serving ".osg", ".osgb", ".dae" and ".obj" (the plug-in manager also
// routes further scene-graph extensions here by the library's name). It holds nothing beyond
// the extension list; every public operation runs inside an EKCodePageBracket.
class EKSceneGraphPlugin : public EKFeaturePageLODNodeDataAccessor
{
public:
    EKSceneGraphPlugin();
    EKSceneGraphPlugin(const EKSceneGraphPlugin& other);
    EKSceneGraphPlugin& operator=(const EKSceneGraphPlugin& other);
    ~EKSceneGraphPlugin() override;

    // "OsgDataAccessor".
    EKString GetPuginName() override;

    // Sets m_gCurModelPath to path first, then adds the meshes of the file to model. 1 also
    // when nothing was read (the model stays as it was).
    unsigned char ReadFileToEntity(EKGeoModel* model, const EKString& path) override;
    // Converts the file into node (as its own root when it has none; flag 0 geo-references
    // tiles of projected layers) and marks it loaded. 1 also when the file was not read.
    unsigned char ReadNodeFile(EKFeaturePageLODNode* node, EKString path, unsigned char flag) override;
    // Hands the renderer the file's animations (empty without an animation manager) and a new
    // root bone mirroring its node graph. 1 also when the file was not read (the renderer stays
    // as it was); m_gCurModelPath is left alone, textures resolve beside path.
    unsigned char ReadNodeFile(EKSkeletonAnimationRenderer* renderer, const EKString& path) override;
    // The same from an osgb image in the stream (all bytes from its position on); a stream
    // without one leaves the node unmarked.
    unsigned char ReadNode(EKFeaturePageLODNode* node, EKStream& stream) override;
    // Writes the node as a scene-graph file (zlib-compressed osgb with its textures inside for
    // ".osgb"). 1 only when the file was written; a failed write keeps any file at path as it was.
    unsigned char SaveNodeFile(EKFeaturePageLODNode* node, EKString path) override;
    // Adds the file's tree to node, with one material per distinct state set; 0 (and the node
    // unchanged) when the file cannot be read.
    unsigned char ReadPNodeFile(EKSPNode* node, const EKString& path) override;
    // Writes the SP node as a scene-graph file, as SaveNodeFile does; its embedded pixels go
    // through image files in a folder this call makes beside path and removes afterwards.
    unsigned char SavePNodeFile(EKSPNode* node, const EKString& path) override;

    // Reads source into an SP node and saves it as a ZOB file at target (in the index form when
    // indexed); 0 when source cannot be read or the save fails.
    unsigned char ConvertToZOB(const EKString& target, const EKString& source, int imageSaveType,
                               unsigned char jpegRecompress, float jpegRatio, unsigned char dxtCompress,
                               unsigned char zipCompress, unsigned char indexed) override;
    // Reads source into a binary node (empty when unreadable) and saves it as a ZMB file at
    // target; a texture folder is created below target's folder first. The save's result.
    // Cuts every texture into tiles of at most tileSize pixels (overlapping by 5) and writes, per
    // texture and tile, its image and the model's geometry on it as files named after prefix. 0
    // for tiles below 8 pixels, an unreadable source or a tile that could not be written.
    unsigned char SpliteModel(const EKString& source, const EKString& prefix, int tileSize) override;
    unsigned char ConvertToZMB(const EKString& target, const EKString& source, const EKVec3d& point, int value1,
                               const EKString& textureFolder, int value2, unsigned char flag, float ratio) override;

private:
    // Adds the file's tree to node with transforms baked in, its materials and their images. 1
    // also when the file cannot be read (the node stays as it was).
    unsigned char ReadBinNodeFile(EKBinModelNode* node, EKString path);

    // Tests reach the private reading through it.
    friend struct EKSceneGraphPluginAccess;
};

} // namespace EKC
