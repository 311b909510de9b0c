/*
 * Plain storage behind one entry: a setter records its value and touches neither the displayed
 * text nor the cloud, so code that renames or moves a node has to update those separately.
 */
#include "widget/kvrcloudlistwidgetitem.h"

namespace KVR {

// The null list leaves the item unattached; its creator inserts it into a list, which then owns
// it.
KVRCloudListWidgetItem::KVRCloudListWidgetItem()
    : QListWidgetItem(nullptr, QListWidgetItem::Type)
{
}

KVRCloudListWidgetItem::~KVRCloudListWidgetItem() = default;

QString KVRCloudListWidgetItem::GetNodeId() const
{
    return m_strNodeId;
}

void KVRCloudListWidgetItem::SetNodeId(const QString& strNodeId)
{
    m_strNodeId = strNodeId;
}

QString KVRCloudListWidgetItem::GetDataInfo() const
{
    return m_strDataInfo;
}

void KVRCloudListWidgetItem::SetDataInfo(const QString& strDataInfo)
{
    m_strDataInfo = strDataInfo;
}

int KVRCloudListWidgetItem::GetDataKind() const
{
    return m_nDataKind;
}

void KVRCloudListWidgetItem::SetDataKind(int nDataKind)
{
    m_nDataKind = nDataKind;
}

int KVRCloudListWidgetItem::GetNodeType() const
{
    return m_nNodeType;
}

void KVRCloudListWidgetItem::SetNodeType(int nNodeType)
{
    m_nNodeType = nNodeType;
}

QString KVRCloudListWidgetItem::GetFileName() const
{
    return m_strFileName;
}

void KVRCloudListWidgetItem::SetFileName(const QString& strFileName)
{
    m_strFileName = strFileName;
}

bool KVRCloudListWidgetItem::IsEditing() const
{
    return m_bEditing;
}

// Sets the flag only; opening or closing an editor is up to the caller.
void KVRCloudListWidgetItem::SetEditing(bool bEditing)
{
    m_bEditing = bEditing;
}

} // namespace KVR
