// EKLasCloudPlugin: the accessor plug-in for LAS and text point clouds.
#pragma once

#include "ekfeaturedataaccessor.h"
#include "eklist.h"
#include "ekmap.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKGeoModel;
class EKSimpleMesh;

// Reads a point cloud into one point mesh of a model: vertices relative to a local origin, one
// RGBA colour per point and, for text files, a second colour per point from the classification
// colour table. Serves ".las", ".laz" (refused: no decoder here) and ".txt". One instance serves
// one read at a time.
class EKLasCloudPlugin : public EKFeatureDataAccessor
{
public:
    // Loads the colour table from "Resource/ColorTable.txt" beside the Common library.
    EKLasCloudPlugin();
    // Copies every member; the mesh list as pointers.
    EKLasCloudPlugin(const EKLasCloudPlugin& other) = default;
    EKLasCloudPlugin& operator=(const EKLasCloudPlugin& other) = default;
    ~EKLasCloudPlugin() override;

    // "LidarDataAccessor".
    EKString GetPuginName() override;
    // Replaces the model's meshes by one point mesh read from path and sets its position and
    // box. 0, with the model untouched, for an empty path, a null model, a ".laz" file or a
    // file that cannot be read (one log line).
    unsigned char ReadFileToEntity(EKGeoModel* model, const EKString& path) override;

    // Replaces the colour table by the file's lines "class red green blue" (parts 0..255); a
    // class that comes again takes the later colour. A missing file leaves the table empty.
    void LoadColorTable(const EKString& path);

protected:
    // The LAS reader: vertices relative to the first point, the model's position kept.
    bool ReadLasModel(const EKString& path);
    // The text reader: "longitude latitude altitude [class [red green blue]]" lines.
    bool ReadModel(const EKString& path);
    // Hands the mesh list to the target and sets its position.
    void GenerateEntity();

private:
    EKGeoModel* m_pTarget = nullptr;
    EKVec3d m_vUpper;
    EKVec3d m_vLower;
    EKList<EKSimpleMesh*> m_MeshList;
    EKPoint3d m_Position;
    EKMap<int, int> m_ColorTable;
};

} // namespace EKC
