// EKFeaturePageLODNode: one node of a paged model tree, with its meshes and its children.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekbbox.h"
#include "ekpoint.h"
#include "ekrenderelementlist.h"
#include "ekrenderer.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKFeaturePageLOD;
class EKRenderElement;
class EKSImgUnit;
class EKSPNode;
class EKTextureManager;

// Node coordinates are metres in the east-north-up frame of the model's position. A paged node
// (type 2) shows, per range i, either the child read from file name i (when not empty) or the
// next of its own children; range mode 0 compares the eye distance, 1 the bounding sphere's
// diameter in pixels. A node read from a file owns what it read and can be emptied again.
// Built on a loader worker, then handed to the GUI thread, which alone touches a node in a tree.
class EKFeaturePageLODNode : public EKRenderer
{
public:
    enum NodeType { EKNT_GROUP = 0, EKNT_PAGEDLOD = 2, EKNT_MESH = 3 };
    enum LoadStatus { EKLS_NONE = 0, EKLS_LOADING = 1, EKLS_LOADED = 4 };

    EKFeaturePageLODNode();
    ~EKFeaturePageLODNode() override;
    EKFeaturePageLODNode(const EKFeaturePageLODNode&) = delete;
    EKFeaturePageLODNode& operator=(const EKFeaturePageLODNode&) = delete;

    void SetParent(EKFeaturePageLODNode* parent) { m_pParent = parent; }
    EKFeaturePageLODNode* GetParent() const { return m_pParent; }
    void SetRoot(EKFeaturePageLODNode* root) { m_pRoot = root; }
    // The root of the tree (itself for a root).
    EKFeaturePageLODNode* GetRoot() const { return m_pRoot ? m_pRoot : const_cast<EKFeaturePageLODNode*>(this); }
    void SetFeaturePageLOD(EKFeaturePageLOD* pagelod) { m_pPageLOD = pagelod; }
    EKFeaturePageLOD* GetFeaturePageLOD() const { return m_pPageLOD; }

    // Adopts child (null is ignored); it gets this node as parent and this node's root.
    void AddChild(EKFeaturePageLODNode* child);
    const std::vector<std::unique_ptr<EKFeaturePageLODNode>>& GetChildList() const { return m_Children; }

    int GetLoadStatus() const { return m_nLoadStatus.load(); }
    void SetLoadStatus(int status) { m_nLoadStatus.store(status); }
    bool IsLoaded() const { return GetLoadStatus() == EKLS_LOADED; }

    int GetRangeMode() const { return m_nRangeMode; }
    void SetRangeMode(int mode) { m_nRangeMode = mode; }
    // (min, max) per child slot.
    EKArray<EKPoint2d>& GetRangeList() { return m_Ranges; }
    const EKArray<EKPoint2d>& GetRangeList() const { return m_Ranges; }
    // File names per child slot (empty: an own child); relative to the node's file.
    EKArray<EKString>& GetFileNames() { return m_FileNames; }
    const EKArray<EKString>& GetFileNames() const { return m_FileNames; }

    // Centre and radius; the radius stays negative until set.
    void SetBoundingSphere(const EKVec3d& centre, double radius);
    void GetBoundingSphere(EKVec3d& centre, double& radius) const;
    const EKBBox& GetBBox() const { return m_BBox; }
    void SetBBox(const EKBBox& box) { m_BBox = box; }
    // The origin added to the node's coordinates ((0, 0, 0) unless set).
    const EKVec3d& GetOrg() const { return m_vOrg; }
    void SetOrg(const EKVec3d& org) { m_vOrg = org; }

    const EKString& GetDataPath() const { return m_strDataPath; }
    void SetDataPath(const EKString& path) { m_strDataPath = path; }
    // The compact file Load searches when the data path names no file.
    const EKString& GetCompactPath() const { return m_strCompactPath; }
    void SetCompactPath(const EKString& path) { m_strCompactPath = path; }

    EKRenderElementList& GetRenderElementList() { return m_Elements; }
    const EKRenderElementList& GetRenderElementList() const { return m_Elements; }

    // Flatten polygons: the element that lowers the model, and whether it must be applied again.
    void UpdateFlatten(EKRenderElement* element) { m_pFlatten = element; m_bUpdateFlatten = true; }
    void SetUpdateFlatten(bool update) { m_bUpdateFlatten = update; }
    bool IsUpdateFlatten() const { return m_bUpdateFlatten; }

    void SetNodeType(int type) { m_nNodeType = type; }
    int GetNodeType() const { return m_nNodeType; }

    // Loads the data path now, on the calling thread: ZOB kinds, else the model plug-in of the
    // extension, a missing file from the compact file of the tree's description. The flag asks
    // for a synchronous load (the only kind there is). False when nothing could be read.
    bool Load(bool synchronous);
    // Takes over everything other read (meshes, children, ranges, names, sphere, box, type).
    void TakeContent(EKFeaturePageLODNode& other);
    // Gives the meshes read by Load their textures (GUI thread; textures are the device's).
    void ApplyTextures(EKTextureManager* manager);
    // Drops meshes and children; the node can be loaded again.
    void UnLoad();

    // The frame's walk: EKDeviceClock milliseconds of the last frame that drew the node.
    int64_t GetLastDrawn() const { return m_nLastDrawn; }
    void SetLastDrawn(int64_t ms) { m_nLastDrawn = ms; }
    // The child shown for range slot i (null when none): file children first made empty.
    EKFeaturePageLODNode* GetSlotChild(int slot);

    // Files read as ZOB node trees: by extension, and a ".zop" only when its bytes (the
    // file's, or an entry's of the compact file) start with the ZOB signature; any other ".zop"
    // is a tile of the model plug-in.
    static bool IsZOBKind(const EKString& path);
    static bool IsZOBKind(const EKString& path, const uint8_t* bytes, uint64_t size);

    // The folder that the node's file names are relative to: that of the nearest node (itself
    // or an ancestor) read from a file.
    EKString GetFileFolder() const;

private:
    struct PendingTexture;
    bool LoadFromCompactFile(const EKString& path);
    // Makes this node (and its own children) from a ZOB node tree.
    void TakeSPNode(EKSPNode& source, std::vector<PendingTexture>& textures, const EKString& key);
    void RebuildSlots();

    EKFeaturePageLODNode* m_pParent = nullptr;
    EKFeaturePageLODNode* m_pRoot = nullptr;
    EKFeaturePageLOD* m_pPageLOD = nullptr;
    std::vector<std::unique_ptr<EKFeaturePageLODNode>> m_Children;
    std::vector<EKFeaturePageLODNode*> m_Slots;
    // The range slot a child read from a file stands for; -1 for an own child.
    int m_nFileSlot = -1;
    std::atomic<int> m_nLoadStatus{EKLS_NONE};
    int m_nRangeMode = 0;
    EKArray<EKPoint2d> m_Ranges;
    EKArray<EKString> m_FileNames;
    EKVec3d m_vCentre;
    double m_dRadius = -1.0;
    EKBBox m_BBox;
    EKVec3d m_vOrg;
    EKString m_strDataPath;
    EKString m_strCompactPath;
    EKRenderElementList m_Elements;
    EKRenderElement* m_pFlatten = nullptr;
    bool m_bUpdateFlatten = false;
    int m_nNodeType = EKNT_GROUP;
    int64_t m_nLastDrawn = 0;
    std::vector<PendingTexture> m_PendingTextures;
};

} // namespace EKC
