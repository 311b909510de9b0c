/*
 * Builds a cloud folder tree one level at a time, so a server listing is requested just for the
 * levels shown. InitContent adds a top item with its first level, and OpenFolder later loads
 * deeper ones through ShowFolderChildren. Both paths end in AddFolderItems, which plants a
 * placeholder under each folder that has sub-folders; OpenFolder recognises it by its text and
 * swaps it for the real children. The service tool has to be set first, or no listing is made.
 */
#include "tool/kvrcloudtreewidgettool.h"

#include "tool/kvrcloudservicetool.h"
#include "widget/kvrcloudtreewidgetitem.h"

#include <QDebug>
#include <QIcon>
#include <QTreeWidget>

namespace KVR {

KVRCloudTreeWidgetTool::KVRCloudTreeWidgetTool() = default;

KVRCloudTreeWidgetTool::~KVRCloudTreeWidgetTool() = default;

QString KVRCloudTreeWidgetTool::DefaultChildText()
{
    return QStringLiteral("KVRDefaultCloudFolderChildNode");
}

void KVRCloudTreeWidgetTool::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
}

bool KVRCloudTreeWidgetTool::InitContent(QTreeWidget* pTree, QString strRootGuid, KVRCloudNodeType nodeType,
                                         KVROperationType /*operationType*/)
{
    if (!pTree)
        return true;
    auto* pTop = new KVRCloudTreeWidgetItem;
    // A file or plot type selects the same top item as its folder type, since the tree holds
    // folders only.
    if (nodeType == KVRCloudLayerFolder || nodeType == KVRCloudLayerFile) {
        pTop->setText(0, QStringLiteral("云端图层"));
        pTop->SetNodeType(KVRCloudLayerFolder);
    } else if (nodeType == KVRCloudPlotFolder || nodeType == KVRCloudPlot) {
        pTop->setText(0, QStringLiteral("云端标绘"));
        pTop->SetNodeType(KVRCloudPlotFolder);
    }
    pTop->SetNodeGuid(strRootGuid);
    pTree->addTopLevelItem(pTop);
    pTop->setExpanded(true);

    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool)
        qDebug().noquote() << QStringLiteral("未设置云服务工具，只显示顶层目录");
    else if (!m_pCloudServiceTool->GetChildNode(strRootGuid, nodes))
        qDebug().noquote() << QStringLiteral("获取子目录结构失败");
    // After a failed listing nodes is still empty, so the tree keeps just its top item.
    AddFolderItems(pTop, nodes);
    return true;
}

void KVRCloudTreeWidgetTool::ShowFolderChildren(QTreeWidgetItem* pItem)
{
    auto* pFolder = dynamic_cast<KVRCloudTreeWidgetItem*>(pItem);
    if (!pFolder)
        return;
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool)
        qDebug().noquote() << QStringLiteral("未设置云服务工具，不加载子目录");
    else if (!m_pCloudServiceTool->GetChildNode(pFolder->GetNodeGuid(), nodes))
        qDebug().noquote() << QStringLiteral("查询子目录失败");
    // Appends without clearing, so calling this on a filled folder would duplicate its children;
    // OpenFolder calls it only at a child count of 0.
    AddFolderItems(pFolder, nodes);
    if (pFolder->treeWidget())
        pFolder->setExpanded(!pFolder->isExpanded());
}

// bExists is never set to false here, so the caller must initialise it. Files count as well as
// folders: "Roads" clashes with "roads".
bool KVRCloudTreeWidgetTool::IsExists(QString strName, QString strFolderGuid, bool& bExists)
{
    if (!m_pCloudServiceTool)
        return true;
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetChildNode(strFolderGuid, nodes)) {
        qDebug().noquote() << QStringLiteral("重名检测时获取子目录结构失败");
        return false;
    }
    for (const KVRResultData& node : nodes) {
        if (node.nodeName.compare(strName, Qt::CaseInsensitive) == 0) {
            bExists = true;
            break;
        }
    }
    return true;
}

void KVRCloudTreeWidgetTool::AddDefaultChildNode(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    auto* pChild = new QTreeWidgetItem;
    pChild->setText(0, DefaultChildText());
    pItem->addChild(pChild);
}

void KVRCloudTreeWidgetTool::OpenFolder(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    if (pItem->childCount() > 0 && pItem->child(0)->text(0) == DefaultChildText()) {
        // takeChild hands ownership to the caller, hence the delete.
        delete pItem->takeChild(0);
        // Pairs with the toggle ending ShowFolderChildren: an expanded item collapses here and
        // expands again once its children are in.
        pItem->setExpanded(!pItem->isExpanded());
    }
    if (pItem->parent() && pItem->childCount() == 0)
        ShowFolderChildren(pItem);
}

void KVRCloudTreeWidgetTool::FolderPath(QTreeWidgetItem* pItem, QList<KVRNavigateBarInfo>& listNavigate,
                                        QStringList& listParentIds)
{
    // Cleared before the null check, so a null item yields two empty lists.
    listNavigate.clear();
    listParentIds.clear();
    const auto guidOf = [](QTreeWidgetItem* pAt) {
        auto* pFolder = dynamic_cast<KVRCloudTreeWidgetItem*>(pAt);
        return pFolder ? pFolder->GetNodeGuid() : QString();
    };
    if (!pItem)
        return;
    listNavigate.append({guidOf(pItem), pItem->text(0)});
    // Prepending while climbing gives top-first order: for C in A > B > C, the breadcrumbs are A,
    // B, C and the parent GUIDs those of A, B.
    for (QTreeWidgetItem* pAt = pItem->parent(); pAt; pAt = pAt->parent()) {
        listNavigate.prepend({guidOf(pAt), pAt->text(0)});
        listParentIds.prepend(guidOf(pAt));
    }
}

void KVRCloudTreeWidgetTool::AddFolderItems(QTreeWidgetItem* pParent, const QList<KVRResultData>& nodes)
{
    const QIcon folderIcon(QStringLiteral(":/Images/kvr_icon/cloud/fenxiangwenjian/x-wenjianjia.png"));
    for (const KVRResultData& node : nodes) {
        if (node.nodeType != KVRCloudLayerFolder && node.nodeType != KVRCloudPlotFolder)
            continue;
        auto* pItem = new KVRCloudTreeWidgetItem;
        pItem->setText(0, node.nodeName);
        pItem->setIcon(0, folderIcon);
        pItem->SetNodeGuid(node.guid);
        pItem->SetNodeType(node.nodeType);
        pParent->addChild(pItem);
        pItem->setExpanded(false);
        // A count that isn't a number converts to 0 and gets no placeholder.
        if (node.childFolderCount.toInt() > 0)
            AddDefaultChildNode(pItem);
    }
}

} // namespace KVR
