/*
 * Finds heights by casting a vertical ray through a paged model. CreateIndex walks the node tree
 * and writes the nodes' boxes to an XML file; GetHeight and GetAltutide then build a ray in the
 * model's own frame, and FindRootNode reads that file afresh for each query and descends through
 * DescendIfMet and FindFinestNode, which collect hits in the shared RayFeature. The index has to
 * be on disk before a query, or the result is empty. CheckInited opens the dataset, layer and
 * matrices on first use, and Release closes the model.
 */
#include "ekpointclamppagelod.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ekbbox.h"
#include "ekdatapumpassistant.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepageloddataset.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekmarkup.h"
#include "ekmath.h"
#include "ekpagelodfeaturelayer.h"
#include "ekprojmanager.h"
#include "ekrenderelementlist.h"

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

} // namespace

EKPointClampPageLod::EKPointClampPageLod(const EKPointClampPageLod& other) : EKBuilderDataProcessor(other)
{
    m_strBaseModel = other.m_strBaseModel;
}

EKPointClampPageLod& EKPointClampPageLod::operator=(const EKPointClampPageLod& other)
{
    if (this == &other)
        return *this;
    EKBuilderDataProcessor::operator=(other);
    Release();
    m_strBaseModel = other.m_strBaseModel;
    return *this;
}

EKPointClampPageLod::~EKPointClampPageLod()
{
    Release();
}

// The path is read when the model is opened, so it has to be set before the first query or
// CreateIndex. A missing file leaves the old path in place without a report.
void EKPointClampPageLod::SetBaseModel(const EKString& strPath)
{
    if (EKFile::IsExist(strPath) && strPath != m_strBaseModel)
        m_strBaseModel = strPath;
}

EKString EKPointClampPageLod::IndexPath() const
{
    return EKFile::ChangeExt(m_strBaseModel, "xml");
}

bool EKPointClampPageLod::IsIndexFileExisted() const
{
    return EKFile::IsExist(IndexPath());
}

EKString EKPointClampPageLod::FormatBox(const EKVec3d& minimum, const EKVec3d& maximum)
{
    EKString text;
    text.Format("x:%.8f,y:%.8f,z:%.8f;x:%.8f,y:%.8f,z:%.8f", maximum.x, maximum.y, maximum.z, minimum.x, minimum.y,
                minimum.z);
    return text;
}

// Succeeds only when all six numbers are read; on false some outputs may already be overwritten.
bool EKPointClampPageLod::ParseBox(const EKString& strText, EKVec3d& minimum, EKVec3d& maximum)
{
    return std::sscanf(strText.Cstr(), "x:%lf,y:%lf,z:%lf;x:%lf,y:%lf,z:%lf", &maximum.x, &maximum.y, &maximum.z,
                       &minimum.x, &minimum.y, &minimum.z) == 6;
}

// A failed opening leaves m_bLoaded false, so the next call tries again.
bool EKPointClampPageLod::CheckInited()
{
    if (!m_bLoaded)
    {
        Release();
        Initialize();
    }
    return m_bLoaded;
}

// Fills the members only after the last check that can fail, so a failed opening leaves nothing
// half set. On an early return the locals are destroyed in reverse order, the layer before the
// dataset it points to, as in Release.
bool EKPointClampPageLod::Initialize()
{
    std::unique_ptr<EKFeaturePageLODDataset> dataset(new EKFeaturePageLODDataset(m_strBaseModel));
    if (!dataset->Open(m_strBaseModel, EKString()))
        return false;
    std::unique_ptr<EKPageLODFeatureLayer> layer(new EKPageLODFeatureLayer(nullptr, EKString()));
    layer->SetDataset(dataset.get());
    EKFeaturePageLOD* pageLod = layer->GetFeaturePageLOD();
    if (!pageLod)
        return false;
    EKVec3d anchor;
    // Without a projection the data position is already longitude, latitude and height. Otherwise
    // the plane origin goes through Inverse, which gives radians, and is turned into degrees.
    if (dataset->GetMetaProjectID() <= 0)
    {
        const EKPoint3d& p = dataset->GetDataPosition();
        anchor = EKVec3d(p.x, p.y, p.z + kEarthRadius);
    }
    else
    {
        EKProjManager::Instance()->SetProject(pageLod->GetProjectID());
        const EKVec3d& org = pageLod->GetMetaOrg();
        const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(EKPoint2d(org.x, org.y));
        anchor = EKVec3d(lonLat.x * kRadToDeg, lonLat.y * kRadToDeg, org.z + kEarthRadius);
    }
    const EKVec3d v = EKMath::SphericalToCartesianD(anchor.x, anchor.y, anchor.z);
    // m_model takes model coordinates to the earth-centred frame and m_inverseModel brings them
    // back; GetAltutide needs both.
    m_model = pageLod->GetViewTransform() * EKMatrix4d::Translation(v);
    m_inverseModel = m_model.Invert();
    m_pDataset = dataset.release();
    m_pLayer = layer.release();
    m_pPageLOD = pageLod;
    m_bLoaded = true;
    return true;
}

