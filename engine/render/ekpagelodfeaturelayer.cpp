/*
 * Turns a dataset's description into a paged model that the layer owns. Construction and later
 * replacement both run through SetDataset, which copies name, placement and projection data and
 * then adds one unread root node per node path. The texture manager is only borrowed through a raw
 * pointer, and it is released when the layer goes.
 */
#include "ekpagelodfeaturelayer.h"

#include "ekfeaturepagelod.h"
#include "ekfeaturepageloddataset.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ektexturemanager.h"

namespace EKC {

EKPageLODFeatureLayer::EKPageLODFeatureLayer(EKFeaturePageLODDataset* dataset, const EKString& name)
    : EKLayer(dataset, name)
{
    SetDataset(dataset);
}

EKPageLODFeatureLayer::~EKPageLODFeatureLayer()
{
    // The nodes' textures live in the manager, so the model goes before the manager is released.
    m_pPageLOD.reset();
    if (m_pTextureManager)
        m_pTextureManager->Release();
}

int EKPageLODFeatureLayer::GetType() const
{
    return m_bPointCloud ? EKLT_POINTCLOUD : EKLT_PAGELOD;
}

void EKPageLODFeatureLayer::SetDataset(EKFeaturePageLODDataset* dataset)
{
    // Reads of the old model end before it goes: they reach its layer and texture manager.
    if (m_pPageLOD)
        NotifyModelReplacing();
    m_pPageLOD = std::make_unique<EKFeaturePageLOD>();
    m_pPageLOD->SetLayer(this);
    // Set ahead of the early return, so a layer emptied with a null dataset reports the model type
    // and not the type it had before.
    m_bPointCloud = dataset && dataset->IsPointCloud();
    if (!dataset)
        return;
    m_pPageLOD->SetName(dataset->GetName());
    m_pPageLOD->SetPosition(dataset->GetDataPosition());
    m_pPageLOD->SetAltitudeMode(dataset->GetAltitudeMode());
    m_pPageLOD->SetRotation(dataset->GetRotation());
    m_pPageLOD->SetScale(dataset->GetScale());
    m_pPageLOD->SetProjectID(dataset->GetMetaProjectID());
    m_pPageLOD->SetMetaOrg(dataset->GetMetaOrg());
    m_pPageLOD->SetCompactPath(dataset->GetCompactPath());
    m_pPageLOD->SetLonLatBox(dataset->GetGeoBBox());
    const EKStrings& paths = dataset->GetNodePaths();
    for (int i = 0; i < paths.GetSize(); ++i)
    {
        auto* root = new EKFeaturePageLODNode;
        root->SetName(EKFile::GetName(paths[i]));
        root->SetDataPath(paths[i]);
        m_pPageLOD->AddNode(root);
        m_pPageLOD->AddNodeCount(1);
    }
}

} // namespace EKC
