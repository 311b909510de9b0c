// EKPointClampPageLod: the heights at which a vertical line meets a page-LOD model, through an
// index of its nodes' boxes written beside the base model.
#pragma once

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekmatrix4d.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKFeaturePageLOD;
class EKFeaturePageLODDataset;
class EKFeaturePageLODNode;
class EKMarkup;
class EKPageLODFeatureLayer;

// The index ("<base model>.xml"): "Nodes" / "root" per root node / "Node" per node with data
// ("path" relative to the index, "bbox" maximum corner first, "Nodes" for its children). A
// query descends only through boxes its ray meets and intersects the finest nodes' meshes;
// heights come highest first. A copy takes the settings only and opens the model itself.
class EKPointClampPageLod : public EKBuilderDataProcessor
{
public:
    EKPointClampPageLod() = default;
    EKPointClampPageLod(const EKPointClampPageLod& other);
    EKPointClampPageLod& operator=(const EKPointClampPageLod& other);
    ~EKPointClampPageLod() override;

    // Stores the path when that file exists and differs from the stored one; never reloads.
    void SetBaseModel(const EKString& strPath);
    EKString GetBaseModel() const { return m_strBaseModel; }
    bool IsIndexFileExisted() const;
    // False when the base model does not open or the index cannot be saved.
    bool CreateIndex();
    // Heights under a point in the model's plane coordinates: (x, y, height in the model frame).
    EKArray<EKPoint3d> GetHeight(double x, double y);
    // Heights under a longitude and latitude in degrees: (longitude, latitude, height).
    EKArray<EKPoint3d> GetAltutide(double dLongitude, double dLatitude);

    // The box text: "x:%.8f,y:%.8f,z:%.8f;x:%.8f,y:%.8f,z:%.8f", maximum corner first.
    static EKString FormatBox(const EKVec3d& minimum, const EKVec3d& maximum);
    static bool ParseBox(const EKString& strText, EKVec3d& minimum, EKVec3d& maximum);

private:
    struct RayFeature
    {
        EKVec3d work;
        EKVec3d origin;
        EKVec3d work2;
        EKVec3d direction;
        EKArray<EKVec3d> hits;
        bool bFound = false;
    };

    bool CheckInited();
    bool Initialize();
    void Release();
    bool HasProjMeta() const;
    bool CreateNodeIndex(EKFeaturePageLODNode* pNode, EKMarkup& xml, EKString& strIndexPath);
    bool FindRootNode(RayFeature& ray);
    bool FindFinestNode(RayFeature& ray, EKMarkup& xml);
    // With the document on a "Node": its descent when the ray meets its box.
    void DescendIfMet(RayFeature& ray, EKMarkup& xml);
    EKString IndexPath() const;
    static void SortHighestFirst(EKArray<EKPoint3d>& points);

    EKMatrix4d m_inverseModel;
    EKMatrix4d m_model;
    EKFeaturePageLODDataset* m_pDataset = nullptr;
    EKFeaturePageLOD* m_pPageLOD = nullptr;
    EKPageLODFeatureLayer* m_pLayer = nullptr;
    EKString m_strBaseModel;
    bool m_bLoaded = false;
};

} // namespace EKC