void EKPointClampPageLod::Release()
{
    m_bLoaded = false;
    // The layer holds the page LOD built from the dataset: it goes first.
    delete m_pLayer;
    m_pLayer = nullptr;
    // Belongs to the layer, so it is cleared but not deleted.
    m_pPageLOD = nullptr;
    delete m_pDataset;
    m_pDataset = nullptr;
}

bool EKPointClampPageLod::HasProjMeta() const
{
    return m_pPageLOD && m_pPageLOD->GetProjectID() > 0;
}

bool EKPointClampPageLod::CreateIndex()
{
    if (!CheckInited())
        return false;
    EKMarkup xml;
    xml.AddElem("Nodes");
    xml.IntoElem();
    EKString indexPath = IndexPath();
    std::vector<EKFeaturePageLODNode*> roots;
    for (const auto& node : m_pPageLOD->GetNodes())
        roots.push_back(node.get());
    const size_t n = roots.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (m_pProgressFunc)
            m_pProgressFunc(m_nUserData, double(float(i) / float(n)), EKString());
        xml.AddElem("root");
        xml.IntoElem();
        CreateNodeIndex(roots[i], xml, indexPath);
        xml.OutOfElem();
    }
    xml.OutOfElem();
    if (!xml.Save(indexPath))
        return false;
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

// Writes a Node for a tile with data and nests its children inside; a node without data passes its
// children up to the element being written. Returns false when a node has neither data nor
// children and so leaves no trace.
bool EKPointClampPageLod::CreateNodeIndex(EKFeaturePageLODNode* pNode, EKMarkup& xml, EKString& strIndexPath)
{
    pNode->Load(true);
    // Children read from files join the node through its range slots.
    for (int slot = 0; slot < pNode->GetRangeList().GetSize(); ++slot)
        pNode->GetSlotChild(slot);
    const auto& children = pNode->GetChildList();
    // A node whose file holds nothing of its own (its box a single point) only groups its
    // children: indexed with that box it would hide them from every ray.
    const EKBBox& box = pNode->GetBBox();
    const bool bHollow = box.IsEmpty() || box.GetMinimum() == box.GetMaximum();
    if (pNode->GetDataPath().IsEmpty() || bHollow)
    {
        if (children.empty())
            return false;
        for (const auto& child : children)
            CreateNodeIndex(child.get(), xml, strIndexPath);
        return true;
    }
    xml.AddElem("Node");
    xml.IntoElem();
    xml.AddElem("path", EKFile::GetRelativePath(strIndexPath, pNode->GetDataPath(), true));
    xml.AddElem("bbox", FormatBox(box.GetMinimum(), box.GetMaximum()));
    // A leaf gets no Nodes element, and that absence is how FindFinestNode knows it.
    if (!children.empty())
    {
        xml.AddElem("Nodes");
        xml.IntoElem();
        for (const auto& child : children)
            CreateNodeIndex(child.get(), xml, strIndexPath);
        xml.OutOfElem();
    }
    xml.OutOfElem();
    return true;
}

void EKPointClampPageLod::SortHighestFirst(EKArray<EKPoint3d>& points)
{
    std::vector<EKPoint3d> sorted;
    for (EKint i = 0; i < points.GetSize(); ++i)
        sorted.push_back(points[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const EKPoint3d& a, const EKPoint3d& b) { return a.z > b.z; });
    points.RemoveAll();
    for (const EKPoint3d& p : sorted)
        points.Add(p);
}

EKArray<EKPoint3d> EKPointClampPageLod::GetHeight(double x, double y)
{
    EKArray<EKPoint3d> result;
    if (!CheckInited())
        return result;
    RayFeature ray;
    ray.direction = EKVec3d(0, 0, 20000);
    double px = x, py = y;
    if (HasProjMeta())
    {
        // The ray is cast relative to the metadata origin: with an origin x of 500000, a query at
        // 500100 is cast at 100.
        px -= m_pPageLOD->GetMetaOrg().x;
        py -= m_pPageLOD->GetMetaOrg().y;
    }
    ray.origin = EKVec3d(px, py, -10000);
    FindRootNode(ray);
    if (ray.bFound)
        for (EKint i = 0; i < ray.hits.GetSize(); ++i)
            result.Add(EKPoint3d(x, y, ray.hits[i].z));
    SortHighestFirst(result);
    return result;
}

