#include "ekfeaturepagelodnode.h"

#include <memory>

#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekpluginmanager.h"

namespace EKC {

namespace {

bool IsWebAddress(const EKString& path)
{
    EKString lower = path.Left(8);
    lower.MakeLower();
    return lower.Left(7) == "http://" || lower == "https://" || lower.Left(6) == "ftp://";
}

} // namespace

EKFeaturePageLODNode::EKFeaturePageLODNode() = default;

EKFeaturePageLODNode::~EKFeaturePageLODNode()
{
    m_Elements.Release();
}

void EKFeaturePageLODNode::AddChild(EKFeaturePageLODNode* child)
{
    if (!child)
        return;
    child->SetParent(this);
    child->SetRoot(GetRoot());
    child->SetFeaturePageLOD(m_pPageLOD);
    m_Children.emplace_back(child);
    m_Slots.clear();
}

void EKFeaturePageLODNode::SetBoundingSphere(const EKVec3d& centre, double radius)
{
    m_vCentre = centre;
    m_dRadius = radius;
}

void EKFeaturePageLODNode::GetBoundingSphere(EKVec3d& centre, double& radius) const
{
    centre = m_vCentre;
    radius = m_dRadius;
}

bool EKFeaturePageLODNode::Load(bool)
{
    const EKString path = m_strDataPath;
    bool read = false;
    if (IsWebAddress(path))
        EKFile::WriteLogInfo("EKFeaturePageLODNode: %s is not fetched", path.Cstr());
    else if (!EKFile::IsExist(path))
        EKFile::WriteLogInfo("EKFeaturePageLODNode: %s does not exist", path.Cstr());
    else
    {
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(path)));
        auto* accessor = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(plugin.get());
        if (accessor)
            read = accessor->ReadNodeFile(this, path, 0) != 0;
        else
            EKFile::WriteLogInfo("EKFeaturePageLODNode: no model plug-in reads %s", path.Cstr());
    }
    m_Slots.clear();
    // A node that could not be read counts as loaded too: it stays empty instead of being
    // asked for again every frame.
    SetLoadStatus(EKLS_LOADED);
    return read;
}

void EKFeaturePageLODNode::TakeContent(EKFeaturePageLODNode& other)
{
    m_Elements.Release();
    std::swap(m_Elements, other.m_Elements);
    m_Children = std::move(other.m_Children);
    other.m_Children.clear();
    for (auto& child : m_Children)
    {
        child->SetParent(this);
        child->SetRoot(GetRoot());
        child->SetFeaturePageLOD(m_pPageLOD);
    }
    m_nRangeMode = other.m_nRangeMode;
    m_Ranges = other.m_Ranges;
    m_FileNames = other.m_FileNames;
    m_vCentre = other.m_vCentre;
    m_dRadius = other.m_dRadius;
    m_BBox = other.m_BBox;
    m_vOrg = other.m_vOrg;
    m_nNodeType = other.m_nNodeType;
    m_Slots.clear();
    SetLoadStatus(other.GetLoadStatus());
}

void EKFeaturePageLODNode::UnLoad()
{
    m_Elements.Release();
    m_Children.clear();
    m_Slots.clear();
    m_Ranges.RemoveAll();
    m_FileNames.RemoveAll();
    SetLoadStatus(EKLS_NONE);
}

EKFeaturePageLODNode* EKFeaturePageLODNode::GetSlotChild(int slot)
{
    if (m_Slots.size() != (size_t)m_Ranges.GetSize())
        RebuildSlots();
    return slot >= 0 && (size_t)slot < m_Slots.size() ? m_Slots[slot] : nullptr;
}

EKString EKFeaturePageLODNode::GetFileFolder() const
{
    const EKFeaturePageLODNode* node = this;
    while (node && node->m_strDataPath.IsEmpty())
        node = node->m_pParent;
    return node ? EKFile::GetDir(node->m_strDataPath) : EKString();
}

void EKFeaturePageLODNode::RebuildSlots()
{
    m_Slots.assign(m_Ranges.GetSize(), nullptr);
    std::vector<EKFeaturePageLODNode*> own;
    for (auto& child : m_Children)
        if (child->m_nFileSlot < 0)
            own.push_back(child.get());
    size_t nextOwn = 0;
    for (int i = 0; i < m_Ranges.GetSize(); ++i)
    {
        const bool fromFile = i < m_FileNames.GetSize() && !m_FileNames[i].IsEmpty();
        if (!fromFile)
        {
            m_Slots[i] = nextOwn < own.size() ? own[nextOwn++] : nullptr;
            continue;
        }
        for (auto& child : m_Children)
            if (child->m_nFileSlot == i)
                m_Slots[i] = child.get();
        if (m_Slots[i])
            continue;
        // Made empty once; the frame's walk asks the loader to fill it.
        auto child = std::make_unique<EKFeaturePageLODNode>();
        child->m_nFileSlot = i;
        child->SetDataPath(EKFile::GetFttpAbsolutePath(GetFileFolder(), m_FileNames[i]));
        child->SetName(m_FileNames[i]);
        child->SetParent(this);
        child->SetRoot(GetRoot());
        child->SetFeaturePageLOD(m_pPageLOD);
        m_Slots[i] = child.get();
        m_Children.push_back(std::move(child));
    }
}

} // namespace EKC
