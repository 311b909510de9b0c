// EKPointCloudCacheBuilder: turns every point file of a folder into a paged level-of-detail
// point-cloud cache of ".osgb" tiles with a root tile and a ".zfp" description.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

class EKFeaturePageLODNodeDataAccessor;
class EKGeoModel;
class EKRenderElement;

// Per source file T: T.osgb (every 50th point), T_1.osgb (every 30th), T_2.osgb (every 10th)
// and T_3_1 … T_3_4.osgb (all points by quadrant: NW, NE, SE, SW of the model box's centre,
// x ≥ c.x east, y ≤ c.y south); root.osgb lists every T.osgb, and <cache name>.zfp names it.
// Tiles are written through the model plug-in of ".osgb". A point without a colour or second
// value (arrays missing or shorter) gets opaque white and 0.
class EKPointCloudCacheBuilder : public EKBuilderDataProcessor
{
public:
    struct LodLevel
    {
        int32_t step = 1;
    };

    EKPointCloudCacheBuilder();
    explicit EKPointCloudCacheBuilder(const EKString& strSourceFolder);
    EKPointCloudCacheBuilder(const EKPointCloudCacheBuilder& other) = default;
    EKPointCloudCacheBuilder& operator=(const EKPointCloudCacheBuilder& other) = default;
    ~EKPointCloudCacheBuilder() override = default;

    void SetDestCacheFilePath(const EKString& strFolder) { m_strSourceFolder = strFolder; }
    const EKString& GetDestCacheFilePath() const { return m_strSourceFolder; }
    // Stored with a "/" appended.
    void SetOutputFilePath(const EKString& strFolder) { m_strOutputFolder = strFolder + "/"; }
    const EKString& GetOutputFilePath() const { return m_strOutputFolder; }
    // The "Position" of the description; while zero, the first file's model position.
    void SetOrigin(const EKPoint3d& origin) { m_origin = origin; }
    const EKPoint3d& GetOrigin() const { return m_origin; }
    void SetCacheName(const EKString& strName) { m_strCacheName = strName; }
    const EKString& GetCacheName() const { return m_strCacheName; }

    // False when no plug-in writes ".osgb" (nothing written), the source folder lists nothing
    // (after the output folder was made), a tile could not be saved (the others still are), or
    // after a cancel (the tiles written so far stay; no root tile, no description).
    bool Build();

protected:
    // The four quadrant tiles of the model; false when one could not be saved.
    bool BuildQuadModel(EKString strOutputFolder, EKString strFileName, EKGeoModel* pModel);
    // One point tile (a single mesh node) of the points; false when it could not be saved.
    bool SaveToFile(EKArray<float>& positions, EKArray<unsigned int>& colours, EKArray<unsigned int>& secondColours,
                    EKString strPath);
    // A new point element of every step-th point of the model's first mesh, owned by the caller.
    EKRenderElement* SimplificationMesh(EKGeoModel* pModel, int nStep);

private:
    // Chain tile k (0 or 1) of title T, and the third tile; false when it could not be saved.
    bool SaveChainTile(EKGeoModel& model, const EKString& strTitle, int k);
    bool SaveThirdTile(EKGeoModel& model, const EKString& strTitle);
    bool WriteDescription() const;

    EKString m_strSourceFolder;
    EKString m_strOutputFolder;
    EKPoint3d m_origin;
    EKArray<LodLevel> m_levels;
    EKString m_strTileExt = ".osgb";
    EKString m_strCacheName = "root";
    // The plug-in of the run in progress (Build owns it).
    EKFeaturePageLODNodeDataAccessor* m_pPlugin = nullptr;
};

} // namespace EKC