EKArray<EKPoint3d> EKPointClampPageLod::GetAltutide(double dLongitude, double dLatitude)
{
    EKArray<EKPoint3d> result;
    if (!CheckInited())
        return result;
    RayFeature ray;
    const bool projected = HasProjMeta();
    if (projected)
    {
        EKProjManager::Instance()->SetProject(m_pPageLOD->GetProjectID());
        const EKPoint2d p = EKProjManager::Instance()->Forward(EKPoint2d(dLongitude * kDegToRad, dLatitude * kDegToRad));
        ray.origin = EKVec3d(p.x - m_pPageLOD->GetMetaOrg().x, p.y - m_pPageLOD->GetMetaOrg().y, -10000);
        ray.direction = EKVec3d(0, 0, 20000);
    }
    else
    {
        // Directions must turn without being shifted, and the transpose of a rotation is its
        // inverse, so r takes the outward direction into the model's frame. The ray starts at
        // height zero on the sphere.
        const EKMatrix3d r = m_model.Transpose().GetRotationMatrix();
        const EKVec3d w = EKMath::SphericalToCartesianD(dLongitude, dLatitude, kEarthRadius);
        ray.origin = w.MultiplyMatrix(m_inverseModel);
        EKVec3d up = w.NormalisedCopy().MultiplyMatrix(r);
        up.Normalize();
        ray.direction = up * 10000.0;
    }
    FindRootNode(ray);
    if (ray.bFound)
    {
        for (EKint i = 0; i < ray.hits.GetSize(); ++i)
        {
            if (projected)
            {
                result.Add(EKPoint3d(dLongitude, dLatitude, ray.hits[i].z));
                continue;
            }
            const EKVec3d world = ray.hits[i].MultiplyMatrix(m_model);
            // The distance from the earth's centre less the radius is the height: 6378237 gives
            // 100.
            result.Add(EKPoint3d(dLongitude, dLatitude, EKMath::CartesianToSphericalD(world).z - kEarthRadius));
        }
    }
    SortHighestFirst(result);
    return result;
}

// Missing a box drops the whole subtree. IntoElem and OutOfElem are paired so that the caller's
// FindElem loop goes on from the same Node; text that ParseBox refuses is treated as a miss.
void EKPointClampPageLod::DescendIfMet(RayFeature& ray, EKMarkup& xml)
{
    xml.IntoElem();
    EKVec3d minimum, maximum, hit;
    if (xml.FindElem("bbox") && ParseBox(xml.GetData(), minimum, maximum) &&
        EKBBox(minimum, maximum).IsIntersectWithRay(ray.origin, ray.direction, hit))
        FindFinestNode(ray, xml);
    xml.OutOfElem();
}

// True means the index was read, not that something was hit; ray.bFound tells that a leaf was
// tested.
bool EKPointClampPageLod::FindRootNode(RayFeature& ray)
{
    EKMarkup xml;
    if (!xml.Load(IndexPath()) || !xml.FindElem("Nodes"))
        return false;
    xml.IntoElem();
    while (xml.FindElem("root"))
    {
        xml.IntoElem();
        if (xml.FindElem("Node"))
            DescendIfMet(ray, xml);
        xml.OutOfElem();
    }
    return true;
}

// Reports through ray, since it returns false on each path. A node with children leaves the hits
// to them, and its own mesh is not tested.
bool EKPointClampPageLod::FindFinestNode(RayFeature& ray, EKMarkup& xml)
{
    xml.ResetMainPos();
    if (xml.FindElem("Nodes"))
    {
        xml.IntoElem();
        while (xml.FindElem("Node"))
            DescendIfMet(ray, xml);
        xml.OutOfElem();
        return false;
    }
    // The path is written ahead of the bbox, and searches run forward, so the position has to go
    // back to the start.
    xml.ResetMainPos();
    if (!xml.FindElem("path"))
        return false;
    EKDataPumpAssistant assistant;
    assistant.SetDataDir(m_strBaseModel);
    EKFeaturePageLODNode leaf;
    leaf.SetDataPath(assistant.GetAbsolutePath(xml.GetData()));
    leaf.SetLayer(m_pLayer);
    leaf.SetFeaturePageLOD(m_pPageLOD);
    leaf.Load(true);
    const EKArray<EKVec3d> hits = leaf.GetRenderElementList().IntersectWithRay(ray.origin, ray.direction, 0);
    for (EKint i = 0; i < hits.GetSize(); ++i)
        ray.hits.Add(hits[i]);
    // Set even when the mesh gave no hits; the callers then loop over an empty list.
    ray.bFound = true;
    return false;
}

} // namespace EKC
