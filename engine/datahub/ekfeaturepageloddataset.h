// EKFeaturePageLODDataset: the description of a paged model (".zfp", ".zpc") or one scene-graph file.
#pragma once

#include "ekpoint.h"
#include "ekstring.h"
#include "ekvec.h"
#include "ekdataset.h"

namespace EKC {

class EKMarkup;

// Reads the "DataDefine" description in every form the cache writers and the oblique import
// write: each child is optional and looked for after the one found before, in the order
// Version, Name, Position, AltitudeMode, OffsetMeters, Rotation, Scale, LocalPath, NetPath (or
// UrlType), Range, NodeList. Node texts are resolved against the index's folder + LocalPath; a
// ".osgb"/".osg" file opened directly is a list of itself. A "metadata.xml" in the data folder
// decides the projection of the nodes read through the model plug-in. Used on the GUI thread.
class EKFeaturePageLODDataset : public EKDataset
{
public:
    explicit EKFeaturePageLODDataset(const EKString& dataPath);

    DatasetType GetDatasetType() const override { return EKDT_PAGELOD; }

    // Reads path (the second argument is not used); false, with a log line, when it cannot
    // be read or has no "DataDefine" root.
    bool Open(const EKString& path, const EKString& = EKString());

    // A point-cloud description (".zpc").
    bool IsPointCloud() const { return m_bPointCloud; }
    // Projection id of the metadata's EPSG SRS (> 0 projected), 0 for none or ENU.
    int GetMetaProjectID() const { return m_nMetaProjectID; }
    // The metadata's SRSOrigin (0, 0, 0 when none).
    const EKVec3d& GetMetaOrg() const { return m_vMetaOrg; }
    // The layer's position: longitude, latitude (degrees) and height.
    const EKPoint3d& GetDataPosition() const { return m_DataPosition; }
    int GetAltitudeMode() const { return m_nAltitudeMode; }
    const EKVec3d& GetOffsetMeters() const { return m_vOffsetMeters; }
    // Degrees about x, y, z; a single number turns about z.
    const EKVec3d& GetRotation() const { return m_vRotation; }
    const EKVec3d& GetScale() const { return m_vScale; }
    const EKString& GetVersion() const { return m_strVersion; }
    // The nodes' folder (ends with "/").
    const EKString& GetLocalFolder() const { return m_strLocalFolder; }
    const EKString& GetNetUrl() const { return m_strNetUrl; }
    // Absolute paths of the root nodes, in file order.
    const EKStrings& GetNodePaths() const { return m_NodePaths; }
    // The compact file that may hold nodes missing on disk: <index folder><index title>.cpf.
    EKString GetCompactPath() const;

private:
    void ReadElements(EKMarkup& markup);
    void ReadMetadata(const EKString& folder);
    // Without a Position, a projected model stands at its SRSOrigin.
    void PlaceAtMetaOrigin();

    bool m_bPointCloud = false;
    int m_nMetaProjectID = 0;
    EKVec3d m_vMetaOrg;
    EKPoint3d m_DataPosition;
    bool m_bHasPosition = false;
    int m_nAltitudeMode = 0;
    EKVec3d m_vOffsetMeters;
    EKVec3d m_vRotation;
    EKVec3d m_vScale{1.0, 1.0, 1.0};
    EKString m_strVersion;
    EKString m_strLocalFolder;
    EKString m_strNetUrl;
    EKStrings m_NodePaths;
};

} // namespace EKC
