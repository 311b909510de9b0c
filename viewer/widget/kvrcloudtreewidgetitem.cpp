/*
 * Keeps a folder's GUID and type beside the tree entry, so a dialog can read them from the
 * selected item.
 */
#include "widget/kvrcloudtreewidgetitem.h"

namespace KVR {

// Created without a tree; the creator inserts it.
KVRCloudTreeWidgetItem::KVRCloudTreeWidgetItem()
    : QTreeWidgetItem(QTreeWidgetItem::Type)
{
}

KVRCloudTreeWidgetItem::~KVRCloudTreeWidgetItem() = default;

QString KVRCloudTreeWidgetItem::GetNodeGuid() const
{
    return m_strNodeGuid;
}

void KVRCloudTreeWidgetItem::SetNodeGuid(const QString& strNodeGuid)
{
    m_strNodeGuid = strNodeGuid;
}

int KVRCloudTreeWidgetItem::GetNodeType() const
{
    return m_nNodeType;
}

void KVRCloudTreeWidgetItem::SetNodeType(int nNodeType)
{
    m_nNodeType = nNodeType;
}

} // namespace KVR
